// Neighbour addressing and the census of a cell.
//
// Direction numbers 1..8 run clockwise from the upper left:
//   1 up-left, 2 up, 3 up-right, 4 right, 5 down-right, 6 down, 7 down-left, 8 left.
#include "reference_solver.hpp"

namespace brenlow3 {

// Gives {-1, -1} when the neighbour lies off the board or k is outside 1..8. Callers must test for
// that before using the result as a cell.
BoardCoord ReferenceSolver::NeighbourCoord(const Board& board, std::int32_t k, std::int32_t Y,
                                  std::int32_t X) const {
    std::int32_t y = -1;
    std::int32_t x = -1;
    switch (k) {
    case 1:
        if (Y > 0 && X > 0) {
            y = Y - 1;
            x = X - 1;
        }
        break;
    case 2:
        if (Y > 0) {
            y = Y - 1;
        }
        break;
    case 3:
        // SizeOfX is the last column's index, so a cell in that column has no neighbour to its
        // right.
        if (Y > 0 && X < board.SizeOfX()) {
            y = Y - 1;
            x = X + 1;
        }
        break;
    case 4:
        if (X < board.SizeOfX()) {
            x = X + 1;
        }
        break;
    case 5:
        if (Y < board.SizeOfY() && X < board.SizeOfX()) {
            y = Y + 1;
            x = X + 1;
        }
        break;
    case 6:
        if (Y < board.SizeOfY()) {
            y = Y + 1;
        }
        break;
    case 7:
        if (Y < board.SizeOfY() && X > 0) {
            y = Y + 1;
            x = X - 1;
        }
        break;
    case 8:
        if (X > 0) {
            x = X - 1;
        }
        break;
    default:
        break;
    }
    // This test must come before the untouched coordinate is filled in. Going up from row 0,
    // column 3 leaves both at -1 here; filling x first would yield {-1, 3}.
    if (y == -1 && x == -1) {
        return BoardCoord{-1, -1};
    }
    // The coordinate the direction leaves alone is the cell's own.
    if (k == 2 || k == 6) {
        x = X;
    }
    // Going right from {2, 3} has set only x = 4, and y becomes 2 here.
    if (k == 4 || k == 8) {
        y = Y;
    }
    return BoardCoord{y, x};
}

// Entries 1..8 are all overwritten, so one array can serve cell after cell; entry 0 is left alone.
Census ReferenceSolver::SurveyNeighbours(const Board& board, std::int32_t Y, std::int32_t X,
                                NeighbourArray& NeighbourLabels) const {
    // The four labels, copied from whole strings into the array.
    static const std::string kMineLabel = "M";
    static const std::string kUnknownLabel = "?";
    static const std::string kNumberLabel = "NUM";
    static const std::string kNoLabel;
    Census census;
    for (std::int32_t k = 1; k <= 8; ++k) {
        const BoardCoord n = NeighbourCoord(board, k, Y, X);
        if (n.Y == -1 || n.X == -1) {
            NeighbourLabels[static_cast<std::size_t>(k)] = kNoLabel;
            // Skips the ValidCount increment below, so on a board of at least two rows and columns
            // a corner cell ends with 3, an edge cell with 5 and an inner cell with 8.
            continue;
        }
        const std::string& t = board.Value(n.Y, n.X);
        if (t == "M") {
            NeighbourLabels[static_cast<std::size_t>(k)] = kMineLabel;
            ++census.MineCount;
        } else if (t == "?") {
            NeighbourLabels[static_cast<std::size_t>(k)] = kUnknownLabel;
            // ProcessQueue and NextCombo later find the unknown neighbours through this label,
            // without reading the board again.
            ++census.QCount;
        } else if (!t.empty() && t != "N") {
            // Any other text counts as a number here; its digits are not checked.
            NeighbourLabels[static_cast<std::size_t>(k)] = kNumberLabel;
            ++census.NumCount;
        } else {
            NeighbourLabels[static_cast<std::size_t>(k)] = kNoLabel;
        }
        // Cells with "N" or no text are counted only here, so the other three counts may add up to
        // less than ValidCount.
        ++census.ValidCount;
    }
    return census;
}

}  // namespace brenlow3
