// A board file of a few kilobytes can describe a board of more cells than
// memory holds: many lines and one long one. Reading it with ReadBoardFile
// fails with a CapacityError naming the file before any cell is made, as a
// solve run fails on it; a long line past the 32767th is never read, so
// that file fails for its lines instead.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.hpp"

namespace brenlow3 {
namespace {

using testing::Exists;
using testing::ScratchDir;

struct LargeBoard {
    const char* name;
    std::string text;
    ErrorKind kind;
};

void PrintTo(const LargeBoard& c, std::ostream* os) { *os << c.name; }

class LargeBoards : public ::testing::TestWithParam<LargeBoard> {};

TEST_P(LargeBoards, FailAsASolveRunFails) {
    const LargeBoard& c = GetParam();
    ScratchDir dir;
    const std::string input = dir.Write("large.csv", c.text);

    try {
        static_cast<void>(ReadBoardFile(input));
        ADD_FAILURE() << "ReadBoardFile read the board";
    } catch (const Error& error) {
        EXPECT_EQ(c.kind, error.Kind()) << error.what();
        EXPECT_EQ(input, error.File());
    }

    Solver solver;
    const std::string boardOut = dir.File("board.csv");
    const std::string countsOut = dir.File("counts.csv");
    try {
        solver.SolveBoard(input, boardOut, countsOut, brenlow3::SolveOptions());
        ADD_FAILURE() << "the solve run read the board";
    } catch (const Error& error) {
        EXPECT_EQ(c.kind, error.Kind()) << error.what();
        EXPECT_EQ(input, error.File());
    }
    EXPECT_FALSE(Exists(boardOut));
    EXPECT_FALSE(Exists(countsOut));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LargeBoards,
    ::testing::Values(
        // 32767 x 32768 cells from 64 KB.
        LargeBoard{"LongFirstLine", std::string(32767, ',') + std::string(32767, '\n'),
                   ErrorKind::Capacity},
        // 16385 x 16384 cells, one past 2^28.
        LargeBoard{"LongLastLine", std::string(16384, '\n') + std::string(16383, ','),
                   ErrorKind::Capacity},
        LargeBoard{"LongLinePastTheLastLineRead",
                   std::string(40000, '\n') + std::string(32767, ','), ErrorKind::Overflow}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brenlow3
