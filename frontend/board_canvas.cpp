/*
 * Draws a board as a scrollable, zoomable sheet of square cells and turns mouse and key input into
 * cell edits. The scroll bar values are the viewport's pixel offset into the board: CellRect goes
 * from cell to viewport pixels with them, CellAt goes back, so both depend on the current cell
 * size. Edits go to the view model between BeginStroke and EndStroke, and its signals mark the
 * viewport stale until paintEvent draws it again through a BoardPainter. The scroll ranges must be
 * recomputed whenever the grid, the cell size or the viewport changes.
 */
#include "board_canvas.hpp"
#include "board_painter.hpp"

#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdlib>

namespace interface {

namespace {

}  // namespace

// An empty QByteArray is a real answer here (blank the cell), so callers must test the optional
// and not the text. The digit keys have consecutive codes: Key_3 gives '0' + 3, "3". Key_9 matches
// nothing and gives none.
std::optional<QByteArray> TextForKey(int key, const QString& text) {
    if (key >= Qt::Key_0 && key <= Qt::Key_8) return QByteArray(1, char('0' + (key - Qt::Key_0)));
    if (key == Qt::Key_M) return QByteArrayLiteral("M");
    if (key == Qt::Key_N) return QByteArrayLiteral("N");
    // The typed text is tested too, for events that type a question mark under another key code.
    if (key == Qt::Key_Question || text == QStringLiteral("?")) return QByteArrayLiteral("?");
    if (key == Qt::Key_Space || key == Qt::Key_Delete || key == Qt::Key_Backspace)
        return QByteArray();
    return std::nullopt;
}

BoardCanvas::BoardCanvas(BoardViewModel& model, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held, and HoveredCell would not follow
    // a free pointer.
    viewport()->setMouseTracking(true);
    // Qt then does not clear the background before a paint, so PaintCells has to cover the whole
    // area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setBackgroundRole(QPalette::Dark);
    horizontalScrollBar()->setSingleStep(kDefaultCellSize);
    verticalScrollBar()->setSingleStep(kDefaultCellSize);
    connect(&model_, &BoardViewModel::CellsChanged, this, &BoardCanvas::RepaintCells);
    connect(&model_, &BoardViewModel::OverlaysChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&model_, &BoardViewModel::GridReplaced, this, [this] {
        // The old cursor may lie outside the new grid. Until a cursor is set again, keys edit
        // nothing.
        cursor_.reset();
        UpdateScrollBars();
        viewport()->update();
    });
    UpdateScrollBars();
}

QSize BoardCanvas::sizeHint() const {
    const BoardGrid& grid = model_.Grid();
    // The whole board and the frame; the window bounds it by the screen.
    const int frame = 2 * frameWidth() + 2;
    // Computed in 64 bits and clamped before narrowing to int. With 30 columns at 24 pixels and a
    // frame width of 1, this is 720 + 4 = 724.
    const qint64 width = qint64(grid.Columns()) * cellSize_ + frame;
    const qint64 height = qint64(grid.Rows()) * cellSize_ + frame;
    return QSize(int(std::clamp<qint64>(width, 160, 16384)), int(std::clamp<qint64>(height, 120, 16384)));
}

void BoardCanvas::SetCellSize(int pixels) { ZoomTo(pixels, viewport()->rect().center()); }

void BoardCanvas::ZoomIn() {
    // The first listed size strictly above the current one, which also works from a size between
    // two steps: 24 and 25 both go to 32.
    const int* next = std::upper_bound(std::begin(kCellSizes), std::end(kCellSizes), cellSize_);
    if (next != std::end(kCellSizes)) SetCellSize(*next);
}

void BoardCanvas::ZoomOut() {
    // The first listed size not below the current one, so the entry before it is strictly smaller:
    // 24 goes to 20, 25 goes to 24.
    const int* at = std::lower_bound(std::begin(kCellSizes), std::end(kCellSizes), cellSize_);
    if (at != std::begin(kCellSizes)) SetCellSize(*(at - 1));
}

void BoardCanvas::ResetZoom() { SetCellSize(kDefaultCellSize); }

void BoardCanvas::ZoomTo(int pixels, const QPoint& anchor) {
    // The clamp also keeps cellSize_ at 1 or more, which the divisions here and in CellAt rely on.
    pixels = std::clamp(pixels, kCellSizes[0], kCellSizes[std::size(kCellSizes) - 1]);
    if (pixels == cellSize_) return;
    // The board point under the anchor stays under it.
    const double boardX = (horizontalScrollBar()->value() + anchor.x()) / double(cellSize_);
    const double boardY = (verticalScrollBar()->value() + anchor.y()) / double(cellSize_);
    cellSize_ = pixels;
    // The ranges come first, because a scroll bar clamps its value to its range; setting the
    // values before would lose the anchor when zooming in. Example: offset 100 and anchor 140 at
    // size 24 are board position 10; at size 32 the new offset is 320 - 140 = 180.
    UpdateScrollBars();
    horizontalScrollBar()->setValue(int(std::lround(boardX * cellSize_)) - anchor.x());
    verticalScrollBar()->setValue(int(std::lround(boardY * cellSize_)) - anchor.y());
    // At tiny sizes one cell per step would barely move, so a step is at least 8 pixels, four
    // cells at size 2.
    horizontalScrollBar()->setSingleStep(std::max(cellSize_, 8));
    verticalScrollBar()->setSingleStep(std::max(cellSize_, 8));
    viewport()->update();
    emit CellSizeChanged(cellSize_);
}

void BoardCanvas::SetEditMode(bool on) {
    editMode_ = on;
    // The keys need a cell to act on, so the first one is taken if there is none. Leaving edit
    // mode keeps the cursor, and PaintCells just stops showing it.
    if (on && !cursor_ && !model_.Grid().IsEmpty()) cursor_ = CellPos{0, 0};
    viewport()->setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
    viewport()->update();
}

void BoardCanvas::SetCursor(CellPos cell) {
    // Cells off the board are ignored, which is what stops the arrow keys at the edges.
    if (!model_.Grid().Contains(cell.row, cell.column)) return;
    if (cursor_) viewport()->update(CellRect(*cursor_).adjusted(-2, -2, 2, 2));
    cursor_ = cell;
    // This may scroll and so change what CellRect returns; the new cell's rectangle is therefore
    // taken afterwards.
    EnsureVisible(cell);
    viewport()->update(CellRect(cell).adjusted(-2, -2, 2, 2));
}

void BoardCanvas::UpdateScrollBars() {
    const BoardGrid& grid = model_.Grid();
    const QSize area = viewport()->size();
    const qint64 width = qint64(grid.Columns()) * cellSize_;
    const qint64 height = qint64(grid.Rows()) * cellSize_;
    // The largest offset is the part of the board that does not fit: 720 pixels in a viewport of
    // 500 give 0 to 220. A board that fits gives 0 to 0.
    horizontalScrollBar()->setRange(0, int(std::clamp<qint64>(width - area.width(), 0, INT_MAX)));
    verticalScrollBar()->setRange(0, int(std::clamp<qint64>(height - area.height(), 0, INT_MAX)));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setPageStep(area.height());
}

std::optional<CellPos> BoardCanvas::CellAt(const QPoint& point) const {
    const qint64 x = qint64(horizontalScrollBar()->value()) + point.x();
    const qint64 y = qint64(verticalScrollBar()->value()) + point.y();
    // Must come before the division, which rounds toward zero: -5 / 24 is 0 and would pass for the
    // first cell.
    if (x < 0 || y < 0) return std::nullopt;
    const CellPos cell{int(y / cellSize_), int(x / cellSize_)};
    if (!model_.Grid().Contains(cell.row, cell.column)) return std::nullopt;
    return cell;
}

// The result is not clipped: a cell out of sight has coordinates that are negative or beyond the
// viewport.
QRect BoardCanvas::CellRect(CellPos cell) const {
    return QRect(cell.column * cellSize_ - horizontalScrollBar()->value(),
                 cell.row * cellSize_ - verticalScrollBar()->value(), cellSize_, cellSize_);
}

// Moves each bar by just the overhang. A cell whose right edge is at 523 in an area ending at 499
// scrolls by 24; a negative left or top scrolls back by that much.
void BoardCanvas::EnsureVisible(CellPos cell) {
    const QRect rect = CellRect(cell);
    const QRect area = viewport()->rect();
    if (rect.left() < 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + rect.left());
    if (rect.right() > area.right())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + rect.right() - area.right());
    if (rect.top() < 0) verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.top());
    if (rect.bottom() > area.bottom())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.bottom() - area.bottom());
}

// The rectangle counts cells, x being columns and y rows. Its two corner cells span the pixels to
// redraw, with two more on each side for what is drawn over a cell's edge.
void BoardCanvas::RepaintCells(const QRect& cells) {
    const QRect first = CellRect({cells.top(), cells.left()});
    const QRect last = CellRect({cells.bottom(), cells.right()});
    viewport()->update(first.united(last).adjusted(-2, -2, 2, 2));
}

void BoardCanvas::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

// Runs when a scroll bar's value changes. The offset is applied only while painting, so every cell
// in sight has moved and all of it is redrawn.
void BoardCanvas::scrollContentsBy(int, int) { viewport()->update(); }

void BoardCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    PaintCells(painter, event->rect());
}

void BoardCanvas::PaintCells(QPainter& painter, const QRect& area) const {
    // Also covers what lies beside or below a board smaller than the viewport.
    painter.fillRect(area, palette().color(QPalette::Dark));
    const BoardPainter board(model_, cellSize_);
    board.Paint(painter, area, QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()),
                editMode_ ? cursor_ : std::nullopt);
}

void BoardCanvas::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // Only the sign counts, so each event moves one size whatever its delta. Unlike ZoomIn and
        // ZoomOut, the point under the pointer stays in place. The event is consumed even at the
        // last size, so Ctrl+wheel never scrolls.
        const int steps = event->angleDelta().y();
        if (steps > 0) {
            const int* next = std::upper_bound(std::begin(kCellSizes), std::end(kCellSizes), cellSize_);
            if (next != std::end(kCellSizes)) ZoomTo(*next, event->position().toPoint());
        } else if (steps < 0) {
            const int* at = std::lower_bound(std::begin(kCellSizes), std::end(kCellSizes), cellSize_);
            if (at != std::begin(kCellSizes)) ZoomTo(*(at - 1), event->position().toPoint());
        }
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void BoardCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        panning_ = true;
        panFrom_ = event->position().toPoint();
        viewport()->setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && editMode_) {
        const auto cell = CellAt(event->position().toPoint());
        if (!cell) return;
        stroking_ = true;
        lastStroke_ = cell;
        // The stroke opens before the first edit and stays open until the left button is released,
        // so a click and its whole drag form one step.
        model_.BeginStroke();
        model_.SetCell(cell->row, cell->column, tool_);
        SetCursor(*cell);
        event->accept();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void BoardCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (panning_) {
        const QPoint delta = point - panFrom_;
        // Each move is measured from the previous one. The offset changes against the pointer, so
        // the board follows it.
        panFrom_ = point;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
        return;
    }
    const auto cell = CellAt(point);
    emit HoveredCell(cell);
    // Outside the board there is no cell and lastStroke_ stays as it was; on return, the line
    // starts from the last cell set inside.
    if (stroking_ && cell && lastStroke_ && !(*cell == *lastStroke_)) {
        SetAlong(*lastStroke_, *cell);
        lastStroke_ = cell;
    }
}

void BoardCanvas::SetAlong(CellPos from, CellPos to) {
    // Every cell on the line between two pointer positions, so a quick drag
    // leaves no gaps.
    const int steps = std::max(std::abs(to.row - from.row), std::abs(to.column - from.column));
    // Starts at 1 because `from` is already set; equal cells give no steps and no division by
    // zero. From (2,3) to (4,8) there are 5 steps: columns 4 to 8, in rows 2, 3, 3, 4, 4.
    for (int i = 1; i <= steps; ++i) {
        const int row = from.row + int(std::lround(double(to.row - from.row) * i / steps));
        const int column = from.column + int(std::lround(double(to.column - from.column) * i / steps));
        model_.SetCell(row, column, tool_);
    }
}

void BoardCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && panning_) {
        panning_ = false;
        viewport()->setCursor(editMode_ ? Qt::CrossCursor : Qt::ArrowCursor);
        return;
    }
    if (event->button() == Qt::LeftButton && stroking_) {
        stroking_ = false;
        lastStroke_.reset();
        // Reached wherever the button is released, so that a stroke begun by a press is also
        // closed off the board.
        model_.EndStroke();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void BoardCanvas::keyPressEvent(QKeyEvent* event) {
    if (editMode_ && cursor_) {
        CellPos next = *cursor_;
        switch (event->key()) {
            case Qt::Key_Left: next.column -= 1; break;
            case Qt::Key_Right: next.column += 1; break;
            case Qt::Key_Up: next.row -= 1; break;
            case Qt::Key_Down: next.row += 1; break;
            default:
                // Combinations with Ctrl or Alt do not edit; they fall through to the base class.
                if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) break;
                if (const auto text = TextForKey(event->key(), event->text())) {
                    // A copy, since a receiver of CellTyped may move or clear the cursor. The
                    // signal is sent before EndStroke so that edits made by its receivers join the
                    // stroke.
                    const CellPos cell = *cursor_;
                    model_.BeginStroke();
                    model_.SetCell(cell.row, cell.column, *text);
                    emit CellTyped(cell, *text);
                    model_.EndStroke();
                    event->accept();
                    return;
                }
                break;
        }
        // Only an arrow key makes these differ. At the board's edge SetCursor ignores the move,
        // yet the key is still consumed and does not scroll the view.
        if (!(next == *cursor_)) {
            SetCursor(next);
            event->accept();
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool BoardCanvas::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto cell = CellAt(help->pos())) {
            QToolTip::showText(help->globalPos(), model_.ToolTip(cell->row, cell->column),
                               viewport(), CellRect(*cell));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    // No more moves arrive once the pointer has left, so the hovered cell is cleared here.
    if (event->type() == QEvent::Leave) emit HoveredCell(std::nullopt);
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace interface
