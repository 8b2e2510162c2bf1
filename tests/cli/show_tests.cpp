// "brenlow3 show BOARD": the board as an aligned grid, plain when piped and
// coloured on a terminal or when asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brenlow3/board_file.hpp"
#include "cli_fixture.hpp"

namespace brenlow3_cli_tests {
namespace {

// Rows of different widths, a blank cell, a long number and free text.
const std::string kShowBoard = "1,?,M\r\nN,,10\r\nxyz,?\r\n";

// The grid with the ANSI SGR sequences taken out.
std::string StripSgr(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            const std::size_t end = text.find('m', i);
            if (end == std::string::npos) break;
            i = end;
            continue;
        }
        out += text[i];
    }
    return out;
}

class Show : public testing::Test {
protected:
    void SetUp() override { WriteFile(dir_.path() / "board.csv", kShowBoard); }
    TempDir dir_;
};

TEST_F(Show, PlainGridShowsEveryCellAligned) {
    const CliResult result = RunCli({"show", "board.csv"}, dir_.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << "colour when not on a terminal";

    // The rows and columns the library reads, each cell's text visible and
    // a blank shown as ".".
    const brenlow3::Board board = brenlow3::ReadBoardFile((dir_.path() / "board.csv").string());
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(board.SizeOfY() + 1)) << result.out;
    for (std::int32_t y = 0; y <= board.SizeOfY(); ++y) {
        std::vector<std::string> expected;
        for (std::int32_t x = 0; x <= board.SizeOfX(); ++x) {
            expected.push_back(board.Value(y, x).empty() ? "." : board.Value(y, x));
        }
        EXPECT_EQ(Words(lines[y]), expected) << lines[y];
        // Right-aligned columns: every line is equally long and each
        // column ends at the same place.
        EXPECT_EQ(lines[y].size(), lines[0].size()) << result.out;
        std::vector<std::size_t> ends, firstEnds;
        for (std::size_t i = 0; i < lines[y].size(); ++i) {
            if (lines[y][i] != ' ' && (i + 1 == lines[y].size() || lines[y][i + 1] == ' '))
                ends.push_back(i);
        }
        for (std::size_t i = 0; i < lines[0].size(); ++i) {
            if (lines[0][i] != ' ' && (i + 1 == lines[0].size() || lines[0][i + 1] == ' '))
                firstEnds.push_back(i);
        }
        EXPECT_EQ(ends, firstEnds) << result.out;
    }
}

TEST_F(Show, ColourOnATerminalOrWhenAsked) {
    const std::string plain = RunCli({"show", "board.csv"}, dir_.path()).out;

    struct Case {
        const char* label;
        bool terminal;
        std::vector<std::string> args;
        bool coloured;
    };
    const std::vector<Case> cases = {
        {"terminal", true, {"show", "board.csv"}, true},
        {"terminal, never", true, {"show", "board.csv", "--color", "never"}, false},
        {"pipe, always", false, {"show", "board.csv", "--color", "always"}, true},
        {"pipe, auto", false, {"show", "board.csv", "--color", "auto"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const CliResult result =
            c.terminal ? RunCliOnTerminal(c.args, dir_.path()) : RunCli(c.args, dir_.path());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out.find("\x1b[") != std::string::npos, c.coloured) << result.out;
        // Colour only adds to the text; the grid stays the same.
        EXPECT_EQ(StripSgr(result.out), plain);
        if (c.coloured) {
            // Mines are red.
            EXPECT_NE(result.out.find("31mM"), std::string::npos) << result.out;
        }
    }
}

TEST_F(Show, UnreadableBoardExitsOneWithTheLibrarysText) {
    const std::string missing = (dir_.path() / "missing.csv").string();
    std::string expected;
    try {
        static_cast<void>(brenlow3::ReadBoardFile(missing));
        FAIL() << "the library read a missing file";
    } catch (const std::exception& e) {
        expected = e.what();
    }
    const CliResult result = RunCli({"show", missing}, dir_.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "brenlow3: " + expected + "\n");
}

}  // namespace
}  // namespace brenlow3_cli_tests
