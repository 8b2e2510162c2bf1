// Images of a board view: the board with the layers shown, exactly
// columns x cell size by rows x cell size pixels with no margin, as PNG or
// SVG; the legend of those layers as an image of its own.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "board_view_model.hpp"

namespace interface {

enum class ImageFormat { Png, Svg };

// The format a file name asks for: ".png" or ".svg", in any case; none for
// any other.
std::optional<ImageFormat> ImageFormatOf(const QString& path);

// Images larger than this many pixels are refused rather than half made.
inline constexpr qint64 kMaxImagePixels = qint64(1) << 28;
inline constexpr int kMaxImageSide = 32767;

// The board's image; none, with `*error` saying why, when it would be too
// large or could not be encoded.
std::optional<QByteArray> BoardImage(const BoardViewModel& model, int cellSize, ImageFormat format,
                                     QString* error);
// The legend's image, `width` pixels wide and as tall as its entries need.
std::optional<QByteArray> LegendImage(const BoardViewModel& model, int width, ImageFormat format,
                                      QString* error);

}  // namespace interface
