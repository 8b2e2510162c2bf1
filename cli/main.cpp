// brenlow3: the command line of the Brenlow3 solver.
//   brenlow3 solve BOARD [--board-out FILE] [--counts-out FILE] [--validate] [--json]
//   brenlow3 solve PATH... --output-dir DIR [--jobs N] [--validate] [--json]
//   brenlow3 show BOARD [--color auto|always|never]
//   brenlow3 probabilities BOARD [--mines T] [--out FILE] [--json] [--color auto|always|never]
//   brenlow3 --help | -V | --version
// Exit codes: 0 success, 1 a failure (a run, a file, a folder), 2 a usage error.
#include <exception>
#include <iostream>

#include "command_line.hpp"
#include "probabilities_command.hpp"
#include "show_command.hpp"
#include "solve_command.hpp"
#include "text_util.hpp"

int main(int argc, char** argv) {
    try {
        brenlow3_cli::CommandLine commandLine;
        if (const auto done = commandLine.Parse(argc, argv)) return *done;

        switch (commandLine.Selected()) {
            case brenlow3_cli::Command::Solve:
                return brenlow3_cli::RunSolveCommand(commandLine.Solve());
            case brenlow3_cli::Command::Show:
                return brenlow3_cli::RunShowCommand(commandLine.Show());
            case brenlow3_cli::Command::Probabilities:
                return brenlow3_cli::RunProbabilitiesCommand(commandLine.Probabilities());
            case brenlow3_cli::Command::None:
                break;
        }
        return 2;  // unreachable: the parser requires a subcommand
    } catch (const brenlow3_cli::UsageError& e) {
        std::cout.flush();
        std::cerr << brenlow3_cli::UsageMessage(e.Command(), e.what()) << std::flush;
        return 2;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "brenlow3: " << brenlow3_cli::OneLine(e.what()) << '\n';
        return 1;
    } catch (...) {
        std::cout.flush();
        std::cerr << "brenlow3: unknown failure\n";
        return 1;
    }
}
