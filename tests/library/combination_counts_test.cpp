// Combination counts of numbered cells, the three contradiction tests in
// their order, the key-point list with its ties and restarts, and the
// factorial and binomial helpers.
#include <gtest/gtest.h>

#include "expect_error.hpp"
#include "solver/public_domain.hpp"
#include "support/test_support.hpp"

namespace brenlow3 {
namespace {

using testing::CaughtError;
using testing::ExpectError;

using testing::BoardOf;
using testing::MessagesOf;
using testing::RowsOf;

// Drives the reference model's single-cell count and its board-wide key-point listing on small
// boards written as comma-separated rows. With n the number read from a cell, m its mines and q
// its unknown neighbours, the count is C(q, n - m), and it is 0 when the cell is contradicted or n
// - m is not below q. Counts go into a separate board of the same bounds, while contradictions are
// added to the message list of the board worked on. Coordinates passed in and listed are
// zero-based, row first, but messages and errors number cells from 1.
const std::string kPosition = " cannot have indicated number of mines based on board position";
const std::string kOther = " cannot have indicated number of mines based on other calcs";
const std::string kSurrounded = " is surrounded by more mines than indicated";

// A count board with the bounds of `work`, every cell "".
Board CountsFor(const Board& work) {
    Board counts;
    // Since the cells start as "", an expected row such as ",6," also shows that no count landed
    // on the unnumbered cells beside it.
    counts.Size(work.SizeOfY(), work.SizeOfX());
    return counts;
}

// One board and the cell to count on it. The messages are the complete expected list, so an empty
// one demands that no contradiction is reported. The name becomes part of the test name, so it
// must be unique within its instantiation and hold only letters, digits and underscores.
struct CountCase {
    const char* name;
    std::vector<std::string> rows;
    std::int32_t y, x;
    std::string count;
    std::vector<std::string> messages;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failures
// instead of the bytes of the struct.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

// The instantiation prefixes keep the parameterized runs, Counts/CellCombos and
// Contradictions/CellCombos, apart from the plain tests that also use the suite name CellCombos.
class CellCombos : public ::testing::TestWithParam<CountCase> {};

TEST_P(CellCombos, WritesTheCountAndAnyContradiction) {
    const CountCase& c = GetParam();
    const ReferenceSolver solver;
    Board work = BoardOf(c.rows);
    Board counts = CountsFor(work);
    ReferenceInternals::CalcCellCombos(solver, work, counts, c.y, c.x);
    EXPECT_EQ(c.count, counts.Value(c.y, c.x));
    EXPECT_EQ(c.messages, MessagesOf(work));
    // Counting must leave the cell texts as they were; a contradiction shows only in the messages
    // and in the count.
    EXPECT_EQ(c.rows, RowsOf(work));
}

// Cells without a contradiction. The 3 with two mines and five unknowns needs one more mine, so
// C(5, 1) = 5; the 2.5 reads as 2 and gives C(8, 2) = 28, while 3.5 reads as 4 and gives C(8, 4) =
// 70.
INSTANTIATE_TEST_SUITE_P(
    Counts, CellCombos,
    ::testing::Values(
        CountCase{"ZeroAmongThreeUnknowns", {"0,?", "?,?"}, 0, 0, "1", {}},
        CountCase{"TwoAmongFourUnknowns", {"?,2,?", "?,N,?"}, 0, 1, "6", {}},
        CountCase{"OneAmongEight", {"?,?,?", "?,1,?", "?,?,?"}, 1, 1, "8", {}},
        CountCase{"FourAmongEight", {"?,?,?", "?,4,?", "?,?,?"}, 1, 1, "70", {}},
        CountCase{"SevenAmongEight", {"?,?,?", "?,7,?", "?,?,?"}, 1, 1, "8", {}},
        CountCase{"MinesCountTowardsTheNumber", {"M,?,?", "?,3,?", "M,?,N"}, 1, 1, "5", {}},
        // Its mines are all there, yet unknowns remain: one way, C(q, 0).
        CountCase{"MinesCompleteWithUnknownsLeft", {"M,1,?"}, 0, 1, "1", {}},
        CountCase{"NumberedNeighboursAreNotUnknowns", {"1,?,2", "?,1,5", "9,x,N"}, 1, 1, "2", {}},
        // The remaining unknowns must all be mines: 0, not C(q, q) = 1.
        CountCase{"TwoWithAMineAndOneUnknown", {"2,M", "?,N"}, 0, 0, "0", {}},
        CountCase{"CornerThreeAmongThree", {"3,?", "?,?"}, 0, 0, "0", {}},
        CountCase{"EightAmongEight", {"?,?,?", "?,8,?", "?,?,?"}, 1, 1, "0", {}},
        CountCase{"NoUnknownsLeft", {"1,N", "N,M"}, 0, 0, "0", {}},
        // Numbers are the leading reading of the text, halves to even.
        CountCase{"XReadsZero", {"X,?", "?,?"}, 0, 0, "1", {}},
        CountCase{"LowerCaseMReadsZero", {"m,?"}, 0, 0, "1", {}},
        CountCase{"TrailingTextIgnored", {"2x,?", "?,?"}, 0, 0, "3", {}},
        CountCase{"TwoAndAHalfReadsTwo", {"?,?,?", "?,2.5,?", "?,?,?"}, 1, 1, "28", {}},
        CountCase{"ThreeAndAHalfReadsFour", {"?,?,?", "?,3.5,?", "?,?,?"}, 1, 1, "70", {}},
        CountCase{"LeadingBlanksSkipped", {"  1,?", "?,N"}, 0, 0, "2", {}}),
    [](const auto& info) { return info.param.name; });

// Each contradicted cell counts 0 and adds exactly one message. More mines than the number gives
// kSurrounded, which is why -1 fails with no mine at all. A number above the count of neighbours
// on the board gives kPosition. A number above mines plus unknowns gives kOther: 3 against 1 + 1.
// The corner 4 meets both of the last two conditions, since 4 exceeds 3 neighbours and also 0 + 3,
// and must report kPosition alone.
INSTANTIATE_TEST_SUITE_P(
    Contradictions, CellCombos,
    ::testing::Values(
        CountCase{"ZeroWithAMine", {"0,M", "?,?"}, 0, 0, "0", {"Cell 1,1" + kSurrounded}},
        CountCase{"XWithAMine", {"X,?", "M,?"}, 0, 0, "0", {"Cell 1,1" + kSurrounded}},
        CountCase{"NegativeNumber", {"-1,?"}, 0, 0, "0", {"Cell 1,1" + kSurrounded}},
        CountCase{"OneWithTwoMines", {"M,1,M"}, 0, 1, "0", {"Cell 1,2" + kSurrounded}},
        CountCase{"CornerFour", {"4,?", "?,?"}, 0, 0, "0", {"Cell 1,1" + kPosition}},
        // Whatever the neighbours hold: three mines are fewer than four.
        CountCase{"CornerFourAmongMines", {"4,M", "M,M"}, 0, 0, "0", {"Cell 1,1" + kPosition}},
        CountCase{"CornerFourAmongSafeCells", {"4,N", "N,N"}, 0, 0, "0", {"Cell 1,1" + kPosition}},
        CountCase{"ThreeWithOneMineAndOneUnknown", {"N,M,1", "N,3,?", "7,N,N"}, 1, 1, "0",
                  {"Cell 2,2" + kOther}},
        CountCase{"NamesRowTen", {"N", "N", "N", "N", "N", "N", "N", "N", "N", "2"}, 9, 0, "0",
                  {"Cell 10,1" + kPosition}},
        CountCase{"NamesRowThreeColumnFive", {"N,N,N,N,N", "N,N,N,N,M", "N,N,N,N,0"}, 2, 4, "0",
                  {"Cell 3,5" + kSurrounded}}),
    [](const auto& info) { return info.param.name; });

TEST(CellCombos, WritesNothingForCellsThatAreNotNumbered) {
    const ReferenceSolver solver;
    Board work = BoardOf({"N,,?", "M,1,?"});
    Board counts = CountsFor(work);
    for (std::int32_t x = 0; x <= 2; ++x) {
        // A marker text is put in first because an untouched "" could not be told from a "" that
        // was written.
        counts.Value(0, x, "kept");
        ReferenceInternals::CalcCellCombos(solver, work, counts, 0, x);
        EXPECT_EQ("kept", counts.Value(0, x));
    }
    counts.Value(1, 0, "kept");
    ReferenceInternals::CalcCellCombos(solver, work, counts, 1, 0);
    EXPECT_EQ("kept", counts.Value(1, 0));
    EXPECT_EQ(0, work.MessageCount());
}

// The least 16-bit value is -32768, so -32769 is the first number below the range. The cell passed
// as 1, 2 is reported as row 2, column 3.
TEST(CellCombos, NumberOutsideSixteenBitsFailsNamingTheCell) {
    const ReferenceSolver solver;
    Board work = BoardOf({"?,?,?", "?,?,-32769"});
    Board counts = CountsFor(work);
    const CaughtError error = ExpectError(ErrorKind::Overflow, "\"-32769\"",
                                          [&] { ReferenceInternals::CalcCellCombos(solver, work, counts, 1, 2); });
    EXPECT_EQ(2, error.row);
    EXPECT_EQ(3, error.column);
}

// The key list joins zero-based "row:column" pairs with "::", so "0:1::1:0" names two cells. The
// board must be free of contradictions, as the test expects no message.
struct KeyListCase {
    const char* name;
    std::vector<std::string> rows;
    std::string keyList;
    std::vector<std::string> counts;  // the count board afterwards
};

void PrintTo(const KeyListCase& c, std::ostream* os) { *os << c.name; }

class KeyPoints : public ::testing::TestWithParam<KeyListCase> {};

// FindKeyPoints does two things in one call: it fills the count board for the numbered cells and
// returns the cells that share the largest count.
TEST_P(KeyPoints, ListsTheCellsWithTheLargestCountInRowMajorOrder) {
    const ReferenceSolver solver;
    Board work = BoardOf(GetParam().rows);
    Board counts = CountsFor(work);
    EXPECT_EQ(GetParam().keyList, ReferenceInternals::FindKeyPoints(solver, work, counts));
    EXPECT_EQ(GetParam().counts, RowsOf(counts));
    EXPECT_EQ(0, work.MessageCount());
}

// In RestartKeepsLaterTies the first cell counts C(3, 1) = 3 and starts the list, the next counts
// C(4, 2) = 6 and replaces it, and the last also counts 6 and is appended. A largest count of 0
// lists nothing, so a board whose counts are all 0 gives the same empty list as one without
// numbers.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyPoints,
    ::testing::Values(
        KeyListCase{"TiesAreAllListed", {"?,2,?", "2,?,?", "?,?,1"}, "0:1::1:0", {",6,", "6,,", ",,3"}},
        KeyListCase{"TiesAcrossARow", {"?,1,?,N,0,?,N,?,1,?"}, "0:1::0:8", {",2,,,1,,,,2,"}},
        // A larger count restarts the list: the earlier, smaller one is gone.
        KeyListCase{"RestartsAtALargerCount", {"0,?,N,?,1,?"}, "0:4", {"1,,,,2,"}},
        KeyListCase{"RestartKeepsLaterTies", {"1,?,2,?,N,?,2,?", "?,?,?,N,N,?,?,N"}, "0:2::0:6",
                    {"3,,6,,,,6,", ",,,,,,,"}},
        KeyListCase{"AllCountsZero", {"1,N", "N,M"}, "", {"0,", ","}},
        KeyListCase{"NoNumberedCell", {"?,?", "N,M"}, "", {",", ","}},
        KeyListCase{"MultiDigitCoordinates",
                    {"N,N,N,N,N,N,N,N,N,N,N,N,N", "N,N,N,N,N,N,N,N,N,N,N,N,N",
                     "N,N,N,N,N,N,N,N,N,N,N,N,N", "N,N,N,N,N,N,N,N,N,N,N,N,N",
                     "N,N,N,N,N,N,N,N,N,N,N,N,N", "N,N,N,N,N,N,N,N,N,N,N,N,N",
                     "N,N,N,N,N,N,N,N,N,N,N,N,N", "N,N,N,N,N,N,N,N,N,N,N,N,N",
                     "N,N,N,N,N,N,N,N,N,N,N,N,N", "N,N,N,N,N,N,N,N,N,N,N,?,?",
                     "N,N,N,N,N,N,N,N,N,N,N,?,1"},
                    "10:12",
                    {",,,,,,,,,,,,", ",,,,,,,,,,,,", ",,,,,,,,,,,,", ",,,,,,,,,,,,", ",,,,,,,,,,,,",
                     ",,,,,,,,,,,,", ",,,,,,,,,,,,", ",,,,,,,,,,,,", ",,,,,,,,,,,,", ",,,,,,,,,,,,",
                     ",,,,,,,,,,,,3"}}),
    [](const auto& info) { return info.param.name; });

// The 4 has one neighbour on the board and the 1 at column 4 lies between two mines, so both count
// 0 and only the last number, C(2, 1) = 2, is listed. Messages pile up on the work board: the
// second listing adds its two after the first two instead of replacing them.
TEST(KeyPoints, EveryListingReportsEveryContradictedCellAgain) {
    const ReferenceSolver solver;
    Board work = BoardOf({"4,?,N,M,1,M,N,?,1,?"});
    Board counts = CountsFor(work);
    EXPECT_EQ("0:8", ReferenceInternals::FindKeyPoints(solver, work, counts));
    EXPECT_EQ((std::vector<std::string>{"0,,,,0,,,,2,"}), RowsOf(counts));
    EXPECT_EQ("0:8", ReferenceInternals::FindKeyPoints(solver, work, counts));
    EXPECT_EQ((std::vector<std::string>{"Cell 1,1" + kPosition, "Cell 1,5" + kSurrounded,
                                        "Cell 1,1" + kPosition, "Cell 1,5" + kSurrounded}),
              MessagesOf(work));
}

// At first the 2 has three unknowns and leads with C(3, 2) = 3 against 2 for the cell at 0:1. The
// edits then give it two mines and no unknowns, so its old 3 must be overwritten with 0 and the
// lead must pass to 0:1.
TEST(KeyPoints, ListingRewritesTheCountsOfTheBoardAsItIsNow) {
    const ReferenceSolver solver;
    Board work = BoardOf({"?,1,?,N,?,2,?", "N,N,N,N,?,N,N"});
    Board counts = CountsFor(work);
    EXPECT_EQ("0:5", ReferenceInternals::FindKeyPoints(solver, work, counts));
    work.Value(0, 4, "M");
    work.Value(0, 6, "M");
    work.Value(1, 4, "N");
    EXPECT_EQ("0:1", ReferenceInternals::FindKeyPoints(solver, work, counts));
    EXPECT_EQ((std::vector<std::string>{",2,,,,0,", ",,,,,,"}), RowsOf(counts));
    EXPECT_EQ(0, work.MessageCount());
}

// The arguments stop at 8, the most neighbours a cell can have. Results are doubles, and 8! =
// 40320 would already exceed a signed 16-bit integer; whole numbers this small are exact in a
// double, so comparing with plain equality is sound.
TEST(PublicDomain, FactorialAndBinomial) {
    struct {
        std::int16_t a;
        double value;
    } const factorials[] = {{0, 1}, {1, 1}, {2, 2}, {5, 120}, {8, 40320}};
    for (const auto& f : factorials) {
        EXPECT_EQ(f.value, PublicDomain::Factorial(f.a)) << f.a << "!";
    }
    struct {
        std::int16_t n, k;
        double value;
    } const binomials[] = {{8, 4, 70}, {5, 0, 1}, {4, 2, 6}, {8, 1, 8},
                           {8, 7, 8},  {3, 1, 3}, {2, 1, 2}, {6, 3, 20}};
    for (const auto& b : binomials) {
        EXPECT_EQ(b.value, PublicDomain::Combin(b.n, b.k)) << "C(" << b.n << ", " << b.k << ")";
    }
}

}  // namespace
}  // namespace brenlow3
