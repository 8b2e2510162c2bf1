// Takes the screenshots of the documentation on the offscreen platform, so
// that they show the windows as they are: the main window after a folder
// batch over the examples, and a game state in the board view with the
// probability overlay (from the probability module, as the program loads
// it), with the solve overlay, and in edit mode; and the images
// --export-image draws of the advice and of a contradiction.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "advice_library.hpp"
#include "board_canvas.hpp"
#include "image_command.hpp"
#include "board_view_model.hpp"
#include "board_window.hpp"
#include "frm_main.hpp"
#include "interface_window.hpp"
#include "probability_library.hpp"
#include "recording_prompts.hpp"
#include "solver_library.hpp"

using namespace interface;

namespace {

// The folder the images go to: the build's by default, so the suite never
// touches the source tree; tools/update-screenshots points it at docs/.
QString ScreenshotDir() {
    const QString chosen = qEnvironmentVariable("BRENLOW3_SCREENSHOT_DIR");
    return chosen.isEmpty() ? QStringLiteral(BRENLOW3_SCREENSHOT_DIR) : chosen;
}

void Save(QWidget& widget, const QString& name) {
    const QString path = QDir(ScreenshotDir()).filePath(name);
    QVERIFY2(widget.grab().save(path), qPrintable(path));
}

}  // namespace

class ScreenshotsTest : public QObject {
    Q_OBJECT

private:
    SolverLibrary library_;
    ProbabilityLibrary probabilities_;
    AdviceLibrary advice_;
    RecordingPrompts prompts_;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(library_.Load(SolverLibrary::PathIn(BRENLOW3_LIBRARY_DIR)),
                 qPrintable(library_.ErrorString()));
        QVERIFY(QDir().mkpath(ScreenshotDir()));
        QVERIFY2(probabilities_.Load(ProbabilityLibrary::PathIn(BRENLOW3_LIBRARY_DIR)),
                 qPrintable(probabilities_.ErrorString()));
        QVERIFY2(advice_.Load(AdviceLibrary::PathIn(BRENLOW3_LIBRARY_DIR)), qPrintable(advice_.ErrorString()));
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
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 1, 60000);
        // The path as a user would have typed it.
        batch.findChild<QLineEdit*>("TxtInputDir")->setText("examples/beginner-9x9.csv");
        Save(window, "interface.png");
    }

    void boardView() {
        const QString board = QDir(BRENLOW3_EXAMPLES).filePath("expert-16x30.csv");
        BoardWindow window(library_, prompts_, nullptr, &probabilities_);
        QSignalSpy counted(&window, &BoardWindow::ProbabilitiesShown);
        // An expert game: 99 mines on the board.
        window.findChild<QSpinBox*>("MineTotal")->setValue(99);
        window.findChild<QCheckBox*>("UseMineTotal")->setChecked(true);
        QVERIFY(window.Open(board));
        window.Canvas().SetCellSize(20);
        window.resize(1100, 560);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(counted.size() == 1, 60000);
        QVERIFY(window.Model().HasLayerData(Layer::Probabilities));
        QVERIFY(window.Action("LayerProbabilities")->isEnabled());
        window.Action("LayerSolve")->setChecked(false);
        window.Action("LayerKeyPoints")->setChecked(false);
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
        QVERIFY(counted.wait(60000));
        QCoreApplication::processEvents();
        Save(window, "board-edit.png");
        window.Model().UndoStack()->setClean();
    }

    // Drawn as a user posts them, by Interface --export-image: the advice on
    // an expert game, and a beginner board whose edit contradicts it.
    void exportedImages() {
        auto draw = [&](const QString& board, const QStringList& options, const QString& name) {
            const QString out = QDir(ScreenshotDir()).filePath(name);
            QString error;
            const auto command = ParseImageCommand(
                QStringList{"Interface", "--export-image", out} + options + QStringList{board}, &error);
            QVERIFY2(command, qPrintable(error));
            QVERIFY2(RunImageCommand(*command, library_, &probabilities_, &advice_, &error), qPrintable(error));
        };
        draw(QDir(BRENLOW3_EXAMPLES).filePath("expert-16x30.csv"),
             {"--layers", "probabilities,advice", "--mines", "99", "--cell-size", "32", "--legend",
              QDir(ScreenshotDir()).filePath("window-advice-legend.png")},
             "window-advice.png");

        QTemporaryDir scratch;
        QFile source(QDir(BRENLOW3_EXAMPLES).filePath("beginner-9x9.csv"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray bytes = source.readAll();
        // Two flags beside the 1 in the top row: one too many.
        bytes.replace(",,,,,1,?,1,", ",,,,,1,M,1,");
        bytes.replace(",,,,1,3,?,2,", ",,,,1,3,M,2,");
        const QString contradicted = scratch.filePath("beginner-contradicted.csv");
        QFile target(contradicted);
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write(bytes);
        target.close();
        draw(contradicted, {"--layers", "probabilities", "--cell-size", "32"}, "window-contradiction.png");
    }
};

QTEST_MAIN(ScreenshotsTest)
#include "screenshots_test.moc"
