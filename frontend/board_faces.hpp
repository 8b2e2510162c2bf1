// The faces of the board view's cells, shared by the view model (which blends
// overlay colours into them) and the painter: the usual light ones, and the
// darker ones a dark desktop palette asks for, with numbers bright enough to
// read on them.
#pragma once

#include <QColor>
#include <QPalette>
#include <array>

namespace interface {

inline const QColor kClosedFace(0xBD, 0xBD, 0xBD);  // a "?" cell
inline const QColor kOpenFace(0xEC, 0xEC, 0xEC);    // an open cell

struct BoardFaces {
    bool dark = false;
    QColor closed = kClosedFace;
    QColor open = kOpenFace;
    QColor grid{0x9A, 0x9A, 0x9A};
    QColor bevelLight{0xF4, 0xF4, 0xF4};
    QColor bevelDark{0x80, 0x80, 0x80};
    QColor otherText{0x40, 0x40, 0x40};
    QColor smallText{0x20, 0x20, 0x20};  // the percentages
    // The numbers 0 to 8 in their usual colours (1 blue, 2 green, 3 red, ...).
    std::array<QColor, 9> digits{QColor(0xA8, 0xA8, 0xA8), QColor(0, 0, 255), QColor(0, 128, 0),
                                 QColor(255, 0, 0),        QColor(0, 0, 128), QColor(128, 0, 0),
                                 QColor(0, 128, 128),      QColor(0, 0, 0),   QColor(128, 128, 128)};

    static BoardFaces Light() { return BoardFaces{}; }
    static BoardFaces Dark() {
        BoardFaces faces;
        faces.dark = true;
        faces.closed = QColor(0x5A, 0x5E, 0x66);
        faces.open = QColor(0x2B, 0x2D, 0x31);
        faces.grid = QColor(0x45, 0x48, 0x4E);
        faces.bevelLight = QColor(0x7A, 0x7F, 0x88);
        faces.bevelDark = QColor(0x30, 0x32, 0x36);
        faces.otherText = QColor(0xD0, 0xD0, 0xD0);
        faces.smallText = QColor(0xF0, 0xF0, 0xF0);
        faces.digits = {QColor(0x70, 0x70, 0x70), QColor(0x7A, 0xA8, 0xFF), QColor(0x6C, 0xD0, 0x6C),
                        QColor(0xFF, 0x70, 0x70), QColor(0xB0, 0x9C, 0xFF), QColor(0xFF, 0xA0, 0x60),
                        QColor(0x50, 0xD8, 0xD8), QColor(0xF0, 0xF0, 0xF0), QColor(0xB0, 0xB0, 0xB0)};
        return faces;
    }
    // The faces that suit a palette: dark ones when its windows are dark.
    static BoardFaces For(const QPalette& palette) {
        return palette.color(QPalette::Window).lightness() < 128 ? Dark() : Light();
    }
};

}  // namespace interface
