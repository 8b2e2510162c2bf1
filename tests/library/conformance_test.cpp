// Every conformance case: run SolveBoard with the case's arguments, compare
// both output files byte for byte (or their absence) and every statistic but
// RunTime; for a failing case, the kind of failure and the statistics it left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "support/test_support.hpp"
#include "search_options.hpp"

namespace brenlow3 {
namespace {

using testing::DataDir;
using testing::Exists;
using testing::ReadFile;
using testing::ScratchDir;
namespace fs = std::filesystem;

// Turns every folder under conformance into a test case and runs it three ways: through the
// solver, through the reference model and through the in-memory solve. The folder names are
// collected when the tests are registered, so adding a folder adds its tests without a code
// change. Each run reads input.csv, the optional args and expected.json, whose "error" key decides
// whether the run must throw or finish. The three share one statistics check, which works on
// anything that offers the solver's accessors.
std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(DataDir() / "conformance")) {
        if (entry.is_directory()) {
            names.push_back(entry.path().filename().string());
        }
    }
    // Directory iteration has no specified order; sorting keeps the order of the tests the same on
    // every machine.
    std::sort(names.begin(), names.end());
    return names;
}

// Maps a failure to the word that expected.json stores under "error"; note that a File error is
// written as "load". The switch has no default, so the "?" after it is reached only by a kind
// without a case.
const char* KindOf(const Error& error) {
    switch (error.Kind()) {
    case ErrorKind::File:
        return "load";
    case ErrorKind::Overflow:
        return "overflow";
    case ErrorKind::Conversion:
        return "conversion";
    case ErrorKind::Subscript:
        return "subscript";
    case ErrorKind::Cancelled:
        return "cancelled";
    case ErrorKind::Capacity:
        return "capacity";
    case ErrorKind::Memory:
        return "memory";
    case ErrorKind::Argument:
        return "argument";
    }
    return "?";
}

// Allows a relative difference of 1e-9, so 1000 may be off by 0.000001. An expected 0 must be met
// exactly, because the allowance is scaled by the larger of the two magnitudes, and a NaN result
// fails since each comparison with it is false.
void ExpectNumber(const nlohmann::json& expected, double actual, const std::string& key) {
    const double want = expected.get<double>();
    if (want == actual) {
        return;
    }
    EXPECT_LE(std::fabs(want - actual), 1e-9 * std::max(std::fabs(want), std::fabs(actual)))
        << key << ": expected " << want << ", got " << actual;
}

// Serves Solver, ReferenceSolver and the View adapter of the in-memory run, which share only the
// accessor names. A key missing from the JSON makes at() throw, so an incomplete expectation fails
// the test instead of being skipped.
template <typename AnySolver>
void ExpectStatistics(const nlohmann::json& expected, const AnySolver& s) {
    EXPECT_EQ(expected.at("CCounter").get<std::int32_t>(), s.CCounter());
    EXPECT_EQ(expected.at("KPCounter").get<std::int32_t>(), s.KPCounter());
    EXPECT_EQ(expected.at("KPCycles").get<std::int32_t>(), s.KPCycles());
    ExpectNumber(expected.at("MaxNPCombos"), s.MaxNPCombos(), "MaxNPCombos");
    ExpectNumber(expected.at("MaxPCombos"), s.MaxPCombos(), "MaxPCombos");
    ExpectNumber(expected.at("MyMaxCombos"), s.MyMaxCombos(), "MyMaxCombos");
    ExpectNumber(expected.at("ComboPercent"), s.ComboPercent(), "ComboPercent");
    EXPECT_EQ(expected.at("TotNumCount").get<std::int32_t>(), s.TotNumCount());
    EXPECT_EQ(expected.at("TotMineCount").get<std::int32_t>(), s.TotMineCount());
    EXPECT_EQ(expected.at("TotQCount").get<std::int32_t>(), s.TotQCount());
    EXPECT_EQ(expected.at("KPCombosValidated").get<std::int32_t>(), s.KPCombosValidated());
    EXPECT_EQ(expected.at("KpCombosFailed").get<std::int32_t>(), s.KpCombosFailed());
    std::vector<std::string> messages;
    // A solver may hold no message list, which is treated as an empty one. Item counts from 1,
    // hence the loop bounds.
    if (s.Messages()) {
        for (std::int32_t i = 1; i <= s.Messages()->Count(); ++i) {
            messages.push_back(s.Messages()->Item(i));
        }
    }
    EXPECT_EQ(expected.at("Messages").get<std::vector<std::string>>(), messages);
}

// Runs one case through SolveBoard with either solver type. It has to return void, because
// ASSERT_TRUE leaves the function with a plain return.
template <typename AnySolver>
void RunCase(const std::string& name) {
    const fs::path dir = DataDir() / "conformance" / name;
    const std::string args = Exists(dir / "args") ? ReadFile(dir / "args") : "";
    // Only the presence of --validate in the args text matters here; a case without an args file
    // runs with validation off.
    const bool validate = args.find("--validate") != std::string::npos;
    const nlohmann::json expected = nlohmann::json::parse(ReadFile(dir / "expected.json"));

    ScratchDir scratch;
    const std::string boardOut = scratch.File("board.csv");
    const std::string countsOut = scratch.File("counts.csv");
    // Declared outside the try block so that the statistics can still be read after SolveBoard has
    // thrown.
    AnySolver solver;
    if (expected.contains("error")) {
        try {
            solver.SolveBoard((dir / "input.csv").string(), boardOut, countsOut, brenlow3::testing::SearchOptions(validate));
            ADD_FAILURE() << "the run should fail with " << expected.at("error");
        } catch (const Error& error) {
            EXPECT_EQ(expected.at("error").get<std::string>(), KindOf(error)) << error.what();
        }
        ExpectStatistics(expected.at("at_failure"), solver);
    } else {
        solver.SolveBoard((dir / "input.csv").string(), boardOut, countsOut, brenlow3::testing::SearchOptions(validate));
        ExpectStatistics(expected, solver);
    }

    // The case folder decides which outputs must exist: a missing expected file means that the run
    // must not write that output. This holds for failing cases too, so one may still expect a file
    // written before the failure.
    for (const auto& [expectedName, actual] :
         {std::pair{"expected.board.csv", boardOut}, std::pair{"expected.counts.csv", countsOut}}) {
        if (Exists(dir / expectedName)) {
            ASSERT_TRUE(Exists(actual)) << expectedName << " was not written";
            EXPECT_EQ(ReadFile(dir / expectedName), ReadFile(actual)) << expectedName;
        } else {
            EXPECT_FALSE(Exists(actual)) << expectedName << " should not be written";
        }
    }
    // Nothing but the two outputs is left in the folder (no temporary files).
    for (const auto& entry : fs::directory_iterator(scratch.Path())) {
        const auto name = entry.path().filename().string();
        EXPECT_TRUE(name == "board.csv" || name == "counts.csv") << "left behind: " << name;
    }
}

// The in-memory solve of the case's input bytes: the same solved board and
// counts as the expected files, the same statistics but RunTime and
// messages; a failing case fails with the kind and text SolveBoard gives.
void RunCaseInMemory(const std::string& name) {
    // A throwing Solve returns no result, so failing cases compare just the kind and the text
    // here; RunCase covers the statistics left behind.
    const fs::path dir = DataDir() / "conformance" / name;
    const std::string args = Exists(dir / "args") ? ReadFile(dir / "args") : "";
    const nlohmann::json expected = nlohmann::json::parse(ReadFile(dir / "expected.json"));
    const std::string input = (dir / "input.csv").string();
    SolveOptions options;
    options.Validate = args.find("--validate") != std::string::npos;
    // The board gets the path of the input file as its name, so that a message that mentions the
    // board can match the one from SolveBoard.
    options.BoardName = input;

    if (expected.contains("error")) {
        ScratchDir scratch;
        // Filled by a run through files made only to obtain its error text. If that run does not
        // throw, the string stays empty and no longer matches a non-empty message from the
        // in-memory run.
        std::string fileError;
        try {
            Solver solver;
            solver.SolveBoard(input, scratch.File("board.csv"), scratch.File("counts.csv"),
                              brenlow3::testing::SearchOptions(options.Validate));
        } catch (const Error& error) {
            fileError = error.what();
        }
        try {
            (void)Solve(Board::FromCsv(ReadFile(input), input), options);
            ADD_FAILURE() << "the run should fail with " << expected.at("error");
        } catch (const Error& error) {
            EXPECT_EQ(expected.at("error").get<std::string>(), KindOf(error)) << error.what();
            EXPECT_EQ(fileError, error.what());
        }
        return;
    }
    const SolveResult result = Solve(Board::FromCsv(ReadFile(input), input), options);
    // Presents the fields of a SolveResult under the solver's accessor names, so ExpectStatistics
    // can be reused. It holds a reference, so the result must outlive it.
    struct View {
        const SolveResult& r;
        std::int32_t CCounter() const { return r.Stats.CCounter; }
        std::int32_t KPCounter() const { return r.Stats.KPCounter; }
        std::int32_t KPCycles() const { return r.Stats.KPCycles; }
        double MaxNPCombos() const { return r.Stats.MaxNPCombos; }
        double MaxPCombos() const { return r.Stats.MaxPCombos; }
        double MyMaxCombos() const { return r.Stats.MyMaxCombos; }
        double ComboPercent() const { return r.Stats.ComboPercent; }
        std::int32_t TotNumCount() const { return r.Stats.TotNumCount; }
        std::int32_t TotMineCount() const { return r.Stats.TotMineCount; }
        std::int32_t TotQCount() const { return r.Stats.TotQCount; }
        std::int32_t KPCombosValidated() const { return r.Stats.KPCombosValidated; }
        std::int32_t KpCombosFailed() const { return r.Stats.KpCombosFailed; }
        // Builds a new list at each call. ExpectStatistics copies every text within the expression
        // that made the list, before that list is destroyed.
        std::shared_ptr<MessageList> Messages() const { return std::make_shared<MessageList>(r.Messages); }
    };
    ExpectStatistics(expected, View{result});
    // Both expected files are read without an existence check, so a case that succeeds has to
    // provide both.
    EXPECT_EQ(ReadFile(dir / "expected.board.csv"), result.SolvedBoard.ToCsv());
    EXPECT_EQ(ReadFile(dir / "expected.counts.csv"), testing::CountsCsv(result.Counts));
}

class Conformance : public ::testing::TestWithParam<std::string> {};

// The solver users link, and the reference model it is checked against.
TEST_P(Conformance, SolverMatchesExpectedFilesAndStatistics) { RunCase<Solver>(GetParam()); }
// The model is held to the same expected files as the solver, so a case that fails for just one of
// them points to that one rather than to the expectation.
TEST_P(Conformance, ReferenceMatchesExpectedFilesAndStatistics) {
    RunCase<ReferenceSolver>(GetParam());
}
TEST_P(Conformance, InMemorySolveMatchesExpectedBoardCountsAndStatistics) {
    RunCaseInMemory(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, Conformance, ::testing::ValuesIn(CaseNames()),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in test
                             // names, so a folder a-1 becomes case_a_1. Two folders that differ
                             // only in '-' against '_' would end up with the same name, which
                             // GoogleTest rejects.
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return "case_" + name;
                         });

}  // namespace
}  // namespace brenlow3
