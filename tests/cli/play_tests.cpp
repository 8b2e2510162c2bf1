// brenlow3 play: usage errors, the JSON object's keys and their agreement
// with the text, the same figures on any number of threads, the positions
// --record writes (boards that brenlow3 show reads), the progress line, and
// an interrupt.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "batch_progress.hpp"
#include "cli_fixture.hpp"

namespace brenlow3_cli_tests {
namespace {

namespace fs = std::filesystem;

// One rejected command line: the label becomes part of the test's name, so it must be unique and
// hold only letters, digits or underscores, and the arguments follow the word "play".
struct PlayUsageCase {
    const char* label;
    std::vector<std::string> args;  // after "play"
    // A piece of text the first line on standard error must contain, normally the option or value
    // at fault, so that a refusal for some other reason doesn't pass.
    std::string mentions;
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a failing case,
// where it would otherwise dump the struct's bytes.
void PrintTo(const PlayUsageCase& c, std::ostream* os) { *os << c.label; }

class PlayUsageError : public testing::TestWithParam<PlayUsageCase> {};

// The test runs the program in a fresh folder and pins the whole refusal: exit code 2, nothing on
// standard output, exactly two lines on standard error, and no file left behind.
TEST_P(PlayUsageError, ExitsTwoWithOneLineAndWhereTheHelpIs) {
    TempDir dir;
    std::vector<std::string> args = {"play"};
    // GetParam() returns a reference to the same stored parameter each time, so both iterators
    // belong to one vector.
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const CliResult result = RunCli(args, dir.path());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    const std::vector<std::string> lines = Lines(result.err);
    // This is an ASSERT because the checks below index lines[0] and lines[1].
    ASSERT_EQ(lines.size(), 2u) << result.err;
    EXPECT_TRUE(lines[0].starts_with("brenlow3: ")) << lines[0];
    EXPECT_NE(lines[0].find(GetParam().mentions), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "Run 'brenlow3 play --help' for more");
    // Cases that give --record reach this check too, so a record name that is refused must not
    // have created anything.
    EXPECT_TRUE(FolderEntries(dir.path()).empty());
}

// The mine limits follow from the first click. On a 3x3 board the clicked cell is kept free,
// leaving 9 - 1 = 8 cells, so 9 mines are too many. With rule "zero" and a click on 2,2 the cell
// and its eight neighbours must all be free, leaving 0 cells, so even 1 mine is too many. The seed
// 18446744073709551616 is 2^64, one above the largest 64-bit value.
const std::vector<PlayUsageCase> kPlayUsageCases = {
    {"NoGames", {}, "--games"},
    {"ZeroGames", {"--games", "0"}, "--games"},
    {"GamesNotANumber", {"--games", "many"}, "\"many\""},
    {"NegativeGames", {"--games", "-5"}, "cannot be negative"},
    {"UnknownLevel", {"--games", "5", "--level", "master"}, "master"},
    {"LevelAndSize",
     {"--games", "5", "--level", "expert", "--rows", "5", "--cols", "5", "--mines", "3"},
     "--level"},
    {"RowsAlone", {"--games", "5", "--rows", "5"}, "--cols"},
    {"NoMines", {"--games", "5", "--rows", "5", "--cols", "5"}, "--mines"},
    {"ZeroRows", {"--games", "5", "--rows", "0", "--cols", "5", "--mines", "1"}, "--rows"},
    {"FirstClickOutsideOneRow",
     {"--games", "5", "--rows", "1", "--cols", "5", "--mines", "1", "--first", "2,1"},
     "outside the board of 1 row and 5 columns"},
    {"TooManyCells",
     {"--games", "5", "--rows", "100000", "--cols", "100000", "--mines", "1"},
     "cells"},
    {"MinesFillTheBoard",
     {"--games", "5", "--rows", "3", "--cols", "3", "--mines", "9"},
     "too many mines: 9 for the 8 cells"},
    {"NoRoomAroundAZero",
     {"--games", "5", "--rows", "3", "--cols", "3", "--mines", "1", "--first", "2,2", "--rule",
      "zero"},
     "too many mines: 1 for the 0 cells"},
    {"FirstOutsideTheBoard", {"--games", "5", "--first", "17,1"}, "17,1"},
    {"FirstRowZero", {"--games", "5", "--first", "0,1"}, "\"0,1\""},
    {"FirstNotACell", {"--games", "5", "--first", "middle"}, "\"middle\""},
    {"FirstWithABlank", {"--games", "5", "--first", "1, 2"}, "\"1, 2\""},
    {"UnknownRule", {"--games", "5", "--rule", "lucky"}, "lucky"},
    {"NegativeSeed", {"--games", "5", "--seed", "-1"}, "\"-1\""},
    {"SeedBeyond64Bits",
     {"--games", "5", "--seed", "18446744073709551616"},
     "18446744073709551616"},
    {"ZeroJobs", {"--games", "5", "--jobs", "0"}, "--jobs"},
    {"TooManyJobs", {"--games", "5", "--jobs", "1025"}, "--jobs"},
    {"UnknownPart", {"--games", "5", "--without", "progress,luck"}, "luck"},
    {"UnknownPlayer", {"--games", "5", "--player", "lucky"}, "lucky"},
    {"RecordToStandardOutput", {"--games", "5", "--record", "-"}, "standard output"},
    {"RecordEmpty", {"--games", "5", "--record", ""}, "empty"},
};

// The label replaces GoogleTest's running number, so a single case can be picked by name, such as
// Cases/PlayUsageError.ExitsTwoWithOneLineAndWhereTheHelpIs/ZeroGames.
INSTANTIATE_TEST_SUITE_P(Cases, PlayUsageError, testing::ValuesIn(kPlayUsageCases),
                         [](const testing::TestParamInfo<PlayUsageCase>& info) {
                             return info.param.label;
                         });

// Runs play with --json before the given arguments and returns the one object it prints. The
// checks are EXPECTs because an ASSERT can't be used in a function that returns a value. With no
// output the result is a null value, on which the callers' key lookups throw, and that fails the
// test.
nlohmann::json PlayJson(const std::vector<std::string>& args, const fs::path& cwd) {
    std::vector<std::string> all = {"play", "--json"};
    all.insert(all.end(), args.begin(), args.end());
    const CliResult result = RunCli(all, cwd);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::vector<nlohmann::json> lines = JsonLines(result.out);
    EXPECT_EQ(lines.size(), 1u) << result.out;
    return lines.empty() ? nlohmann::json() : lines.front();
}

// Two runs are used: the first is parsed and its values checked, the second is read as raw text
// for the order of the keys.
TEST(PlayJson, HasExactlyItsKeysInOrderAndFiguresThatAddUp) {
    TempDir dir;
    const nlohmann::json object =
        PlayJson({"--level", "intermediate", "--first", "center", "--rule", "zero", "--games", "60",
                  "--seed", "18446744073709551600", "--without", "end-game,corners"},
                 dir.path());
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    // nlohmann::json sorts its keys: compare against the order of the text.
    const CliResult raw =
        RunCli({"play", "--json", "--level", "beginner", "--games", "3"}, dir.path());
    std::vector<std::string> order;
    // A key is a quoted name directly followed by a colon, so string values such as "safe" are
    // passed over. The pattern knows nothing of nesting: keys of inner objects land in the same
    // flat list.
    const std::regex key("\"([a-z_]+)\":");
    std::string top = raw.out;
    for (std::sregex_iterator at(top.begin(), top.end(), key), end; at != end; ++at)
        order.push_back((*at)[1]);
    // "fifty_fifty" stands here twice, once as a kind of loss and once as a part of the player. A
    // key added to the output, or moved, has to be changed here as well.
    EXPECT_EQ(order, (std::vector<std::string>{"rows",       "columns",     "mines",
                                               "first",      "rule",        "seed",
                                               "games",      "wins",        "win_rate",
                                               "interval",   "seconds",     "games_per_second",
                                               "losses",     "first_guess", "fifty_fifty",
                                               "elsewhere",  "player",      "probability_deduction",
                                               "progress",   "end_game",    "corners",
                                               "fifty_fifty", "dead_cells",  "name"}));

    EXPECT_EQ(object["rows"], 16);
    EXPECT_EQ(object["columns"], 16);
    EXPECT_EQ(object["mines"], 40);
    // Cells count from 1. A side of 16 has no middle cell, and "center" takes the lower of the two
    // candidates, 8 rather than 9.
    EXPECT_EQ(object["first"], nlohmann::json::array({8, 8}));
    EXPECT_EQ(object["rule"], "zero");
    // The seed is 2^64 - 16. It doesn't fit a signed 64-bit integer, and a double would round it
    // to 2^64, so it must travel through the JSON as an unsigned integer. It also lies so near the
    // top that 60 seeds counted up from it would pass the end of the range.
    EXPECT_EQ(object["seed"].get<std::uint64_t>(), 18446744073709551600ULL);
    EXPECT_EQ(object["games"], 60);
    const auto wins = object["wins"].get<std::int64_t>();
    const nlohmann::json& losses = object["losses"];
    // Each game ends as a win or as exactly one of the three kinds of loss, so the four counts
    // must add up to the 60 games asked for.
    EXPECT_EQ(wins + losses["first_guess"].get<std::int64_t>() +
                  losses["fifty_fifty"].get<std::int64_t>() +
                  losses["elsewhere"].get<std::int64_t>(),
              60);
    EXPECT_DOUBLE_EQ(object["win_rate"].get<double>(), wins / 60.0);
    const auto low = object["interval"][0].get<double>();
    const auto high = object["interval"][1].get<double>();
    // Both comparisons are strict: the interval must reach beyond the rate on either side. A
    // change of seed or options that left no wins would fail here if the low end were 0.
    EXPECT_LT(low, wins / 60.0);
    EXPECT_GT(high, wins / 60.0);
    EXPECT_GE(object["seconds"].get<double>(), 0.0);
    EXPECT_GE(object["games_per_second"].get<double>(), 0.0);
    // The whole object is compared, so a part missing or added fails too. The option spells the
    // part "end-game", the JSON "end_game"; the name stays "strongest" although two parts are off.
    EXPECT_EQ(object["player"], (nlohmann::json{{"probability_deduction", true},
                                                {"progress", true},
                                                {"end_game", false},
                                                {"corners", false},
                                                {"fifty_fifty", true},
                                                {"dead_cells", true},
                                                {"name", "strongest"}}));
}

// The figures that do not depend on the machine's speed.
nlohmann::json WithoutTimes(nlohmann::json object) {
    object.erase("seconds");
    object.erase("games_per_second");
    return object;
}

// The thread count may change only the speed, so after the two timing keys are dropped the objects
// must be equal in full, seed and kinds of loss included.
TEST(PlayJson, SameFiguresOnAnyNumberOfThreads) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
    };
    // The second case gives no seed, so it also requires two runs without --seed to report the
    // same seed and play the same games.
    for (const Case& c : {Case{{"--level", "beginner", "--games", "200", "--seed", "42"}},
                          Case{{"--rows", "8", "--cols", "12", "--mines", "15", "--first", "4,6",
                                "--games", "150"}}}) {
        std::vector<std::string> one = c.args, four = c.args;
        one.insert(one.end(), {"--jobs", "1"});
        four.insert(four.end(), {"--jobs", "4"});
        const nlohmann::json a = WithoutTimes(PlayJson(one, dir.path()));
        const nlohmann::json b = WithoutTimes(PlayJson(four, dir.path()));
        EXPECT_EQ(a, b);
        // Equality would say little if the games were all won or all lost, so both outcomes must
        // occur.
        EXPECT_GT(a["wins"].get<std::int64_t>(), 0);
        EXPECT_LT(a["wins"].get<std::int64_t>(), a["games"].get<std::int64_t>());
    }
}

// The text and the JSON come from two separate runs; their counts can be compared only because the
// seed is fixed.
TEST(PlayText, SaysWhatTheJsonSays) {
    TempDir dir;
    const std::vector<std::string> args = {"--level", "beginner", "--games",   "120",
                                           "--seed",  "7",        "--without", "fifty-fifty"};
    const nlohmann::json object = PlayJson(args, dir.path());
    std::vector<std::string> all = {"play"};
    all.insert(all.end(), args.begin(), args.end());
    const CliResult result = RunCli(all, dir.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = Lines(result.out);
    // Five lines, because --without adds the line about the player; a run with the default player
    // prints four.
    ASSERT_EQ(lines.size(), 5u) << result.out;
    EXPECT_EQ(lines[0], "beginner 9x9, 10 mines, first click 1,1, rule safe, seed 7");
    EXPECT_EQ(lines[1], "player without fifty-fifty");
    // Formats a share as the report should, rounded to two decimals: 50 wins in 120 games is
    // 0.41666..., which gives "41.67 %".
    const auto percent = [](double share) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2f %%", 100 * share);
        return std::string(buffer);
    };
    EXPECT_EQ(lines[2], "games 120, wins " + object["wins"].dump() + ", win rate " +
                            percent(object["win_rate"].get<double>()) + " (95 % interval " +
                            percent(object["interval"][0].get<double>()) + " - " +
                            percent(object["interval"][1].get<double>()) + ")");
    // Time and speed differ from run to run, so only their form is checked: two decimals for the
    // seconds, and digits with optional thousands commas for the speed.
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(R"([0-9]+\.[0-9]{2} s, [0-9,]+ games/s)")))
        << lines[3];
    const nlohmann::json& losses = object["losses"];
    EXPECT_EQ(lines[4], "losses: " + losses["first_guess"].dump() + " at the first guess, " +
                            losses["fifty_fifty"].dump() + " at 50/50s, " +
                            losses["elsewhere"].dump() + " elsewhere");
}

// --player chooses the setting, --without switches parts of it off; the
// JSON names the setting and the text says it when it is not the default.
TEST(PlayText, NamesThePlayerAndThePartsOff) {
    struct Case {
        std::vector<std::string> args;
        std::string playerLine;  // "" for none
        std::string name;
        bool deadCells;
        bool endGame;
    };
    // The "fast" setting switches dead cells off by itself, and the text doesn't list that; only
    // parts named with --without appear after "without". Naming the default player explicitly
    // prints no line, just as leaving it out does.
    const std::vector<Case> cases = {
        {{}, "", "strongest", true, true},
        {{"--player", "strongest"}, "", "strongest", true, true},
        {{"--player", "fast"}, "player fast", "fast", false, true},
        {{"--player", "fast", "--without", "end-game"}, "player fast without end-game", "fast", false, false},
        {{"--without", "dead-cells"}, "player without dead-cells", "strongest", false, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--level", "beginner", "--games", "30", "--seed", "5"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Each case runs twice with the same arguments, once for the JSON and once for the text.
        const nlohmann::json object = PlayJson(args, dir.path());
        EXPECT_EQ(object["player"]["name"], c.name) << c.playerLine;
        EXPECT_EQ(object["player"]["dead_cells"], c.deadCells) << c.playerLine;
        EXPECT_EQ(object["player"]["end_game"], c.endGame) << c.playerLine;
        std::vector<std::string> all = {"play"};
        all.insert(all.end(), args.begin(), args.end());
        const CliResult result = RunCli(all, dir.path());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::vector<std::string> lines = Lines(result.out);
        // The player line is the optional second line, so its absence shows as four lines instead
        // of five.
        ASSERT_EQ(lines.size(), c.playerLine.empty() ? 4u : 5u) << result.out;
        if (!c.playerLine.empty()) {
            EXPECT_EQ(lines[1], c.playerLine);
        }
    }
}

// The seed goes between the name and its last extension, and ".csv" is added when there is none:
// "lost.tar.txt" gives names like "lost.tar.117.txt", and "sub/lost" gives "sub/lost.117.csv".
TEST(PlayRecord, WritesEachLostGameAsABoardThatShowReads) {
    struct Case {
        std::string record;
        std::string prefix;  // of each file written, before the seed
        std::string suffix;
    };
    const std::vector<Case> cases = {
        {"lost.csv", "lost.", ".csv"},
        {"sub/lost", "sub/lost.", ".csv"},
        {"lost.tar.txt", "lost.tar.", ".txt"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The folder is made beforehand because play doesn't create it; a record in a missing
        // folder fails the command, as a later test shows.
        fs::create_directory(dir.path() / "sub");
        const nlohmann::json object = PlayJson(
            {"--level", "beginner", "--games", "40", "--seed", "100", "--record", c.record},
            dir.path());
        const nlohmann::json& losses = object["losses"];
        const std::int64_t lost = losses["first_guess"].get<std::int64_t>() +
                                  losses["fifty_fifty"].get<std::int64_t>() +
                                  losses["elsewhere"].get<std::int64_t>();
        // Without a lost game there would be no files, and the loop below would check nothing.
        ASSERT_GT(lost, 0);
        std::set<std::string> files;
        // The search is recursive so that stray files anywhere under the folder are counted; names
        // are kept relative to it, matching the prefixes of the cases.
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            if (entry.is_regular_file())
                files.insert(fs::relative(entry.path(), dir.path()).string());
        }
        EXPECT_EQ(static_cast<std::int64_t>(files.size()), lost) << c.record;
        for (const std::string& file : files) {
            ASSERT_TRUE(file.starts_with(c.prefix) && file.ends_with(c.suffix)) << file;
            // For "lost.tar.117.txt" the prefix takes 9 characters and the suffix 4 of the 16,
            // which leaves the 3 of "117".
            const std::string seed =
                file.substr(c.prefix.size(), file.size() - c.prefix.size() - c.suffix.size());
            // Checked before the conversions below, since std::stoll throws on text that doesn't
            // start with a number.
            ASSERT_TRUE(std::regex_match(seed, std::regex("[0-9]+"))) << file;
            // Each game has its own seed, counted up from --seed: 40 games from 100 use 100 to
            // 139.
            EXPECT_GE(std::stoll(seed), 100);
            EXPECT_LT(std::stoll(seed), 140);
            // Nine rows of nine cells, each "?" or a number, some of each.
            const std::string board = ReadFile(dir.path() / file);
            EXPECT_TRUE(std::regex_match(board, std::regex(R"((([?0-8],){8}[?0-8]\r\n){9})")))
                << board;
            EXPECT_NE(board.find('?'), std::string::npos);
            // Reading the file back through show proves that a recorded position is a valid board
            // for the program's other commands, not just text of the right shape.
            const CliResult shown = RunCli({"show", file, "--color", "never"}, dir.path());
            EXPECT_EQ(shown.exitCode, 0) << shown.err;
        }
    }
}

// A record naming a named pipe gets every position through it, one after
// the other, and no file is made beside it.
TEST(PlayRecord, APipeGetsEveryPositionAndNothingElseIsMade) {
    TempDir dir;
    const fs::path fifo = dir.path() / "positions";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // The stream is opened once and read until every writer has closed its end. A program that
    // closed the pipe between two positions could end the reading early and lose the rest.
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    const nlohmann::json object = PlayJson(
        {"--level", "beginner", "--games", "40", "--seed", "100", "--record", fifo.string()}, dir.path());
    // A run that never opened the pipe leaves the reader waiting: end it.
    if (const int end = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); end >= 0) ::close(end);
    // Only after the join may received be read here, as the thread writes to it.
    reader.join();
    const nlohmann::json& losses = object["losses"];
    const std::int64_t lost = losses["first_guess"].get<std::int64_t>() +
                              losses["fifty_fifty"].get<std::int64_t>() +
                              losses["elsewhere"].get<std::int64_t>();
    ASSERT_GT(lost, 0);
    EXPECT_TRUE(std::regex_match(received, std::regex(R"((([?0-8],){8}[?0-8]\r\n)+)"))) << received;
    // Each position is nine lines with nothing between them, so the number of lines tells how many
    // came through.
    EXPECT_EQ(static_cast<std::int64_t>(Lines(received).size()), 9 * lost);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    // The pipe must be the only entry, so neither numbered files nor leftovers may lie beside it.
    EXPECT_EQ(names, std::vector<std::string>{"positions"});
}

// The test relies on at least one of the 40 games being lost, since only a lost game is recorded.
// The message is matched up to the dot, because the seed comes after it.
TEST(PlayRecord, AFileThatCannotBeWrittenFailsTheCommand) {
    TempDir dir;
    const CliResult result =
        RunCli({"play", "--level", "beginner", "--games", "40", "--record", "missing/lost.csv"},
               dir.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("missing/lost."), std::string::npos) << result.err;
}

// Only standard error is a terminal here, so the progress goes there while standard output holds
// just the four lines of the report.
TEST(PlayProgress, ShowsTheGamesOnATerminalAndClearsTheLine) {
    TempDir dir;
    const CliResult result =
        RunCliOnTerminal({"play", "--level", "beginner", "--games", "300", "--jobs", "2"},
                         dir.path(), OnTerminal::Stderr);
    EXPECT_EQ(result.exitCode, 0);
    // The last draw has every game; then the line is cleared.
    EXPECT_NE(result.err.find("300 of 300 games, "), std::string::npos) << result.err;
    // The closing carriage return leaves the cursor at the start of the line, ready for whatever
    // is printed next.
    EXPECT_TRUE(result.err.ends_with("\r")) << result.err;
    EXPECT_EQ(Lines(result.out).size(), 4u) << result.out;
}

// A billion games can't end before the signal comes, so the report must be of a run cut short.
TEST(PlayInterrupt, PrintsTheGamesEndedSoFarAndExits130) {
    TempDir dir;
    RunningCli running({"play", "--level", "beginner", "--games", "1000000000", "--jobs", "2"},
                       dir.path());
    // Waits up to 1000 times 10 ms, about ten seconds, for the program to block SIGINT. By default
    // that signal ends a process on the spot, so one sent too early would leave no report to
    // check.
    for (int i = 0; i < 1000 && !running.Blocks(SIGINT); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(running.Blocks(SIGINT));
    running.Signal(SIGINT);
    const CliResult result = running.Wait();
    // 130 is the shell's convention for an end by a signal: 128 plus SIGINT's number, 2.
    EXPECT_EQ(result.exitCode, 130);
    EXPECT_NE(result.err.find("interrupted by SIGINT"), std::string::npos) << result.err;
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 4u) << result.out;
    // The count depends on the machine's speed, so only the form is matched, with "(interrupted)"
    // between the games and the wins.
    EXPECT_TRUE(
        std::regex_search(lines[1], std::regex(R"(^games [0-9]+ \(interrupted\), wins [0-9]+)")))
        << lines[1];
}

TEST(FormatGameProgress, CountsGamesWinsAndTimeLeft) {
    struct Case {
        std::int64_t ended, total, won;
        double elapsed;
        std::string expected;
    };
    // In the second case 508 of 1,234 is 41.17 %, shown as 41.2, and the 8,766 games left at 1.5 s
    // per 1,234 take 10.66 s, shown as 11. With no game ended there is nothing to divide by, so
    // rate and time are left out; with all ended the time is left out. The last case would need
    // about 1e15 s, which is put in words. A total of 1 takes the singular "game".
    const std::vector<Case> cases = {
        {0, 10000, 0, 0.0, "0 of 10,000 games"},
        {1234, 10000, 508, 1.5, "1,234 of 10,000 games, 41.2 % won, about 11 s left"},
        {1, 1, 1, 0.5, "1 of 1 game, 100.0 % won"},
        {999, 1000, 0, 999.0, "999 of 1,000 games, 0.0 % won, about 1 s left"},
        {1000000, 1000000, 410000, 50.0, "1,000,000 of 1,000,000 games, 41.0 % won"},
        {1, 1000000000, 0, 1e6, "1 of 1,000,000,000 games, 0.0 % won, a long time left"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(brenlow3_cli::FormatGameProgress(c.ended, c.total, c.won,
                                                   std::chrono::duration<double>(c.elapsed)),
                  c.expected);
    }
    // Groups of three are counted from the right and the minus sign isn't a digit, so -1234567
    // becomes "-1,234,567"; 999 and 1000 stand on either side of the first comma, and the last
    // value is beyond 32 bits.
    for (const auto& [n, text] :
         std::vector<std::pair<std::int64_t, std::string>>{{0, "0"},
                                                           {999, "999"},
                                                           {1000, "1,000"},
                                                           {-1234567, "-1,234,567"},
                                                           {123456789012, "123,456,789,012"}}) {
        EXPECT_EQ(brenlow3_cli::WithThousands(n), text);
    }
}

}  // namespace
}  // namespace brenlow3_cli_tests
