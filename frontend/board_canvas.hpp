// The painting half of the board view: one scroll area that draws the cells
// of a BoardViewModel, only those in sight. Zoom with Ctrl+wheel or
// ZoomIn/ZoomOut/ResetZoom, pan with the scroll bars, the wheel or the middle
// button. In edit mode a click sets the cell under the pointer to the chosen
// text and a drag sets every cell it passes; the keys ?, 0-8, M, N and
// Space (blank) set the cell under the keyboard cursor, which the arrow keys
// move.
#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QFontMetrics>
#include <QPoint>
#include <optional>

#include "board_painter.hpp"
#include "board_view_model.hpp"

namespace interface {

class BoardCanvas : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Cell sizes the zoom steps through, in pixels.
    static constexpr int kCellSizes[] = {1, 2, 3, 4, 6, 8, 10, 12, 16, 20, 24, 32, 40, 48, 64};
    static constexpr int kDefaultCellSize = 24;
    // Below this size cells are drawn as one colour each, without texts.
    static constexpr int kSmallestDetailedSize = BoardPainter::kSmallestDetailedSize;

    explicit BoardCanvas(BoardViewModel& model, QWidget* parent = nullptr);

    int CellSize() const noexcept { return cellSize_; }
    void SetCellSize(int pixels);
    void ZoomIn();
    void ZoomOut();
    void ResetZoom();

    bool EditMode() const noexcept { return editMode_; }
    void SetEditMode(bool on);
    // The text a click or a drag sets in edit mode.
    QByteArray Tool() const { return tool_; }
    void SetTool(const QByteArray& text) { tool_ = text; }
    std::optional<CellPos> Cursor() const { return cursor_; }
    void SetCursor(CellPos cell);

    // The cell under a point of the viewport; none outside the board.
    std::optional<CellPos> CellAt(const QPoint& viewportPoint) const;
    // The cell's rectangle in viewport coordinates.
    QRect CellRect(CellPos cell) const;
    // Scrolls so that the cell is in sight.
    void EnsureVisible(CellPos cell);

    // Draws the cells within `area` of the viewport onto `painter`, as
    // paintEvent does (a benchmark measures it).
    void PaintCells(QPainter& painter, const QRect& area) const;

    QSize sizeHint() const override;

signals:
    void HoveredCell(const std::optional<interface::CellPos>& cell);
    // A key set a cell's text in edit mode; edits made on this signal join
    // the same step of the undo history.
    void CellTyped(interface::CellPos cell, const QByteArray& text);
    void CellSizeChanged(int pixels);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollBars();
    void ZoomTo(int pixels, const QPoint& anchor);
    void SetAlong(CellPos from, CellPos to);
    void RepaintCells(const QRect& cells);

    BoardViewModel& model_;
    int cellSize_ = kDefaultCellSize;
    bool editMode_ = false;
    QByteArray tool_ = QByteArrayLiteral("?");
    std::optional<CellPos> cursor_;
    bool stroking_ = false;
    std::optional<CellPos> lastStroke_;
    bool panning_ = false;
    QPoint panFrom_;
};

// The text a key sets a cell to, in edit mode; none for any other key.
std::optional<QByteArray> TextForKey(int key, const QString& text);

}  // namespace interface
