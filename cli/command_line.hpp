// The command line of brenlow3: the "solve", "show", "probabilities" and
// "play" subcommands and their options, parsed with CLI11. CLI11 itself is seen by
// command_line.cpp alone: its header gives every file that includes it
// objects made when the program starts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "brenlow3/play.hpp"
#include "probability_batch.hpp"

namespace CLI {
class App;
}

namespace brenlow3_cli {

struct SolveCommandOptions {
    std::vector<std::string> Paths;
    std::string BoardOut = "outboard.csv";
    std::string CountsOut = "outprob.csv";
    std::optional<std::string> MarksOut;   // single run: the board of marks
    std::optional<std::string> OutputDir;  // set: batch mode
    unsigned Jobs = 0;                     // batch threads; 0 until resolved
    bool Validate = false;
    bool Json = false;
    std::optional<double> TimeLimit;  // seconds a run may take; none: no limit

    bool Batch() const noexcept { return OutputDir.has_value(); }
};

enum class ColourMode { Auto, Always, Never };

struct ShowOptions {
    std::string Board;
    ColourMode Colour = ColourMode::Auto;
};

// The count's own settings (the mine total, the time limit, the memory: a
// MaxMemory of 0 until resolved) and the command's.
struct ProbabilitiesOptions : ProbabilityCountOptions {
    std::vector<std::string> Paths;
    std::string Board;                     // the one board of a single run: Paths.front()
    std::optional<std::string> OutputDir;  // set: batch mode
    unsigned Jobs = 0;                     // batch threads; 0 until resolved
    std::optional<std::string> Out;     // board file of the probabilities
    bool Json = false;
    ColourMode Colour = ColourMode::Auto;

    bool Batch() const noexcept { return OutputDir.has_value(); }
};

struct PlayCommandOptions {
    // "beginner", "intermediate", "expert", or "custom" for --rows/--cols/--mines.
    std::string Level = "expert";
    brenlow3::GameSettings Game;      // the level, --first and --rule
    std::string PlayerName = "strongest";  // --player
    brenlow3::PlayerOptions Player;   // that player, with the parts --without leaves on
    std::vector<std::string> Without; // the parts switched off, as named
    std::int64_t Games = 0;
    std::uint64_t Seed = 1;
    std::int32_t Jobs = 1;
    bool Json = false;
    std::optional<std::string> Record;  // lost games' positions: FILE with the seed put in
};

struct AdviseOptions {
    std::string Board;
    std::optional<std::int64_t> Mines;  // the mine total, "M" cells included
    std::int32_t Top = 5;               // moves listed
    std::optional<double> TimeLimit;    // seconds the advice may take; none: no limit
    bool Json = false;
};

enum class Command { None, Solve, Show, Probabilities, Play, Advise };

// Holds the CLI11 application and the values it parses into.
class CommandLine {
public:
    CommandLine();
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // Parses the arguments. Returns the exit code when the program is done
    // already (help or version printed: 0; usage error printed on stderr
    // as UsageMessage gives it: 2), nothing when a command is to run.
    std::optional<int> Parse(int argc, char** argv);

    Command Selected() const noexcept;
    const SolveCommandOptions& Solve() const noexcept { return solve_; }
    const ShowOptions& Show() const noexcept { return show_; }
    const ProbabilitiesOptions& Probabilities() const noexcept { return probabilities_; }
    const PlayCommandOptions& Play() const noexcept { return play_; }
    const AdviseOptions& Advise() const noexcept { return advise_; }

private:
    // The checks CLI11 cannot express: a folder or several paths need
    // --output-dir. Throws CLI::ValidationError.
    void CheckSolve() const;
    // The same for probabilities.
    void CheckProbabilities() const;
    // The commands, each with its options, in the order --help lists them.
    void AddSolveCommand();
    void AddShowCommand();
    void AddProbabilitiesCommand();
    void AddPlayCommand();
    void AddAdviseCommand();
    // The level or its own size, the first click and the rule into one game's
    // settings that a game can have; the parts to leave out. Throws
    // CLI::ValidationError.
    void ResolvePlay();

    std::unique_ptr<CLI::App> app_;
    CLI::App* solveCommand_ = nullptr;
    CLI::App* showCommand_ = nullptr;
    CLI::App* probabilitiesCommand_ = nullptr;
    SolveCommandOptions solve_;
    ShowOptions show_;
    ProbabilitiesOptions probabilities_;
    std::int64_t mines_ = 0;
    std::string maxMemory_;
    std::string out_;
    std::string probabilitiesColour_ = "auto";
    std::string outputDir_;
    int jobs_ = 0;
    std::string probabilitiesOutputDir_;
    int probabilitiesJobs_ = 0;
    std::string colour_ = "auto";
    CLI::App* playCommand_ = nullptr;
    PlayCommandOptions play_;
    std::int64_t playRows_ = 0;
    std::int64_t playColumns_ = 0;
    std::int64_t playMines_ = 0;
    std::string playFirst_ = "corner";
    std::string playRule_ = "safe";
    std::string playSeed_ = "1";
    std::string playRecord_;
    CLI::App* adviseCommand_ = nullptr;
    AdviseOptions advise_;
    std::int64_t adviseMines_ = 0;
};

// "brenlow3 --version" or "brenlow3 -V" alone: the version printed at once,
// without building the parser. Returns whether it was.
bool PrintVersionAlone(int argc, char** argv);

// A usage error that only shows once a command runs (a value that needs the
// board to be checked): reported as the parser reports its own, exit status 2.
class UsageError : public std::runtime_error {
public:
    // `command`: "solve", "show", "probabilities", "play" or "advise"; "" for none.
    UsageError(std::string command, const std::string& what)
        : std::runtime_error(what), command_(std::move(command)) {}
    const std::string& Command() const noexcept { return command_; }

private:
    std::string command_;
};

// What a usage error prints on stderr: "brenlow3: " and the error on one
// line (control bytes as \xNN), then "Run 'brenlow3 COMMAND --help' for
// more" ("Run 'brenlow3 --help' for more" without a command).
std::string UsageMessage(const std::string& command, const std::string& what);

}  // namespace brenlow3_cli
