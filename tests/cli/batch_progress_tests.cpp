// The batch's progress line: its text for every stage of a batch, and what a
// ProgressLine writes to its terminal.
#include "batch_progress.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace brenlow3_cli {
namespace {

struct FormatCase {
    std::size_t done;
    std::size_t total;
    std::size_t failed;
    double elapsedSeconds;
    std::string expected;
};

TEST(FormatProgress, CountsFailuresAndTimeLeft) {
    const std::vector<FormatCase> cases = {
        {0, 3, 0, 0.0, "0 of 3 files, 0 failed"},  // nothing to estimate from yet
        {0, 3, 0, 5.0, "0 of 3 files, 0 failed"},
        {1, 1, 0, 5.0, "1 of 1 file, 0 failed"},    // done: no time left
        {3, 3, 1, 9.0, "3 of 3 files, 1 failed"},
        {0, 0, 0, 0.0, "0 of 0 files, 0 failed"},
        {1, 4, 0, 2.0, "1 of 4 files, 0 failed, about 6 s left"},
        {2, 5, 2, 2.0, "2 of 5 files, 2 failed, about 3 s left"},
        {1, 2, 0, 0.0, "1 of 2 files, 0 failed, about 1 s left"},  // never "0 s"
        {1, 2, 0, 0.2, "1 of 2 files, 0 failed, about 1 s left"},  // rounded up
        {1, 2, 0, 59.5, "1 of 2 files, 0 failed, about 1 min 00 s left"},
        {1, 3, 0, 62.5, "1 of 3 files, 0 failed, about 2 min 05 s left"},
        {1, 2, 0, 3599.2, "1 of 2 files, 0 failed, about 1 h 00 min left"},
        {1, 2, 0, 7621.0, "1 of 2 files, 0 failed, about 2 h 08 min left"},
        {1, 2, 0, 1e12, "1 of 2 files, 0 failed, a long time left"},
        {9999, 10000, 3, 9999.0, "9999 of 10000 files, 3 failed, about 1 s left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatProgress(c.done, c.total, c.failed, std::chrono::duration<double>(c.elapsedSeconds)),
                  c.expected);
    }
}

// Everything a ProgressLine writes: draws that each start with "\r" and
// overwrite the one before, then the last count, then a line of spaces
// at least as long as the longest draw between two "\r", cursor at the start.
TEST(ProgressLine, DrawsInPlaceThenClears) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    {
        BatchProgress progress(3);
        ProgressLine line(progress, pipeEnds[1]);
        progress.FileDone(false);
        progress.FileDone(true);
        progress.FileDone(false);
    }
    ::close(pipeEnds[1]);
    std::string written;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        written.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);

    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.front(), '\r');
    EXPECT_EQ(written.back(), '\r');
    std::vector<std::string> draws;  // the pieces between "\r"s
    for (std::size_t start = 1; start < written.size();) {
        const std::size_t end = written.find('\r', start);
        draws.push_back(written.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_GE(draws.size(), 2u) << testing::PrintToString(written);
    const std::string& clear = draws.back();
    EXPECT_EQ(clear.find_first_not_of(' '), std::string::npos) << clear;
    const std::string& last = draws[draws.size() - 2];
    EXPECT_EQ(last.substr(0, last.find_last_not_of(' ') + 1), "3 of 3 files, 1 failed");
    for (std::size_t i = 0; i + 1 < draws.size(); ++i) {
        EXPECT_TRUE(draws[i].find(" of 3 files, ") != std::string::npos) << draws[i];
        EXPECT_GE(clear.size(), draws[i].size()) << draws[i];
        // A shorter draw is padded over what the longer one before it left.
        if (i > 0) {
            EXPECT_GE(draws[i].size(), draws[i - 1].size()) << draws[i];
        }
    }
}

struct RunCase {
    bool validating;
    std::int32_t combinations, keyPoints, cycles, validated, failed, depth;
    double elapsedSeconds;
    std::string expected;
};

// Each search shows its own figures; counts of one are singular, large
// ones grouped by three, the time as the batch's line gives it.
TEST(FormatRunProgress, EachSearchItsOwnFigures) {
    const std::vector<RunCase> cases = {
        {false, 0, 0, 0, 7, 7, 7, 0.0, "0 combinations tried, 0 key points, 0 cycles, 1 s"},
        {false, 1, 1, 1, 0, 0, 0, 0.4, "1 combination tried, 1 key point, 1 cycle, 1 s"},
        {false, 2147483647, 41500, 2, 0, 0, 0, 125.0,
         "2,147,483,647 combinations tried, 41,500 key points, 2 cycles, 2 min 05 s"},
        {true, 0, 9, 9, 0, 0, 0, 0.0,
         "0 combinations tried, 0 key points deep, 0 paths validated, 0 failed, 1 s"},
        {true, 1, 0, 0, 1, 1, 1, 3.0,
         "1 combination tried, 1 key point deep, 1 path validated, 1 failed, 3 s"},
        {true, 10477414, 0, 0, 5238703, 1234, 26, 7300.0,
         "10,477,414 combinations tried, 26 key points deep, 5,238,703 paths validated, 1,234 failed, 2 h 02 min"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatRunProgress(c.validating, c.combinations, c.keyPoints, c.cycles, c.validated,
                                    c.failed, c.depth, std::chrono::duration<double>(c.elapsedSeconds)),
                  c.expected);
    }
}

// What a line given `delay` writes to a pipe while `lifetime` passes.
std::string WrittenWithDelay(std::chrono::milliseconds delay, std::chrono::milliseconds lifetime) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    {
        ProgressLine line([](std::chrono::duration<double>) { return std::string("working"); },
                          pipeEnds[1], delay);
        std::this_thread::sleep_for(lifetime);
    }
    ::close(pipeEnds[1]);
    std::string written;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        written.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    return written;
}

// A line with a delay stays away from a run over before it, and once due
// draws and clears as any other.
TEST(ProgressLine, ADelayedLineShowsOnlyOnceDue) {
    EXPECT_EQ(WrittenWithDelay(std::chrono::hours(1), std::chrono::milliseconds(50)), "");
    const std::string written = WrittenWithDelay(std::chrono::milliseconds(10), std::chrono::milliseconds(400));
    EXPECT_EQ(written.substr(0, 8), "\rworking") << testing::PrintToString(written);
    EXPECT_EQ(written.substr(written.size() - 9), "\r       \r") << testing::PrintToString(written);
}

}  // namespace
}  // namespace brenlow3_cli
