/*
 * Turns a board, or the legend of its layers, into the bytes of a PNG or SVG image without
 * touching the disk. Both public functions work out a pixel size and pass Encode a callback that
 * draws from the painter's origin. Encode checks the size before it makes a device, so the
 * callback runs only for sizes within the limits. Refusals write `*error`, so callers must pass a
 * valid pointer.
 */
#include "board_image.hpp"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <climits>
#include <functional>

#include "board_painter.hpp"
#include "legend.hpp"

namespace interface {

namespace {

std::optional<QByteArray> Encode(QSize size, ImageFormat format, const std::function<void(QPainter&)>& paint,
                                 QString* error) {
    if (size.isEmpty()) {
        *error = QStringLiteral("there is no board to draw.");
        return std::nullopt;
    }
    // Both sides can be within their limit and the product still too large: 20000 x 20000 is
    // 400,000,000 pixels, over the 268,435,456 of kMaxImagePixels.
    if (size.width() > kMaxImageSide || size.height() > kMaxImageSide ||
        qint64(size.width()) * size.height() > kMaxImagePixels) {
        *error = QStringLiteral("an image of %1 x %2 pixels is too large (at most %3 pixels a side and "
                                "%4 pixels); take a smaller cell size.")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(kMaxImageSide)
                     .arg(kMaxImagePixels);
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == ImageFormat::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QStringLiteral("Board"));
        QPainter painter(&svg);
        paint(painter);
        // The SVG generator completes its document when painting ends, so this must come before
        // the bytes are returned.
        painter.end();
        return bytes;
    }
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) {
        *error = QStringLiteral("there is not enough memory for an image of %1 x %2 pixels.")
                     .arg(size.width())
                     .arg(size.height());
        return std::nullopt;
    }
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&image);
        paint(painter);
    }
    if (!image.save(&buffer, "PNG")) {
        *error = QStringLiteral("the image could not be encoded as PNG.");
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::optional<ImageFormat> ImageFormatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png")) return ImageFormat::Png;
    if (suffix == QLatin1String("svg")) return ImageFormat::Svg;
    return std::nullopt;
}

std::optional<QByteArray> BoardImage(const BoardViewModel& model, int cellSize, ImageFormat format,
                                     QString* error) {
    const BoardPainter board(model, cellSize);
    // Multiplied in 64 bits and capped, so that a huge board reaches Encode as a size too large
    // and not as a wrapped one: 100,000 columns at 30,000 pixels become INT_MAX, which is refused.
    const QSize size(int(std::min<qint64>(qint64(model.Grid().Columns()) * cellSize, INT_MAX)),
                     int(std::min<qint64>(qint64(model.Grid().Rows()) * cellSize, INT_MAX)));
    return Encode(size, format, [&](QPainter& painter) { board.PaintWhole(painter); }, error);
}

std::optional<QByteArray> LegendImage(const BoardViewModel& model, int width, ImageFormat format,
                                      QString* error) {
    Legend legend(model);
    legend.setAutoFillBackground(true);
    const QSize size(width, legend.heightForWidth(width));
    return Encode(size, format, [&](QPainter& painter) {
        painter.fillRect(QRect(QPoint(0, 0), size), legend.palette().color(QPalette::Window));
        legend.PaintAt(painter, width);
    }, error);
}

}  // namespace interface
