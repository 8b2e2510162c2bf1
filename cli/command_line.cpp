#include "command_line.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <thread>

#include "brenlow3/version.hpp"

namespace brenlow3_cli {
namespace {

// Usage errors: what went wrong, then the usage of the command at hand.
std::string UsageFailure(const CLI::App* app, const CLI::Error& e) {
    return std::string("brenlow3: ") + e.what() + "\n\n" + app->help();
}

constexpr int kUsageExit = 2;

// A number of seconds: a finite number above 0 ("nan" and "inf" are not).
std::string CheckSeconds(std::string& text) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    const bool whole = !text.empty() && end == text.c_str() + text.size();
    return whole && std::isfinite(seconds) && seconds > 0.0 ? ""
                                                            : "\"" + text + "\" is not a number of seconds above 0";
}

// A number of bytes above 0, in digits, with an optional K, M or G (1024,
// 1024^2, 1024^3); nothing when the text is not one.
std::optional<std::uint64_t> ParseBytes(const std::string& text) {
    std::uint64_t value = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    if (i == 0 || value == 0) return std::nullopt;
    int shift = 0;
    if (i + 1 == text.size()) {
        switch (text[i]) {
            case 'K': case 'k': shift = 10; break;
            case 'M': case 'm': shift = 20; break;
            case 'G': case 'g': shift = 30; break;
            default: return std::nullopt;
        }
    } else if (i != text.size()) {
        return std::nullopt;
    }
    if (value > (std::numeric_limits<std::uint64_t>::max() >> shift)) return std::nullopt;
    return value << shift;
}

// The memory a count may hold when none is given: a quarter of the machine's.
std::uint64_t DefaultMaxMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return std::uint64_t{1} << 30;
    return static_cast<std::uint64_t>(pages) / 4 * static_cast<std::uint64_t>(pageSize);
}

}  // namespace

CommandLine::CommandLine()
    : app_("Brenlow3: solver for boards of the hidden-mine grid puzzle", "brenlow3") {
    app_.set_version_flag("--version", std::string("brenlow3 ") + BRENLOW3_VERSION);
    app_.failure_message(UsageFailure);
    app_.require_subcommand(1);
    app_.footer(
        "Exit status: 0 success (contradiction messages included), 1 a failed run or file,\n"
        "2 a usage error. Run \"brenlow3 COMMAND --help\" for a command's options.");

    solveCommand_ = app_.add_subcommand(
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
    solveCommand_
        ->add_option("--jobs,-j", jobs_,
                     "Batch mode: number of files solved at once (default: one per "
                     "hardware thread)")
        ->type_name("N")
        ->check(CLI::Range(1, 4096))
        ->needs(outputDir);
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
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                // A finite number above 0 ("nan" and "inf" are not).
                char* end = nullptr;
                const double seconds = std::strtod(text.c_str(), &end);
                const bool whole = !text.empty() && end == text.c_str() + text.size();
                return whole && std::isfinite(seconds) && seconds > 0.0
                           ? ""
                           : "\"" + text + "\" is not a number of seconds above 0";
            },
            "", "above 0"));

    showCommand_ = app_.add_subcommand("show", "Print a board file as a grid");
    showCommand_->add_option("board", show_.Board, "Board file")->required()->type_name("BOARD");
    showCommand_
        ->add_option("--color,--colour", colour_,
                     "Colour the cells: auto (default; on a terminal, unless NO_COLOR is set), "
                     "always, never")
        ->type_name("WHEN")
        ->check(CLI::IsMember({"auto", "always", "never"}));

    probabilitiesCommand_ = app_.add_subcommand(
        "probabilities", "Exact mine probability of every unknown cell of a board file");
    probabilitiesCommand_->add_option("board", probabilities_.Board, "Board file")->required()->type_name("BOARD");
    probabilitiesCommand_
        ->add_option("--mines", mines_,
                     "Count only the placements with T mines on the whole board, \"M\" cells included")
        ->type_name("T")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                return !text.empty() && text[0] == '-' ? "the mine total cannot be negative" : "";
            },
            "", "not negative"));
    probabilitiesCommand_
        ->add_option("--time-limit", probabilities_.TimeLimit, "Stop a count that takes longer than SECONDS")
        ->type_name("SECONDS")
        ->check(CLI::Validator(CheckSeconds, "", "above 0"));
    probabilitiesCommand_
        ->add_option("--max-memory", maxMemory_,
                     "Stop a count that would hold more than BYTES (K, M, G: times 1024, 1024^2, 1024^3; "
                     "default: a quarter of the physical memory)")
        ->type_name("BYTES")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                return ParseBytes(text) ? "" : "\"" + text + "\" is not a number of bytes above 0 (K, M, G allowed)";
            },
            "", "above 0"));
    probabilitiesCommand_
        ->add_option("--out", out_,
                     "Write the board with every \"?\" replaced by its probability (six decimals) to FILE")
        ->type_name("FILE");
    probabilitiesCommand_->add_flag("--json", probabilities_.Json,
                                    "Print the probabilities, the placement count and the safe and mine cells "
                                    "as one JSON object");
    probabilitiesCommand_
        ->add_option("--color,--colour", probabilitiesColour_,
                     "Colour the printed board: auto (default; on a terminal, unless NO_COLOR is set), "
                     "always, never")
        ->type_name("WHEN")
        ->check(CLI::IsMember({"auto", "always", "never"}));
}

std::optional<int> CommandLine::Parse(int argc, char** argv) {
    try {
        // CLI11 would only say that a subcommand is required; name the word.
        if (argc > 1 && argv[1][0] != '-' && !solveCommand_->check_name(argv[1]) &&
            !showCommand_->check_name(argv[1]) && !probabilitiesCommand_->check_name(argv[1])) {
            throw CLI::ValidationError(std::string("unknown command \"") + argv[1] +
                                       "\"; the commands are solve, show and probabilities");
        }
        app_.parse(argc, argv);
        CheckSolve();
    } catch (const CLI::ParseError& e) {
        const int code = app_.exit(e, std::cout, std::cerr);
        return code == 0 ? 0 : kUsageExit;
    }

    if (solveCommand_->count("--output-dir") > 0) solve_.OutputDir = outputDir_;
    if (jobs_ > 0) {
        solve_.Jobs = static_cast<unsigned>(jobs_);
    } else {
        const unsigned hardware = std::thread::hardware_concurrency();
        solve_.Jobs = hardware > 0 ? hardware : 1;
    }
    show_.Colour = colour_ == "always"  ? ColourMode::Always
                   : colour_ == "never" ? ColourMode::Never
                                        : ColourMode::Auto;
    if (probabilitiesCommand_->count("--mines") > 0) probabilities_.Mines = mines_;
    if (probabilitiesCommand_->count("--out") > 0) probabilities_.Out = out_;
    probabilities_.MaxMemory = probabilitiesCommand_->count("--max-memory") > 0 ? *ParseBytes(maxMemory_)
                                                                                : DefaultMaxMemory();
    probabilities_.Colour = probabilitiesColour_ == "always"  ? ColourMode::Always
                            : probabilitiesColour_ == "never" ? ColourMode::Never
                                                              : ColourMode::Auto;
    return std::nullopt;
}

void CommandLine::CheckSolve() const {
    if (!solveCommand_->parsed()) return;
    if (solveCommand_->count("--output-dir") > 0) {
        if (outputDir_.empty())
            throw CLI::ValidationError("--output-dir", "the folder name is empty");
        return;
    }
    if (solve_.Paths.size() > 1) {
        throw CLI::ValidationError(
            "several board files need --output-dir DIR (batch mode), where each file's outputs go");
    }
    // A folder given as the one board is not a usage error: the run fails on
    // it like on any board file it cannot read ("is a folder, not a board
    // file"), with exit status 1.
}

Command CommandLine::Selected() const noexcept {
    if (solveCommand_->parsed()) return Command::Solve;
    if (showCommand_->parsed()) return Command::Show;
    if (probabilitiesCommand_->parsed()) return Command::Probabilities;
    return Command::None;
}

}  // namespace brenlow3_cli
