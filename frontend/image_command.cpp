/*
 * Turns the program's arguments into an ImageCommand and carries it out. ParseImageCommand checks
 * the options, then RunImageCommand reads the board, analyses it and writes the pictures. What is
 * drawn passes through one local BoardViewModel: the solver's result and the optional modules fill
 * it, the layer flags choose what it shows, and BoardImage and LegendImage paint from it. Both
 * steps stop at the first problem, with a sentence in `*error`. Parsing has to come first, because
 * running relies on the file suffixes checked there.
 */
#include "image_command.hpp"

#include <QDir>
#include <QTemporaryDir>

#include "advice_library.hpp"
#include "analysis_runner.hpp"
#include "board_image.hpp"
#include "board_painter.hpp"
#include "contradiction.hpp"
#include "mine_total.hpp"
#include "probability_library.hpp"
#include "solver_library.hpp"

namespace interface {

namespace {

struct LayerName {
    const char* name;
    Layer layer;
};
// The words accepted after --layers. A new layer needs a row here, and its word added by hand to
// the message in ParseLayers and to kImageUsage.
constexpr LayerName kLayerNames[] = {
    {"solve", Layer::Solve},
    {"keypoints", Layer::KeyPoints},
    {"probabilities", Layer::Probabilities},
    {"advice", Layer::Advice},
    {"zeros", Layer::Zeros},
};

// Splits the list at its commas and looks each word up in kLayerNames. The match is exact, so case
// and blanks count: "solve, advice" fails at " advice".
std::optional<QList<Layer>> ParseLayers(const QString& list, QString* error) {
    QList<Layer> layers;
    // "none" counts only as the whole list and gives an empty QList, which the caller can tell
    // from the nullopt of a usage error. In "solve,none" it is refused as an unknown name.
    if (list == QLatin1String("none")) return layers;
    for (const QString& name : list.split(QLatin1Char(','))) {
        const auto* found = std::find_if(std::begin(kLayerNames), std::end(kLayerNames),
                                         [&](const LayerName& entry) { return name == QLatin1String(entry.name); });
        if (found == std::end(kLayerNames)) {
            *error = QStringLiteral("--layers: \"%1\" is not a layer (solve, keypoints, probabilities, "
                                    "advice, zeros or none).")
                         .arg(name);
            return std::nullopt;
        }
        // A repeated name adds nothing: "advice,solve,advice" gives Advice, then Solve.
        if (!layers.contains(found->layer)) layers.append(found->layer);
    }
    return layers;
}

}  // namespace

bool AsksForImage(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("--export-image"));
}

// Walks the arguments once, from 1 to pass over the program's name. Options and the board file may
// come in any order, and an option given twice keeps its last value.
std::optional<ImageCommand> ParseImageCommand(const QStringList& arguments, QString* error) {
    ImageCommand command;
    QStringList positional;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Takes the argument after the option and moves `i` onto it, so that the loop does not
        // read the value again as an option or a board file. `argument` was bound before `i`
        // moved, so it still names the option in the message.
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("%1 needs a value.").arg(argument);
                return std::nullopt;
            }
            return arguments[++i];
        };
        if (argument == QLatin1String("--export-image")) {
            const auto v = value();
            if (!v) return std::nullopt;
            command.output = *v;
        } else if (argument == QLatin1String("--legend")) {
            const auto v = value();
            if (!v) return std::nullopt;
            command.legend = *v;
        } else if (argument == QLatin1String("--layers")) {
            const auto v = value();
            if (!v) return std::nullopt;
            const auto layers = ParseLayers(*v, error);
            if (!layers) return std::nullopt;
            command.layers = *layers;
        } else if (argument == QLatin1String("--mines")) {
            const auto v = value();
            if (!v) return std::nullopt;
            bool ok = false;
            const qint64 mines = v->toLongLong(&ok);
            // `ok` is false both for text that is no whole number and for one too large for 64
            // bits. Zero mines is accepted.
            if (!ok || mines < 0) {
                *error = QStringLiteral("--mines: \"%1\" is not a number of mines.").arg(*v);
                return std::nullopt;
            }
            command.mines = mines;
        } else if (argument == QLatin1String("--cell-size")) {
            const auto v = value();
            if (!v) return std::nullopt;
            bool ok = false;
            const int size = v->toInt(&ok);
            // The upper bound keeps the picture's size in check: at 256 pixels a board of 30
            // columns is already 7680 pixels wide.
            if (!ok || size < 1 || size > 256) {
                *error = QStringLiteral("--cell-size: \"%1\" is not a size from 1 to 256 pixels.").arg(*v);
                return std::nullopt;
            }
            command.cellSize = size;
        } else if (argument.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("%1 is not an option.").arg(argument);
            return std::nullopt;
        } else {
            positional.append(argument);
        }
    }
    if (positional.size() != 1) {
        *error = positional.isEmpty() ? QStringLiteral("name the board file.")
                                      : QStringLiteral("name one board file, not %1.").arg(positional.size());
        return std::nullopt;
    }
    command.board = positional.front();
    // Checked before any analysis, so that a wrong suffix costs no computing. An empty legend is
    // passed over, as it means that none was asked for.
    for (const QString& path : {command.output, command.legend}) {
        if (!path.isEmpty() && !ImageFormatOf(path)) {
            *error = QStringLiteral("%1: an image file ends in .png or .svg.").arg(path);
            return std::nullopt;
        }
    }
    return command;
}

bool RunImageCommand(const ImageCommand& command, const SolverLibrary& library,
                     const ProbabilityLibrary* probabilities, const AdviceLibrary* advice, QString* error) {
    auto grid = BoardGrid::ReadFile(command.board, error);
    if (!grid) return false;
    // A total given with --mines wins over the standard one. `mines` can still be empty, and is
    // handed to the modules as it is.
    const std::optional<qint64> mines =
        command.mines ? command.mines : StandardMineTotal(grid->Rows(), grid->Columns());

    BoardViewModel model;
    model.SetGrid(*grid);
    // The solver runs whatever layers were asked for, as its result also feeds the contradiction
    // set further down.
    const AnalysisResult result = Analyse(library, *grid, false, 1);
    model.ApplyAnalysis(result.input, result.marks, result.counts, result.keyPoints, result.report);
    // Declared outside the branch because ShownContradiction reads it in every case; without the
    // probability layer it stays as constructed.
    ProbabilityOutcome outcome;
    if (command.layers.contains(Layer::Probabilities)) {
        if (!probabilities || !probabilities->IsLoaded()) {
            *error = QStringLiteral("the probability layer needs the probability module, which is not there.");
            return false;
        }
        // The scratch folder is deleted when this block ends, so it lasts just long enough for the
        // call. The system's temporary folder stands in when it cannot be created.
        QTemporaryDir scratch;
        outcome = AnalyseProbabilities(*probabilities, *grid, mines,
                                       scratch.isValid() ? scratch.path() : QDir::tempPath(), 1);
        if (!outcome.computed) {
            *error = QStringLiteral("%1: the probabilities could not be computed: %2")
                         .arg(QDir::toNativeSeparators(command.board), outcome.error);
            return false;
        }
        // An inconsistent board is not a failure here: its cells are left out, and the outcome
        // goes on to ShownContradiction.
        if (outcome.consistent) model.SetProbabilities(outcome.cells);
    }
    // One module serves both layers, so asking for zeros alone also needs it loaded. The last
    // argument of the call says whether the zeros are wanted.
    if (command.layers.contains(Layer::Advice) || command.layers.contains(Layer::Zeros)) {
        if (!advice || !advice->IsLoaded()) {
            *error = QStringLiteral("the advice layer needs the advice module, which is not there.");
            return false;
        }
        QTemporaryDir scratch;
        const AdviceOutcome advised =
            AnalyseAdvice(*advice, *grid, mines, scratch.isValid() ? scratch.path() : QDir::tempPath(), 1,
                          nullptr, command.layers.contains(Layer::Zeros));
        if (!advised.computed) {
            *error = QStringLiteral("%1: no advice: %2").arg(QDir::toNativeSeparators(command.board), advised.error);
            return false;
        }
        if (advised.consistent) model.SetAdvice(advised.advice);
        if (command.layers.contains(Layer::Zeros) && !advised.zeroError.isEmpty()) {
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(command.board), advised.zeroError);
            return false;
        }
        model.SetZeroChances(advised.zeroChances);
    }
    model.SetContradiction(ShownContradiction(SolveContradiction(result), outcome, {}));
    // Sets each layer on or off explicitly, so that the model's own defaults do not decide what
    // the picture shows.
    for (int layer = 0; layer < kLayerCount; ++layer)
        model.SetLayerVisible(Layer(layer), command.layers.contains(Layer(layer)));

    const auto image = BoardImage(model, command.cellSize, *ImageFormatOf(command.output), error);
    if (!image || !library.WriteFile(command.output, *image, error)) return false;
    if (!command.legend.isEmpty()) {
        // The legend follows the board's width within limits: at 24 pixels a cell, 9 columns give
        // 216, raised to 320; 30 give 720; 100 give 2400, cut to 1600.
        const int width = std::clamp(grid->Columns() * command.cellSize, 320, 1600);
        const auto legend = LegendImage(model, width, *ImageFormatOf(command.legend), error);
        if (!legend || !library.WriteFile(command.legend, *legend, error)) return false;
    }
    return true;
}

}  // namespace interface
