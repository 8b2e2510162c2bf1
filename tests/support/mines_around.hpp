// The number a test board shows on a cell: the mines among its eight
// neighbours, for the boards the tests make up from a layout of mines.
#pragma once

namespace brenlow3::testing {

// The mines beside (y, x) on a board of rows x columns; `isMine(y, x)` is
// asked only of cells on the board.
template <typename IsMine>
int MinesAround(int rows, int columns, int y, int x, IsMine&& isMine) {
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int ny = y + dy;
            const int nx = x + dx;
            if ((dy != 0 || dx != 0) && ny >= 0 && ny < rows && nx >= 0 && nx < columns && isMine(ny, nx)) ++n;
        }
    }
    return n;
}

}  // namespace brenlow3::testing
