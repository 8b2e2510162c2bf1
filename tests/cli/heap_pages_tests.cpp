// The commands that may hold gigabytes (a count, games) run with their heap
// in huge pages (where the system grants them on request): the program
// starts itself again with glibc.malloc.hugetlb=1 added to GLIBC_TUNABLES,
// unless the variable says glibc.malloc.hugetlb already or
// BRENLOW3_NO_HUGE_PAGES is set.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli_runner.hpp"

namespace brenlow3_cli_tests {
namespace {

// Sets (or, with nullopt, removes) an environment variable for the programs
// started while it lives, and puts it back as it was.
class ScopedVariable {
public:
    ScopedVariable(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        Set(value);
    }
    ~ScopedVariable() { Set(old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Set(const std::optional<std::string>& value) const {
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    std::string name_;
    std::optional<std::string> old_;
};

struct TunableCase {
    const char* name;
    std::optional<std::string> tunables;  // GLIBC_TUNABLES the program is started with
    bool optOut;                          // BRENLOW3_NO_HUGE_PAGES set
    bool hugePages;                       // its heap may take huge pages
};

const std::vector<std::string> kPlay = {"play", "--level", "beginner", "--games", "1000000000"};

// The heap is marked for huge pages where the system grants them only on
// request (under "always" every heap takes them, under "never" none does).
bool HugePagesOnRequest() {
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    return std::getline(mode, line) && line.find("[madvise]") != std::string::npos;
}

TEST(HeapHugePages, GamesRunWithTheirHeapInHugePages) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator keeps no heap of the C library's";
#endif
    if (!HugePagesOnRequest()) GTEST_SKIP() << "transparent huge pages are not granted on request here";
    const std::vector<TunableCase> cases = {
        {"no tunables", std::nullopt, false, true},
        {"other tunables", "glibc.malloc.tcache_count=5", false, true},
        {"empty", "", false, true},
        {"the user's choice stands", "glibc.malloc.hugetlb=0", false, false},
        {"opted out", std::nullopt, true, false},
    };
    for (const TunableCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedVariable tunables("GLIBC_TUNABLES", c.tunables);
        const ScopedVariable optOut("BRENLOW3_NO_HUGE_PAGES",
                                    c.optOut ? std::optional<std::string>("1") : std::nullopt);
        TempDir dir;
        RunningCli running(kPlay, dir.path());
        for (int i = 0; i < 1000 && !running.Blocks(SIGINT); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(running.Blocks(SIGINT));
        const std::optional<std::string> flags = running.HeapFlags();
        ASSERT_TRUE(flags.has_value());
        EXPECT_EQ(flags->find(" hg") != std::string::npos, c.hugePages) << *flags;
        running.Signal(SIGINT);
        const CliResult result = running.Wait();
        EXPECT_EQ(result.exitCode, 130) << result.err;
    }
}

}  // namespace
}  // namespace brenlow3_cli_tests
