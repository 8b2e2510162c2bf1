/*
 * Lays out and paints the entries that BoardViewModel::Legend gives, left to right and wrapped to
 * the width at hand. Places does the layout from EntryWidth and LineHeight, and both the height
 * reported to Qt and the painting use it, so they agree on where lines break. PaintAt draws for
 * the widget itself and for any other painter. Entries are fetched from the model anew each time,
 * so nothing here needs updating when the layers change, though a repaint or new layout must be
 * asked for elsewhere.
 */
#include "legend.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

namespace interface {

namespace {

constexpr int kMargin = 4;
constexpr int kGap = 12;       // between entries
constexpr int kScaleWidth = 160;
constexpr double kTicks[] = {0.0, 0.25, 0.5, 0.75, 1.0};

}  // namespace

// The model is held by reference and must outlive the widget. The policy's flag tells layouts that
// the height depends on the width.
Legend::Legend(const BoardViewModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// All lines share one height, so a single scale entry makes each of them taller. With a font 16
// pixels high a line takes 36 pixels with a scale and 22 without.
int Legend::LineHeight() const {
    // A scale needs room for its tick labels under the bar.
    const auto entries = model_.Legend();
    const bool scale = std::any_of(entries.begin(), entries.end(), [](const LegendEntry& e) { return e.scale; });
    return scale ? fontMetrics().height() * 2 + 4 : fontMetrics().height() + 6;
}

// Must match the steps PaintAt takes along x, or entries would overlap. For a scale, half the
// width of "100%" is added because the last tick's label is centred on the bar's end and sticks
// out past it.
int Legend::EntryWidth(const LegendEntry& entry) const {
    const QFontMetrics metrics = fontMetrics();
    const int label = metrics.horizontalAdvance(entry.text) + 2;
    if (entry.scale) return label + 6 + kScaleWidth + metrics.horizontalAdvance(QStringLiteral("100%")) / 2;
    return metrics.height() + 4 + label;
}

QList<QRect> Legend::Places(int width) const {
    QList<QRect> places;
    const int line = LineHeight();
    int x = kMargin;
    int y = 2;
    for (const LegendEntry& entry : model_.Legend()) {
        const int w = EntryWidth(entry);
        // The first test keeps an entry too wide for the line from wrapping for ever onto empty
        // ones: it stays alone and overruns. With width 200 and entries of 90, the first starts at
        // 4, the second at 106 and ends at 196, which just fits; the third would start at 208 and
        // wraps.
        if (x > kMargin && x + w > width - kMargin) {
            x = kMargin;
            y += line;
        }
        places.append(QRect(x, y, w, line));
        x += w + kGap;
    }
    return places;
}

int Legend::heightForWidth(int width) const {
    const QList<QRect> places = Places(width);
    if (places.isEmpty()) return fontMetrics().height() + 6;
    // QRect::bottom() is the last row inside the rectangle, so adding 3 leaves two free rows
    // below, like the two above. One line of 22 gives 23 + 3 = 26.
    return places.back().bottom() + 3;
}

// Wide enough for all entries on one line: the gap after the last one more than covers the right
// margin.
QSize Legend::sizeHint() const {
    int width = kMargin;
    for (const LegendEntry& entry : model_.Legend()) width += EntryWidth(entry) + kGap;
    return QSize(std::max(width, 200), heightForWidth(std::max(width, 200)));
}

QSize Legend::minimumSizeHint() const { return QSize(100, fontMetrics().height() + 6); }

void Legend::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintAt(painter, width());
}

// Sizes and colours come from this widget's font and palette, even for a foreign painter, so that
// painter should carry the same font for the texts to fit their places.
void Legend::PaintAt(QPainter& painter, int width) const {
    const QFontMetrics metrics = fontMetrics();
    const QColor text = palette().color(QPalette::WindowText);
    const auto entries = model_.Legend();
    if (entries.isEmpty()) {
        painter.setPen(text);
        painter.drawText(QRect(kMargin, 0, width - kMargin, metrics.height() + 6),
                         Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("No layer to explain yet"));
        return;
    }
    // One place for each entry, in the same order, so a single index serves both lists.
    const QList<QRect> places = Places(width);
    const int box = metrics.height() - 2;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const LegendEntry& entry = entries[i];
        const QRect place = places[i];
        const int top = place.top() + 2;
        int x = place.left();
        if (entry.scale) {
            painter.setPen(text);
            painter.drawText(QRect(x, top, metrics.horizontalAdvance(entry.text) + 2, box),
                             Qt::AlignVCenter | Qt::AlignLeft, entry.text);
            x += metrics.horizontalAdvance(entry.text) + 8;
            // The bar: the colours of the layer, sampled finely.
            QLinearGradient gradient(x, 0, x + kScaleWidth, 0);
            // Seventeen stops, from 0 to 1 in sixteenths. The gradient blends evenly between
            // stops, so close ones are needed to follow a colour function that is not linear.
            for (int step = 0; step <= 16; ++step) {
                const double p = step / 16.0;
                gradient.setColorAt(p, BoardViewModel::ProbabilityColour(p));
            }
            const QRect bar(x, top, kScaleWidth, box);
            painter.fillRect(bar, QColor(0xBD, 0xBD, 0xBD));
            painter.fillRect(bar, gradient);
            for (const double tick : kTicks) {
                // Scaling by one less than the width keeps the last tick inside the bar: 0.25
                // falls at offset 39 and 1.0 at 159, the last column of 160.
                const int at = x + int(tick * (kScaleWidth - 1));
                painter.fillRect(at, bar.bottom() - 2, 1, 5, text);
                const QString label = BoardViewModel::Percent(tick);
                const int w = metrics.horizontalAdvance(label);
                painter.drawText(QRect(at - w / 2 - 1, bar.bottom() + 3, w + 2, metrics.height()),
                                 Qt::AlignCenter, label);
            }
            continue;
        }
        const QRect swatch(x, top, box, box);
        painter.fillRect(swatch, QColor(0xBD, 0xBD, 0xBD));
        if (entry.frame) {
            painter.setPen(QPen(entry.colour, 2));
            // Moved in by one pixel so that the pen, two pixels wide, stays within the swatch.
            painter.drawRect(swatch.adjusted(1, 1, -1, -1));
        } else {
            painter.fillRect(swatch, entry.colour);
        }
        x += box + 4;
        painter.setPen(text);
        painter.drawText(QRect(x, top, metrics.horizontalAdvance(entry.text) + 2, box),
                         Qt::AlignVCenter | Qt::AlignLeft, entry.text);
    }
}

}  // namespace interface
