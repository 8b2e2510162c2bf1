// The engine behind Solver against the reference model on random boards, in
// both modes: the same two files byte for byte (or the same file missing),
// the same statistics but RunTime, the same messages, and the same failure.
// The in-memory Solve of the same bytes gives the same solved board, counts,
// statistics but RunTime and messages, or the same failure.
//
// BRENLOW3_DIFFERENTIAL_BOARDS sets the number of boards per shard (default
// 300, ten shards); BRENLOW3_DIFFERENTIAL_SEED the seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "random_boards.hpp"
#include "support/test_support.hpp"
#include "search_options.hpp"

namespace brenlow3 {
namespace {

using testing::BoardKind;
using testing::Exists;
using testing::ReadFile;
using testing::ScratchDir;

constexpr int kShards = 10;

std::int64_t EnvNumber(const char* name, std::int64_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtoll(value, nullptr, 10) : fallback;
}

struct Outcome {
    std::optional<std::string> error;  // kind and text of the failure
    std::string statistics;
    std::optional<std::string> board;
    std::optional<std::string> counts;
};

// Every statistic but RunTime (the seconds of two runs need not agree), and
// the messages (null: "none").
std::string StatisticsText(Statistics statistics, const MessageList* messages) {
    statistics.RunTime = 0;
    std::string s = ToString(statistics);
    s += " Messages [";
    if (messages != nullptr) {
        for (const MessageList::Entry& entry : *messages) {
            s += entry.Text + "|";
        }
    } else {
        s += "none";
    }
    s += "]";
    return s;
}

// The in-memory solve of the board file's bytes `text`, failures named as
// SolveBoard names them (by `input`). A failure leaves no files and no
// statistics to compare.
Outcome SolveInMemory(const std::string& input, const std::string& text, bool validate) {
    Outcome outcome;
    try {
        const Board board = Board::FromCsv(text, input);
        SolveOptions options;
        options.Validate = validate;
        options.BoardName = input;
        const SolveResult result = Solve(board, options);
        outcome.statistics = StatisticsText(result.Stats, &result.Messages);
        outcome.board = result.SolvedBoard.ToCsv();
        outcome.counts = testing::CountsCsv(result.Counts);
    } catch (const Error& error) {
        outcome.error = std::string(error.KindName()) + ": " + error.what();
    }
    return outcome;
}

template <typename AnySolver>
Outcome SolveWith(const ScratchDir& dir, const std::string& input, bool validate, const char* tag) {
    const std::string boardOut = dir.File(std::string(tag) + ".board.csv");
    const std::string countsOut = dir.File(std::string(tag) + ".counts.csv");
    AnySolver solver;
    Outcome outcome;
    try {
        solver.SolveBoard(input, boardOut, countsOut, brenlow3::testing::SearchOptions(validate));
    } catch (const Error& error) {
        outcome.error = std::string(error.KindName()) + ": " + error.what();
    }
    outcome.statistics = StatisticsText(solver.Stats(), solver.Messages().get());
    if (Exists(boardOut)) {
        outcome.board = ReadFile(boardOut);
    }
    if (Exists(countsOut)) {
        outcome.counts = ReadFile(countsOut);
    }
    return outcome;
}

std::int32_t UnknownCells(const std::string& text) {
    std::int32_t count = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(",\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        count += text.compare(start, end - start, "?") == 0;
        start = end + 1;
    }
    return count;
}

class Differential : public ::testing::TestWithParam<int> {};

TEST_P(Differential, EngineAgreesWithReference) {
    const std::int64_t boards = EnvNumber("BRENLOW3_DIFFERENTIAL_BOARDS", 300);
    const auto seed = static_cast<std::uint64_t>(EnvNumber("BRENLOW3_DIFFERENTIAL_SEED", 20261222));
    std::mt19937_64 random(seed * 1000003 + static_cast<std::uint64_t>(GetParam()));
    ScratchDir dir;
    for (std::int64_t i = 0; i < boards; ++i) {
        const auto kind = static_cast<BoardKind>(i % 3);
        const std::string text =
            testing::RandomBoardFile(kind, testing::BoardShape{1, i % 10 == 9 ? 30 : 10}, random);
        const std::string input = dir.Write("input.csv", text);
        // Validation explores every path: keep it to boards whose paths stay few.
        for (const bool validate : {false, true}) {
            if (validate && UnknownCells(text) > 14) {
                continue;
            }
            const Outcome engine = SolveWith<Solver>(dir, input, validate, "engine");
            const Outcome reference = SolveWith<ReferenceSolver>(dir, input, validate, "reference");
            const auto where = [&] {
                return "board " + std::to_string(i) + " of shard " + std::to_string(GetParam()) +
                       (validate ? " (validation)" : "") + ":\n" + text;
            };
            ASSERT_EQ(reference.error, engine.error) << where();
            ASSERT_EQ(reference.statistics, engine.statistics) << where();
            ASSERT_EQ(reference.counts, engine.counts) << where();
            ASSERT_EQ(reference.board, engine.board) << where();
            const Outcome memory = SolveInMemory(input, text, validate);
            ASSERT_EQ(engine.error, memory.error) << where();
            if (!engine.error) {
                ASSERT_EQ(engine.statistics, memory.statistics) << where();
                ASSERT_EQ(engine.counts, memory.counts) << where();
                ASSERT_EQ(engine.board, memory.board) << where();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, Differential, ::testing::Range(0, kShards));

// The key-point search tries each placement around its key point before it
// changes the board; these boards put what a placement sets off at the edge
// of what that trial looks at, or beyond it, and key points at the board's
// edges and corners.
TEST(DifferentialCases, PlacementsWhoseConsequencesReachFar) {
    struct Case {
        const char* name;
        std::string text;
    };
    std::string chain;  // a placement at one end settles the whole row
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 24; ++x) chain += std::string(x == 0 ? "" : ",") + (row == 0 ? "1" : "?");
        chain += "\r\n";
    }
    const std::vector<Case> cases = {
        // A failing placement of the key point (11,4) is told by a number
        // three rows below it, at the edge of the trial.
        {"ContradictionAtTheEdge",
         "M,3,?,?,?\r\n?,6,?,?,2\r\n?,?,?,?,?\r\nM,5,?,?,2\r\n2,?,3,?,?\r\n1,?,?,4,2\r\n?,3,?,2,\r\n"
         "?,?,?,1,\r\n?,?,3,3,2\r\n?,?,?,?,?\r\n?,?,?,5,?\r\n?,2,1,?,?\r\n?,2,1,?,?\r\n?,2,?,3,1\r\n"
         "?,?,?,?,N\r\n?,?,?,?,?\r\n?,?,?,?,?\r\n1,1,1,2,2\r\n,,,,0\r\n,,,,\r\n"},
        {"ChainAcrossTheRow", chain},
        {"Gadgets",
         "?,1,?,1,?,N,?,1,?,1,?,N\r\nN,N,1,N,1,N,N,N,1,N,1,N\r\nN,?,N,?,N,N,N,?,N,?,N,N\r\n"
         "N,N,N,N,N,N,N,N,N,N,N,N\r\n"},
        {"Corner", "1,?\r\n?,?\r\n"},
        {"OneRow", "?,1,?,?,1,?,1\r\n"},
        {"OneColumn", "?\r\n1\r\n?\r\n?\r\n2\r\n?\r\n"},
        {"EveryPlacementFails", "?,2,?\r\n?,1,?\r\n"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        const std::string input = dir.Write("input.csv", c.text);
        for (const bool validate : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (validate ? " (validation)" : ""));
            const Outcome engine = SolveWith<Solver>(dir, input, validate, "engine");
            const Outcome reference = SolveWith<ReferenceSolver>(dir, input, validate, "reference");
            EXPECT_EQ(reference.error, engine.error);
            EXPECT_EQ(reference.statistics, engine.statistics);
            EXPECT_EQ(reference.counts, engine.counts);
            EXPECT_EQ(reference.board, engine.board);
        }
    }
}

}  // namespace
}  // namespace brenlow3
