// Sizes of the window are drawn in twips (1/1440 inch); on screen they become
// pixels at the screen's dots per inch: 15 twips a pixel at 96 dpi.
#pragma once

#include <QRect>
#include <QtMath>

namespace interface {

inline int TwipsToPixels(int twips, qreal dpi) { return qRound(twips * dpi / 1440.0); }

inline QRect TwipsRect(int left, int top, int width, int height, qreal dpiX, qreal dpiY) {
    return QRect(TwipsToPixels(left, dpiX), TwipsToPixels(top, dpiY), TwipsToPixels(width, dpiX),
                 TwipsToPixels(height, dpiY));
}

}  // namespace interface
