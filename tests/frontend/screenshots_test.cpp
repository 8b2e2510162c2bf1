// Takes the screenshots of the documentation on the offscreen platform, so
// that they show the windows as they are: the main window after a folder
// batch over the examples, and a game state in the board view with the
// probability overlay, with the solve overlay, and in edit mode. The mine
// probabilities come from the probability engine, linked here and handed to
// the view model.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "board_canvas.hpp"
#include "board_view_model.hpp"
#include "board_window.hpp"
#include "brenlow3/probability.hpp"
#include "frm_main.hpp"
#include "interface_window.hpp"
#include "recording_prompts.hpp"
#include "solver_library.hpp"

using namespace interface;

namespace {

// The model's probability layer from the engine's exact results.
std::vector<std::optional<CellProbability>> EngineProbabilities(const QString& path, int mines) {
    brenlow3::ProbabilityOptions options;
    options.MineTotal = mines;
    const auto result =
        brenlow3::ComputeMineProbabilities(QFile::encodeName(path).toStdString(), options);
    std::vector<std::optional<CellProbability>> cells(std::size_t(result.Rows()) *
                                                      std::size_t(result.Columns()));
    if (!result.Consistent()) return cells;
    for (int y = 0; y < result.Rows(); ++y) {
        for (int x = 0; x < result.Columns(); ++x) {
            if (!result.IsUnknown(y, x)) continue;
            cells[std::size_t(y) * std::size_t(result.Columns()) + std::size_t(x)] = CellProbability{
                QString::fromStdString(result.Exact(y, x).get_str()), result.Probability(y, x)};
        }
    }
    return cells;
}

void Save(QWidget& widget, const QString& name) {
    const QString path = QDir(BRENLOW3_SCREENSHOT_DIR).filePath(name);
    QVERIFY2(widget.grab().save(path), qPrintable(path));
}

}  // namespace

class ScreenshotsTest : public QObject {
    Q_OBJECT

private:
    SolverLibrary library_;
    RecordingPrompts prompts_;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(library_.Load(SolverLibrary::PathIn(BRENLOW3_LIBRARY_DIR)),
                 qPrintable(library_.ErrorString()));
        QVERIFY(QDir().mkpath(BRENLOW3_SCREENSHOT_DIR));
    }

    void mainWindow() {
        // A folder of a fixed name, so that the status bar reads the same
        // at every run.
        const QString bin = QDir(QDir::tempPath()).filePath("brenlow3-interface/bin");
        QVERIFY(QDir().mkpath(bin));
        struct Remove {
            QString folder;
            ~Remove() { QDir(folder).removeRecursively(); }
        } remove{QFileInfo(bin).absolutePath()};
        InterfaceWindow window(library_, bin, OutputPlace{bin, false}, prompts_);
        window.resize(window.minimumSizeHint().expandedTo(QSize(500, 330)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FrmMain& batch = window.Batch();
        batch.findChild<QLineEdit*>("TxtInputDir")
            ->setText(QDir(BRENLOW3_EXAMPLES).filePath("beginner-9x9.csv"));
        batch.findChild<QCheckBox*>("ChkAnalyzeFolder")->setChecked(true);
        QSignalSpy finished(&batch, &FrmMain::BatchFinished);
        QTest::mouseClick(batch.findChild<QPushButton*>("CmdExecute"), Qt::LeftButton);
        QVERIFY(finished.wait(60000));
        // The path as a user would have typed it.
        batch.findChild<QLineEdit*>("TxtInputDir")->setText("examples/beginner-9x9.csv");
        Save(window, "interface.png");
    }

    void boardView() {
        const QString board = QDir(BRENLOW3_EXAMPLES).filePath("expert-16x30.csv");
        BoardWindow window(library_, prompts_);
        QSignalSpy shown(&window, &BoardWindow::AnalysisShown);
        QVERIFY(window.Open(board));
        window.Canvas().SetCellSize(20);
        window.resize(1100, 560);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(shown.wait(60000));

        // An expert game: 99 mines on the board.
        window.Model().SetProbabilities(EngineProbabilities(board, 99));
        QVERIFY(window.Model().HasLayerData(Layer::Probabilities));
        QVERIFY(window.Action("LayerProbabilities")->isEnabled());
        window.Action("LayerSolve")->setChecked(false);
        window.Action("LayerKeyPoints")->setChecked(false);
        window.findChild<QCheckBox*>("UseMineTotal")->setChecked(true);
        QCoreApplication::processEvents();
        Save(window, "board-probabilities.png");

        window.Action("LayerProbabilities")->setChecked(false);
        window.Action("LayerSolve")->setChecked(true);
        window.Action("LayerKeyPoints")->setChecked(true);
        QCoreApplication::processEvents();
        Save(window, "board-solve.png");

        window.SetEditMode(true);
        window.Canvas().SetCursor({7, 12});
        for (int x = 10; x < 16; ++x) window.Model().SetCell(8, x, "N");
        window.Model().SetCell(7, 12, "2");
        QVERIFY(shown.wait(60000));
        QCoreApplication::processEvents();
        Save(window, "board-edit.png");
        window.Model().UndoStack()->setClean();
    }
};

QTEST_MAIN(ScreenshotsTest)
#include "screenshots_test.moc"
