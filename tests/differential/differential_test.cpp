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

#include "random_boards.hpp"
#include "support/test_support.hpp"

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

// Every statistic but RunTime, and the messages (null: "none").
template <typename AnySolver>
std::string StatisticsText(const AnySolver& solver, const MessageList* messages) {
    std::string s;
    s += "CCounter " + std::to_string(solver.CCounter());
    s += " KPCounter " + std::to_string(solver.KPCounter());
    s += " KPCycles " + std::to_string(solver.KPCycles());
    s += " MaxNPCombos " + std::to_string(solver.MaxNPCombos());
    s += " MaxPCombos " + std::to_string(solver.MaxPCombos());
    s += " MyMaxCombos " + std::to_string(solver.MyMaxCombos());
    s += " ComboPercent " + std::to_string(solver.ComboPercent());
    s += " TotNumCount " + std::to_string(solver.TotNumCount());
    s += " TotMineCount " + std::to_string(solver.TotMineCount());
    s += " TotQCount " + std::to_string(solver.TotQCount());
    s += " KPCombosValidated " + std::to_string(solver.KPCombosValidated());
    s += " KpCombosFailed " + std::to_string(solver.KpCombosFailed());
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

// The statistics of a result read through the Solver's property names.
struct StatisticsView {
    const Statistics& s;
    std::int32_t CCounter() const { return s.CCounter; }
    std::int32_t KPCounter() const { return s.KPCounter; }
    std::int32_t KPCycles() const { return s.KPCycles; }
    double MaxNPCombos() const { return s.MaxNPCombos; }
    double MaxPCombos() const { return s.MaxPCombos; }
    double MyMaxCombos() const { return s.MyMaxCombos; }
    double ComboPercent() const { return s.ComboPercent; }
    std::int32_t TotNumCount() const { return s.TotNumCount; }
    std::int32_t TotMineCount() const { return s.TotMineCount; }
    std::int32_t TotQCount() const { return s.TotQCount; }
    std::int32_t KPCombosValidated() const { return s.KPCombosValidated; }
    std::int32_t KpCombosFailed() const { return s.KpCombosFailed; }
};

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
        outcome.statistics = StatisticsText(StatisticsView{result.Stats}, &result.Messages);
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
        solver.SolveBoard(input, boardOut, countsOut, validate);
    } catch (const Error& error) {
        outcome.error = std::string(error.KindName()) + ": " + error.what();
    }
    outcome.statistics = StatisticsText(solver, solver.Messages().get());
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

}  // namespace
}  // namespace brenlow3
