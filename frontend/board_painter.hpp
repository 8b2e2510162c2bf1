// Paints the cells of a board view model at one cell size: the board view's
// canvas paints the cells in sight through it, and the exported image paints
// the whole board. Below kSmallestDetailedSize pixels a cell each cell is one
// colour; from there up, faces, texts, badges, frames and, from
// kSmallestPercentSize, the chance of a mine as a percentage.
#pragma once

#include <QPainter>
#include <QPoint>
#include <QRect>
#include <optional>

#include "board_view_model.hpp"

namespace interface {

class BoardPainter {
public:
    static constexpr int kSmallestDetailedSize = 10;
    static constexpr int kSmallestPercentSize = 32;

    BoardPainter(const BoardViewModel& model, int cellSize) : model_(model), cellSize_(cellSize) {}

    // The board's pixel `offset` (the scroll position) at the painter's
    // origin; only the cells that meet `area` (painter coordinates) are
    // drawn. `cursor`: the dashed keyboard cursor of edit mode.
    void Paint(QPainter& painter, const QRect& area, QPoint offset,
               std::optional<CellPos> cursor = std::nullopt) const;
    // The whole board, exactly columns x cell size by rows x cell size pixels
    // from the painter's origin.
    void PaintWhole(QPainter& painter) const;
    QSize BoardSize() const;

private:
    QRect CellRect(CellPos cell) const;
    void PaintSmall(QPainter& painter, int row0, int row1, int column0, int column1) const;
    void PaintDetailed(QPainter& painter, int row0, int row1, int column0, int column1,
                       std::optional<CellPos> cursor) const;
    void PaintCell(QPainter& painter, const QRect& rect, const CellLook& look,
                   const QFontMetrics& metrics) const;

    const BoardViewModel& model_;
    int cellSize_;
    mutable QPoint offset_;
};

}  // namespace interface
