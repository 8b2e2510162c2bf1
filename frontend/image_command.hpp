// `Interface --export-image OUT.png [--layers LIST] [--mines T]
// [--cell-size PX] [--legend LEGEND.png] BOARD.csv`: analyses the board as a
// board view does, draws it with the layers asked for (solve, keypoints,
// probabilities, advice, zeros, or none; the first three when not given) on the
// offscreen platform and writes the image, exactly columns x cell size by
// rows x cell size pixels, PNG or SVG by the file's suffix; the legend goes
// to a file of its own only when asked. The mine total is the board's
// standard one unless given.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "board_view_model.hpp"

namespace interface {

class AdviceLibrary;
class ProbabilityLibrary;
class SolverLibrary;

struct ImageCommand {
    QString output;
    QString legend;  // empty: no legend image
    QString board;
    QList<Layer> layers{Layer::Solve, Layer::KeyPoints, Layer::Probabilities};
    std::optional<qint64> mines;  // none given: the board's standard total, if any
    int cellSize = 24;
};

// Whether the program was started to export an image.
bool AsksForImage(const QStringList& arguments);

// The command of the program's arguments (the program's name first); none,
// with `*error` saying what is wrong, for a usage error.
std::optional<ImageCommand> ParseImageCommand(const QStringList& arguments, QString* error);

// Runs it; false, with `*error` saying what failed, when no image was written.
bool RunImageCommand(const ImageCommand& command, const SolverLibrary& library,
                     const ProbabilityLibrary* probabilities, const AdviceLibrary* advice,
                     QString* error);

inline constexpr char kImageUsage[] =
    "usage: Interface --export-image OUT.png|OUT.svg [--layers solve,keypoints,probabilities,advice,zeros|none]\n"
    "                 [--mines T] [--cell-size PX] [--legend LEGEND.png|LEGEND.svg] BOARD.csv";

}  // namespace interface
