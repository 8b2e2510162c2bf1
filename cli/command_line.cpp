/*
 * Turns the program's arguments into settled options for one of five commands. The constructor
 * registers the subcommands with CLI11, binding many options straight to fields of the option
 * structs and others to plain members that need more work. Parse runs CLI11, applies the checks
 * that span several options, and then copies the plain members over; Selected tells afterwards
 * which command was named. Parse returns an exit status when the program should end at once, and
 * nothing when the command should run. The validators run inside CLI11's parse, so later code
 * converts and dereferences the same texts without testing them again.
 */
#include "command_line.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <thread>

#include "brenlow3/version.hpp"
#include "file_names.hpp"
#include "memory_budget.hpp"
#include "text_util.hpp"

namespace brenlow3_cli {
namespace {

// These words have to match the names given to add_subcommand. A command left out here would still
// run, but its usage errors would point to the general help instead of its own.
constexpr const char* kCommands[] = {"solve", "show", "probabilities", "play", "advise"};

// The command a usage error belongs to: the first argument when it names one.
std::string CommandWord(int argc, char** argv) {
    // Just the first argument is looked at, so an option placed before the command also ends in
    // the general help hint.
    if (argc < 2) return "";
    for (const char* command : kCommands) {
        if (std::strcmp(argv[1], command) == 0) return command;
    }
    return "";
}

// A whole number in decimal digits: no sign, blank, base prefix or
// fraction, at most `largest`. Leading zeros are dropped from the text, so
// that the conversion after it cannot read "010" as octal.
CLI::Validator WholeNumber(std::string what, std::int64_t largest) {
    // The lambda holds its own copies of the name and the limit because CLI11 keeps the validator
    // and runs it during the parse, long after this call has returned. The options here attach it
    // with transform, not check, so that the rewritten text is what gets converted.
    return CLI::Validator(
        [what, largest](std::string& text) -> std::string {
            // Tested first because all_of is true of an empty range, so an empty text would pass
            // as digits.
            if (text.empty()) return "the " + what + " is empty";
            const bool digits = std::all_of(text.begin(), text.end(),
                                            [](char c) { return c >= '0' && c <= '9'; });
            if (!digits) {
                // "-0", "-00": a sign before zero is no negative number.
                const bool negative = text.size() > 1 && text[0] == '-' &&
                                      std::all_of(text.begin() + 1, text.end(),
                                                  [](char c) { return c >= '0' && c <= '9'; }) &&
                                      text.find_first_not_of("-0") != std::string::npos;
                // "-5" is told that it cannot be negative, while "-0", "+5" and "-x" get the
                // general message.
                return negative ? "the " + what + " cannot be negative"
                                : "\"" + text + "\" is not a whole number (decimal digits only)";
            }
            std::int64_t value = 0;
            // The text is known to be digits here, so the one way to fail is overflow. It has to
            // be tested through ec, since from_chars leaves value at 0 when the number does not
            // fit and 0 would pass the limit.
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            (void)end;
            if (ec != std::errc() || value > largest) {
                return "\"" + text + "\" is too large (at most " + std::to_string(largest) + ")";
            }
            // Writing the number back is what drops the zeros: "007" becomes 7 and then "7".
            text = std::to_string(value);
            return "";
        },
        "", "whole number");
}

// A number of seconds above 0 in decimal notation ("1.5", "2e-3"): no blank,
// sign, hexadecimal form, "nan" or "inf".
CLI::Validator PositiveSeconds() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            char* end = nullptr;
            // strtod alone is too generous: it skips leading blanks and takes signs, "0x10", "nan"
            // and "inf". The test of the first character and the search for an x shut those out,
            // and comparing end with the end of the text refuses a tail as in "1.5s".
            const double seconds = std::strtod(text.c_str(), &end);
            const bool decimal = !text.empty() && ((text[0] >= '0' && text[0] <= '9') || text[0] == '.') &&
                                 text.find_first_of("xX") == std::string::npos &&
                                 end == text.c_str() + text.size();
            // "1e999" overflows to infinity and fails isfinite; "0" and a number so small that it
            // is read as 0 fail the comparison.
            return decimal && std::isfinite(seconds) && seconds > 0.0
                       ? ""
                       : "\"" + text + "\" is not a number of seconds above 0";
        },
        "", "above 0");
}

// The parts of the player --without switches off, by name.
constexpr const char* kPlayerParts[] = {"probability-deduction", "progress", "end-game", "corners",
                                        "fifty-fifty", "dead-cells"};

// "R,C": two whole numbers from 1, as --first takes a cell; nothing else.
std::optional<brenlow3::CellPosition> ParseCell(const std::string& text) {
    // Splitting at the first comma is enough: "1,2,3" leaves "2,3" as the second part, and its
    // comma fails the digit test below.
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    std::int32_t values[2] = {0, 0};
    const std::string parts[2] = {text.substr(0, comma), text.substr(comma + 1)};
    for (int i = 0; i < 2; ++i) {
        const std::string& part = parts[i];
        if (part.empty() || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), values[i]);
        // A part too large for 32 bits is refused through ec, and "0,4" because cells count from
        // 1. No upper limit is tested, as the board's size is not known here; ResolvePlay does
        // that.
        if (ec != std::errc() || end != part.data() + part.size() || values[i] < 1) return std::nullopt;
    }
    // From the user's count to the board's: "3,5" gives row 2, column 4.
    return brenlow3::CellPosition{values[0] - 1, values[1] - 1};
}

// Has to stay equal to the status that the footer below promises for a usage error.
constexpr int kUsageExit = 2;

// The line --version prints.
std::string VersionText() { return std::string("brenlow3 ") + BRENLOW3_VERSION; }

}  // namespace

// Answers a lone version flag without building a CommandLine, and so without registering any
// option. Whatever else is on the line gives false, and the caller is left to parse as usual; the
// flag registered in the constructor prints the same VersionText.
bool PrintVersionAlone(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "--version") != 0 && std::strcmp(argv[1], "-V") != 0)) {
        return false;
    }
    const std::string line = VersionText() + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    return true;
}

// Defined in this file because deleting the CLI::App behind app_ needs its complete type, which
// the CLI11 header supplies.
CommandLine::~CommandLine() = default;

CommandLine::CommandLine()
    : app_(std::make_unique<CLI::App>("Brenlow3: solver for boards of the hidden-mine grid puzzle",
                                      "brenlow3")) {
    CLI::App& app = *app_;
    app.set_version_flag("-V,--version", VersionText());
    // Exactly one subcommand, so after a successful parse no two of the parsed() tests in Selected
    // can both hold.
    app.require_subcommand(1);
    app.footer(
        "Exit status: 0 success (contradiction messages included), 1 a failed run or file,\n"
        "2 a usage error. Run \"brenlow3 COMMAND --help\" for a command's options;\n"
        "the manual page brenlow3(1) (\"man brenlow3\") describes them all.");

    // Each call stores a subcommand pointer that Parse and the checks use without a null test, so
    // all five have to run here. CLI11 also keeps references to the members the options are bound
    // to, so this object must stay at its address until parsing is done.
    AddSolveCommand();
    AddShowCommand();
    AddProbabilitiesCommand();
    AddPlayCommand();
    AddAdviseCommand();
}

// One subcommand serves two modes, and --output-dir decides between them. What can be said as a
// relation between two options is declared here with needs and excludes; what depends on how many
// paths there are, or on their names, is left to CheckSolve.
void CommandLine::AddSolveCommand() {
    CLI::App& app = *app_;
    solveCommand_ = app.add_subcommand(
        "solve",
        "Solve a board file, or with --output-dir a batch of board files and folders of them");
    solveCommand_
        ->add_option("paths", solve_.Paths,
                     "Board file; with --output-dir also several files and folders "
                     "(a folder stands for every file directly in it)")
        ->required()
        ->type_name("PATH");
    auto* boardOut =
        solveCommand_
            ->add_option("--board-out", solve_.BoardOut,
                         "Single run: where the solved board goes (default: outboard.csv)")
            ->type_name("FILE");
    auto* countsOut =
        solveCommand_
            ->add_option("--counts-out", solve_.CountsOut,
                         "Single run: where the combination counts go (default: outprob.csv)")
            ->type_name("FILE");
    auto* outputDir =
        solveCommand_
            ->add_option(
                "--output-dir", outputDir_,
                "Batch mode: solve every file named and write each file's outputs into DIR as "
                "<name>.outboard.csv and <name>.outprob.csv (created if missing)")
            ->type_name("DIR");
    // WholeNumber lets 0 through and Range then refuses it, so a given count is at least 1. Parse
    // relies on this when it takes a jobs_ that is not above 0 as "not given".
    solveCommand_
        ->add_option("--jobs,-j", jobs_,
                     "Batch mode: number of files solved at once (default: one per "
                     "hardware thread)")
        ->type_name("N")
        ->transform(WholeNumber("number of jobs", 4096))
        ->check(CLI::Range(1, 4096))
        ->needs(outputDir);
    solveCommand_
        ->add_option("--marks-out", solve_.MarksOut,
                     "Single run: where the marks go, a board saying of each cell how the run "
                     "decided it: given, unknown, mine, safe, guess-mine, guess-safe, conflict")
        ->type_name("FILE")
        ->excludes(outputDir);
    // These two exclusions cannot sit in the chains above, because outputDir did not exist yet
    // when those options were made.
    boardOut->excludes(outputDir);
    countsOut->excludes(outputDir);
    solveCommand_->add_flag("--validate", solve_.Validate,
                            "Validation search: explore every combination at every key point");
    solveCommand_->add_flag("--json", solve_.Json,
                            "Print each run's statistics as one JSON object per line");
    solveCommand_
        ->add_option("--time-limit", solve_.TimeLimit,
                     "Cancel a run (each file's, in a batch) that takes longer than SECONDS")
        ->type_name("SECONDS")
        ->check(PositiveSeconds());
}

void CommandLine::AddShowCommand() {
    CLI::App& app = *app_;
    showCommand_ = app.add_subcommand("show", "Print a board file as a grid");
    showCommand_->add_option("board", show_.Board, "Board file")->required()->type_name("BOARD");
    // The word stays text until Parse turns it into a ColourMode. As IsMember admits three words
    // only, Parse can treat whatever is neither "always" nor "never" as auto.
    showCommand_
        ->add_option("--color,--colour", colour_,
                     "Colour the cells: auto (default; on a terminal, unless NO_COLOR is set), "
                     "always, never")
        ->type_name("WHEN")
        ->check(CLI::IsMember({"auto", "always", "never"}));
}

void CommandLine::AddProbabilitiesCommand() {
    CLI::App& app = *app_;
    probabilitiesCommand_ = app.add_subcommand(
        "probabilities", "Exact mine probability of every unknown cell of a board file");
    probabilitiesCommand_
        ->add_option("board", probabilities_.Paths,
                     "Board file; with --output-dir also several files and folders "
                     "(a folder stands for every file directly in it)")
        ->required()
        ->type_name("PATH");
    auto* probabilitiesOutputDir =
        probabilitiesCommand_
            ->add_option("--output-dir", probabilitiesOutputDir_,
                         "Batch mode: count every file named and write each file's board of "
                         "probabilities into DIR as <name>.probabilities.csv (created if missing)")
            ->type_name("DIR");
    probabilitiesCommand_
        ->add_option("--jobs,-j", probabilitiesJobs_,
                     "Batch mode: number of files counted at once (default: one per hardware thread)")
        ->type_name("N")
        ->transform(WholeNumber("number of jobs", 4096))
        ->check(CLI::Range(1, 4096))
        ->needs(probabilitiesOutputDir);
    // A total of 0 passes the validator, so the value cannot show whether the option was given.
    // Parse asks count("--mines") instead and sets the optional field only then.
    probabilitiesCommand_
        ->add_option("--mines", mines_,
                     "Count only the placements with T mines on the whole board, \"M\" cells included")
        ->type_name("T")
        ->transform(WholeNumber("mine total", std::numeric_limits<std::int64_t>::max()));
    probabilitiesCommand_
        ->add_option("--time-limit", probabilities_.TimeLimit, "Stop a count that takes longer than SECONDS")
        ->type_name("SECONDS")
        ->check(PositiveSeconds());
    probabilitiesCommand_
        ->add_option("--max-memory", maxMemory_,
                     "Stop a count that would hold more than BYTES (K, M, G: times 1024, 1024^2, 1024^3; "
                     "default: a quarter of the physical memory, shared by the counts of a batch)")
        ->type_name("BYTES")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                // This only tests the text and leaves it as typed. Parse calls ParseBytes on it
                // again and dereferences the result, which holds only as long as both use the same
                // function.
                return ParseBytes(text) ? "" : "\"" + text + "\" is not a number of bytes above 0 (K, M, G allowed)";
            },
            "", "above 0"));
    probabilitiesCommand_
        ->add_option("--out", out_,
                     "Write the board with every \"?\" replaced by its probability (six decimals) to FILE")
        ->type_name("FILE")
        ->excludes(probabilitiesOutputDir);
    probabilitiesCommand_->add_flag("--json", probabilities_.Json,
                                    "Print the probabilities, the placement count and the safe and mine cells "
                                    "as one JSON object (a batch: one line a board, the probabilities in "
                                    "its file)");
    probabilitiesCommand_
        ->add_option("--color,--colour", probabilitiesColour_,
                     "Colour the printed board: auto (default; on a terminal, unless NO_COLOR is set), "
                     "always, never")
        ->type_name("WHEN")
        ->check(CLI::IsMember({"auto", "always", "never"}))
        ->excludes(probabilitiesOutputDir);
}

// The three checks throw CLI::ValidationError, so a mistake they find leaves by the same catch as
// one of CLI11's own. They run before the copying further down, so they have to ask count() and
// the plain members: OutputDir, for one, is not set yet at that point.
std::optional<int> CommandLine::Parse(int argc, char** argv) {
    try {
        // CLI11 would only say that a subcommand is required; name the word.
        if (argc > 1 && argv[1][0] != '-' && !solveCommand_->check_name(argv[1]) &&
            !showCommand_->check_name(argv[1]) && !probabilitiesCommand_->check_name(argv[1]) &&
            !playCommand_->check_name(argv[1]) && !adviseCommand_->check_name(argv[1])) {
            // Arguments that start with "-" are left to CLI11, since --help and --version stand
            // without a command. An empty first argument does end here, as unknown command "".
            throw CLI::ValidationError(std::string("unknown command \"") + argv[1] +
                                       "\"; the commands are solve, show, probabilities, play and advise");
        }
        app_->parse(argc, argv);
        CheckSolve();
        CheckProbabilities();
        ResolvePlay();
    } catch (const CLI::ParseError& e) {
        // CLI11 reports help and version by throwing too, with exit code 0; exit() then prints the
        // text they ask for to standard output and returns that 0.
        if (e.get_exit_code() == 0) return app_->exit(e, std::cout, std::cerr);  // help, version
        std::cerr << UsageMessage(CommandWord(argc, argv), e.what()) << std::flush;
        return kUsageExit;
    }

    if (solveCommand_->count("--output-dir") > 0) solve_.OutputDir = outputDir_;
    if (jobs_ > 0) {
        solve_.Jobs = static_cast<unsigned>(jobs_);
    } else {
        // hardware_concurrency may return 0 when the number is not known, and a batch needs at
        // least one job.
        const unsigned hardware = std::thread::hardware_concurrency();
        solve_.Jobs = hardware > 0 ? hardware : 1;
    }
    show_.Colour = colour_ == "always"  ? ColourMode::Always
                   : colour_ == "never" ? ColourMode::Never
                                        : ColourMode::Auto;
    if (probabilitiesCommand_->count("--mines") > 0) probabilities_.Mines = mines_;
    // The paths are empty when another command was chosen, and front() on an empty vector is
    // undefined. In a batch, Board is merely the first of the paths.
    if (!probabilities_.Paths.empty()) probabilities_.Board = probabilities_.Paths.front();
    if (probabilitiesCommand_->count("--output-dir") > 0) probabilities_.OutputDir = probabilitiesOutputDir_;
    if (probabilitiesJobs_ > 0) {
        probabilities_.Jobs = static_cast<unsigned>(probabilitiesJobs_);
    } else {
        const unsigned hardware = std::thread::hardware_concurrency();
        probabilities_.Jobs = hardware > 0 ? hardware : 1;
    }
    if (probabilitiesCommand_->count("--out") > 0) probabilities_.Out = out_;
    // Given, the budget is each count's; by default the counts of a batch
    // running at once share a quarter of the machine's memory.
    const unsigned sharing = probabilities_.OutputDir ? probabilities_.Jobs : 1;
    // A batch with 8 jobs asks for DefaultCountBudget(8), a single run for DefaultCountBudget(1)
    // even though Jobs may then be the number of hardware threads. The dereference is covered by
    // the option's validator, which has already accepted this text.
    probabilities_.MaxMemory = probabilitiesCommand_->count("--max-memory") > 0
                                   ? *ParseBytes(maxMemory_)
                                   : DefaultCountBudget(sharing);
    if (adviseCommand_->count("--mines") > 0) advise_.Mines = adviseMines_;
    probabilities_.Colour = probabilitiesColour_ == "always"  ? ColourMode::Always
                            : probabilitiesColour_ == "never" ? ColourMode::Never
                                                              : ColourMode::Auto;
    return std::nullopt;
}

void CommandLine::CheckSolve() const {
    // Parse calls this whichever command was named; without this return, the defaults of an unused
    // command would be judged.
    if (!solveCommand_->parsed()) return;
    if (solveCommand_->count("--output-dir") > 0) {
        if (outputDir_.empty())
            throw CLI::ValidationError("--output-dir", "the folder name is empty");
        for (const auto& path : solve_.Paths) {
            if (IsStandardStream(path))
                throw CLI::ValidationError("a batch reads board files; standard input (\"-\") is for a single run");
        }
        // The single-run outputs need no look in a batch, since each of them excludes
        // --output-dir.
        return;
    }
    if (solve_.Paths.size() > 1) {
        throw CLI::ValidationError(
            "several board files need --output-dir DIR (batch mode), where each file's outputs go");
    }
    // A folder given as the one board is not a usage error: the run fails on
    // it like on any board file it cannot read ("is a folder, not a board
    // file"), with exit status 1.
    // Two outputs in one file: the second would replace the first.
    if (const auto same = SameOutputs("--board-out", solve_.BoardOut, "--counts-out", solve_.CountsOut))
        throw CLI::ValidationError(*same);
    // Board and counts were compared above, so setting the marks against each of them completes
    // the three pairs. The defaults take part as well: --marks-out outprob.csv clashes with a
    // --counts-out that was not given.
    if (solve_.MarksOut) {
        for (const auto& [name, other] : {std::pair{"--board-out", solve_.BoardOut},
                                          std::pair{"--counts-out", solve_.CountsOut}}) {
            if (const auto same = SameOutputs(name, other, "--marks-out", *solve_.MarksOut))
                throw CLI::ValidationError(*same);
        }
    }
}

// Follows CheckSolve, without the comparison of outputs, since a single run has just the one --out
// file.
void CommandLine::CheckProbabilities() const {
    if (!probabilitiesCommand_->parsed()) return;
    if (probabilitiesCommand_->count("--output-dir") > 0) {
        if (probabilitiesOutputDir_.empty())
            throw CLI::ValidationError("--output-dir", "the folder name is empty");
        for (const auto& path : probabilities_.Paths) {
            if (IsStandardStream(path))
                throw CLI::ValidationError("a batch reads board files; standard input (\"-\") is for a single run");
        }
        return;
    }
    if (probabilities_.Paths.size() > 1) {
        throw CLI::ValidationError(
            "several board files need --output-dir DIR (batch mode), where each file's board of "
            "probabilities goes");
    }
}

// None is the answer as long as no subcommand has been parsed, for instance before Parse has run.
Command CommandLine::Selected() const noexcept {
    if (solveCommand_->parsed()) return Command::Solve;
    if (showCommand_->parsed()) return Command::Show;
    if (probabilitiesCommand_->parsed()) return Command::Probabilities;
    if (playCommand_->parsed()) return Command::Play;
    if (adviseCommand_->parsed()) return Command::Advise;
    return Command::None;
}

// An empty command, which CommandWord gives when the first argument names none, leads to the
// general help; "solve" leads to 'brenlow3 solve --help'.
std::string UsageMessage(const std::string& command, const std::string& what) {
    const std::string help = command.empty() ? "brenlow3 --help" : "brenlow3 " + command + " --help";
    return "brenlow3: " + OneLine(what) + "\nRun '" + help + "' for more\n";
}

void CommandLine::AddAdviseCommand() {
    adviseCommand_ = app_->add_subcommand(
        "advise", "The player's advice on a position: the best cell to open, its chances, and what is certain");
    CLI::App& advise = *adviseCommand_;
    advise.add_option("board", advise_.Board, "Board file (\"-\": standard input)")->required()->type_name("BOARD");
    advise
        .add_option("--mines", adviseMines_,
                    "The mine total T of the whole board, \"M\" cells included (without it the "
                    "probabilities count every placement, and the win chance is given only where the "
                    "position fixes the total)")
        ->type_name("T")
        ->transform(WholeNumber("mine total", std::numeric_limits<std::int64_t>::max()));
    // The transform caps the number and strips zeros, and Range adds the lower limit, so that
    // --top 0 is a usage error.
    advise.add_option("--top", advise_.Top, "List the K best moves (default 5)")
        ->type_name("K")
        ->transform(WholeNumber("number of moves", 1000000))
        ->check(CLI::Range(1, 1000000));
    advise.add_option("--time-limit", advise_.TimeLimit, "Stop an advice that takes longer than SECONDS")
        ->type_name("SECONDS")
        ->check(PositiveSeconds());
    advise.add_flag("--json", advise_.Json, "Print the advice as one JSON object");
}

// Size, first click, rule and seed depend on one another or need converting, so they go to plain
// members and become game settings in ResolvePlay. Level, games, jobs and player name are stored
// in play_ directly.
void CommandLine::AddPlayCommand() {
    playCommand_ = app_->add_subcommand(
        "play", "Play many random games with the player and report how many it wins");
    CLI::App& play = *playCommand_;
    auto* level =
        play.add_option("--level", play_.Level,
                        "beginner (9x9, 10 mines), intermediate (16x16, 40) or expert (16 rows of "
                        "30, 99; the default)")
            ->type_name("LEVEL")
            ->check(CLI::IsMember({"beginner", "intermediate", "expert"}));
    // Each side is held to kMaxCells on its own here; the product of the two can be judged only
    // when both are known, in ResolvePlay.
    auto* rows = play.add_option("--rows", playRows_, "A board of R rows, with --cols and --mines")
                     ->type_name("R")
                     ->transform(WholeNumber("number of rows", brenlow3::Game::kMaxCells))
                     ->check(CLI::Range(std::int64_t{1}, brenlow3::Game::kMaxCells));
    auto* columns = play.add_option("--cols", playColumns_, "A board of C columns, with --rows and --mines")
                        ->type_name("C")
                        ->transform(WholeNumber("number of columns", brenlow3::Game::kMaxCells))
                        ->check(CLI::Range(std::int64_t{1}, brenlow3::Game::kMaxCells));
    // No Range follows, so 0 mines is accepted. The true upper limit depends on the first click
    // and the rule, and ResolvePlay works it out.
    auto* mines = play.add_option("--mines", playMines_, "M mines, with --rows and --cols")
                      ->type_name("M")
                      ->transform(WholeNumber("number of mines", brenlow3::Game::kMaxCells));
    // Each size option requires the other two and rules out --level, so the three come together or
    // not at all. ResolvePlay depends on that when it tests for --rows alone.
    for (CLI::Option* size : {rows, columns, mines}) {
        size->excludes(level);
        for (CLI::Option* other : {rows, columns, mines}) {
            if (other != size) size->needs(other);
        }
    }
    play.add_option("--first", playFirst_,
                    "The first click: corner (the top-left cell, the default), center (row (R+1)/2, "
                    "column (C+1)/2) or R,C (from 1)")
        ->type_name("CELL")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                // Only the form is tested here. Whether the cell lies on the board has to wait
                // until the size is settled.
                return text == "corner" || text == "center" || ParseCell(text)
                           ? ""
                           : "\"" + text + "\" is not corner, center or a cell R,C (from 1)";
            },
            "", "corner|center|R,C"));
    play.add_option("--rule", playRule_,
                    "Where the first click finds no mine: safe (on it; the default) or zero (on it "
                    "and around it, so that it opens a 0)")
        ->type_name("RULE")
        ->check(CLI::IsMember({"safe", "zero"}));
    play.add_option("--games", play_.Games, "Play N games")
        ->required()
        ->type_name("N")
        ->transform(WholeNumber("number of games", std::numeric_limits<std::int64_t>::max()))
        ->check(CLI::Range(std::int64_t{1}, std::numeric_limits<std::int64_t>::max()));
    // The seed may use all 64 bits, beyond the signed range WholeNumber works in, so it has a
    // validator of its own and is kept as text.
    play.add_option("--seed", playSeed_,
                    "Game i (from 0) is the game of seed S + i (default: 1)")
        ->type_name("S")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                std::uint64_t value = 0;
                const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
                    return c >= '0' && c <= '9';
                });
                // 18446744073709551615 is the last seed accepted; one more sets ec. The digit test
                // is needed beside the comparison with the end to give an empty text a clear
                // refusal.
                const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
                if (digits && ec == std::errc() && end == text.data() + text.size()) return "";
                return "\"" + text + "\" is not a seed: a whole number from 0 to " +
                       std::to_string(std::numeric_limits<std::uint64_t>::max());
            },
            "", "0 to 2^64-1"));
    play.add_option("--jobs,-j", play_.Jobs, "Play on N threads at once (default: 1)")
        ->type_name("N")
        ->transform(WholeNumber("number of jobs", brenlow3::PlayOptions::kMaxJobs))
        ->check(CLI::Range(1, brenlow3::PlayOptions::kMaxJobs));
    play.add_flag("--json", play_.Json, "Print the figures as one JSON object on one line");
    play.add_option("--record", playRecord_,
                    "Write the position of each lost game before its fatal guess as a board file: "
                    "FILE with the game's seed put before its extension (lost.csv: lost.<seed>.csv)")
        ->type_name("FILE")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                if (text.empty()) return "the file name is empty";
                if (IsStandardStream(text)) return "the positions go to files, not to standard output";
                return "";
            },
            "", "FILE"));
    play.add_option("--player", play_.PlayerName,
                    "The player: strongest (the default) or fast (several times faster, a little weaker)")
        ->type_name("NAME")
        ->check(CLI::IsMember({"strongest", "fast"}));
    // The delimiter splits the list first, so each part is checked by itself. A name added to
    // kPlayerParts also needs its line at the end of ResolvePlay, or it would be accepted and
    // change nothing.
    play.add_option("--without", play_.Without,
                    "Switch parts of the player off: probability-deduction, progress, end-game, "
                    "corners, fifty-fifty, dead-cells (several: separated by commas)")
        ->type_name("PART[,PART...]")
        ->delimiter(',')
        ->check(CLI::IsMember(std::vector<std::string>(std::begin(kPlayerParts), std::end(kPlayerParts))));
}

// The order of the steps matters: the size comes first, then the first click, which is tested
// against it, then the rule, and last the mines, whose limit depends on all three.
void CommandLine::ResolvePlay() {
    if (!playCommand_->parsed()) return;
    brenlow3::GameSettings& game = play_.Game;
    if (playCommand_->count("--rows") > 0) {
        // Replaces the level's name for a board given by its sides. It is no name --level accepts,
        // and this branch never passes it to LevelNamed.
        play_.Level = "custom";
        if (playRows_ * playColumns_ > brenlow3::Game::kMaxCells) {
            throw CLI::ValidationError("--rows", "a board of " + RowsAndColumns(playRows_, playColumns_) +
                                                     " has more than " +
                                                     std::to_string(brenlow3::Game::kMaxCells) + " cells");
        }
        game.Rows = static_cast<std::int32_t>(playRows_);
        game.Columns = static_cast<std::int32_t>(playColumns_);
        game.Mines = playMines_;
    } else {
        // The dereference needs LevelNamed to know every name that --level admits, and the
        // default.
        game = *brenlow3::LevelNamed(play_.Level);
    }

    if (playFirst_ == "corner") {
        game.FirstClick = {0, 0};
    } else if (playFirst_ == "center") {
        // Integer division picks the upper or left one of two middle cells: 16 rows give 17 / 2 -
        // 1 = 7, the eighth row, and 9 rows give 10 / 2 - 1 = 4, the exact middle. A side of 1
        // gives 0.
        game.FirstClick = {(game.Rows + 1) / 2 - 1, (game.Columns + 1) / 2 - 1};
    } else {
        game.FirstClick = *ParseCell(playFirst_);
        // ParseCell has ruled out cells below 1, so only the far edges are left to test.
        if (game.FirstClick.Row >= game.Rows || game.FirstClick.Column >= game.Columns) {
            throw CLI::ValidationError("--first", playFirst_ + " is outside the board of " +
                                                      RowsAndColumns(game.Rows, game.Columns));
        }
    }
    game.Rule = playRule_ == "zero" ? brenlow3::FirstClickRule::Zero : brenlow3::FirstClickRule::Safe;

    // The cells a mine may take: all but the first click and, under the rule
    // zero, its neighbours.
    const auto span = [](std::int32_t at, std::int32_t size) {
        // How many cells along one side lie within one step of `at`, cut off at the edges. With a
        // size of 16, position 0 gives 1 - 0 + 1 = 2 and position 7 gives 8 - 6 + 1 = 3; a size of
        // 1 gives 1.
        return std::int64_t{std::min(at + 1, size - 1) - std::max(at - 1, 0) + 1};
    };
    const std::int64_t barred = game.Rule == brenlow3::FirstClickRule::Zero
                                    ? span(game.FirstClick.Row, game.Rows) * span(game.FirstClick.Column, game.Columns)
                                    : 1;
    // On 16 rows of 30, a corner click bars 2 * 2 = 4 cells under the rule zero, leaving 476, and
    // one cell under safe, leaving 479. Widening the first factor makes the multiplication 64-bit.
    const std::int64_t room = std::int64_t{game.Rows} * game.Columns - barred;
    // As many mines as there is room for is still allowed. On a board of one cell the room is 0,
    // so it can be played only without mines.
    if (game.Mines > room) {
        throw CLI::ValidationError("--mines", "too many mines: " + std::to_string(game.Mines) + " for the " +
                                                  std::to_string(room) + " cells the first click " +
                                                  std::to_string(game.FirstClick.Row + 1) + "," +
                                                  std::to_string(game.FirstClick.Column + 1) +
                                                  " leaves free under the rule " + playRule_);
    }

    // The result goes unchecked because the option's validator has already converted the same text
    // in the same way.
    std::from_chars(playSeed_.data(), playSeed_.data() + playSeed_.size(), play_.Seed);
    if (playCommand_->count("--record") > 0) play_.Record = playRecord_;
    // This sets the whole set of player options, so it has to come before the loop, which then
    // switches parts off. Naming a part twice does no harm, as it only sets the same flag to false
    // again.
    play_.Player = *brenlow3::PlayerNamed(play_.PlayerName);
    for (const std::string& part : play_.Without) {
        brenlow3::PlayerOptions& player = play_.Player;
        if (part == "probability-deduction") player.ProbabilityDeduction = false;
        if (part == "progress") player.Progress = false;
        if (part == "end-game") player.EndGameSearch = false;
        if (part == "corners") player.PreferCornersAndEdges = false;
        if (part == "fifty-fifty") player.EarlyFiftyFifty = false;
        if (part == "dead-cells") player.SkipDeadCells = false;
    }
}

}  // namespace brenlow3_cli
