/*
 * Draws the part of a board that meets a given area, at one fixed cell size. Paint turns the area
 * into a range of rows and columns and hands it to one of two ways of drawing: a scaled image with
 * one pixel a cell for small cells, or several passes over the cells' looks for larger ones. What
 * a cell looks like comes from the model; only geometry, fonts and the order of drawing are
 * decided here. The scroll offset is kept in a member during a Paint, and the helpers read it from
 * there.
 */
#include "board_painter.hpp"

#include <QImage>
#include <algorithm>
#include <vector>

#include "board_faces.hpp"

namespace interface {

namespace {

const QColor kSelection(0, 90, 255);

}  // namespace

QSize BoardPainter::BoardSize() const {
    return QSize(model_.Grid().Columns() * cellSize_, model_.Grid().Rows() * cellSize_);
}

// Valid only once Paint has set `offset_`. At cell size 20 and an offset of 30, column 5 starts at
// 5 * 20 - 30 = 70.
QRect BoardPainter::CellRect(CellPos cell) const {
    return QRect(cell.column * cellSize_ - offset_.x(), cell.row * cellSize_ - offset_.y(), cellSize_,
                 cellSize_);
}

void BoardPainter::Paint(QPainter& painter, const QRect& area, QPoint offset,
                         std::optional<CellPos> cursor) const {
    const BoardGrid& grid = model_.Grid();
    // The cell size is a divisor below, so zero must not get past here.
    if (grid.IsEmpty() || cellSize_ < 1) return;
    offset_ = offset;
    // The cells that meet the area, and no others.
    const int column0 = std::max(0, (offset.x() + area.left()) / cellSize_);
    const int row0 = std::max(0, (offset.y() + area.top()) / cellSize_);
    // right() and bottom() are the last pixels inside the area, so no extra cell is taken. At cell
    // size 20, offset 30 and an area of x from 0 to 99, the columns run from 30 / 20 = 1 to 129 /
    // 20 = 6.
    const int column1 = std::min(grid.Columns() - 1, (offset.x() + area.right()) / cellSize_);
    const int row1 = std::min(grid.Rows() - 1, (offset.y() + area.bottom()) / cellSize_);
    // An area wholly beyond the board leaves the first cell after the last one.
    if (column0 > column1 || row0 > row1) return;
    if (cellSize_ < kSmallestDetailedSize) {
        PaintSmall(painter, row0, row1, column0, column1);
    } else {
        PaintDetailed(painter, row0, row1, column0, column1, cursor);
    }
}

void BoardPainter::PaintWhole(QPainter& painter) const {
    Paint(painter, QRect(QPoint(0, 0), BoardSize()), QPoint(0, 0));
}

void BoardPainter::PaintSmall(QPainter& painter, int row0, int row1, int column0, int column1) const {
    // One pixel a cell, scaled up without smoothing.
    QImage image(column1 - column0 + 1, row1 - row0 + 1, QImage::Format_RGB32);
    for (int y = row0; y <= row1; ++y) {
        // Format_RGB32 holds one QRgb a pixel. The loop writes every pixel of the image, so it
        // needs no fill beforehand.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y - row0));
        for (int x = column0; x <= column1; ++x) line[x - column0] = model_.Colour(y, x);
    }
    // The image covers whole cells, so the target may start left of or above the area when the
    // scroll position cuts through a cell.
    const QRect target(column0 * cellSize_ - offset_.x(), row0 * cellSize_ - offset_.y(),
                       image.width() * cellSize_, image.height() * cellSize_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, image);
}

void BoardPainter::PaintDetailed(QPainter& painter, int row0, int row1, int column0, int column1,
                                 std::optional<CellPos> cursor) const {
    // In passes, so that each font and pen is set once: the faces with their
    // tints and texts, then the frames, then the corner badges and the
    // percentages over them.
    QFont font = painter.font();
    font.setPixelSize(std::max(6, cellSize_ * 3 / 5));
    font.setBold(true);
    painter.setFont(font);
    // Taken after setFont, because PaintCell centres and shortens the texts by these measures.
    const QFontMetrics metrics = painter.fontMetrics();
    // Each look is worked out once and then read by all the passes below.
    std::vector<std::pair<CellPos, CellLook>> looks;
    looks.reserve(std::size_t(row1 - row0 + 1) * std::size_t(column1 - column0 + 1));
    for (int y = row0; y <= row1; ++y) {
        for (int x = column0; x <= column1; ++x) looks.emplace_back(CellPos{y, x}, model_.Look(y, x));
    }
    for (const auto& [cell, look] : looks) PaintCell(painter, CellRect(cell), look, metrics);

    // Frames as four filled strips: a wide pen is far slower to draw.
    auto frameRect = [&painter](const QRect& r, int width, const QColor& colour) {
        painter.fillRect(r.left(), r.top(), r.width(), width, colour);
        // bottom() is the last row inside the rectangle, hence the + 1: with rows 0 to 19 and a
        // width of 2 the strip starts at 18 and fills 18 and 19.
        painter.fillRect(r.left(), r.bottom() - width + 1, r.width(), width, colour);
        painter.fillRect(r.left(), r.top(), width, r.height(), colour);
        painter.fillRect(r.right() - width + 1, r.top(), width, r.height(), colour);
    };
    // At cell size 20 the frame is inset by 1 and 2 wide, or 4 when wide; at 40 it is inset by 2
    // and 4 or 8 wide.
    const int inset = std::max(1, cellSize_ / 20);
    const int width = std::max(2, cellSize_ / 10);
    for (const auto& [cell, look] : looks) {
        if (look.frame.isValid())
            frameRect(CellRect(cell).adjusted(inset, inset, -inset, -inset), look.wideFrame ? 2 * width : width,
                      look.frame);
        // Drawn after the layer's frame and on the cell's outer edge. At cell size 20 it covers
        // pixels 0 and 1 while the frame holds 1 and 2, so a line of the frame stays in sight.
        if (look.selected) frameRect(CellRect(cell), 2, kSelection);
    }
    if (cellSize_ >= 16) {
        QFont small = font;
        small.setPixelSize(std::max(6, cellSize_ / 3));
        painter.setFont(small);
        // Over the frames, so that a framed cell keeps its badge.
        painter.setPen(model_.Faces().dark ? model_.Faces().smallText : QColor(Qt::black));
        for (const auto& [cell, look] : looks) {
            if (look.badge.isEmpty()) continue;
            painter.drawText(CellRect(cell).adjusted(2, 1, -1, -1), Qt::AlignLeft | Qt::AlignTop,
                             look.badge);
        }
        painter.setFont(font);
    }
    // The chances of a mine, small along the bottom, where they fit.
    if (cellSize_ >= kSmallestPercentSize) {
        QFont small = font;
        small.setBold(false);
        small.setPixelSize(std::max(6, cellSize_ / 4));
        painter.setFont(small);
        const QFontMetrics smallMetrics(small);
        // Measured once for the whole board, so that either all percentages are drawn or none,
        // whatever the single cell holds.
        if (smallMetrics.horizontalAdvance(QStringLiteral("100%")) <= cellSize_ - 4) {
            painter.setPen(model_.Faces().smallText);
            for (const auto& [cell, look] : looks) {
                if (look.percent.isEmpty()) continue;
                painter.drawText(CellRect(cell).adjusted(1, 1, -1, -2), Qt::AlignHCenter | Qt::AlignBottom,
                                 look.percent);
            }
        }
        painter.setFont(font);
    }
    painter.setBrush(Qt::NoBrush);
    if (cursor && cursor->row >= row0 && cursor->row <= row1 && cursor->column >= column0 &&
        cursor->column <= column1) {
        QPen pen(Qt::black, 2, Qt::DashLine);
        painter.setPen(pen);
        painter.drawRect(CellRect(*cursor).adjusted(1, 1, -1, -1));
    }
}

// Draws one cell from the bottom up: face, tint, flag or dot, then the text, so that a tint never
// covers a symbol. Frames and badges are left to the passes in PaintDetailed.
void BoardPainter::PaintCell(QPainter& painter, const QRect& rect, const CellLook& look,
                            const QFontMetrics& metrics) const {
    const int s = rect.width();
    switch (look.face) {
        case CellLook::Face::Closed:
        case CellLook::Face::Flag: {
            const BoardFaces& faces = model_.Faces();
            painter.fillRect(rect, faces.closed);
            const int bevel = std::max(1, s / 10);
            painter.fillRect(rect.left(), rect.top(), s, bevel, faces.bevelLight);
            painter.fillRect(rect.left(), rect.top(), bevel, s, faces.bevelLight);
            painter.fillRect(rect.left(), rect.bottom() - bevel + 1, s, bevel, faces.bevelDark);
            painter.fillRect(rect.right() - bevel + 1, rect.top(), bevel, s, faces.bevelDark);
            break;
        }
        case CellLook::Face::Open:
            painter.fillRect(rect, model_.Faces().open);
            painter.fillRect(rect.right(), rect.top(), 1, s, model_.Faces().grid);
            painter.fillRect(rect.left(), rect.bottom(), s, 1, model_.Faces().grid);
            break;
    }
    // One pixel is left free on each side, so that the grid line of an open cell and the outer
    // edge of a bevel stay visible under a tint.
    if (look.tint.isValid()) painter.fillRect(rect.adjusted(1, 1, -1, -1), look.tint);
    if (look.face == CellLook::Face::Flag) {
        // A red flag on a black pole.
        const QPointF base(rect.left() + s * 0.55, rect.top() + s * 0.8);
        painter.setPen(QPen(Qt::black, std::max(1.0, s / 14.0)));
        painter.drawLine(base, QPointF(base.x(), rect.top() + s * 0.2));
        const QPointF flag[] = {{base.x(), rect.top() + s * 0.2},
                                {rect.left() + s * 0.22, rect.top() + s * 0.36},
                                {base.x(), rect.top() + s * 0.52}};
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xD0, 0x10, 0x10));
        painter.drawPolygon(flag, 3);
        painter.setBrush(Qt::NoBrush);
        painter.fillRect(QRectF(rect.left() + s * 0.3, base.y(), s * 0.5, std::max(1.0, s / 12.0)),
                         Qt::black);
    }
    if (look.safeDot) {
        const int r = std::max(1, s / 10);
        painter.fillRect(QRect(rect.center() - QPoint(r / 2, r / 2), QSize(r, r)), QColor(0x90, 0x90, 0x90));
    }
    if (!look.text.isEmpty()) {
        painter.setPen(look.textColour);
        if (look.text.size() == 1) {
            // A single character: placed by its advance, without a layout.
            const int width = metrics.horizontalAdvance(look.text);
            // Centres the span from ascent to descent: with s = 20, an ascent of 11 and a descent
            // of 3 the baseline lies at 14, which leaves 3 pixels above and 3 below.
            const int baseline = rect.top() + (s + metrics.ascent() - metrics.descent()) / 2;
            painter.drawText(QPoint(rect.left() + (s - width) / 2, baseline), look.text);
        } else {
            const QString shown = metrics.elidedText(look.text, Qt::ElideRight, s - 2);
            painter.drawText(rect, Qt::AlignCenter, shown);
        }
    }
}

}  // namespace interface
