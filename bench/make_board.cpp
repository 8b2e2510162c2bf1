// Writes a generated board file, for looking at the boards the benchmarks
// use or for timing the command line on them:
//   brenlow3_make_board game ROWS COLUMNS DENSITY OPEN SEED FILE
//   brenlow3_make_board reveals ROWS COLUMNS DENSITY OPEN SEED FILE (no flood fill)
//   brenlow3_make_board solvable ROWS COLUMNS DENSITY SEED FILE
//   brenlow3_make_board chain GADGETS PER-ROW FILE
#include <cstdlib>
#include <iostream>
#include <string>

#include "common/board_generator.hpp"

int main(int argc, char** argv) {
    using namespace brenlow3::bench;
    const std::string kind = argc > 1 ? argv[1] : "";
    try {
        if ((kind == "game" || kind == "reveals") && argc == 8) {
            WriteFile(argv[7], GameState(GameParameters{std::atoi(argv[2]), std::atoi(argv[3]),
                                                        std::atof(argv[4]), std::atof(argv[5]),
                                                        std::strtoull(argv[6], nullptr, 10),
                                                        kind == "game"}));
        } else if (kind == "solvable" && argc == 7) {
            WriteFile(argv[6],
                      DeductionSolvable(GameParameters{std::atoi(argv[2]), std::atoi(argv[3]),
                                                       std::atof(argv[4]), 0.5,
                                                       std::strtoull(argv[5], nullptr, 10)}));
        } else if (kind == "chain" && argc == 5) {
            WriteFile(argv[4], GuessChain(std::atoi(argv[2]), std::atoi(argv[3])));
        } else {
            std::cerr << "usage: brenlow3_make_board game|reveals ROWS COLUMNS DENSITY OPEN SEED FILE\n"
                         "       brenlow3_make_board solvable ROWS COLUMNS DENSITY SEED FILE\n"
                         "       brenlow3_make_board chain GADGETS PER-ROW FILE\n";
            return 2;
        }
    } catch (const std::exception& e) {
        std::cerr << "brenlow3_make_board: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
