// The truth about a small position, by trying every placement of the mines
// left on its unknown cells: how many placements fit the numbers and the
// mine total, and how many of them put a mine on each cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "brenlow3/play.hpp"

namespace brenlow3::play::testing {

struct BruteForce {
    std::int64_t Placements = 0;
    std::vector<std::int64_t> MinesOn;  // per cell, row-major (0 for open cells)
    // Per unknown cell, bit n: the cell shows n in some placement where it is
    // safe (its mines around counted in that placement).
    std::vector<std::uint16_t> Shows;

    double Probability(std::int32_t cell) const {
        return static_cast<double>(MinesOn[static_cast<std::size_t>(cell)]) / static_cast<double>(Placements);
    }
    bool Safe(std::int32_t cell) const { return MinesOn[static_cast<std::size_t>(cell)] == 0; }
    bool Mine(std::int32_t cell) const { return MinesOn[static_cast<std::size_t>(cell)] == Placements; }
    // Opening the cell, safe, would tell nothing: it shows one number only.
    bool Dead(std::int32_t cell) const {
        const std::uint16_t shows = Shows[static_cast<std::size_t>(cell)];
        return shows != 0 && (shows & (shows - 1)) == 0;
    }
};

inline BruteForce CountPlacements(const GameView& view) {
    const std::int32_t cells = view.Rows * view.Columns;
    std::vector<std::int32_t> unknown;
    for (std::int32_t cell = 0; cell < cells; ++cell)
        if (view.Cells[cell] == kUnknownCell) unknown.push_back(cell);
    BruteForce result;
    result.MinesOn.assign(static_cast<std::size_t>(cells), 0);
    result.Shows.assign(static_cast<std::size_t>(cells), 0);
    std::vector<std::uint8_t> mine(static_cast<std::size_t>(cells), 0);
    // Each open number with its unknown neighbours; an open number beside
    // no unknown cell must be 0 (the mines are all among the unknown cells).
    struct Check {
        std::vector<std::int32_t> Around;
        std::int32_t Needed;
    };
    std::vector<Check> checks;
    for (std::int32_t cell = 0; cell < cells; ++cell) {
        if (view.Cells[cell] == kUnknownCell) continue;
        const std::int32_t row = cell / view.Columns;
        const std::int32_t column = cell % view.Columns;
        Check check{{}, view.Cells[cell]};
        for (std::int32_t r = row - 1; r <= row + 1; ++r)
            for (std::int32_t c = column - 1; c <= column + 1; ++c)
                if (r >= 0 && r < view.Rows && c >= 0 && c < view.Columns &&
                    view.Cells[r * view.Columns + c] == kUnknownCell)
                    check.Around.push_back(r * view.Columns + c);
        if (check.Around.empty() && check.Needed != 0) return result;  // no placement at all
        if (!check.Around.empty()) checks.push_back(std::move(check));
    }
    auto fits = [&] {
        for (const Check& check : checks) {
            std::int32_t around = 0;
            for (const std::int32_t cell : check.Around) around += mine[static_cast<std::size_t>(cell)];
            if (around != check.Needed) return false;
        }
        return true;
    };
    // Every choice of view.Mines cells among the unknown ones.
    const auto total = static_cast<std::size_t>(view.Mines);
    if (total > unknown.size()) return result;
    std::vector<std::size_t> chosen(total);
    for (std::size_t i = 0; i < total; ++i) chosen[i] = i;
    for (;;) {
        for (std::size_t i : chosen) mine[static_cast<std::size_t>(unknown[i])] = 1;
        if (fits()) {
            ++result.Placements;
            for (std::size_t i : chosen) ++result.MinesOn[static_cast<std::size_t>(unknown[i])];
            for (const std::int32_t cell : unknown) {
                if (mine[static_cast<std::size_t>(cell)]) continue;
                const std::int32_t row = cell / view.Columns;
                const std::int32_t column = cell % view.Columns;
                std::int32_t around = 0;
                for (std::int32_t r = row - 1; r <= row + 1; ++r)
                    for (std::int32_t c = column - 1; c <= column + 1; ++c)
                        if (r >= 0 && r < view.Rows && c >= 0 && c < view.Columns)
                            around += mine[static_cast<std::size_t>(r * view.Columns + c)];
                result.Shows[static_cast<std::size_t>(cell)] |= static_cast<std::uint16_t>(1u << around);
            }
        }
        for (std::size_t i : chosen) mine[static_cast<std::size_t>(unknown[i])] = 0;
        std::size_t i = total;
        while (i > 0 && chosen[i - 1] == unknown.size() - total + i - 1) --i;
        if (i == 0) break;
        ++chosen[i - 1];
        for (std::size_t j = i; j < total; ++j) chosen[j] = chosen[j - 1] + 1;
    }
    return result;
}

// A view from rows of text: "?" unknown, a digit an open cell's number.
struct TextView {
    std::int32_t Rows = 0;
    std::int32_t Columns = 0;
    std::vector<std::int8_t> Cells;
    std::int64_t Mines = 0;

    TextView(const std::vector<std::string>& rows, std::int64_t mines) : Mines(mines) {
        Rows = static_cast<std::int32_t>(rows.size());
        Columns = static_cast<std::int32_t>(rows.front().size());
        for (const std::string& row : rows)
            for (char text : row) Cells.push_back(text == '?' ? kUnknownCell : static_cast<std::int8_t>(text - '0'));
    }
    GameView View() const { return {Rows, Columns, Mines, Cells.data()}; }
};

}  // namespace brenlow3::play::testing
