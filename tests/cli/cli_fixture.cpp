/*
 * Solves a board directly with the library and checks the program's JSON or table output against
 * that run. A test gets a LibraryRun from SolveWithLibrary, splits the program's stdout with
 * JsonLines or TableRows, and hands each object or row to the matching check. The run time differs
 * from run to run, so it is checked for its form alone, or taken out before two outputs are
 * compared. Failures are reported through GoogleTest, so the checks belong inside a running test.
 */
#include "cli_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>

#include "brenlow3/message_list.hpp"
#include "brenlow3/solver.hpp"
#include "search_options.hpp"

namespace fs = std::filesystem;

namespace brenlow3_cli_tests {

std::string LargeUnknownBoard() {
    std::string board;
    for (int y = 0; y < 32; ++y) {
        // Every cell but the first of a row brings its own comma, so no row ends in one.
        for (int x = 0; x < 33; ++x) board += x == 0 ? "?" : ",?";
        board += "\r\n";
    }
    return board;  // 32 * 33 = 1056 unknown cells
}

// The temporary folder lives until the other overload has returned, and by then the output files
// have been read into the result.
LibraryRun SolveWithLibrary(const std::string& board, bool validate) {
    TempDir outputs;
    return SolveWithLibrary(board, (outputs.path() / "board.csv").string(),
                            (outputs.path() / "counts.csv").string(), validate);
}

LibraryRun SolveWithLibrary(const std::string& board, const std::string& boardOut,
                            const std::string& countsOut, bool validate) {
    LibraryRun run;
    // Made outside the try block so that its counters and messages can still be read after
    // SolveBoard has thrown.
    brenlow3::Solver solver;
    try {
        solver.SolveBoard(board, boardOut, countsOut, brenlow3::testing::SearchOptions(validate));
    } catch (const std::exception& e) {
        run.error = e.what();
    }
    // RunTime is left out, as two runs need not take the same time.
    run.counters = {{"CCounter", solver.CCounter()},
                    {"KPCounter", solver.KPCounter()},
                    {"KPCycles", solver.KPCycles()},
                    {"TotNumCount", solver.TotNumCount()},
                    {"TotMineCount", solver.TotMineCount()},
                    {"TotQCount", solver.TotQCount()},
                    {"KPCombosValidated", solver.KPCombosValidated()},
                    {"KpCombosFailed", solver.KpCombosFailed()}};
    run.doubles = {{"MaxNPCombos", solver.MaxNPCombos()},
                   {"MaxPCombos", solver.MaxPCombos()},
                   {"MyMaxCombos", solver.MyMaxCombos()},
                   {"ComboPercent", solver.ComboPercent()}};
    if (const auto& list = solver.Messages()) {
        // The list counts from 1, so Count() itself is a valid index.
        for (std::int32_t i = 1; i <= list->Count(); ++i) run.messages.push_back(list->Item(i));
    }
    // Whether the file exists decides this, not whether the run succeeded; without a file the
    // optional stays empty.
    if (fs::exists(boardOut)) run.solvedBoard = ReadFile(boardOut);
    if (fs::exists(countsOut)) run.counts = ReadFile(countsOut);
    return run;
}

// A failed ASSERT leaves this function but not the test that called it.
void ExpectStatisticsMatch(const nlohmann::json& object, const LibraryRun& expected) {
    ASSERT_TRUE(object.is_object()) << object;
    for (const auto& [key, value] : expected.counters) {
        ASSERT_TRUE(object.contains(key)) << key;
        EXPECT_TRUE(object[key].is_number_integer()) << key << ": " << object[key];
        // get throws on a value that is no number, which would end the test before the remaining
        // keys are checked.
        if (object[key].is_number_integer()) {
            EXPECT_EQ(object[key].get<std::int64_t>(), value) << key;
        }
    }
    ASSERT_TRUE(object.contains("RunTime"));
    EXPECT_TRUE(object["RunTime"].is_number_integer()) << object["RunTime"];

    for (const auto& [key, value] : expected.doubles) {
        ASSERT_TRUE(object.contains(key)) << key;
        // JSON has no infinity or NaN, so null has to stand for them. Finite values are compared
        // exactly: the printed number must read back as the same double.
        if (std::isfinite(value)) {
            EXPECT_TRUE(object[key].is_number()) << key << ": " << object[key];
            if (object[key].is_number()) {
                EXPECT_EQ(object[key].get<double>(), value) << key;
            }
        } else {
            EXPECT_TRUE(object[key].is_null()) << key << ": " << object[key];
        }
    }

    ASSERT_TRUE(object.contains("Messages"));
    ASSERT_TRUE(object["Messages"].is_array()) << object["Messages"];
    std::vector<std::string> messages;
    for (const auto& message : object["Messages"]) {
        ASSERT_TRUE(message.is_string()) << message;
        messages.push_back(message.get<std::string>());
    }
    EXPECT_EQ(messages, expected.messages);
}

void ExpectRunKeys(const nlohmann::json& object, bool withError) {
    // Sets ignore the order of the keys, but a missing key fails as much as an extra one.
    // kCounterKeys holds RunTime too, unlike the counters of a LibraryRun.
    std::set<std::string> expected(kCounterKeys.begin(), kCounterKeys.end());
    expected.insert(kDoubleKeys.begin(), kDoubleKeys.end());
    expected.insert("Messages");
    expected.insert("file");
    if (withError) expected.insert("error");

    std::set<std::string> actual;
    for (const auto& item : object.items()) actual.insert(item.key());
    EXPECT_EQ(actual, expected);
}

std::vector<nlohmann::json> JsonLines(const std::string& out) {
    std::vector<nlohmann::json> objects;
    for (const auto& line : Lines(out)) {
        objects.push_back(nlohmann::json::parse(line));  // throws on a line that is not JSON
    }
    return objects;
}

// Both forms are rebuilt, not just cut: JSON objects are dumped again with sorted keys, and table
// words are joined by one space. Differences in key order or column width therefore vanish as
// well.
std::string WithoutRunTime(const std::string& out, bool json) {
    std::string normalised;
    if (json) {
        for (auto object : JsonLines(out)) {
            object.erase("RunTime");
            normalised += object.dump() + "\n";
        }
        return normalised;
    }
    for (const auto& line : Lines(out)) {
        std::vector<std::string> words = Words(line);
        // The fifth word is the Rtime column. The header line loses its fifth word in the same
        // way, which does no harm when both outputs pass through here.
        if (words.size() > 4) words[4] = "-";
        for (const auto& word : words) normalised += word + " ";
        normalised += "\n";
    }
    return normalised;
}

std::vector<std::vector<std::string>> TableRows(const std::string& out) {
    const std::vector<std::string> lines = Lines(out);
    std::vector<std::vector<std::string>> rows;
    if (lines.empty()) {
        // ASSERT macros need a function returning void, so this records the failure and returns no
        // rows.
        ADD_FAILURE() << "no table header";
        return rows;
    }
    EXPECT_EQ(Words(lines.front()), kTableHeaders);
    for (std::size_t i = 1; i < lines.size(); ++i) rows.push_back(Words(lines[i]));
    return rows;
}

// Rows are split at white space, so boardName must be a single word; a space in it would shift
// every column after it.
std::vector<std::string> ExpectRowMatches(const std::vector<std::string>& row,
                                          const std::string& boardName,
                                          const LibraryRun& expected) {
    if (row.size() < kTableHeaders.size()) {
        ADD_FAILURE() << "short table row";
        return {};
    }
    EXPECT_EQ(row[0], boardName);
    EXPECT_EQ(row[1], std::to_string(expected.counters.at("CCounter")));
    EXPECT_EQ(row[2], std::to_string(expected.counters.at("KPCounter")));
    EXPECT_EQ(row[3], std::to_string(expected.counters.at("KPCycles")));
    // all_of is true for an empty string, hence the separate check for one.
    EXPECT_TRUE(!row[4].empty() && std::all_of(row[4].begin(), row[4].end(), [](char c) {
        return c >= '0' && c <= '9';
    })) << row[4];
    EXPECT_EQ(row[5], std::to_string(expected.messages.size()));
    EXPECT_EQ(row[6], std::to_string(expected.counters.at("KPCombosValidated")));
    EXPECT_EQ(row[7], std::to_string(expected.counters.at("KpCombosFailed")));
    return {row.begin() + static_cast<std::ptrdiff_t>(kTableHeaders.size()), row.end()};
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives its entries in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace brenlow3_cli_tests
