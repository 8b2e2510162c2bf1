// Images of the board view: the program's --export-image draws a board
// offscreen, exactly columns x cell size by rows x cell size pixels, with the
// layers asked for and the legend apart; File > Export image writes the view
// the same way. Usage errors and failures say what is wrong.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "board_canvas.hpp"
#include "board_faces.hpp"
#include "board_image.hpp"
#include "board_window.hpp"
#include "image_command.hpp"
#include "probability_library.hpp"
#include "recording_prompts.hpp"
#include "solver_library.hpp"

using namespace interface;

namespace {

QString Examples(const char* name) { return QDir(BRENLOW3_EXAMPLES).filePath(QString::fromLatin1(name)); }

// A status of -1 means the program did not finish by itself: it never started, ran out of time or
// crashed. No test expects that value, so such a run cannot pass for one of the program's own
// codes 0, 1 and 2.
struct Run {
    int status = -1;
    QString errors;
};

// Runs the built program as a separate process and hands back its exit code and what it wrote to
// standard error. It blocks for at most two minutes. A run that is still going then is killed when
// the QProcess goes out of scope, and the caller gets the default Run.
Run Interface(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));  // the program chooses offscreen itself
    // With an empty DISPLAY there is no X server to connect to, so the export has to work without
    // one.
    environment.insert(QStringLiteral("DISPLAY"), QString());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(INTERFACE_PROGRAM), arguments);
    if (!process.waitForFinished(120000)) return {};
    // An exit code means something only after a normal exit. A crash is turned into -1, but its
    // error text is kept for the failure message.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

}  // namespace

// Tests the export in two ways. The size, legend and usage tests start the real program through
// Interface() and look at its exit code, error text and files. The layer and window tests call the
// same code in this process with the two libraries loaded once in initTestCase(). Both kinds write
// only into the scratch folder.
class ImageTest : public QObject {
    Q_OBJECT

private:
    SolverLibrary library_;
    ProbabilityLibrary probabilities_;
    // Owns the folder of the current test. Replacing it in init() deletes the previous folder with
    // everything in it.
    std::unique_ptr<QTemporaryDir> scratch_;
    QString Scratch(const QString& name) const { return scratch_->filePath(name); }

private slots:
    void initTestCase() {
        // This covers only the standard paths of this process. The programs started by Interface()
        // do not inherit it.
        QStandardPaths::setTestModeEnabled(true);
        // When a check in initTestCase() fails, Qt Test runs none of the tests, so the others may
        // take both libraries as loaded.
        QVERIFY2(library_.Load(SolverLibrary::PathIn(BRENLOW3_LIBRARY_DIR)),
                 qPrintable(library_.ErrorString()));
        QVERIFY2(probabilities_.Load(ProbabilityLibrary::PathIn(BRENLOW3_LIBRARY_DIR)),
                 qPrintable(probabilities_.ErrorString()));
    }

    // Qt Test calls this before each test function and again before each data row. The checks that
    // a file does not exist depend on it, as rows reuse names such as x.png and board.png.
    void init() {
        scratch_ = std::make_unique<QTemporaryDir>();
        QVERIFY(scratch_->isValid());
    }

    // The program without a display: the size is the board's, to the pixel.
    void exportedBySize_data() {
        QTest::addColumn<QString>("board");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QSize>("size");
        // The board has 30 columns and 16 rows, so 720 x 384 pins the default cell size at 24
        // pixels: 30 x 24 and 16 x 24.
        QTest::newRow("expert, default size") << Examples("expert-16x30.csv") << QStringList{} << QSize(720, 384);
        QTest::newRow("expert, small cells")
            << Examples("expert-16x30.csv") << QStringList{"--cell-size", "3"} << QSize(90, 48);
        QTest::newRow("beginner, large cells, no layer")
            << Examples("beginner-9x9.csv") << QStringList{"--cell-size", "40", "--layers", "none"}
            << QSize(360, 360);
        // A mine total and a layer change what is drawn but not the size, which stays that of the
        // first row.
        QTest::newRow("with a total")
            << Examples("expert-16x30.csv") << QStringList{"--mines", "99", "--layers", "probabilities"}
            << QSize(720, 384);
        QTest::newRow("the advice and the zeros")
            << Examples("beginner-9x9.csv") << QStringList{"--layers", "advice,zeros", "--cell-size", "20"}
            << QSize(180, 180);
    }

    void exportedBySize() {
        QFETCH(QString, board);
        QFETCH(QStringList, options);
        QFETCH(QSize, size);
        const QString out = Scratch("board.png");
        const Run run = Interface(QStringList{"--export-image", out} + options + QStringList{board});
        QVERIFY2(run.status == 0, qPrintable(run.errors));
        QImage image(out);
        QCOMPARE(image.size(), size);
        // No legend was asked for, so none may appear beside the board.
        QVERIFY(!QFile::exists(Scratch("legend.png")));
    }

    void exportedSvgAndLegend() {
        const QString out = Scratch("board.svg");
        const QString legend = Scratch("legend.png");
        const Run run = Interface({"--export-image", out, "--legend", legend, "--cell-size", "10",
                                   Examples("expert-16x30.csv")});
        QVERIFY2(run.status == 0, qPrintable(run.errors));
        QFile svg(out);
        QVERIFY(svg.open(QIODevice::ReadOnly));
        const QByteArray text = svg.readAll();
        QVERIFY(text.contains("<svg"));
        // The viewBox is in pixels of the board view: 30 columns x 10 and 16 rows x 10.
        QVERIFY(text.contains("viewBox=\"0 0 300 160\""));
        const QImage key(legend);
        QVERIFY(!key.isNull());
        QCOMPARE(key.width(), 320);  // at least the width of its entries' first line
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        // Status 2 stands for arguments that are refused, status 1 for a failure while carrying
        // out a valid command. The test never creates a.csv, so the rows that name it and expect 2
        // also show that the arguments are checked before the board is opened.
        QTest::newRow("no board") << QStringList{"--export-image", "x.png"} << 2 << "name the board file";
        QTest::newRow("two boards") << QStringList{"--export-image", "x.png", "a.csv", "b.csv"} << 2
                                    << "one board file";
        QTest::newRow("not an image") << QStringList{"--export-image", "x.jpg", "a.csv"} << 2 << ".png or .svg";
        QTest::newRow("unknown layer") << QStringList{"--export-image", "x.png", "--layers", "solve,heat", "a.csv"}
                                       << 2 << "\"heat\" is not a layer";
        QTest::newRow("cell size") << QStringList{"--export-image", "x.png", "--cell-size", "0", "a.csv"} << 2
                                   << "--cell-size";
        QTest::newRow("mines") << QStringList{"--export-image", "x.png", "--mines", "-3", "a.csv"} << 2
                               << "--mines";
        QTest::newRow("missing value") << QStringList{"a.csv", "--export-image"} << 2 << "needs a value";
        QTest::newRow("unknown option") << QStringList{"--export-image", "x.png", "--colour", "a.csv"} << 2
                                        << "--colour is not an option";
        QTest::newRow("no such board") << QStringList{"--export-image", "x.png", "missing.csv"} << 1
                                       << "missing.csv";
        // BIG is replaced by the path of a real board in usageErrors(). Its image would measure
        // 200 x 256 = 51200 pixels a side.
        QTest::newRow("too large") << QStringList{"--export-image", "x.png", "--cell-size", "256", "BIG"} << 1
                                   << "too large";
    }

    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, said);
        // A board of 200 x 200 cells: at 256 pixels a cell its image passes the limits.
        const QString big = Scratch("big.csv");
        {
            // The block closes the file, and so flushes it, before the program reads it.
            QFile file(big);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(BoardGrid(200, 200).ToBytes());
        }
        // The rows are built without a scratch folder, so x.png is only a marker that becomes a
        // full path here. The x.jpg row does not match and keeps its text.
        arguments.replaceInStrings("x.png", Scratch("x.png"));
        arguments.replaceInStrings("BIG", big);
        const Run run = Interface(arguments);
        QCOMPARE(run.status, status);
        QVERIFY2(run.errors.contains(said), qPrintable(run.errors));
        QVERIFY(!QFile::exists(Scratch("x.png")));
    }

    // The layers asked for, and only those: a "?" cell keeps its closed face
    // without layers, and takes the colour of its chance with probabilities.
    void layersAsAsked() {
        // Goes through parsing and drawing as the program does, but in this process. The list
        // starts with a program name because the parser takes the whole argument list. With cells
        // of 20 pixels, the point (10, 10) is the centre of the first cell.
        auto pixel = [&](const QStringList& layers) {
            struct {
                QString output;
                QString board;
            } command{Scratch("layers.png"), Examples("expert-16x30.csv")};
            QString error;
            const auto parsed = ParseImageCommand(
                QStringList{"Interface", "--export-image", command.output, "--layers", layers.join(','),
                            "--cell-size", "20", command.board},
                &error);
            if (!parsed || !RunImageCommand(*parsed, library_, &probabilities_, nullptr, &error)) {
                qWarning("%s", qPrintable(error));
                return QRgb(0);
            }
            // The middle of the first cell, a "?" of the example.
            return QImage(command.output).pixel(10, 10) & 0xFFFFFF;
        };
        // Both sides are masked to drop the alpha byte, so only red, green and blue are compared.
        QCOMPARE(pixel({"none"}), kClosedFace.rgb() & 0xFFFFFF);
        QVERIFY(pixel({"probabilities"}) != (kClosedFace.rgb() & 0xFFFFFF));
        QCOMPARE(pixel({"keypoints"}), kClosedFace.rgb() & 0xFFFFFF);
        QVERIFY(pixel({"zeros"}) != (kClosedFace.rgb() & 0xFFFFFF));
    }

    // File > Export image: the view with its layers at its cell size.
    void exportFromTheWindow() {
        RecordingPrompts prompts;
        BoardWindow window(library_, prompts, nullptr, &probabilities_);
        // The spy has to be connected before Open(), or a signal sent early would be missed.
        QSignalSpy counted(&window, &BoardWindow::ProbabilitiesShown);
        QVERIFY(window.Open(Examples("beginner-9x9.csv")));
        // The chances arrive after Open() has returned, so the export waits for them and not for a
        // fixed time.
        QVERIFY(counted.wait(20000));
        window.Canvas().SetCellSize(16);
        prompts.nextSaveFile = Scratch("view");  // no suffix: PNG
        window.Action("FileExportImage")->trigger();
        QCOMPARE(QImage(Scratch("view.png")).size(), QSize(9 * 16, 9 * 16));
        QVERIFY(prompts.filters.back().contains("*.svg"));
        prompts.nextSaveFile = Scratch("view.svg");
        window.Action("FileExportImage")->trigger();
        QVERIFY(QFile::exists(Scratch("view.svg")));
        // A folder that is not there: a box says so, nothing is written.
        prompts.nextSaveFile = Scratch("no/such/folder/view.png");
        // Called directly and not through the menu action, because only the call returns whether
        // the export worked.
        QVERIFY(!window.ExportImage(prompts.nextSaveFile));
        // One message in all: the two exports that worked showed none.
        QCOMPARE(prompts.messages.size(), 1);
        window.Model().UndoStack()->setClean();
    }
};

// The class with Q_OBJECT stands in a .cpp file, so the moc output has to be included after it.
// Without that the test would not link.
QTEST_MAIN(ImageTest)
#include "image_test.moc"
