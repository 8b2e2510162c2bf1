// How long the board view takes to paint a full view of a 1000x1000 game
// state: at the default zoom (a screen of cells with their texts), zoomed out
// so far that the whole board is in sight (a colour a cell), with and without
// the overlays, and after a scroll. And how long the batch window takes for
// a folder of 400 expert game states, from the click to the last row, and
// one analysis of an expert game state, as after each edit.
// Runs on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <memory>

#include "board_canvas.hpp"
#include "board_grid.hpp"
#include "board_view_model.hpp"
#include "analysis_runner.hpp"
#include "common/board_generator.hpp"
#include "probability_library.hpp"
#include "frm_main.hpp"
#include "prompts.hpp"
#include "solver_library.hpp"

using namespace interface;

namespace {

// A million-cell game state, with overlays of the sizes a run gives.
struct Scene {
    // Declared before the canvas so that it is destroyed after it; the canvas is built on this
    // model.
    BoardViewModel model;
    std::unique_ptr<BoardCanvas> canvas;

    explicit Scene(bool overlays) {
        brenlow3::bench::GameParameters parameters;
        parameters.rows = 1000;
        parameters.columns = 1000;
        parameters.density = 0.2;
        parameters.openShare = 0.5;
        const std::string text = brenlow3::bench::GameState(parameters);
        QString error;
        // The generated text is parsed like board file content; a parse failure ends the process,
        // since no paint case could run without a grid.
        auto grid = BoardGrid::FromBytes(QByteArray::fromStdString(text), &error);
        if (!grid) qFatal("%s", qPrintable(error));
        model.SetGrid(std::move(*grid));
        if (overlays) {
            const BoardGrid& g = model.Grid();
            // The overlays hold one entry per cell in row-major order, so the grid has to be set
            // before their size is known.
            const std::size_t size = std::size_t(g.Rows()) * std::size_t(g.Columns());
            std::vector<SolveMark> marks(size, SolveMark::None);
            // Cells without a digit keep -1 as their count.
            std::vector<int> counts(size, -1);
            std::vector<std::optional<CellProbability>> probabilities(size);
            for (int y = 0; y < g.Rows(); ++y) {
                for (int x = 0; x < g.Columns(); ++x) {
                    const std::size_t i = std::size_t(y) * std::size_t(g.Columns()) + std::size_t(x);
                    if (g.Kind(y, x) == CellKind::Unknown) {
                        // Marks run in diagonal stripes, so all three kinds are spread over the
                        // whole board: x 4, y 2 gives 6 % 3 = 0, a mine.
                        marks[i] = (x + y) % 3 == 0 ? SolveMark::Mine
                                   : (x + y) % 3 == 1 ? SolveMark::Safe
                                                      : SolveMark::Unknown;
                        // The text is the same everywhere while the number runs from 0.0 to 0.9: x
                        // 3, y 2 gives 23 % 10 = 3, so 0.3.
                        probabilities[i] = CellProbability{"1/3", ((x * 7 + y) % 10) / 10.0, {}};
                    } else if (g.Kind(y, x) == CellKind::Digit) {
                        // Counts run from 0 to 70: x 4, y 2 gives 126 % 71 = 55.
                        counts[i] = (x * 31 + y) % 71;
                    }
                }
            }
            model.SetSolveMarks(std::move(marks));
            model.SetCombinationCounts(std::move(counts), QList<CellPos>{{500, 500}});
            model.SetProbabilities(std::move(probabilities));
        }
        canvas = std::make_unique<BoardCanvas>(model);
        canvas->show();
        // Frame and scroll bars can leave the viewport smaller than this, so Paint measures the
        // viewport itself.
        canvas->resize(1920, 1080);
    }
};

// The two scenes, made on first use and destroyed before the application
// object goes; main owns them.
struct Scenes {
    std::unique_ptr<Scene> plain;
    std::unique_ptr<Scene> layered;

    // A scene is built when a case first asks for it, so a filtered run does not pay for one it
    // never paints. Later cases get the same object back, with whatever cell size the last one
    // set.
    Scene& For(bool overlays) {
        std::unique_ptr<Scene>& scene = overlays ? layered : plain;
        if (!scene) scene = std::make_unique<Scene>(overlays);
        return *scene;
    }
};

// Calls PaintCells directly on an image instead of waiting for paint events, so the timing holds
// the drawing and, when scrolling, the scroll bar moves. Fetching the scene comes before the loop
// and is not timed.
void Paint(benchmark::State& state, Scenes& scenes, int cellSize, bool overlays, bool scrolling) {
    Scene& scene = scenes.For(overlays);
    BoardCanvas& canvas = *scene.canvas;
    canvas.SetCellSize(cellSize);
    QWidget* viewport = canvas.viewport();
    // Allocated once outside the loop; each iteration paints over the last picture.
    QImage image(viewport->size(), QImage::Format_RGB32);
    // The extra column and row stand for cells cut off at the edge: 1920 x 1080 pixels at size 25
    // give 77 x 44 = 3388.
    const int cells = (viewport->width() / cellSize + 1) * (viewport->height() / cellSize + 1);
    int step = 0;
    for (auto _ : state) {
        if (scrolling) {
            // Jumps of 97 wrap within the scroll range: with a maximum of 200 the values go 0, 97,
            // 194, 90. The added 1 makes the maximum reachable and avoids dividing by zero when
            // there is nothing to scroll.
            canvas.horizontalScrollBar()->setValue((step * 97) % (canvas.horizontalScrollBar()->maximum() + 1));
            canvas.verticalScrollBar()->setValue((step * 61) % (canvas.verticalScrollBar()->maximum() + 1));
            ++step;
        }
        QPainter painter(&image);
        canvas.PaintCells(painter, viewport->rect());
        // Painting has to end before the pixels are read.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    // At one pixel a cell the viewport can have room for more cells than the board has, so the
    // figure is capped at the board's million.
    state.counters["cells"] = std::min(cells, 1000 * 1000);
    state.counters["width"] = viewport->width();
    state.counters["height"] = viewport->height();
}

}  // namespace

namespace {

// Dialogs that answer at once.
class SilentPrompts final : public Prompts {
public:
    // An empty path is what a cancelled file dialog gives.
    QString OpenFile(QWidget*, const QString&, const QString&) override { return {}; }
    // Returns without showing anything; a modal message would hold up the run with nobody there to
    // close it.
    void Message(QWidget*, Icon, const QString&, const QString&, const QString&) override {}
    QString SaveFile(QWidget*, const QString&, const QString&) override { return {}; }
    std::optional<QSize> BoardSize(QWidget*) override { return std::nullopt; }
    Unsaved AskUnsaved(QWidget*, const QString&) override { return Unsaved::Discard; }
};

void FolderBatch(benchmark::State& state) {
    SolverLibrary library;
    if (!library.Load(SolverLibrary::PathIn(BRENLOW3_LIBRARY_DIR))) {
        state.SkipWithError("no solver library");
        return;
    }
    // Holds the input boards and the bin folder, and is deleted with them at the end. Being
    // declared before the window, it outlives it.
    QTemporaryDir dir;
    const QString boards = dir.filePath("boards");
    QDir().mkpath(boards);
    brenlow3::bench::GameParameters parameters;  // 16 x 30, as an expert game
    for (int i = 0; i < 400; ++i) {
        // Seeds 1 to 400 give different boards that are the same in every run.
        parameters.seed = std::uint64_t(i + 1);
        QFile file(QDir(boards).filePath(QString::number(i)));
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write a board");
        file.write(QByteArray::fromStdString(brenlow3::bench::GameState(parameters)));
    }
    SilentPrompts prompts;
    FrmMain window(library, dir.filePath("bin"), prompts);
    QDir().mkpath(dir.filePath("bin"));
    window.show();
    // The input field names one file, board 0; the check box then extends the run to its folder.
    // The lookups go by object name and return null if the form's names change.
    window.findChild<QLineEdit*>("TxtInputDir")->setText(QDir(boards).filePath("0"));
    window.findChild<QCheckBox*>("ChkAnalyzeFolder")->setChecked(true);
    for (auto _ : state) {
        // The spy is connected before the click. Its wait counts only signals that arrive after
        // waiting starts, so this relies on BatchFinished coming through the event loop and not
        // from within the click. The limit is ten minutes.
        QSignalSpy finished(&window, &FrmMain::BatchFinished);
        window.findChild<QPushButton*>("CmdExecute")->click();
        if (!finished.wait(600000)) state.SkipWithError("the batch did not end");
    }
    state.counters["boards"] = 400;
}

// One analysis of the board view on an expert game state: the solve run on
// temporary files and the probabilities, as after each edit.
void AnalyseExpert(benchmark::State& state, bool probabilities) {
    SolverLibrary library;
    ProbabilityLibrary module;
    // Both libraries are required even for the case that only solves, so a missing one skips both
    // cases.
    if (!library.Load(SolverLibrary::PathIn(BRENLOW3_LIBRARY_DIR)) ||
        !module.Load(ProbabilityLibrary::PathIn(BRENLOW3_LIBRARY_DIR))) {
        state.SkipWithError("no solver library or probability module");
        return;
    }
    QTemporaryDir dir;
    std::vector<BoardGrid> boards;
    brenlow3::bench::GameParameters parameters;  // 16 x 30, 20 % mines, half open
    // Boards are generated and parsed ahead of the loop to keep that work out of the timing.
    for (int i = 0; i < 50; ++i) {
        parameters.seed = std::uint64_t(i + 1);
        QString error;
        boards.push_back(
            *BoardGrid::FromBytes(QByteArray::fromStdString(brenlow3::bench::GameState(parameters)), &error));
    }
    std::size_t next = 0;
    quint64 generation = 0;
    for (auto _ : state) {
        // Goes round the 50 boards, so the 51st iteration takes the first again and the mean
        // covers easy and hard positions.
        const BoardGrid& board = boards[next++ % boards.size()];
        // Every iteration gets a new generation number, and the probability step below shares it.
        const AnalysisResult result = Analyse(library, board, false, ++generation);
        benchmark::DoNotOptimize(result.solved);
        if (probabilities) {
            const ProbabilityOutcome outcome =
                AnalyseProbabilities(module, board, 99, dir.path(), generation);
            benchmark::DoNotOptimize(outcome.computed);
        }
    }
}

}  // namespace

// These register before main starts; the paint cases need the scenes that main owns and are
// registered there.
BENCHMARK_CAPTURE(AnalyseExpert, solve, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AnalyseExpert, solve_and_probabilities, true)->Unit(benchmark::kMillisecond);
// Wall time is used because the main thread mostly waits in the event loop, and its CPU time would
// leave out work done elsewhere.
BENCHMARK(FolderBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // Has to be set before QApplication is constructed, which picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Scenes scenes;
    struct PaintCase {
        const char* name;
        int cellSize;
        bool overlays;
        bool scrolling;
    };
    for (const PaintCase& c : {
             PaintCase{"default_zoom_plain", BoardCanvas::kDefaultCellSize, false, false},
             PaintCase{"default_zoom_overlays", BoardCanvas::kDefaultCellSize, true, false},
             PaintCase{"default_zoom_scrolling", BoardCanvas::kDefaultCellSize, true, true},
             PaintCase{"smallest_cells_detailed", BoardCanvas::kSmallestDetailedSize, true, false},
             PaintCase{"whole_board_1px_plain", 1, false, false},
             PaintCase{"whole_board_1px_overlays", 1, true, false},
             PaintCase{"whole_board_2px_scrolling", 2, true, true},
         }) {
        // The benchmarks run after this loop, when the list of cases is gone, so the lambda copies
        // its case. The scenes are taken by reference, as they live until main returns.
        benchmark::RegisterBenchmark((std::string("Paint/") + c.name).c_str(),
                                     [&scenes, c](benchmark::State& state) {
                                         Paint(state, scenes, c.cellSize, c.overlays, c.scrolling);
                                     })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
