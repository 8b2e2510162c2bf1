// The in-memory solve loop the Python benchmark compares with: reads the
// board files named, then solves every board in memory, `repeat` times
// over, and prints the boards a second.
//   brenlow3_memory_loop REPEAT FILE...
#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "brenlow3/board_file.hpp"
#include "brenlow3/solve.hpp"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: brenlow3_memory_loop REPEAT FILE...\n";
        return 2;
    }
    try {
        const int repeat = std::atoi(argv[1]);
        std::vector<brenlow3::Board> boards;
        for (int i = 2; i < argc; ++i) boards.push_back(brenlow3::ReadBoardFile(argv[i]));
        std::int64_t combos = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < repeat; ++r) {
            for (const brenlow3::Board& board : boards) combos += brenlow3::Solve(board).Stats.CCounter;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double runs = static_cast<double>(repeat) * static_cast<double>(boards.size());
        std::cout << "boards " << runs << " seconds " << seconds << " boards/s " << runs / seconds
                  << " combos " << combos << '\n';
    } catch (const std::exception& e) {
        std::cerr << "brenlow3_memory_loop: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
