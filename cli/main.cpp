// brenlow3: the command line of the Brenlow3 solver.
//   brenlow3 solve BOARD [--board-out FILE] [--counts-out FILE] [--validate] [--json]
//   brenlow3 solve PATH... --output-dir DIR [--jobs N] [--validate] [--json]
//   brenlow3 show BOARD [--color auto|always|never]
//   brenlow3 probabilities BOARD [--mines T] [--out FILE] [--json] [--color auto|always|never]
//   brenlow3 probabilities PATH... --output-dir DIR [--jobs N] [--mines T] [--json]
//   brenlow3 play [--level L | --rows R --cols C --mines M] [--first corner|center|R,C]
//                 [--rule safe|zero] --games N [--seed S] [--jobs J] [--json] [--record FILE]
//                 [--without PART[,PART...]]
//   brenlow3 advise BOARD [--mines T] [--top K] [--time-limit S] [--json]
//   brenlow3 --help | -V | --version
// "-" as a board is standard input, as an output standard output.
// Exit codes: 0 success, 1 a failure (a run, a file, a folder), 2 a usage error,
// 130 / 143 after SIGINT / SIGTERM (the files in flight removed).
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <stop_token>

#include "advise_command.hpp"
#include "command_line.hpp"
#include "heap_huge_pages.hpp"
#include "play_command.hpp"
#include "probabilities_command.hpp"
#include "show_command.hpp"
#include "signal_watcher.hpp"
#include "solve_command.hpp"
#include "text_util.hpp"

namespace {

int RunCommand(int argc, char** argv, brenlow3_cli::SignalWatcher& signals) {
    brenlow3_cli::CommandLine commandLine;
    if (const auto done = commandLine.Parse(argc, argv)) return *done;

    const std::stop_token stop = signals.Token();
    switch (commandLine.Selected()) {
        case brenlow3_cli::Command::Solve:
            return brenlow3_cli::RunSolveCommand(commandLine.Solve(), stop);
        case brenlow3_cli::Command::Show:
            signals.ExitAtOnce();  // it only reads and prints
            return brenlow3_cli::RunShowCommand(commandLine.Show());
        case brenlow3_cli::Command::Probabilities:
            return brenlow3_cli::RunProbabilitiesCommand(commandLine.Probabilities(), stop);
        case brenlow3_cli::Command::Play:
            return brenlow3_cli::RunPlayCommand(commandLine.Play(), stop);
        case brenlow3_cli::Command::Advise:
            return brenlow3_cli::RunAdviseCommand(commandLine.Advise(), stop);
        case brenlow3_cli::Command::None:
            break;
    }
    return 2;  // unreachable: the parser requires a subcommand
}

// After SIGINT or SIGTERM: what was in flight has been undone.
int Interrupted(brenlow3_cli::SignalWatcher& signals) {
    std::cout.flush();
    std::cerr.flush();
    signals.Report();
    return signals.ExitCode();
}

}  // namespace

int main(int argc, char** argv) {
    // The version alone needs neither the parser nor the signal watcher.
    if (brenlow3_cli::PrintVersionAlone(argc, argv)) {
        if (std::fflush(stdout) == 0) return 0;
        std::fputs("brenlow3: cannot write the version to standard output\n", stderr);
        return 1;
    }
    // Before anything is held: a count's heap goes into huge pages, so that a
    // time limit or an interrupt is not held up giving gigabytes back.
    brenlow3_cli::RestartWithHugePageHeap(argc, argv);
    // First of all, before any thread starts: every thread then leaves the
    // two signals to the watcher.
    brenlow3_cli::SignalWatcher signals;
    try {
        const int code = RunCommand(argc, argv, signals);
        return signals.Caught() != 0 ? Interrupted(signals) : code;
    } catch (const brenlow3_cli::UsageError& e) {
        std::cout.flush();
        std::cerr << brenlow3_cli::UsageMessage(e.Command(), e.what()) << std::flush;
        return 2;
    } catch (const std::exception& e) {
        if (signals.Caught() != 0) return Interrupted(signals);
        std::cout.flush();
        std::cerr << "brenlow3: " << brenlow3_cli::OneLine(e.what()) << '\n';
        return 1;
    } catch (...) {
        if (signals.Caught() != 0) return Interrupted(signals);
        std::cout.flush();
        std::cerr << "brenlow3: unknown failure\n";
        return 1;
    }
}
