// The command line of brenlow3: the "solve", "show" and "probabilities"
// subcommands and their options, parsed with CLI11.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brenlow3_cli {

struct SolveOptions {
    std::vector<std::string> Paths;
    std::string BoardOut = "outboard.csv";
    std::string CountsOut = "outprob.csv";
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

struct ProbabilitiesOptions {
    std::string Board;
    std::optional<std::int64_t> Mines;  // the mine total, "M" cells included
    std::optional<std::string> Out;     // board file of the probabilities
    std::optional<double> TimeLimit;    // seconds the count may take; none: no limit
    std::uint64_t MaxMemory = 0;        // bytes the count may hold; 0 until resolved
    bool Json = false;
    ColourMode Colour = ColourMode::Auto;
};

enum class Command { None, Solve, Show, Probabilities };

// Holds the CLI11 application and the values it parses into.
class CommandLine {
public:
    CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // Parses the arguments. Returns the exit code when the program is done
    // already (help or version printed: 0; usage error printed on stderr
    // with the usage: 2), nothing when a command is to run.
    std::optional<int> Parse(int argc, char** argv);

    Command Selected() const noexcept;
    const SolveOptions& Solve() const noexcept { return solve_; }
    const ShowOptions& Show() const noexcept { return show_; }
    const ProbabilitiesOptions& Probabilities() const noexcept { return probabilities_; }

private:
    // The checks CLI11 cannot express: a folder or several paths need
    // --output-dir. Throws CLI::ValidationError.
    void CheckSolve() const;

    CLI::App app_;
    CLI::App* solveCommand_ = nullptr;
    CLI::App* showCommand_ = nullptr;
    CLI::App* probabilitiesCommand_ = nullptr;
    SolveOptions solve_;
    ShowOptions show_;
    ProbabilitiesOptions probabilities_;
    std::int64_t mines_ = 0;
    std::string maxMemory_;
    std::string out_;
    std::string probabilitiesColour_ = "auto";
    std::string outputDir_;
    int jobs_ = 0;
    std::string colour_ = "auto";
};

}  // namespace brenlow3_cli
