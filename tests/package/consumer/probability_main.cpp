// Computes the mine probabilities of a board given on the command line, as a
// user of the installed probability engine would: prints the placement count
// and each unknown cell's probability in reading order.
#include <brenlow3/brenlow3.hpp>
#include <brenlow3/probability.hpp>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: probability_consumer BOARD\n";
        return 2;
    }
    try {
        const brenlow3::Board board = brenlow3::ReadBoardFile(argv[1]);
        const brenlow3::MineProbabilities result = brenlow3::ComputeMineProbabilities(board);
        std::cout << "placements " << result.Placements().get_str();
        for (std::int32_t y = 0; y < result.Rows(); ++y) {
            for (std::int32_t x = 0; x < result.Columns(); ++x) {
                if (result.IsUnknown(y, x)) std::cout << ' ' << result.Decimal(y, x, 3);
            }
        }
        std::cout << '\n';
    } catch (const brenlow3::Error& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
