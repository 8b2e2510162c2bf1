// Shared pieces of the command line tests: the boards they solve, the
// library's own results for a board (what the program must agree with) and
// the checks comparing the two.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli_runner.hpp"

namespace brenlow3_cli_tests {

// 2x2: one number, two unknowns, one mine; solves to "1,N" / "N,M".
inline const std::string kSimpleBoard = "1,?\r\n?,M\r\n";
inline const std::string kSimpleSolved = "1,N\r\nN,M\r\n";
inline const std::string kSimpleCounts = "0,0\r\n0,0\r\n";
// A 2 surrounded by eight unknowns: a key point with 28 combinations.
inline const std::string kKeyPointBoard = "?,?,?\r\n?,2,?\r\n?,?,?\r\n";
inline const std::string kKeyPointCounts = "0,0,0\r\n0,28,0\r\n0,0,0\r\n";
// A 1 whose neighbours are all safe: a contradiction, reported as messages.
inline const std::string kContradictionBoard = "1,N\r\nN,N\r\n";
// A number too large for a 16-bit cell count: the run fails.
inline const std::string kOverflowBoard = "40000,?\r\n?,?\r\n";
// More than 1023 unknown cells: MaxNPCombos is +infinity.
std::string LargeUnknownBoard();

// Solver properties in the JSON object: the integer counters and the doubles.
inline const std::vector<std::string> kCounterKeys = {
    "CCounter",     "KPCounter", "KPCycles",          "RunTime",       "TotNumCount",
    "TotMineCount", "TotQCount", "KPCombosValidated", "KpCombosFailed"};
inline const std::vector<std::string> kDoubleKeys = {"MaxNPCombos", "MaxPCombos", "MyMaxCombos",
                                                     "ComboPercent"};

// The eight table headers.
inline const std::vector<std::string> kTableHeaders = {"Board", "Combos", "KPoints", "Cycles",
                                                       "Rtime", "MsgCtr", "Success", "Failed"};

// What the library reports for one solve run of a board file.
struct LibraryRun {
    std::map<std::string, std::int64_t> counters;
    std::map<std::string, double> doubles;
    std::vector<std::string> messages;
    std::optional<std::string> error;        // e.what() of the failure
    std::optional<std::string> solvedBoard;  // output files, when written
    std::optional<std::string> counts;
};

// Runs brenlow3::Solver on `board` (the path given to SolveBoard as it is),
// writing into a temporary folder of its own.
LibraryRun SolveWithLibrary(const std::string& board, bool validate);
// Same, with explicit output paths.
LibraryRun SolveWithLibrary(const std::string& board, const std::string& boardOut,
                            const std::string& countsOut, bool validate);

// Expects the statistics and messages of `object` to be the library's: every
// counter an integer equal to it (RunTime only an integer, it is a time),
// every double equal or null when not finite, Messages the same texts.
void ExpectStatisticsMatch(const nlohmann::json& object, const LibraryRun& expected);

// Expects exactly the keys of a run object: the Solver properties and
// "file", plus "error" when `withError`.
void ExpectRunKeys(const nlohmann::json& object, bool withError);

// Parses one JSON object per line.
std::vector<nlohmann::json> JsonLines(const std::string& out);

// The program's stdout with every run's RunTime cleared (JSON lines) or its
// Rtime column blanked (table), for comparing runs that may differ in time.
std::string WithoutRunTime(const std::string& out, bool json);

// Table rows: the words of each line after the header; the header is checked.
std::vector<std::vector<std::string>> TableRows(const std::string& out);

// Expects a table row (its words) to hold the library's statistics for a
// board named `boardName`; any words after the eight columns are returned.
std::vector<std::string> ExpectRowMatches(const std::vector<std::string>& row,
                                          const std::string& boardName, const LibraryRun& expected);

// Names of the entries of a folder, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);

}  // namespace brenlow3_cli_tests
