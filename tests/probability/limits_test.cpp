// The limits of a count: boards too wide to count end with a CapacityError
// that names their numbers, a stop token and a time limit end a long count
// with a CancelledError, and a memory budget ends one with a MemoryError;
// none of them changes what a count gives when it is not reached.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <stop_token>
#include <thread>

#include "brenlow3/errors.hpp"
#include "brenlow3/probability.hpp"
#include "brute_force.hpp"
#include "hard_boards.hpp"
#include "part_count.hpp"
#include "work_guard.hpp"

namespace brenlow3_probability_tests {
namespace {

using brenlow3::ComputeMineProbabilities;
using brenlow3::ErrorKind;
using brenlow3::MineProbabilities;
using brenlow3::ProbabilityOptions;

// What a count ended with: its result, or the kind and text of its failure.
struct Outcome {
    std::optional<MineProbabilities> result;
    std::optional<ErrorKind> kind;
    std::string text;
};

Outcome Count(const std::string& path, const ProbabilityOptions& options) {
    Outcome outcome;
    try {
        outcome.result = ComputeMineProbabilities(path, options);
    } catch (const brenlow3::Error& error) {
        outcome.kind = error.Kind();
        outcome.text = error.what();
    }
    return outcome;
}

// A board whose count takes many seconds before it finds the board too
// wide: a long count to stop.
std::string SlowBoard() { return RandomlyOpenedBoard(60, 0.15, 0.40, 1); }

struct WideCase {
    const char* name;
    std::string board;
};

void PrintTo(const WideCase& c, std::ostream* os) { *os << c.name; }

class WideBoards : public testing::TestWithParam<WideCase> {};

// Each board ends, with or without a mine total, in bounded memory: with a
// result, with one line that names numbered cells (1-based, a few and how
// many more) and how wide their part was found, or at the memory budget.
TEST_P(WideBoards, EndWithAResultOrNameTheirWidePart) {
    ScratchFolder folder;
    const std::string path = folder.Write("wide.csv", GetParam().board);
    for (const std::optional<std::int64_t> total : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{400}}) {
        SCOPED_TRACE(total ? "with a mine total" : "without a mine total");
        ProbabilityOptions options;
        options.MineTotal = total;
        options.MemoryBudget = std::uint64_t{64} << 20;
        const Outcome outcome = Count(path, options);
        if (outcome.result) continue;
        if (outcome.kind == ErrorKind::Memory) {
            EXPECT_NE(outcome.text.find("the count needs more than its memory budget of 67108864 bytes"),
                      std::string::npos);
            continue;
        }
        ASSERT_EQ(outcome.kind, ErrorKind::Capacity) << outcome.text;
        const std::regex line(
            "[^ ]*wide\\.csv: the numbers at( [0-9]+,[0-9]+){6} and [0-9]+ more form a part too wide to count "
            "exactly: at best [0-9]+ of them open at once, (more than the 32 a count can hold|and more than "
            "[0-9]+ states to pass)");
        EXPECT_TRUE(std::regex_match(outcome.text, line)) << outcome.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, WideBoards,
    testing::Values(WideCase{"StripedRows", StripedBoard(35)},
                    WideCase{"Open50At20Percent", RandomlyOpenedBoard(60, 0.20, 0.50, 1)},
                    WideCase{"Open40At15Percent", RandomlyOpenedBoard(60, 0.15, 0.40, 1)}),
    [](const testing::TestParamInfo<WideCase>& info) { return std::string(info.param.name); });

TEST(WideBoards, ThoseWiderThanAKeyAreRefusedAtOnce) {
    ScratchFolder folder;
    const Outcome striped = Count(folder.Write("stripes.csv", StripedBoard(35)), {});
    ASSERT_EQ(striped.kind, ErrorKind::Capacity) << striped.text;
    // Row 2 is the first row of numbers; 17 rows of 35 numbers in all.
    EXPECT_NE(striped.text.find("the numbers at 2,1 2,2 2,3 2,4 2,5 2,6 and 589 more form a part too wide"),
              std::string::npos)
        << striped.text;
    const Outcome opened = Count(folder.Write("opened.csv", RandomlyOpenedBoard(60, 0.20, 0.50, 1)), {});
    ASSERT_EQ(opened.kind, ErrorKind::Capacity) << opened.text;
    EXPECT_NE(opened.text.find("more than the 32 a count can hold"), std::string::npos) << opened.text;
}

// A lattice of `rows` x `columns` single cells, every 2x2 block a sum that
// a checkerboard of mines meets: a part whose every order keeps about a row
// of sums open.
brenlow3::probability::SubProblem Lattice(std::int32_t rows, std::int32_t columns) {
    brenlow3::probability::SubProblem part;
    auto var = [columns](std::int32_t y, std::int32_t x) { return y * columns + x; };
    for (std::int32_t y = 0; y < rows; ++y) {
        for (std::int32_t x = 0; x < columns; ++x) {
            brenlow3::probability::SubProblem::Var v;
            v.row = y;
            v.column = x;
            v.size = 1;
            v.lo = 0;
            v.hi = 1;
            part.vars.push_back(v);
        }
    }
    for (std::int32_t y = 0; y + 1 < rows; ++y) {
        for (std::int32_t x = 0; x + 1 < columns; ++x) {
            brenlow3::probability::SubProblem::Con con;
            con.vars = {var(y, x), var(y, x + 1), var(y + 1, x), var(y + 1, x + 1)};
            con.residual = 2;
            const auto c = static_cast<std::int32_t>(part.cons.size());
            for (const std::int32_t v : con.vars) part.vars[static_cast<std::size_t>(v)].cons.push_back(c);
            part.cons.push_back(con);
        }
    }
    return part;
}

// The search for an order ends on every part: with an order, or with a
// TooWideError that says which limit no order kept.
TEST(SweepLimits, TheOrderSearchEndsAtItsLimits) {
    using brenlow3::probability::SweepOrder;
    using brenlow3::probability::TooWideError;
    const auto lattice = Lattice(20, 12);
    EXPECT_EQ(SweepOrder(lattice).size(), lattice.vars.size());
    try {
        (void)SweepOrder(lattice, nullptr, 20000);
        ADD_FAILURE() << "no TooWideError with few states allowed";
    } catch (const TooWideError& error) {
        EXPECT_TRUE(error.TooManyStates());
        EXPECT_GE(error.Width(), 11);
        EXPECT_LE(error.Width(), brenlow3::probability::kMaxOpenConstraints);
        EXPECT_NE(std::string(error.what()).find("passes more than 20000 states"), std::string::npos) << error.what();
    }
    try {
        (void)SweepOrder(Lattice(40, 40));
        ADD_FAILURE() << "no TooWideError on a lattice 40 wide";
    } catch (const TooWideError& error) {
        EXPECT_FALSE(error.TooManyStates());
        EXPECT_GT(error.Width(), brenlow3::probability::kMaxOpenConstraints);
    }
}

TEST(Cancellation, AStopAskedBeforeTheCountEndsItAtOnce) {
    ScratchFolder folder;
    std::stop_source stop;
    stop.request_stop();
    ProbabilityOptions options;
    options.Cancellation = stop.get_token();
    const Outcome outcome = Count(folder.Write("board.csv", "1,?\r\n?,?\r\n"), options);
    ASSERT_EQ(outcome.kind, ErrorKind::Cancelled) << outcome.text;
    EXPECT_EQ(outcome.text, folder.Path() + "/board.csv: the run was cancelled");
}

TEST(Cancellation, AStopFromAnotherThreadEndsALongCount) {
    ScratchFolder folder;
    const std::string path = folder.Write("slow.csv", SlowBoard());
    for (const std::optional<std::int64_t> total : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{540}}) {
        std::stop_source stop;
        ProbabilityOptions options;
        options.MineTotal = total;
        options.Cancellation = stop.get_token();
        std::jthread canceller([&stop] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            stop.request_stop();
        });
        const Outcome outcome = Count(path, options);
        EXPECT_EQ(outcome.kind, ErrorKind::Cancelled) << outcome.text;
        EXPECT_EQ(outcome.text, path + ": the run was cancelled");
    }
}

TEST(TimeLimit, EndsALongCountSayingSo) {
    ScratchFolder folder;
    const std::string path = folder.Write("slow.csv", SlowBoard());
    ProbabilityOptions options;
    options.TimeLimit = 0.25;
    const Outcome outcome = Count(path, options);
    ASSERT_EQ(outcome.kind, ErrorKind::Cancelled) << outcome.text;
    EXPECT_EQ(outcome.text, path + ": the run was cancelled: its time limit of 0.25 s was up");
}

// A band of rows of "?" alternating with rows of "2": one long part whose
// sweep, and with a total its combination, hold large tables and products.
std::string Band(std::int32_t columns) {
    std::string unknown;
    std::string two;
    for (std::int32_t x = 0; x < columns; ++x) {
        unknown += x == 0 ? "?" : ",?";
        two += x == 0 ? "2" : ",2";
    }
    return unknown + "\r\n" + two + "\r\n" + unknown + "\r\n" + two + "\r\n" + unknown + "\r\n";
}

TEST(TimeLimit, EndsTheCountOfALongBandWithOrWithoutATotal) {
    ScratchFolder folder;
    const std::string path = folder.Write("band.csv", Band(20000));
    for (const std::optional<std::int64_t> total : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{20000}}) {
        ProbabilityOptions options;
        options.MineTotal = total;
        options.TimeLimit = 0.2;
        const Outcome outcome = Count(path, options);
        ASSERT_EQ(outcome.kind, ErrorKind::Cancelled) << outcome.text;
        EXPECT_EQ(outcome.text, path + ": the run was cancelled: its time limit of 0.2 s was up");
    }
}

TEST(TimeLimit, ALimitNotAboveZeroIsUpAtOnce) {
    ScratchFolder folder;
    const std::string path = folder.Write("board.csv", "1,?\r\n?,?\r\n");
    for (const double seconds : {0.0, -1.0}) {
        ProbabilityOptions options;
        options.TimeLimit = seconds;
        EXPECT_EQ(Count(path, options).kind, ErrorKind::Cancelled) << seconds;
    }
}

// A board that the sweep counts, with counts past 64 bits.
std::string CountedBoard() { return RandomlyOpenedBoard(30, 0.20, 0.60, 3); }

TEST(MemoryBudget, ATinyBudgetFailsWithAMemoryError) {
    ScratchFolder folder;
    const std::string path = folder.Write("board.csv", CountedBoard());
    for (const std::optional<std::int64_t> total : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{180}}) {
        ProbabilityOptions options;
        options.MineTotal = total;
        options.MemoryBudget = 4096;
        const Outcome outcome = Count(path, options);
        ASSERT_EQ(outcome.kind, ErrorKind::Memory) << outcome.text;
        EXPECT_EQ(outcome.text, path + ": the count needs more than its memory budget of 4096 bytes");
    }
}

// The budget holds the cells of the board too (the engine's model of them
// and its tables of every cell, 15 bytes a cell), and refuses a board whose
// cells alone pass it before they are made: a file of a few kilobytes can
// describe hundreds of millions of blank cells.
TEST(MemoryBudget, HoldsTheCellsOfTheBoard) {
    ScratchFolder folder;
    // 1000 lines of 1000 blank cells, and one "?" beside a 1.
    std::string text = "1,?" + std::string(998, ',') + "\r\n";
    for (int line = 1; line < 1000; ++line) text += std::string(999, ',') + "\r\n";
    const std::string path = folder.Write("blank.csv", text);
    constexpr std::uint64_t kCells = 1000 * 1000;
    struct Case {
        std::uint64_t budget;
        bool fits;
    };
    const std::vector<Case> cases = {
        {kCells * 12 + (1 << 20), false},  // the tables alone would fit
        {kCells * 15 - 1, false},
        {kCells * 15 + (1 << 20), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        ProbabilityOptions options;
        options.MemoryBudget = c.budget;
        const Outcome outcome = Count(path, options);
        if (c.fits) {
            EXPECT_EQ(outcome.kind, std::nullopt) << outcome.text;
        } else {
            ASSERT_EQ(outcome.kind, ErrorKind::Memory) << outcome.text;
            EXPECT_EQ(outcome.text, path + ": the count needs more than its memory budget of " +
                                        std::to_string(c.budget) + " bytes");
        }
    }
}

// Pairs of numbers "1,1", each with its own ten unknown cells around it
// (an open part of three groups), above rows of unknown cells beside no
// number: with a mine total every group's share is a number of thousands of
// bits (the free cells' binomial coefficients), while the board, its graph
// and its parts take a few hundred kilobytes.
std::string PairsAboveFreeCells() {
    constexpr int kColumns = 200;
    std::string text;
    for (int band = 0; band < 10; ++band) {
        const char* const rows[] = {"?,?,?,?,N", "?,1,1,?,N", "?,?,?,?,N", "N,N,N,N,N"};
        for (const char* row : rows) {
            for (int pair = 0; pair < kColumns / 5; ++pair) text += std::string(pair > 0 ? "," : "") + row;
            text += "\r\n";
        }
    }
    for (int row = 0; row < 40; ++row) {
        for (int x = 0; x < kColumns; ++x) text += x > 0 ? ",?" : "?";
        text += "\r\n";
    }
    return text;
}

// GMP's numbers count against the budget: a budget that holds the board and
// the count without a total is passed by the numbers of the shares with one.
TEST(MemoryBudget, HoldsTheNumbersOfTheCount) {
    ScratchFolder folder;
    const std::string path = folder.Write("pairs.csv", PairsAboveFreeCells());
    struct Case {
        std::optional<std::int64_t> total;
        std::uint64_t budget;
        bool fits;
    };
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    const std::vector<Case> cases = {
        {std::nullopt, 5 * kMiB / 2, true},
        {2400, 5 * kMiB / 2, false},
        {2400, 16 * kMiB, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total ? "total " + std::to_string(*c.total) : "no total");
        SCOPED_TRACE(c.budget);
        ProbabilityOptions options;
        options.MineTotal = c.total;
        options.MemoryBudget = c.budget;
        const Outcome outcome = Count(path, options);
        if (c.fits) {
            ASSERT_EQ(outcome.kind, std::nullopt) << outcome.text;
            EXPECT_TRUE(outcome.result->Consistent());
        } else {
            ASSERT_EQ(outcome.kind, ErrorKind::Memory) << outcome.text;
            EXPECT_EQ(outcome.text, path + ": the count needs more than its memory budget of " +
                                        std::to_string(c.budget) + " bytes");
        }
    }
}

// Limits that are not reached leave the result as it is.
TEST(Limits, NotReachedChangeNothing) {
    ScratchFolder folder;
    const std::string path = folder.Write("board.csv", CountedBoard());
    for (const std::optional<std::int64_t> total : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{180}}) {
        ProbabilityOptions plain;
        plain.MineTotal = total;
        const MineProbabilities expected = ComputeMineProbabilities(path, plain);
        ASSERT_TRUE(expected.Consistent());
        ASSERT_GT(expected.Statistics().parts - expected.Statistics().backtracked, 0) << "no part was swept";
        std::stop_source stop;
        ProbabilityOptions limited = plain;
        limited.TimeLimit = 3600;
        limited.MemoryBudget = std::uint64_t{1} << 30;
        limited.Cancellation = stop.get_token();
        const MineProbabilities got = ComputeMineProbabilities(path, limited);
        EXPECT_EQ(got.Placements(), expected.Placements());
        for (std::int32_t y = 0; y < got.Rows(); ++y) {
            for (std::int32_t x = 0; x < got.Columns(); ++x) {
                if (got.IsUnknown(y, x)) {
                    ASSERT_EQ(got.Exact(y, x), expected.Exact(y, x)) << y << "," << x;
                }
            }
        }
    }
}

// The budget is charged as the tables grow and given back as they go, so a
// count that keeps taking and freeing memory never runs out of budget.
TEST(MemoryBudget, TablesGiveTheirMemoryBack) {
    using brenlow3::probability::GuardedAllocator;
    using brenlow3::probability::GuardedVector;
    using brenlow3::probability::WorkGuard;
    ProbabilityOptions options;
    options.MemoryBudget = 4 << 20;  // room for 100,000 words, and the copy while they grow
    WorkGuard guard(options);
    for (int round = 0; round < 100; ++round) {
        GuardedVector<std::uint64_t> table{GuardedAllocator<std::uint64_t>(guard)};
        for (int i = 0; i < 100000; ++i) table.push_back(static_cast<std::uint64_t>(i));
        GuardedVector<std::uint64_t> moved = std::move(table);
        EXPECT_GE(guard.Held(), moved.capacity() * sizeof(std::uint64_t));
        brenlow3::probability::FreeMemory(moved);
        EXPECT_EQ(guard.Held(), 0U);
    }
    GuardedVector<std::uint64_t> tooLarge{GuardedAllocator<std::uint64_t>(guard)};
    EXPECT_THROW(tooLarge.resize(1000000), brenlow3::MemoryError);
    EXPECT_EQ(guard.Held(), 0U);
}

}  // namespace
}  // namespace brenlow3_probability_tests
