// Neighbour addressing by direction number (1 up-left, clockwise to 8 left)
// and the census of a cell: labels, mine, numbered, unknown and on-board
// neighbour counts.
#include <gtest/gtest.h>

#include <array>

#include "support/test_support.hpp"

namespace brenlow3 {
namespace {

using testing::BoardOf;
using testing::RowsOf;

// Stands for "no neighbour". Board indexes start at 0, so it cannot be mistaken for a cell.
constexpr BoardCoord kNone{-1, -1};

// sizeY and sizeX are passed straight to Board::Size, which takes the largest indexes: 2 and 3
// make a board of 3 rows and 4 columns. Direction k is found at byDirection[k - 1].
struct CoordCase {
    const char* name;
    std::int32_t sizeY;  // largest row index
    std::int32_t sizeX;  // largest column index
    std::int32_t y;
    std::int32_t x;
    std::array<BoardCoord, 8> byDirection;  // directions 1..8
};

void PrintTo(const CoordCase& c, std::ostream* os) { *os << c.name; }

class NeighbourCoordTable : public ::testing::TestWithParam<CoordCase> {};

// The board is sized but its cells are not filled, since the answer must follow from the bounds
// and the position alone.
TEST_P(NeighbourCoordTable, GivesTheNeighbourOrNoCell) {
    const CoordCase& c = GetParam();
    const ReferenceSolver solver;
    Board board;
    board.Size(c.sizeY, c.sizeX);
    for (std::int32_t k = 1; k <= 8; ++k) {
        EXPECT_EQ(c.byDirection[static_cast<std::size_t>(k - 1)],
                  ReferenceInternals::NeighbourCoord(solver, board, k, c.y, c.x))
            << "direction " << k;
    }
    // Directions outside 1..8 never name a cell.
    for (const std::int32_t k : {0, 9, -1, 100}) {
        // 0 and 9 lie just outside the range on either side. They must give kNone even for the
        // inner cell, which has a neighbour in all eight directions.
        EXPECT_EQ(kNone, ReferenceInternals::NeighbourCoord(solver, board, k, c.y, c.x))
            << "direction " << k;
    }
}

// A board of 3 rows and 4 columns unless said otherwise.
INSTANTIATE_TEST_SUITE_P(
    Cases, NeighbourCoordTable,
    ::testing::Values(
        CoordCase{"Inner", 2, 3, 1, 1,
                  {{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}}}},
        CoordCase{"TopLeftCorner", 2, 3, 0, 0,
                  {{kNone, kNone, kNone, {0, 1}, {1, 1}, {1, 0}, kNone, kNone}}},
        CoordCase{"BottomRightCorner", 2, 3, 2, 3,
                  {{{1, 2}, {1, 3}, kNone, kNone, kNone, kNone, kNone, {2, 2}}}},
        CoordCase{"TopRightCorner", 2, 3, 0, 3,
                  {{kNone, kNone, kNone, kNone, kNone, {1, 3}, {1, 2}, {0, 2}}}},
        CoordCase{"BottomLeftCorner", 2, 3, 2, 0,
                  {{kNone, {1, 0}, {1, 1}, {2, 1}, kNone, kNone, kNone, kNone}}},
        CoordCase{"TopEdge", 2, 3, 0, 1,
                  {{kNone, kNone, kNone, {0, 2}, {1, 2}, {1, 1}, {1, 0}, {0, 0}}}},
        CoordCase{"LeftEdge", 2, 3, 1, 0,
                  {{kNone, {0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 0}, kNone, kNone}}},
        CoordCase{"RightEdge", 2, 3, 1, 3,
                  {{{0, 2}, {0, 3}, kNone, kNone, kNone, {2, 3}, {2, 2}, {1, 2}}}},
        CoordCase{"OneRowInner", 0, 3, 0, 1,
                  {{kNone, kNone, kNone, {0, 2}, kNone, kNone, kNone, {0, 0}}}},
        CoordCase{"OneColumnInner", 3, 0, 1, 0,
                  {{kNone, {0, 0}, kNone, kNone, kNone, {2, 0}, kNone, kNone}}},
        CoordCase{"OneCell", 0, 0, 0, 0,
                  {{kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}}}),
    [](const auto& info) { return info.param.name; });

// Compares a blank and a filled 3x3 board for every cell, with k from 0 to 9 to take in one number
// beyond each end. It shows only that the two answers agree; the right coordinates are held by the
// table above.
TEST(NeighbourCoord, DependsOnTheBoundsAloneNotTheContent) {
    const ReferenceSolver solver;
    const Board empty = BoardOf({",,", ",,", ",,"});
    const Board full = BoardOf({"M,?,1", "N,M,?", "?,3,M"});
    for (std::int32_t y = 0; y <= 2; ++y) {
        for (std::int32_t x = 0; x <= 2; ++x) {
            for (std::int32_t k = 0; k <= 9; ++k) {
                EXPECT_EQ(ReferenceInternals::NeighbourCoord(solver, empty, k, y, x),
                          ReferenceInternals::NeighbourCoord(solver, full, k, y, x));
            }
        }
    }
}

// The neighbour texts of the centre of a 3x3 board, by direction 1..8.
Board AroundCentre(const std::array<std::string, 8>& t, const std::string& centre = "1") {
    Board board;
    board.Size(2, 2);
    // Entry i is direction i + 1, clockwise from the upper left: t[3] is direction 4 and lands at
    // (1,2), right of the centre. The expected labels use the same order, so a change here would
    // put them against the wrong neighbours.
    const BoardCoord where[8] = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}};
    for (std::size_t i = 0; i < 8; ++i) {
        board.Value(where[i].Y, where[i].X, t[i]);
    }
    board.Value(1, 1, centre);
    return board;
}

// neighbours and labels run in parallel by direction. A label is M or ? for exactly that text, NUM
// for a numbered one, and empty for a blank or N, which enter none of the three counts.
struct CensusCase {
    const char* name;
    std::array<std::string, 8> neighbours;
    std::array<std::string, 8> labels;
    std::int16_t mines, numbered, unknowns;
};

void PrintTo(const CensusCase& c, std::ostream* os) { *os << c.name; }

class CensusTable : public ::testing::TestWithParam<CensusCase> {};

TEST_P(CensusTable, LabelsAndCountsEveryNeighbour) {
    const CensusCase& c = GetParam();
    const ReferenceSolver solver;
    const Board board = AroundCentre(c.neighbours);
    // The test reads entries 1 to 8, by direction number, so the expected label sits one place
    // lower, at k - 1.
    NeighbourArray labels;
    const Census census = ReferenceInternals::SurveyNeighbours(solver, board, 1, 1, labels);
    for (std::size_t k = 1; k <= 8; ++k) {
        EXPECT_EQ(c.labels[k - 1], labels[k]) << "direction " << k;
    }
    EXPECT_EQ(c.mines, census.MineCount);
    EXPECT_EQ(c.numbered, census.NumCount);
    EXPECT_EQ(c.unknowns, census.QCount);
    // Every neighbour of the centre is on the board, whatever it holds.
    EXPECT_EQ(8, census.ValidCount);
}

// In BlankSafeAndNumberedTexts the 7, X, m and 0 give 4 numbered, beside one mine and one unknown;
// the blank and the N bring the neighbours to 8 but add to no other count. X and m hold no digit,
// so being numbered here does not mean that a number can be read from the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CensusTable,
    ::testing::Values(
        CensusCase{"AllBlank", {"", "", "", "", "", "", "", ""}, {"", "", "", "", "", "", "", ""}, 0, 0, 0},
        CensusCase{"BlankSafeAndNumberedTexts",
                   {"", "N", "7", "X", "m", "?", "M", "0"},
                   {"", "", "NUM", "NUM", "NUM", "?", "M", "NUM"}, 1, 4, 1},
        // Exact comparison: padded or lower-case mines and unknowns are numbered texts.
        CensusCase{"NearMissesAreNumbered",
                   {" M", "M ", "n", "??", "N ", "NUM", "-1", " "},
                   {"NUM", "NUM", "NUM", "NUM", "NUM", "NUM", "NUM", "NUM"}, 0, 8, 0},
        CensusCase{"MinesAndUnknownsByDirection",
                   {"M", "?", "M", "?", "N", "?", "M", "1"},
                   {"M", "?", "M", "?", "", "?", "M", "NUM"}, 3, 1, 3},
        CensusCase{"AllUnknown", {"?", "?", "?", "?", "?", "?", "?", "?"},
                   {"?", "?", "?", "?", "?", "?", "?", "?"}, 0, 0, 8}),
    [](const auto& info) { return info.param.name; });

// There are no fields for mines and numbered neighbours because no case has either around the
// surveyed cell; the test expects 0 for both. A new case must keep to that.
struct EdgeCensusCase {
    const char* name;
    std::vector<std::string> rows;
    std::int32_t y, x;
    std::array<std::string, 8> labels;
    std::int16_t unknowns, valid;
};

void PrintTo(const EdgeCensusCase& c, std::ostream* os) { *os << c.name; }

class EdgeCensus : public ::testing::TestWithParam<EdgeCensusCase> {};

TEST_P(EdgeCensus, NeighboursOffTheBoardAreBlankAndUncounted) {
    const EdgeCensusCase& c = GetParam();
    const ReferenceSolver solver;
    const Board board = BoardOf(c.rows);
    // Left-overs of an earlier census are overwritten, off-board entries included.
    NeighbourArray labels;
    labels.fill("stale");
    const Census census = ReferenceInternals::SurveyNeighbours(solver, board, c.y, c.x, labels);
    for (std::size_t k = 1; k <= 8; ++k) {
        EXPECT_EQ(c.labels[k - 1], labels[k]) << "direction " << k;
    }
    EXPECT_EQ(c.unknowns, census.QCount);
    EXPECT_EQ(c.valid, census.ValidCount);
    EXPECT_EQ(0, census.MineCount);
    EXPECT_EQ(0, census.NumCount);
    // The survey only reads, so the board must still hold the texts it was built from.
    EXPECT_EQ(c.rows, RowsOf(board));
}

// From the corner (0,0) of two rows only right, down-right and down are on the board, directions
// 4, 5 and 6, which gives 3 unknowns and 3 valid neighbours. In OneRow the cell at x = 1 has
// neighbours in directions 8 and 4 only; the ? at x = 3 is two steps away and not counted.
INSTANTIATE_TEST_SUITE_P(
    Cases, EdgeCensus,
    ::testing::Values(
        EdgeCensusCase{"TopLeftCorner", {"1,?,?", "?,?,?"}, 0, 0,
                       {"", "", "", "?", "?", "?", "", ""}, 3, 3},
        EdgeCensusCase{"BottomRightCorner", {"?,?,?", "?,?,1"}, 1, 2,
                       {"?", "?", "", "", "", "", "", "?"}, 3, 3},
        // A blank neighbour on the board counts in ValidCount; one off the board does not.
        EdgeCensusCase{"BlankNeighboursOnTheBoard", {",1,N"}, 0, 1,
                       {"", "", "", "", "", "", "", ""}, 0, 2},
        EdgeCensusCase{"OneRow", {"?,1,?,?"}, 0, 1, {"", "", "", "?", "", "", "", "?"}, 2, 2},
        EdgeCensusCase{"OneCell", {"1"}, 0, 0, {"", "", "", "", "", "", "", ""}, 0, 0}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brenlow3
