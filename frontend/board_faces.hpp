// The faces of the board view's cells, shared by the view model (which blends
// overlay colours into them) and the canvas (which paints them).
#pragma once

#include <QColor>

namespace interface {

inline const QColor kClosedFace(0xBD, 0xBD, 0xBD);  // a "?" cell
inline const QColor kOpenFace(0xEC, 0xEC, 0xEC);    // an open cell

}  // namespace interface
