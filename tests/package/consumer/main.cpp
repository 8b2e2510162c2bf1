// Solves a board given on the command line, as a user of the installed
// library would: prints the combinations tried and the messages.
#include <brenlow3/brenlow3.hpp>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: consumer BOARD BOARD-OUT COUNTS-OUT\n";
        return 2;
    }
    try {
        brenlow3::Solver solver;
        solver.SolveBoard(argv[1], argv[2], argv[3], brenlow3::SolveOptions());
        std::cout << "combos " << solver.CCounter() << " messages " << solver.Messages()->Count()
                  << "\n";
    } catch (const brenlow3::Error& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
