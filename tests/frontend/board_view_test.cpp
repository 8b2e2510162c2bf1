// The board view: reading and writing boards (held against the library's own
// reader), what the view model makes of a known board and of an in-memory
// solve run (deduced, guessed and contradicted cells, held against the
// library's own Solve), edits with undo and redo through the model and
// through the canvas, the analysis and the probability count that a newer
// one cancels, and the board window as a user drives it.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QDockWidget>
#include <QSettings>
#include <QToolBar>
#include <QScreen>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QCheckBox>
#include <QSpinBox>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "analysis_runner.hpp"
#include "board_canvas.hpp"
#include "board_painter.hpp"
#include "legend.hpp"
#include "board_grid.hpp"
#include "board_view_model.hpp"
#include "board_window.hpp"
#include "desktop.hpp"
#include "interface_window.hpp"
#include <QStatusBar>
#include "probability_library.hpp"
#include "brenlow3/advice.hpp"
#include "brenlow3/brenlow3.hpp"
#include "brenlow3/board_file.hpp"
#include "advice_library.hpp"
#include "recording_prompts.hpp"
#include "solver_library.hpp"

using namespace interface;

Q_DECLARE_METATYPE(interface::CellLook::Face)

namespace {

QString WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    file.write(content);
    return path;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

// Sixteen key points that share no cell, each a 2 among eight unknowns: the
// validation search never ends in a test.
BoardGrid EndlessBoard() {
    BoardGrid grid(12, 12);
    for (int y = 1; y < 12; y += 3) {
        for (int x = 1; x < 12; x += 3) grid.SetText(y, x, "2");
    }
    return grid;
}

// Rows of 3s among unknown cells, n x n: with a mine total of a fifth of
// its cells, counting its probabilities takes seconds (without one, a few
// tenths); solving it, milliseconds.
BoardGrid SlowCountBoard(int n = 300) {
    BoardGrid grid(n, n);
    for (int y = 1; y < n; y += 3) {
        for (int x = 1; x < n; x += 2) grid.SetText(y, x, "3");
    }
    return grid;
}

BoardGrid Grid(const QByteArray& bytes) {
    QString error;
    auto grid = BoardGrid::FromBytes(bytes, &error);
    if (!grid) qFatal("not a board: %s", qPrintable(error));
    return *grid;
}

}  // namespace

class BoardViewTest : public QObject {
    Q_OBJECT

private:
    SolverLibrary library_;
    ProbabilityLibrary probabilities_;
    AdviceLibrary advice_;
    std::unique_ptr<QTemporaryDir> scratch_;
    QString Scratch(const QString& name) const { return scratch_->filePath(name); }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QVERIFY2(library_.Load(SolverLibrary::PathIn(BRENLOW3_LIBRARY_DIR)),
                 qPrintable(library_.ErrorString()));
        QVERIFY2(probabilities_.Load(ProbabilityLibrary::PathIn(BRENLOW3_LIBRARY_DIR)),
                 qPrintable(probabilities_.ErrorString()));
        QVERIFY2(advice_.Load(AdviceLibrary::PathIn(BRENLOW3_LIBRARY_DIR)), qPrintable(advice_.ErrorString()));
    }

    void init() {
        scratch_ = std::make_unique<QTemporaryDir>();
        QVERIFY(scratch_->isValid());
    }

    void cleanup() {
        QCoreApplication::processEvents();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<BoardWindow*>(widget)) delete widget;
        }
        QCoreApplication::processEvents();
        QVERIFY(library_.CanUnloadNow());
    }

    // The view reads a board file exactly as the solver does: the same
    // rows, width and texts, byte for byte.
    void readsAsTheSolverDoes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR LF") << QByteArray("1,?\r\n?,M\r\n");
        QTest::newRow("lone CR and lone LF") << QByteArray("1,?\r?,M\n2,N");
        QTest::newRow("no line end at the end") << QByteArray("1,?\r\n?,M");
        QTest::newRow("ragged lines, widest sets the width") << QByteArray("1\r\n?,?,?,M\r\n,\r\n");
        QTest::newRow("one field: two columns") << QByteArray("?\n");
        QTest::newRow("empty line in the middle") << QByteArray("1,?\r\n\r\n?,?\r\n");
        QTest::newRow("line end alone") << QByteArray("\r\n");
        QTest::newRow("two line ends") << QByteArray("\n\n");
        QTest::newRow("CR CR LF") << QByteArray("1,2\r\r\n3,4");
        QTest::newRow("trailing comma adds a field") << QByteArray("1,?,\r\n");
        QTest::newRow("odd texts kept") << QByteArray(" 3,m,x,2.5,3x,10,-1,\"q\"\r\n");
        QTest::newRow("bytes that are not text") << QByteArray("\x01,\xff,\0,a\tb", 9);
    }

    void readsAsTheSolverDoes() {
        QFETCH(QByteArray, bytes);
        const QString path = WriteFile(Scratch("board.csv"), bytes);
        QString error;
        const auto grid = BoardGrid::ReadFile(path, &error);
        QVERIFY2(grid, qPrintable(error));
        const brenlow3::Board oracle = brenlow3::ReadBoardFile(QFile::encodeName(path).toStdString());
        QCOMPARE(grid->Rows(), oracle.SizeOfY() + 1);
        QCOMPARE(grid->Columns(), oracle.SizeOfX() + 1);
        for (int y = 0; y < grid->Rows(); ++y) {
            for (int x = 0; x < grid->Columns(); ++x) {
                const std::string& text = oracle.Value(y, x);
                QCOMPARE(grid->Text(y, x), QByteArray(text.data(), qsizetype(text.size())));
            }
        }
    }

    void readFailures_data() {
        QTest::addColumn<QByteArray>("bytes");  // null: no file
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("inError");
        QTest::newRow("empty file") << QByteArray("") << false << "empty";
        QTest::newRow("missing file") << QByteArray() << false << "cannot open";
        QTest::newRow("a folder") << QByteArray() << true << "folder";
        QTest::newRow("too many lines") << QByteArray(32768, '\n') << false << "32767";
        // A short file whose width times its lines is past the limit.
        QTest::newRow("too many cells")
            << (QByteArray(9000, ',') + QByteArray(8000, '\n')) << false << "too large";
    }

    void readFailures() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, folder);
        QFETCH(QString, inError);
        QString path = Scratch("board.csv");
        if (folder) {
            QVERIFY(QDir().mkpath(path));
        } else if (!bytes.isNull()) {
            WriteFile(path, bytes);
        }
        QString error;
        QVERIFY(!BoardGrid::ReadFile(path, &error));
        QVERIFY2(error.contains(inError), qPrintable(error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    }

    // Saving writes every line with CR LF, ragged lines padded to the width,
    // and reading the file back gives the same board.
    void saveAndReload() {
        const BoardGrid grid = Grid("1,?\r?,M,N\n,x\xff");
        QString error;
        const QString path = Scratch("saved.csv");
        QVERIFY2(grid.WriteFile(path, &error), qPrintable(error));
        QCOMPARE(ReadAll(path), QByteArray("1,?,\r\n?,M,N\r\n,x\xff,\r\n"));
        const auto back = BoardGrid::ReadFile(path, &error);
        QVERIFY(back);
        QVERIFY(*back == grid);

        // A save that cannot happen says so and leaves no file.
        QVERIFY(!grid.WriteFile(Scratch("missing/saved.csv"), &error));
        QVERIFY2(error.contains("missing"), qPrintable(error));
        QVERIFY(!QFile::exists(Scratch("missing/saved.csv")));
    }

    // Which cell gets which look on a known board, no layer filled.
    void looksOfAKnownBoard_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<CellLook::Face>("face");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("dot");
        using Face = CellLook::Face;
        QTest::newRow("unknown: closed") << 0 << 0 << Face::Closed << "" << QColor() << false;
        QTest::newRow("M: flagged") << 0 << 1 << Face::Flag << "" << QColor() << false;
        QTest::newRow("N: open with a dot") << 0 << 2 << Face::Open << "" << QColor() << true;
        QTest::newRow("blank: open") << 0 << 3 << Face::Open << "" << QColor() << false;
        QTest::newRow("1 in blue") << 1 << 0 << Face::Open << "1" << QColor(0, 0, 255) << false;
        QTest::newRow("2 in green") << 1 << 1 << Face::Open << "2" << QColor(0, 128, 0) << false;
        QTest::newRow("3 in red") << 1 << 2 << Face::Open << "3" << QColor(255, 0, 0) << false;
        QTest::newRow("8 in grey") << 1 << 3 << Face::Open << "8" << QColor(128, 128, 128) << false;
        QTest::newRow("other text as it is") << 2 << 0 << Face::Open << "2.5" << QColor(0x40, 0x40, 0x40)
                                             << false;
        QTest::newRow("control byte shown escaped")
            << 2 << 1 << Face::Open << "a\\x01" << QColor(0x40, 0x40, 0x40) << false;
        QTest::newRow("m is a numbered cell") << 2 << 2 << Face::Open << "m" << QColor(0x40, 0x40, 0x40)
                                              << false;
    }

    void looksOfAKnownBoard() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(CellLook::Face, face);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        QFETCH(bool, dot);
        BoardViewModel model;
        model.SetGrid(Grid("?,M,N,\r\n1,2,3,8\r\n2.5,a\x01,m,0\r\n"));
        const CellLook look = model.Look(row, column);
        QCOMPARE(look.face, face);
        QCOMPARE(look.text, text);
        if (colour.isValid()) QCOMPARE(look.textColour, colour);
        QCOMPARE(look.safeDot, dot);
        QVERIFY(!look.tint.isValid());
        QVERIFY(!look.frame.isValid());
        QVERIFY(look.badge.isEmpty());
        QVERIFY(model.Legend().isEmpty());
    }

    // A real run in memory: every cell gets the mark the library's own
    // in-memory solve gives it, the numbered cells their counts of the first
    // listing, and a contradiction marks its cells.
    void solveOverlayFromARun() {
        BoardViewModel model;
        // Row 0: the 1 has one unknown neighbour left after the mine: safe.
        // The 2 at (2,2) among four unknowns keeps two mines to place.
        const BoardGrid input = Grid("M,1,?\r\n?,?,?,?\r\n?,?,2,?\r\n?,?,?,?\r\n");
        model.SetGrid(input);
        const AnalysisResult result = Analyse(library_, input, false, 1);
        QVERIFY2(result.solved, qPrintable(result.report.error));
        model.ApplyAnalysis(result.input, result.marks, result.counts, result.keyPoints,
                            result.report);

        QVERIFY(model.HasLayerData(Layer::Solve));
        QVERIFY(model.HasLayerData(Layer::KeyPoints));
        const brenlow3::SolveResult oracle =
            brenlow3::Solve(brenlow3::Board::FromCsv(input.ToBytes().toStdString()));
        QCOMPARE(result.solvedBoard->ToBytes().toStdString(), oracle.SolvedBoard.ToCsv());
        const SolveMark marks[] = {SolveMark::Given,     SolveMark::Unknown,   SolveMark::Mine,
                                   SolveMark::Safe,      SolveMark::GuessMine, SolveMark::GuessSafe,
                                   SolveMark::Conflict};
        for (int y = 0; y < input.Rows(); ++y) {
            for (int x = 0; x < input.Columns(); ++x) {
                QCOMPARE(model.Mark(y, x), marks[int(oracle.Marks.At(y, x))]);
                const CellKind kind = input.Kind(y, x);
                QCOMPARE(model.CombinationCount(y, x),
                         kind == CellKind::Digit ? int(oracle.Counts.At(y, x)) : -1);
            }
        }
        // The 1 forces its two other unknown neighbours safe.
        QCOMPARE(model.Mark(1, 0), SolveMark::Safe);
        QCOMPARE(model.Look(1, 0).badge, QString("S"));
        QVERIFY(model.Look(1, 0).tint.isValid());
        // Counts on numbered cells only; the 2 has the most ways.
        QCOMPARE(model.CombinationCount(0, 0), -1);
        QVERIFY(model.CombinationCount(2, 2) > 0);
        QVERIFY(!model.Report().statistics.isEmpty());
        QCOMPARE(model.Report().statistics.front().first, QString("CCounter"));

        // Each layer can be switched off, and its legend goes with it.
        const qsizetype entries = model.Legend().size();
        model.SetLayerVisible(Layer::Solve, false);
        QVERIFY(model.Look(1, 0).badge.isEmpty());
        QVERIFY(model.Legend().size() < entries);
        model.SetLayerVisible(Layer::KeyPoints, false);
        QVERIFY(!model.Look(2, 2).tint.isValid());
        QVERIFY(model.Legend().isEmpty());
    }

    // Where deduction stops, the key-point search places a mine by a guess:
    // the cells it set, and those deduced after it, show as guesses; the
    // cell the first deduction decided shows as deduced.
    void guessedCellsApartFromDeducedOnes() {
        // The 1 at the left has its mine: (0,1) is safe by deduction. The 1
        // at (0,4) has two unknowns and nothing decides between them.
        const BoardGrid input = Grid("1,?,N,?,1,?\r\nM,N,N,N,N,N\r\n");
        BoardViewModel model;
        model.SetGrid(input);
        const AnalysisResult result = Analyse(library_, input, false, 1);
        QVERIFY2(result.solved, qPrintable(result.report.error));
        model.ApplyAnalysis(result.input, result.marks, result.counts, result.keyPoints,
                            result.report);
        QCOMPARE(model.Mark(0, 1), SolveMark::Safe);
        QCOMPARE(model.Look(0, 1).badge, QString("S"));
        QCOMPARE(model.Mark(0, 5), SolveMark::GuessMine);
        QCOMPARE(model.Mark(0, 3), SolveMark::GuessSafe);
        QCOMPARE(model.Look(0, 5).badge, QString("gM"));
        QCOMPARE(model.Look(0, 3).badge, QString("gS"));
        QVERIFY(model.Look(0, 5).tint != model.Look(0, 1).tint);
        QVERIFY(model.ToolTip(0, 5).contains("Guessed: a mine"));
        QVERIFY(model.ToolTip(0, 1).contains("deduced"));
        // The solved board puts a mine there, as SolveBoard's file does.
        QCOMPARE(result.solvedBoard->Text(0, 5), QByteArray("M"));
        QCOMPARE(result.solvedBoard->Text(0, 3), QByteArray("N"));
        // The search ran to its end: its last listing has no key point.
        QVERIFY(result.keyPoints.isEmpty());
        QVERIFY(!model.IsKeyPoint(0, 4));
        QCOMPARE(model.CombinationCount(0, 4), 2);
        QStringList legend;
        for (const LegendEntry& entry : model.Legend()) legend.append(entry.text);
        QVERIFY(legend.contains("S: deduced safe"));
        QVERIFY(legend.contains("gM: mine by a guess"));
        QVERIFY(legend.contains("gS: safe by a guess"));
        QVERIFY(!legend.contains("key point of the last listing"));

        // In validation mode the marks are those of the last path explored.
        const AnalysisResult validated = Analyse(library_, input, true, 2);
        QVERIFY(validated.solved);
        model.ApplyAnalysis(validated.input, validated.marks, validated.counts,
                            validated.keyPoints, validated.report);
        QCOMPARE(model.Mark(0, 1), SolveMark::Safe);
        QCOMPARE(model.Mark(0, 3), SolveMark::GuessMine);
        QCOMPARE(model.Mark(0, 5), SolveMark::GuessSafe);

        // The board view shows the same.
        RecordingPrompts prompts;
        BoardWindow window(library_, prompts);
        QSignalSpy shown(&window, &BoardWindow::AnalysisShown);
        QVERIFY(window.Open(WriteFile(Scratch("guess.csv"), input.ToBytes())));
        QVERIFY(shown.wait(20000));
        QCOMPARE(window.Model().Mark(0, 1), SolveMark::Safe);
        QCOMPARE(window.Model().Mark(0, 5), SolveMark::GuessMine);
        QCOMPARE(window.Model().Mark(0, 3), SolveMark::GuessSafe);
    }

    // A contradiction marks the numbered cell its message names and its
    // neighbours that are mines or were unknown; the cells beyond stay
    // unknown. A search stopped by it keeps the key points of its listing.
    void contradictionMarksItsCells() {
        const BoardGrid input = Grid("1,M,?,?,?\r\n?,M,?,1,?\r\n");
        BoardViewModel model;
        model.SetGrid(input);
        const AnalysisResult result = Analyse(library_, input, false, 1);
        QVERIFY(result.solved);
        model.ApplyAnalysis(result.input, result.marks, result.counts, result.keyPoints,
                            result.report);
        QCOMPARE(result.report.messages.front(),
                 QString("Cell 1,1 is surrounded by more mines than indicated"));
        const QSet<CellPos> conflict = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 5; ++x) {
                const bool in = conflict.contains({y, x});
                QCOMPARE(model.Mark(y, x) == SolveMark::Conflict, in);
                QCOMPARE(model.Look(y, x).badge == QString("!"), in);
            }
        }
        QCOMPARE(model.Mark(0, 2), SolveMark::Unknown);
        // The listing the run stopped in: the 1 at (1,3) with five ways.
        QCOMPARE(result.keyPoints.size(), 1);
        QVERIFY(model.IsKeyPoint(1, 3));
        QCOMPARE(model.KeyPointCount(1, 3), 5);
        QVERIFY(model.Look(1, 3).frame.isValid());
        QVERIFY(model.ToolTip(1, 3).contains("key point of the last listing: 5"));
    }

    // The marks a solve can give, each with its own look and legend entry;
    // a mark on a cell that is no longer unknown shows nothing.
    void everySolveMarkLooksApart() {
        BoardViewModel model;
        model.SetGrid(Grid("?,?,?,?,?,1\r\n"));
        model.SetSolveMarks({SolveMark::Unknown, SolveMark::Mine, SolveMark::Safe, SolveMark::GuessMine,
                             SolveMark::GuessSafe, SolveMark::Conflict});
        const QStringList badges = {"", "M", "S", "gM", "gS", "!"};
        QSet<QRgb> tints;
        for (int x = 0; x < 6; ++x) {
            QCOMPARE(model.Look(0, x).badge, badges[x]);
            if (x >= 1 && x <= 4) tints.insert(model.Look(0, x).tint.rgba());
        }
        QCOMPARE(tints.size(), 4);
        QVERIFY(model.Look(0, 5).frame.isValid());
        QCOMPARE(model.Legend().size(), 6);
        QVERIFY(model.ToolTip(0, 3).contains("Guessed: a mine"));
        // The colour of a far-out view tells them apart too.
        QSet<QRgb> colours;
        for (int x = 0; x < 6; ++x) colours.insert(model.Colour(0, x));
        QCOMPARE(colours.size(), 6);
        // Edited to a number, the cell drops its mark's tint.
        model.SetCell(0, 1, "2");
        QVERIFY(model.Look(0, 1).badge.isEmpty());
        QVERIFY(!model.Look(0, 1).tint.isValid());
    }

    void cellsOfMessages_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<int>>("cells");  // row, column pairs from 0
        QTest::newRow("one cell") << "Cell 3,5 is surrounded by more mines than indicated"
                                  << QList<int>{2, 4};
        QTest::newRow("no cell") << "The run failed" << QList<int>{};
        QTest::newRow("large numbers") << "Cell 1000,1 x" << QList<int>{999, 0};
        QTest::newRow("zero is no cell") << "Cell 0,3 x" << QList<int>{};
    }

    void cellsOfMessages() {
        QFETCH(QString, message);
        QFETCH(QList<int>, cells);
        QList<int> got;
        for (const CellPos cell : BoardViewModel::CellsOfMessage(message)) got << cell.row << cell.column;
        QCOMPARE(got, cells);
    }

    // Probabilities: a colour from safe to mine, certain cells framed, the
    // safest cell found, the exact fraction on hover.
    void probabilityLayer() {
        BoardViewModel model;
        model.SetGrid(Grid("?,?,?\r\n"));
        std::vector<std::optional<CellProbability>> p(3);
        p[0] = CellProbability{"1/3", 1.0 / 3, {}};
        p[1] = CellProbability{"1", 1.0, "1.000000"};
        p[2] = CellProbability{"0", 0.0, "0.000000"};
        model.SetProbabilities(p);
        QVERIFY(model.HasLayerData(Layer::Probabilities));
        QVERIFY(model.SafestCell());
        QCOMPARE(model.SafestCell()->column, 2);
        QVERIFY(model.ToolTip(0, 0).contains("1/3 = 0.333333"));
        QVERIFY(model.ToolTip(0, 2).contains("safest"));
        const QColor low = model.Look(0, 0).tint;
        const QColor mine = model.Look(0, 1).tint;
        QVERIFY(low.isValid() && mine.isValid());
        QVERIFY(mine.red() > low.red() || mine.green() < low.green());
        QVERIFY(model.Look(0, 1).frame.isValid());
        QVERIFY(model.Look(0, 2).frame != model.Look(0, 1).frame);
        QVERIFY(!model.Look(0, 0).frame.isValid());
        // A layer of the wrong size is no layer.
        model.SetProbabilities(std::vector<std::optional<CellProbability>>(2));
        QVERIFY(!model.HasLayerData(Layer::Probabilities));
        QVERIFY(!model.SafestCell());
    }

    void percentages_data() {
        QTest::addColumn<double>("p");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("certainly safe") << 0.0 << 0 << "0%";
        QTest::newRow("certainly a mine") << 1.0 << 0 << "100%";
        QTest::newRow("a third") << 1.0 / 3 << 0 << "33%";
        QTest::newRow("a third, finer") << 1.0 / 3 << 1 << "33.3%";
        QTest::newRow("small, not safe") << 0.001 << 0 << "<1%";
        QTest::newRow("large, not certain") << 0.999 << 0 << ">99%";
        QTest::newRow("small, finer") << 0.0004 << 1 << "<0.1%";
        QTest::newRow("rounds to the nearest") << 0.125 << 1 << "12.5%";
    }

    void percentages() {
        QFETCH(double, p);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(BoardViewModel::Percent(p, decimals), text);
    }

    void shortNumbers_data() {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("shown");
        QTest::newRow("small") << "3" << "3";
        QTest::newRow("fifteen digits") << "123456789012345" << "123456789012345";
        QTest::newRow("sixteen digits") << "1234567890123456" << "1.23e15";
        QTest::newRow("rounded up") << "1235999999999999999" << "1.24e18";
        QTest::newRow("carried into the exponent") << "9999999999999999" << "1.00e16";
        QTest::newRow("negative") << "-12345678901234567" << "-1.23e16";
        QTest::newRow("not a number") << "nan" << "nan";
        QTest::newRow("a decimal") << "0.1234567890123456789" << "0.1234567890123456789";
    }

    void shortNumbers() {
        QFETCH(QString, digits);
        QFETCH(QString, shown);
        QCOMPARE(ShortNumber(digits), shown);
    }

    // The hover text stays short whatever the fraction: a long one is left
    // out ("exact value: copy") and fetched whole when copied.
    void compactHoverAndExactCopy() {
        const QString longFraction = QString(3000, QLatin1Char('7')) + "/" + QString(3001, QLatin1Char('9'));
        BoardViewModel model;
        model.SetGrid(Grid("?,?,1\r\n"));
        int asked = 0;
        model.SetProbabilities(ProbabilityMap(
            1, 3, {CellProbability{"1/3", 1.0 / 3, "0.333333"}, CellProbability{"", 0.0777, "0.077778"}},
            {0, 1, -1}, [&](int row, int column) {
                ++asked;
                return row == 0 && column == 1 ? longFraction : QString();
            }));
        QVERIFY(model.ToolTip(0, 0).contains("33.3% = 1/3 = 0.333333"));
        const QString tip = model.ToolTip(0, 1);
        QVERIFY2(tip.contains("7.8% = 0.077778 (exact value: copy)"), qPrintable(tip));
        QVERIFY(tip.size() < 200);
        QCOMPARE(asked, 0);
        QCOMPARE(model.Probabilities().ExactFraction(0, 0), QString("1/3"));
        QCOMPARE(asked, 0);  // a short one is at hand
        QCOMPARE(model.Probabilities().ExactFraction(0, 1), longFraction);
        QCOMPARE(asked, 1);
        QCOMPARE(model.Probabilities().ExactFraction(0, 2), QString());
        // The percentage each cell shows, and the scale in the legend.
        QCOMPARE(model.Look(0, 0).percent, QString("33%"));
        QCOMPARE(model.Look(0, 1).percent, QString("8%"));
        QVERIFY(model.Look(0, 2).percent.isEmpty());
        const auto legend = model.Legend();
        QVERIFY(std::any_of(legend.begin(), legend.end(), [](const LegendEntry& e) { return e.scale; }));
        QVERIFY(std::none_of(legend.begin(), legend.end(), [](const LegendEntry& e) { return e.text == "1/2"; }));
    }

    // The percentages are drawn on cells large enough to hold them, and not
    // on smaller ones; the legend wraps in a narrow window.
    void percentagesOnLargeCells() {
        BoardViewModel model;
        model.SetGrid(Grid("?,?\r\n"));
        model.SetProbabilities(std::vector<std::optional<CellProbability>>{
            CellProbability{"1/3", 1.0 / 3, {}}, CellProbability{"2/3", 2.0 / 3, {}}});
        auto darkPixels = [&](int size) {
            QImage image(BoardPainter(model, size).BoardSize(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            BoardPainter(model, size).PaintWhole(painter);
            painter.end();
            int dark = 0;
            // The lower third of the first cell, inside its bevel.
            for (int y = size * 2 / 3; y < size - size / 10; ++y) {
                for (int x = size / 10; x < size - size / 10; ++x) dark += qGray(image.pixel(x, y)) < 80;
            }
            return dark;
        };
        QCOMPARE(darkPixels(24), 0);
        QVERIFY(darkPixels(48) > 10);

        Legend legend(model);
        QVERIFY(legend.heightForWidth(220) > legend.heightForWidth(2000));
        const QList<QRect> places = legend.Places(220);
        for (const QRect& place : places) QVERIFY(place.left() == 4 || place.right() < 220);
    }

    // Edits go through the undo history; a stroke is one step.
    void editAndUndo() {
        BoardViewModel model;
        model.SetGrid(BoardGrid(3, 4));
        QSignalSpy edited(&model, &BoardViewModel::Edited);
        QVERIFY(model.SetCell(0, 0, "3"));
        QVERIFY(!model.SetCell(0, 0, "3"));  // no change, no step
        QVERIFY(!model.SetCell(5, 0, "3"));  // outside
        model.BeginStroke();
        for (int x = 0; x < 4; ++x) model.SetCell(2, x, "M");
        model.EndStroke();
        QCOMPARE(model.UndoStack()->count(), 2);
        QCOMPARE(edited.size(), 5);
        QCOMPARE(model.Grid().Text(2, 3), QByteArray("M"));

        model.UndoStack()->undo();
        for (int x = 0; x < 4; ++x) QCOMPARE(model.Grid().Text(2, x), QByteArray("?"));
        QCOMPARE(model.Grid().Text(0, 0), QByteArray("3"));
        model.UndoStack()->undo();
        QVERIFY(model.Grid() == BoardGrid(3, 4));
        model.UndoStack()->redo();
        model.UndoStack()->redo();
        QCOMPARE(model.Grid().Text(0, 0), QByteArray("3"));
        QCOMPARE(model.Grid().Text(2, 0), QByteArray("M"));

        // A new board drops the history.
        model.SetGrid(BoardGrid(2, 2));
        QCOMPARE(model.UndoStack()->count(), 0);
    }

    // The canvas in edit mode: a click sets a cell, a drag every cell it
    // passes (one step), keys set the cell under the keyboard cursor.
    void editingOnTheCanvas() {
        BoardViewModel model;
        model.SetGrid(BoardGrid(10, 10));
        BoardCanvas canvas(model);
        canvas.resize(400, 400);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        canvas.SetEditMode(true);
        const int s = canvas.CellSize();
        auto centre = [s](int row, int column) { return QPoint(column * s + s / 2, row * s + s / 2); };

        canvas.SetTool("3");
        QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {}, centre(1, 1));
        QCOMPARE(model.Grid().Text(1, 1), QByteArray("3"));

        canvas.SetTool("M");
        QTest::mousePress(canvas.viewport(), Qt::LeftButton, {}, centre(4, 0));
        QMouseEvent move(QEvent::MouseMove, centre(4, 5), canvas.viewport()->mapToGlobal(centre(4, 5)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas.viewport(), &move);
        QTest::mouseRelease(canvas.viewport(), Qt::LeftButton, {}, centre(4, 5));
        for (int x = 0; x <= 5; ++x) QCOMPARE(model.Grid().Text(4, x), QByteArray("M"));
        QCOMPARE(model.Grid().Text(4, 6), QByteArray("?"));
        QCOMPARE(model.UndoStack()->count(), 2);

        // The cursor is where the last click was; keys move it and set cells.
        QVERIFY(canvas.Cursor());
        canvas.SetCursor({0, 0});
        QTest::keyClick(&canvas, Qt::Key_Right);
        QTest::keyClick(&canvas, Qt::Key_7);
        QCOMPARE(model.Grid().Text(0, 1), QByteArray("7"));
        QTest::keyClick(&canvas, Qt::Key_Down);
        QTest::keyClick(&canvas, Qt::Key_N);
        QCOMPARE(model.Grid().Text(1, 1), QByteArray("N"));
        QTest::keyClick(&canvas, Qt::Key_Space);
        QCOMPARE(model.Grid().Text(1, 1), QByteArray(""));
        QTest::keyClick(&canvas, '?');
        QCOMPARE(model.Grid().Text(1, 1), QByteArray("?"));

        // Out of edit mode a click changes nothing.
        canvas.SetEditMode(false);
        QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {}, centre(8, 8));
        QCOMPARE(model.Grid().Text(8, 8), QByteArray("?"));
    }

    // Zoom keeps the board point under the anchor; the scroll range follows.
    void zoomAndScroll() {
        BoardViewModel model;
        model.SetGrid(BoardGrid(1000, 1000));
        BoardCanvas canvas(model);
        canvas.resize(500, 400);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QCOMPARE(canvas.CellSize(), BoardCanvas::kDefaultCellSize);
        canvas.ZoomIn();
        QVERIFY(canvas.CellSize() > BoardCanvas::kDefaultCellSize);
        canvas.ResetZoom();
        canvas.EnsureVisible({500, 700});
        const QRect cell = canvas.CellRect({500, 700});
        QVERIFY(canvas.viewport()->rect().contains(cell));
        QCOMPARE(canvas.CellAt(cell.center())->row, 500);
        for (int i = 0; i < 20; ++i) canvas.ZoomOut();
        QCOMPARE(canvas.CellSize(), 1);
        QWheelEvent wheel(QPointF(10, 10), canvas.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas.viewport(), &wheel);
        QCOMPARE(canvas.CellSize(), 2);
        // The middle button drags the board along.
        canvas.ResetZoom();
        canvas.horizontalScrollBar()->setValue(1000);
        canvas.verticalScrollBar()->setValue(1000);
        QTest::mousePress(canvas.viewport(), Qt::MiddleButton, {}, QPoint(100, 100));
        QMouseEvent drag(QEvent::MouseMove, QPointF(50, 60), canvas.viewport()->mapToGlobal(QPointF(50, 60)),
                         Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(canvas.viewport(), &drag);
        QTest::mouseRelease(canvas.viewport(), Qt::MiddleButton, {}, QPoint(50, 60));
        QCOMPARE(canvas.horizontalScrollBar()->value(), 1050);
        QCOMPARE(canvas.verticalScrollBar()->value(), 1040);
        canvas.ZoomOut();
        // Drawing a zoomed-out view of the whole board works cell by colour.
        QImage image(canvas.viewport()->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        canvas.PaintCells(painter, canvas.viewport()->rect());
    }

    // A newer analysis cancels the one in flight: only its result comes, the
    // old thread ends, and no Solver is left.
    void newerAnalysisCancelsTheOneInFlight() {
        AnalysisRunner runner(library_);
        QSignalSpy finished(&runner, &AnalysisRunner::Finished);
        QSignalSpy idle(&runner, &AnalysisRunner::Idle);
        const quint64 first = runner.Start(EndlessBoard(), true);
        QTest::qWait(100);  // the endless run is under way
        QVERIFY(runner.IsBusy());
        const BoardGrid small = Grid("1,?\r\n?,M\r\n");
        const quint64 second = runner.Start(small, false);
        QVERIFY(second > first);
        QVERIFY(idle.wait(20000));
        QCOMPARE(runner.ThreadsAlive(), 0);
        QCOMPARE(finished.size(), 1);
        const auto result = finished.front().front().value<AnalysisResult>();
        QCOMPARE(result.generation, second);
        QVERIFY(result.solved);
        QVERIFY(result.input == small);
        QCOMPARE(result.solvedBoard->ToBytes(), QByteArray("1,N\r\nN,M\r\n"));
        QVERIFY(!runner.IsBusy());
        QVERIFY(library_.CanUnloadNow());
    }

    // Many quick changes in a row, each superseding the last: only the last
    // one is answered, with the board as it finally stands.
    void aBurstOfChanges() {
        AnalysisRunner runner(library_);
        QSignalSpy finished(&runner, &AnalysisRunner::Finished);
        QSignalSpy idle(&runner, &AnalysisRunner::Idle);
        BoardGrid grid = EndlessBoard();
        for (int i = 0; i < 10; ++i) {
            grid.SetText(0, i, "M");
            runner.Start(grid, i < 9);
        }
        // One thread at a time: the first, cancelled; the newest waits for it.
        QCOMPARE(runner.ThreadsAlive(), 1);
        QVERIFY(runner.HasPending());
        QVERIFY(idle.wait(30000));
        QCOMPARE(finished.size(), 1);
        const auto result = finished.front().front().value<AnalysisResult>();
        QVERIFY(result.input == grid);
        QCOMPARE(result.generation, quint64(10));
        // Cancelling everything delivers nothing.
        runner.Start(EndlessBoard(), true);
        runner.CancelAll();
        QVERIFY(idle.wait(20000));
        QCOMPARE(finished.size(), 1);
    }

    // The board window: titled with the file's name, analysed on opening,
    // edited (each change analysed anew), saved, undone, reloaded.
    void boardWindowOpenEditSave() {
        RecordingPrompts prompts;
        const QString path = WriteFile(Scratch("Small Board.csv"), "1,?,?\r\n?,?,?\r\n");
        BoardWindow window(library_, prompts);
        QSignalSpy shown(&window, &BoardWindow::AnalysisShown);
        QVERIFY(window.Open(path));
        QVERIFY(window.IsAnalysing());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QString("Small Board.csv[*]"));
        QVERIFY(!window.isWindowModified());
        // The analysis may end while the window is being shown.
        QTRY_VERIFY_WITH_TIMEOUT(shown.size() == 1, 20000);
        QVERIFY(window.Model().HasLayerData(Layer::Solve));
        auto* statistics = window.findChild<QTableWidget*>("Statistics");
        QVERIFY(statistics && statistics->rowCount() >= 13);

        // An edit: the window is modified and the board analysed again.
        window.SetEditMode(true);
        QVERIFY(window.Model().SetCell(0, 2, "M"));
        QVERIFY(window.isWindowModified());
        QVERIFY(shown.wait(20000));
        QCOMPARE(window.Model().Grid().Text(0, 2), QByteArray("M"));

        // Save writes the board; reopening shows the same cells.
        QVERIFY(window.Save());
        QVERIFY(!window.isWindowModified());
        QCOMPARE(ReadAll(path), QByteArray("1,?,M\r\n?,?,?\r\n"));
        QAction* undo = window.Action("EditUndo");
        QVERIFY(undo && undo->isEnabled());
        undo->trigger();
        QCOMPARE(window.Model().Grid().Text(0, 2), QByteArray("?"));
        QVERIFY(window.isWindowModified());
        window.Action("EditRedo")->trigger();
        QVERIFY(!window.isWindowModified());

        BoardWindow again(library_, prompts);
        QVERIFY(again.Open(path));
        QVERIFY(again.Model().Grid() == window.Model().Grid());

        // Closing with unsaved changes asks; cancelling keeps it open.
        window.Model().SetCell(1, 1, "2");
        prompts.nextUnsaved = Prompts::Unsaved::Cancel;
        QVERIFY(!window.close());
        QCOMPARE(prompts.askedUnsaved, QStringList{"Small Board.csv"});
        prompts.nextUnsaved = Prompts::Unsaved::Discard;
        QVERIFY(window.close());
        QCOMPARE(ReadAll(path), QByteArray("1,?,M\r\n?,?,?\r\n"));
    }

    // Saving goes through the library's writer: through a symbolic link the
    // link stays and its target, with its mode and its other hard link, gets
    // the board; a save that cannot happen is reported and changes nothing.
    void boardWindowSaveKeepsLinksAndReportsFailures() {
        RecordingPrompts prompts;
        const QString target = WriteFile(Scratch("target.csv"), "1,?\r\n?,?\r\n");
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ReadGroup));
        QVERIFY(::link(QFile::encodeName(target).constData(),
                       QFile::encodeName(Scratch("second-name.csv")).constData()) == 0);
        const QString link = Scratch("link.csv");
        QVERIFY(QFile::link("target.csv", link));

        BoardWindow window(library_, prompts);
        QVERIFY(window.Open(link));
        window.SetEditMode(true);
        QVERIFY(window.Model().SetCell(0, 1, "M"));
        QVERIFY(window.Save());
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(target).absoluteFilePath());
        QCOMPARE(ReadAll(target), QByteArray("1,M\r\n?,?\r\n"));
        QCOMPARE(ReadAll(Scratch("second-name.csv")), QByteArray("1,M\r\n?,?\r\n"));
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(target).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 07777, mode_t{0640});
        QCOMPARE(window.FilePath(), QFileInfo(link).absoluteFilePath());

        // Into a folder that is not there: a message naming the file, the
        // window still modified and still on its old file.
        QVERIFY(window.Model().SetCell(1, 1, "2"));
        QVERIFY(!window.SaveAs(Scratch("missing/saved.csv")));
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages[0].title, QString("Save board"));
        QVERIFY2(prompts.messages[0].text.contains(QDir::toNativeSeparators(Scratch("missing/saved.csv"))),
                 qPrintable(prompts.messages[0].text));
        QVERIFY2(prompts.messages[0].text.contains("cannot write"), qPrintable(prompts.messages[0].text));
        QVERIFY(window.isWindowModified());
        QCOMPARE(window.FilePath(), QFileInfo(link).absoluteFilePath());
        QVERIFY(!QFile::exists(Scratch("missing/saved.csv")));
        QCOMPARE(ReadAll(target), QByteArray("1,M\r\n?,?\r\n"));
    }

    // A message of the side pane selects the cells it names.
    void clickingAMessageSelectsItsCells() {
        RecordingPrompts prompts;
        const QString path = WriteFile(Scratch("bad.csv"), "1,M\r\nM,?\r\n");
        BoardWindow window(library_, prompts);
        QSignalSpy shown(&window, &BoardWindow::AnalysisShown);
        QVERIFY(window.Open(path));
        QVERIFY(shown.wait(20000));
        auto* messages = window.findChild<QListWidget*>("Messages");
        QVERIFY(messages && messages->count() >= 1);
        messages->setCurrentRow(0);
        const QList<CellPos> named = BoardViewModel::CellsOfMessage(messages->item(0)->text());
        QCOMPARE(window.Model().Selection().size(), named.size());
        QVERIFY(window.Model().Look(named[0].row, named[0].column).selected);
    }

    // A run that fails (a key point that is not wholly a number) is shown
    // as a failure; the counts, written before the search, still show.
    void failedRunIsShown() {
        RecordingPrompts prompts;
        const QString path = WriteFile(Scratch("kp.csv"), "?,?,?\r\n?,3x,?\r\n?,?,?\r\n");
        BoardWindow window(library_, prompts);
        QSignalSpy shown(&window, &BoardWindow::AnalysisShown);
        QVERIFY(window.Open(path));
        QVERIFY(shown.wait(20000));
        QVERIFY(window.Model().Report().error.contains("3x"));
        QVERIFY(window.Model().HasLayerData(Layer::KeyPoints));
        QVERIFY(!window.Model().HasLayerData(Layer::Solve));
        auto* messages = window.findChild<QListWidget*>("Messages");
        QVERIFY(messages->item(0)->text().startsWith("The run failed"));
    }

    // The zoom keys, shown in the menus.
    void zoomShortcuts_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("size");  // after the shortcut, from the default
        QTest::newRow("zoom in") << "ViewZoomIn" << "Ctrl++" << 32;
        QTest::newRow("zoom in, = key") << "ViewZoomIn" << "Ctrl+=" << 32;
        QTest::newRow("zoom out") << "ViewZoomOut" << "Ctrl+-" << 20;
        QTest::newRow("actual size") << "ViewZoomReset" << "Ctrl+0" << 24;
    }

    void zoomShortcuts() {
        QFETCH(QString, action);
        QFETCH(QString, keys);
        QFETCH(int, size);
        RecordingPrompts prompts;
        BoardWindow window(library_, prompts);
        window.NewBoard(30, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.Action(action)->shortcuts().contains(QKeySequence(keys)));
        QVERIFY(!window.Action(action)->shortcut().isEmpty());
        if (action == "ViewZoomReset") window.Canvas().SetCellSize(48);
        QTest::keySequence(&window, QKeySequence(keys));
        QCOMPARE(window.Canvas().CellSize(), size);
    }

    // A board window opens at the size the last one closed with.
    void windowSizeRemembered() {
        RecordingPrompts prompts;
        {
            BoardWindow first(library_, prompts);
            first.NewBoard(5, 5);
            first.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first));
            first.resize(777, 555);
            first.Model().UndoStack()->setClean();
            QVERIFY(first.close());
        }
        BoardWindow second(library_, prompts);
        QCOMPARE(second.size(), QSize(777, 555));
    }

    // A board view opens at the size of its board, within the screen: a
    // small board whole without a sea of grey, a large one within the screen.
    void windowFitsItsBoard_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("whole");  // the whole board in sight
        QTest::newRow("beginner") << 9 << 9 << true;
        QTest::newRow("a long row") << 3 << 14 << true;
        QTest::newRow("large") << 300 << 400 << false;
    }

    void windowFitsItsBoard() {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(bool, whole);
        QSettings().remove("boardWindow/geometry");
        RecordingPrompts prompts;
        const QString path = WriteFile(Scratch("fit.csv"), BoardGrid(rows, columns).ToBytes());
        BoardWindow window(library_, prompts);
        QVERIFY(window.Open(path));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect screen = window.screen()->availableGeometry();
        QVERIFY(window.frameGeometry().width() <= screen.width());
        QVERIFY(window.frameGeometry().height() <= screen.height());
        const QSize board(columns * window.Canvas().CellSize(), rows * window.Canvas().CellSize());
        const QSize sight = window.Canvas().viewport()->size();
        if (whole) {
            QVERIFY2(sight.width() >= board.width() && sight.height() >= board.height(),
                     qPrintable(QString("%1x%2").arg(sight.width()).arg(sight.height())));
            // Not much more than the board and the panes around it.
            QVERIFY(window.width() < 1000 || window.height() < 700);
        }
        window.Model().UndoStack()->setClean();
    }

    // The main toolbar keeps its buttons however long the undo text grows:
    // undo and redo are icons saying what they undo in their tooltips, the
    // cell texts sit in a palette of their own.
    void stableToolbar() {
        RecordingPrompts prompts;
        BoardWindow window(library_, prompts);
        QVERIFY(window.NewBoard(6, 6));
        window.resize(640, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* layers = window.findChild<QToolBar*>("LayersBar");
        auto* editing = window.findChild<QToolBar*>("EditBar");
        QWidget* undo = editing->widgetForAction(window.Action("EditUndo"));
        QVERIFY(undo);
        const int before = undo->width();
        for (int x = 0; x < 6; ++x) window.Model().SetCell(5, x, "12345678");
        QCoreApplication::processEvents();
        QCOMPARE(undo->width(), before);
        QVERIFY(window.Action("EditUndo")->toolTip().contains("Set cell 6,6"));
        QVERIFY(!window.Action("EditUndo")->icon().isNull());
        for (const char* name : {"LayerSolve", "LayerKeyPoints", "LayerProbabilities", "LayerAdvice", "LayerZeros"}) {
            QVERIFY2(layers->widgetForAction(window.Action(name))->isVisible(), name);
        }
        QVERIFY(layers->findChild<QSpinBox*>("MineTotal")->isVisible());
        for (const char* name : {"EditMode", "EditUndo", "EditRedo"}) {
            QVERIFY2(editing->widgetForAction(window.Action(name))->isVisible(), name);
        }
        auto* tools = window.findChild<QToolBar*>("ToolsBar");
        QCOMPARE(window.toolBarArea(tools), Qt::LeftToolBarArea);
        QVERIFY(tools->isVisible());
        for (QAction* tool : tools->actions()) {
            QVERIFY2(tools->widgetForAction(tool)->isVisible(), qPrintable(tool->objectName()));
        }
        window.Model().UndoStack()->setClean();
    }

    void analysisPaneComesBack() {
        RecordingPrompts prompts;
        BoardWindow window(library_, prompts);
        QVERIFY(window.NewBoard(4, 4));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* pane = window.findChild<QDockWidget*>("AnalysisPane");
        QVERIFY(pane->isVisible());
        pane->close();
        QVERIFY(!pane->isVisible());
        QAction* shown = window.Action("ViewAnalysisPane");
        QVERIFY(shown && !shown->isChecked());
        shown->trigger();
        QVERIFY(pane->isVisible());
        window.Model().UndoStack()->setClean();
    }

    // On a dark palette the board is dark too, its numbers bright.
    void darkPalette() {
        RecordingPrompts prompts;
        BoardWindow window(library_, prompts);
        QVERIFY(window.NewBoard(2, 2));
        window.Model().SetCell(0, 0, "7");
        window.Model().SetCell(0, 1, "");
        QVERIFY(!window.Model().Faces().dark);
        QVERIFY(qGray(window.Model().Colour(0, 1)) > 200);
        QPalette dark = window.palette();
        dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
        window.setPalette(dark);
        QVERIFY(window.Model().Faces().dark);
        QVERIFY(qGray(window.Model().Colour(0, 1)) < 100);
        QVERIFY(qGray(window.Model().Look(0, 0).textColour.rgb()) > 150);  // the 7, black on light
        QVERIFY(qGray(window.Model().Colour(1, 1)) > qGray(window.Model().Colour(0, 1)));  // closed above open
        window.setPalette(QPalette());
        QVERIFY(!window.Model().Faces().dark);
        window.Model().UndoStack()->setClean();
    }

    // The main window opens wide enough for its whole status line.
    void mainWindowShowsItsStatusLine() {
        QSettings().remove("mainWindow/geometry");
        RecordingPrompts prompts;
        const QString folder = Scratch("a-folder-of-a-rather-long-name/for-the-outputs/of-the-batch");
        QVERIFY(QDir().mkpath(folder));
        InterfaceWindow window(library_, folder, OutputPlace{folder, true}, prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString status = window.statusBar()->currentMessage();
        QVERIFY(status.contains(QDir::toNativeSeparators(folder)));
        const int needed = window.statusBar()->fontMetrics().horizontalAdvance(status);
        const int available = window.screen()->availableGeometry().width();
        QVERIFY2(window.width() >= std::min(needed, available - 48),
                 qPrintable(QString("%1 < %2").arg(window.width()).arg(needed)));
        QVERIFY2(window.frameGeometry().width() <= available, qPrintable(QString("%1 > %2, needed %3").arg(window.frameGeometry().width()).arg(available).arg(needed)));
    }

    void newBoardAndOpenFailure() {
        RecordingPrompts prompts;
        BoardWindow window(library_, prompts);
        QVERIFY(!window.NewBoard(32767, 8192));  // past the cells a board may take
        QCOMPARE(prompts.messages.size(), 1);
        prompts.messages.clear();
        QVERIFY(window.NewBoard(16, 30));
        QCOMPARE(window.windowTitle(), QString("Untitled[*]"));
        QCOMPARE(window.Model().Grid().Rows(), 16);
        QCOMPARE(window.Model().Grid().Columns(), 30);
        QVERIFY(window.Canvas().EditMode());
        // Saving an untitled board asks where.
        prompts.nextSaveFile = Scratch("new.csv");
        QVERIFY(window.Save());
        QCOMPARE(window.windowTitle(), QString("new.csv[*]"));
        QCOMPARE(ReadAll(Scratch("new.csv")).count("\r\n"), 16);

        QVERIFY(!window.Open(Scratch("nothing-here.csv")));
        QCOMPARE(prompts.messages.size(), 1);
        QVERIFY(prompts.messages[0].text.contains("nothing-here.csv"));
        QCOMPARE(window.FilePath(), QFileInfo(Scratch("new.csv")).absoluteFilePath());
    }

    // The module's answer for a small board: every "?" beside the 1 has
    // 1/3; with a mine total the far cell counts too.
    void probabilitiesThroughTheModule_data() {
        QTest::addColumn<QByteArray>("board");
        QTest::addColumn<qint64>("mines");  // -1: no total
        QTest::addColumn<QStringList>("fractions");  // per cell in reading order, "" for none
        QTest::addColumn<QString>("placements");
        QTest::newRow("no total") << QByteArray("1,?\r\n?,?\r\n") << qint64(-1)
                                  << QStringList{"", "1/3", "1/3", "1/3"} << "3";
        QTest::newRow("a free cell is a half")
            << QByteArray("1,?,,?\r\n?,?,,N\r\n") << qint64(-1)
            << QStringList{"", "1/3", "", "1/2", "1/3", "1/3", "", ""} << "6";
        QTest::newRow("mine total") << QByteArray("1,?,,?\r\n?,?,,N\r\n") << qint64(1)
                                    << QStringList{"", "1/3", "", "0", "1/3", "1/3", "", ""} << "3";
        QTest::newRow("certain cells") << QByteArray("1,?\r\nN,N\r\n") << qint64(-1)
                                       << QStringList{"", "1", "", ""} << "1";
    }

    void probabilitiesThroughTheModule() {
        QFETCH(QByteArray, board);
        QFETCH(qint64, mines);
        QFETCH(QStringList, fractions);
        QFETCH(QString, placements);
        const BoardGrid grid = Grid(board);
        const ProbabilityOutcome outcome = AnalyseProbabilities(
            probabilities_, grid, mines < 0 ? std::nullopt : std::optional<qint64>(mines),
            scratch_->path(), 1);
        QVERIFY2(outcome.computed, qPrintable(outcome.error));
        QVERIFY(outcome.consistent);
        QCOMPARE(outcome.placements, placements);
        QCOMPARE(qsizetype(outcome.cells.CellCount()), fractions.size());
        for (std::size_t i = 0; i < outcome.cells.CellCount(); ++i) {
            const CellProbability* p = outcome.cells.At(i);
            QCOMPARE(p ? p->fraction : QString(), fractions[qsizetype(i)]);
            // The exact fraction asked for later is the same.
            QCOMPARE(outcome.cells.ExactFraction(int(i) / grid.Columns(), int(i) % grid.Columns()),
                     fractions[qsizetype(i)]);
        }
        QCOMPARE(QDir(scratch_->path()).entryList(QDir::Files), QStringList());
    }

    void moduleResultsRead_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("computed");
        QTest::addColumn<bool>("consistent");
        QTest::addColumn<QString>("said");  // error or reason
        QTest::addColumn<int>("cells");     // cells with a probability
        QTest::newRow("a failure") << QByteArray("error\nboard.csv: the board file is empty\n") << false
                                   << false << "board.csv: the board file is empty" << 0;
        QTest::newRow("inconsistent")
            << QByteArray("inconsistent\nno placement\nconflict 0,0\nconflict 9,9\n") << true << false
            << "no placement" << 0;
        QTest::newRow("consistent")
            << QByteArray("ok\nplacements 3\nshare 0.33333333333333331,0.333333,1/3\n") << true << true
            << "" << 1;
        QTest::newRow("a class without its fraction")
            << QByteArray("ok\nplacements 3\nshare 0.33333333333333331,0.333333,\n") << true << true
            << "" << 1;
        QTest::newRow("a share it cannot read")
            << QByteArray("ok\nplacements 3\nshare x,0.3,1/3\n") << false << false << "cannot read" << 0;
        QTest::newRow("nonsense") << QByteArray("what\n") << false << false << "cannot read" << 0;
    }

    void moduleResultsRead() {
        QFETCH(QByteArray, text);
        QFETCH(bool, computed);
        QFETCH(bool, consistent);
        QFETCH(QString, said);
        QFETCH(int, cells);
        // The cell at 0,1 is of the class 0; the index 7 names no class.
        const ProbabilityOutcome outcome = ProbabilityLibrary::Parse(text, 2, 2, {-1, 0, -1, 7});
        QCOMPARE(outcome.computed, computed);
        QCOMPARE(outcome.consistent, consistent);
        if (!said.isEmpty()) QVERIFY((outcome.consistent ? outcome.error : outcome.reason + outcome.error).contains(said));
        int with = 0;
        for (std::size_t i = 0; i < outcome.cells.CellCount(); ++i) with += outcome.cells.At(i) ? 1 : 0;
        QCOMPARE(with, cells);
        if (computed && !consistent) QCOMPARE(outcome.conflict.size(), 1);  // 9,9 is off the board
    }

    // The board window with the module: the probabilities come after the
    // solve, the safest cell is found, the mine total counts them again,
    // and a newer change cancels a long count.
    void boardWindowWithProbabilities() {
        RecordingPrompts prompts;
        const QString path = WriteFile(Scratch("p.csv"), "1,?,,?\r\n?,?,,N\r\n");
        BoardWindow window(library_, prompts, nullptr, &probabilities_);
        QSignalSpy counted(&window, &BoardWindow::ProbabilitiesShown);
        QVERIFY(window.Open(path));
        QVERIFY(counted.wait(20000));
        QVERIFY(!window.IsAnalysing());
        QVERIFY(window.Action("LayerProbabilities")->isEnabled());
        QCOMPARE(window.Model().Probability(0, 3)->fraction, QString("1/2"));
        QVERIFY(window.Model().ToolTip(0, 1).contains("1/3 = 0.333333"));
        QCOMPARE(window.Model().SafestCell()->column, 1);  // 1/3, the first in reading order

        auto* total = window.findChild<QCheckBox*>("UseMineTotal");
        QVERIFY(total->isEnabled());
        window.findChild<QSpinBox*>("MineTotal")->setValue(1);
        total->setChecked(true);
        QVERIFY(counted.wait(20000));
        QCOMPARE(window.Model().Probability(0, 3)->fraction, QString("0"));
        QCOMPARE(*window.Model().SafestCell(), (CellPos{0, 3}));
        auto* statistics = window.findChild<QTableWidget*>("Statistics");
        QCOMPARE(statistics->item(statistics->rowCount() - 1, 0)->text(), QString("Placements"));
        QCOMPARE(statistics->item(statistics->rowCount() - 1, 1)->text(), QString("3"));

        // A mine total the board's eight cells cannot hold: the engine's
        // failure, no layer, the text shown as a failure and not as a
        // contradiction of the board.
        window.findChild<QSpinBox*>("MineTotal")->setValue(50);
        emit window.findChild<QSpinBox*>("MineTotal")->editingFinished();
        QVERIFY(counted.wait(20000));
        QVERIFY(!window.Model().HasLayerData(Layer::Probabilities));
        const QString failure("the mine total 50 is more than the board's 8 cells");
        auto* messages = window.findChild<QListWidget*>("Messages");
        QVERIFY(messages->count() > 0);
        QCOMPARE(messages->item(messages->count() - 1)->text(), QStringLiteral("No probabilities: ") + failure);
        auto* state = window.findChild<QLabel*>("AnalysisState");
        QCOMPARE(state->text(), QString("No probabilities"));
        QCOMPARE(state->toolTip(), failure);
        QVERIFY(window.findChild<QLabel*>("ContradictionBanner")->isHidden());
        QVERIFY(!window.Model().CurrentContradiction());
    }

    // A contradicting edit shows on whatever layers are shown: a banner with
    // the first message, the cells it names and the edited cell framed, the
    // message the run gives twice listed once with its count, and the
    // probability layer's button still there. Undone, it all goes.
    void contradictionShows_data() {
        QTest::addColumn<bool>("solve");
        QTest::addColumn<bool>("probabilities");
        QTest::newRow("probabilities only") << false << true;
        QTest::newRow("solve only") << true << false;
        QTest::newRow("no layer") << false << false;
        QTest::newRow("both") << true << true;
    }

    void contradictionShows() {
        QFETCH(bool, solve);
        QFETCH(bool, probabilities);
        RecordingPrompts prompts;
        const QString path =
            WriteFile(Scratch("c.csv"), "?,?,?,?\r\n?,1,M,?\r\n?,?,?,?\r\n?,?,?,?\r\n");
        BoardWindow window(library_, prompts, nullptr, &probabilities_);
        QSignalSpy counted(&window, &BoardWindow::ProbabilitiesShown);
        QVERIFY(window.Open(path));
        QVERIFY(counted.wait(20000));
        auto* banner = window.findChild<QLabel*>("ContradictionBanner");
        QVERIFY(banner->isHidden());
        window.Action("LayerSolve")->setChecked(solve);
        window.Action("LayerKeyPoints")->setChecked(false);
        window.Action("LayerProbabilities")->setChecked(probabilities);

        window.Model().SetCell(2, 1, "M");
        QVERIFY(counted.wait(20000));
        const QString message("Cell 2,2 is surrounded by more mines than indicated");
        QVERIFY(!banner->isHidden());
        QCOMPARE(banner->text(), message);
        // The numbered cell, its mines and the edited cell, framed alike.
        const QColor frame = window.Model().Look(1, 1).frame;
        QVERIFY(frame.isValid());
        for (const CellPos cell : {CellPos{1, 1}, CellPos{1, 2}, CellPos{2, 1}}) {
            QCOMPARE(window.Model().Look(cell.row, cell.column).frame, frame);
            QCOMPARE(window.Model().Look(cell.row, cell.column).badge, QString("!"));
            QCOMPARE(QColor::fromRgb(window.Model().Colour(cell.row, cell.column)), frame);
        }
        QVERIFY(window.Model().Look(3, 3).badge != QString("!"));
        QVERIFY(window.Model().ToolTip(2, 1).contains("In the contradiction"));
        QVERIFY(window.Action("LayerProbabilities")->isEnabled());
        auto* messages = window.findChild<QListWidget*>("Messages");
        QStringList listed;
        for (int i = 0; i < messages->count(); ++i) listed.append(messages->item(i)->text());
        QCOMPARE(listed.count(message), 0);
        QCOMPARE(listed.count(message + " (2 times)"), 1);
        for (int i = 1; i < listed.size(); ++i) QVERIFY(listed[i] != listed[i - 1]);
        // A click on the counted message still selects its cell.
        messages->setCurrentRow(int(listed.indexOf(message + " (2 times)")));
        QVERIFY(window.Model().Selection().contains({1, 1}));

        window.Model().UndoStack()->undo();
        QVERIFY(counted.wait(20000));
        QVERIFY(banner->isHidden());
        QVERIFY(!window.Model().CurrentContradiction());
        QVERIFY(window.Model().Look(2, 1).badge != QString("!"));
    }

    // A mine total the numbers cannot meet: the banner gives the reason and
    // frames no cell, the edit included.
    void unreachableMineTotalShows() {
        RecordingPrompts prompts;
        const QString path = WriteFile(Scratch("t.csv"), "1,?\r\n?,?\r\n");
        BoardWindow window(library_, prompts, nullptr, &probabilities_);
        QSignalSpy counted(&window, &BoardWindow::ProbabilitiesShown);
        QVERIFY(window.Open(path));
        QVERIFY(counted.wait(20000));
        window.findChild<QSpinBox*>("MineTotal")->setValue(3);
        window.findChild<QCheckBox*>("UseMineTotal")->setChecked(true);
        QVERIFY(counted.wait(20000));
        auto* banner = window.findChild<QLabel*>("ContradictionBanner");
        QVERIFY(!banner->isHidden());
        QVERIFY2(banner->text().contains("3"), qPrintable(banner->text()));
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) QVERIFY(!window.Model().InContradiction(y, x));
        }
    }

    // The mine total a board opens with: the standard one of its size, else
    // none; the choice made for a file comes back with it.
    void mineTotalFromTheBoard_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("used");
        QTest::addColumn<int>("total");
        QTest::newRow("beginner") << 9 << 9 << true << 10;
        QTest::newRow("intermediate") << 16 << 16 << true << 40;
        QTest::newRow("expert") << 16 << 30 << true << 99;
        QTest::newRow("expert on its side") << 30 << 16 << true << 99;
        QTest::newRow("another size") << 10 << 10 << false << -1;
        QTest::newRow("nearly expert") << 16 << 29 << false << -1;
    }

    void mineTotalFromTheBoard() {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(bool, used);
        QFETCH(int, total);
        RecordingPrompts prompts;
        BoardGrid grid(rows, columns);
        grid.SetText(0, 0, "M");
        grid.SetText(0, 1, "M");
        const QString path = WriteFile(Scratch("board.csv"), grid.ToBytes());
        {
            BoardWindow window(library_, prompts, nullptr, &probabilities_);
            QVERIFY(window.Open(path));
            auto* box = window.findChild<QCheckBox*>("UseMineTotal");
            auto* spin = window.findChild<QSpinBox*>("MineTotal");
            QCOMPARE(box->isChecked(), used);
            if (used) QCOMPARE(spin->value(), total);
            auto* left = window.findChild<QLabel*>("MinesLeft");
            QCOMPARE(left->text(), used ? QString("Mines left: %1").arg(total - 2) : QString("Flagged: 2"));
            // Another flag counts at once.
            window.Model().SetCell(1, 0, "M");
            QCOMPARE(left->text(), used ? QString("Mines left: %1").arg(total - 3) : QString("Flagged: 3"));

            // A person's choice for this file.
            spin->setValue(7);
            emit spin->editingFinished();
            box->setChecked(true);
            QCOMPARE(left->text(), QString("Mines left: 4"));
            window.Model().UndoStack()->setClean();
        }
        BoardWindow again(library_, prompts, nullptr, &probabilities_);
        QVERIFY(again.Open(path));
        QVERIFY(again.findChild<QCheckBox*>("UseMineTotal")->isChecked());
        QCOMPARE(again.findChild<QSpinBox*>("MineTotal")->value(), 7);
        // The choice belongs to that file, not to every board of its size.
        const QString other = WriteFile(Scratch("other.csv"), grid.ToBytes());
        BoardWindow third(library_, prompts, nullptr, &probabilities_);
        QVERIFY(third.Open(other));
        QCOMPARE(third.findChild<QCheckBox*>("UseMineTotal")->isChecked(), used);
    }

    // A count of placements too long to read shows as 1.23e45 and is copied
    // whole; the exact chance of the cell pointed at is copied the same way.
    void longCountsShownShortCopiedWhole() {
        RecordingPrompts prompts;
        const QString path = WriteFile(Scratch("free.csv"), BoardGrid(10, 16).ToBytes());
        BoardWindow window(library_, prompts, nullptr, &probabilities_);
        QSignalSpy counted(&window, &BoardWindow::ProbabilitiesShown);
        QVERIFY(window.Open(path));
        QVERIFY(counted.wait(20000));
        auto* statistics = window.findChild<QTableWidget*>("Statistics");
        const int last = statistics->rowCount() - 1;
        QCOMPARE(statistics->item(last, 0)->text(), QString("Placements"));
        const QString twoTo160("1461501637330902918203684832716283019655932542976");
        QCOMPARE(statistics->item(last, 1)->text(), QString("1.46e48"));
        statistics->setCurrentCell(last, 1);
        statistics->findChild<QAction*>("StatisticsCopy")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), twoTo160);

        emit window.Canvas().HoveredCell(CellPos{2, 3});
        window.Action("EditCopyExact")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("1/2"));
        auto* hovered = window.findChild<QLabel*>("Hovered");
        QVERIFY(hovered->text().contains("50.0% = 1/2"));
    }

    // The advice the window shows is the player's own, figure for figure:
    // the module's result against brenlow3::Advise on the same board.
    void adviceAsThePlayerGivesIt_data() {
        QTest::addColumn<QString>("board");
        QTest::addColumn<qint64>("mines");  // -1: none
        QTest::newRow("beginner with its total") << QDir(BRENLOW3_EXAMPLES).filePath("beginner-9x9.csv") << qint64(10);
        QTest::newRow("intermediate with its total")
            << QDir(BRENLOW3_EXAMPLES).filePath("intermediate-16x16.csv") << qint64(40);
        QTest::newRow("expert without a total") << QDir(BRENLOW3_EXAMPLES).filePath("expert-16x30.csv") << qint64(-1);
        QTest::newRow("a forced 50/50") << QString("N,1,1,N\r\nN,?,?,N\r\nN,1,1,N\r\n") << qint64(-1);
        QTest::newRow("no placement fits") << QString("2,?\r\n?,N\r\n") << qint64(1);
    }

    void adviceAsThePlayerGivesIt() {
        QFETCH(QString, board);
        QFETCH(qint64, mines);
        if (!board.endsWith(".csv")) board = WriteFile(Scratch("position.csv"), board.toLatin1());
        QString error;
        const auto grid = BoardGrid::ReadFile(board, &error);
        QVERIFY2(grid, qPrintable(error));
        const std::optional<qint64> total = mines < 0 ? std::nullopt : std::optional<qint64>(mines);
        QTemporaryDir work;
        const AdviceOutcome shown = AnalyseAdvice(advice_, *grid, total, work.path(), 1);
        QVERIFY2(shown.computed, qPrintable(shown.error));

        brenlow3::AdviceOptions options;
        options.MineTotal = total;
        const brenlow3::Advice expected = brenlow3::Advise(brenlow3::ReadBoardFile(board.toStdString()), options);
        QCOMPARE(shown.consistent, expected.Consistent);
        QCOMPARE(shown.reason, QString::fromStdString(expected.Reason));
        auto cells = [](const std::vector<brenlow3::CellPosition>& list) {
            QList<CellPos> out;
            for (const auto& c : list) out.append({c.Row, c.Column});
            return out;
        };
        QCOMPARE(shown.advice.moves.size(), qsizetype(expected.Moves.size()));
        for (std::size_t i = 0; i < expected.Moves.size(); ++i) {
            const AdvisedCell& move = shown.advice.moves[qsizetype(i)];
            const brenlow3::AdvisedMove& want = expected.Moves[i];
            QCOMPARE(move.cell, (CellPos{want.Cell.Row, want.Cell.Column}));
            QCOMPARE(move.safety, want.Safety);
            QCOMPARE(move.progress, want.Progress);
            QCOMPARE(move.winChance.has_value(), want.WinChance.has_value());
            if (want.WinChance) QCOMPARE(*move.winChance, *want.WinChance);
            QCOMPARE(move.exact, want.Exact);
        }
        QCOMPARE(shown.advice.safe, cells(expected.Safe));
        QCOMPARE(shown.minesCertain, cells(expected.MinesCertain));
        QCOMPARE(shown.advice.dead, cells(expected.Dead));
        QCOMPARE(shown.advice.fiftyFifty.size(), qsizetype(expected.FiftyFifty.size()));
        if (QTest::currentDataTag() == QByteArray("a forced 50/50")) QCOMPARE(shown.advice.fiftyFifty.size(), 1);
        for (std::size_t i = 0; i < expected.FiftyFifty.size(); ++i) {
            QCOMPARE(shown.advice.fiftyFifty[qsizetype(i)].first,
                     (CellPos{expected.FiftyFifty[i].first.Row, expected.FiftyFifty[i].first.Column}));
            QCOMPARE(shown.advice.fiftyFifty[qsizetype(i)].second,
                     (CellPos{expected.FiftyFifty[i].second.Row, expected.FiftyFifty[i].second.Column}));
        }
        // Its board file is gone.
        QCOMPARE(QDir(work.path()).entryList(QDir::Files), QStringList());
    }

    // In edit mode the recommended move is opened as the game opens it: its
    // number typed, a 0 opens the covered cells around it, in one step.
    void bestMoveOpenedAsTheGameWould() {
        RecordingPrompts prompts;
        const QString path = WriteFile(Scratch("open.csv"), BoardGrid(5, 5).ToBytes());
        BoardWindow window(library_, prompts, nullptr, &probabilities_, &advice_);
        QSignalSpy advised(&window, &BoardWindow::AdviceShown);
        QVERIFY(window.Open(path));
        window.findChild<QSpinBox*>("MineTotal")->setValue(1);
        window.findChild<QCheckBox*>("UseMineTotal")->setChecked(true);
        window.SetEditMode(true);
        window.Action("AnalysisGoToBest")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window.Model().BestMove().has_value(), 20000);
        const CellPos best = window.Model().BestMove()->cell;
        QCOMPARE(*window.Canvas().Cursor(), best);
        const int steps = window.Model().UndoStack()->count();
        QTest::keyClick(&window.Canvas(), Qt::Key_0);
        QCOMPARE(window.Model().Grid().Text(best.row, best.column), QByteArray("0"));
        int opened = 0;
        for (int y = best.row - 1; y <= best.row + 1; ++y) {
            for (int x = best.column - 1; x <= best.column + 1; ++x) {
                if (!window.Model().Grid().Contains(y, x) || (y == best.row && x == best.column)) continue;
                QCOMPARE(window.Model().Grid().Text(y, x), QByteArray("N"));
                ++opened;
            }
        }
        QVERIFY(opened >= 3);
        QCOMPARE(window.Model().UndoStack()->count(), steps + 1);
        advised.clear();
        window.Model().UndoStack()->undo();
        QCOMPARE(window.Model().Grid(), BoardGrid(5, 5));
        QVERIFY(advised.wait(20000));
        // A 0 elsewhere opens nothing more.
        const CellPos now = window.Model().BestMove()->cell;
        window.Canvas().SetCursor({now.row == 2 ? 1 : 2, 2});
        QTest::keyClick(&window.Canvas(), Qt::Key_0);
        QCOMPARE(window.Model().Grid().Count(CellKind::Safe), 0);
        window.Model().UndoStack()->setClean();
    }

    // The chance that a cell shows 0: it and its neighbours are all free.
    void zeroChances_data() {
        QTest::addColumn<QByteArray>("board");
        QTest::addColumn<qint64>("mines");  // -1: none
        QTest::addColumn<QList<double>>("chances");  // per cell, -1 for none
        QTest::newRow("four free cells") << QByteArray("?,?,?,?\r\n") << qint64(-1)
                                         << QList<double>{0.25, 0.125, 0.125, 0.25};
        QTest::newRow("one mine among them") << QByteArray("?,?,?,?\r\n") << qint64(1)
                                             << QList<double>{0.5, 0.25, 0.25, 0.5};
        QTest::newRow("beside a 1") << QByteArray("1,?,?,?\r\n") << qint64(-1) << QList<double>{-1, 0, 0, 0.25};
    }

    // A mine total no board of its size holds comes back from each module
    // as its failure, the engine's text without the scratch file's name;
    // one the board can hold but not meet is a result.
    void mineTotalBeyondTheCells_data() {
        QTest::addColumn<qint64>("mines");
        QTest::addColumn<QString>("failure");  // empty: a result
        QTest::addColumn<bool>("consistent");
        QTest::newRow("one more than the cells")
            << qint64(5) << "the mine total 5 is more than the board's 4 cells" << false;
        QTest::newRow("far beyond")
            << (qint64(1) << 40) << "the mine total 1099511627776 is more than the board's 4 cells" << false;
        QTest::newRow("every cell, more than the unknown ones") << qint64(4) << "" << false;
        QTest::newRow("what the number allows") << qint64(1) << "" << true;
    }

    void mineTotalBeyondTheCells() {
        QFETCH(qint64, mines);
        QFETCH(QString, failure);
        QFETCH(bool, consistent);
        const BoardGrid grid = Grid("1,?\r\n?,?\r\n");
        QTemporaryDir work;
        const ProbabilityOutcome probabilities = AnalyseProbabilities(probabilities_, grid, mines, work.path(), 1);
        const AdviceOutcome advice = AnalyseAdvice(advice_, grid, mines, work.path(), 2);
        QCOMPARE(probabilities.computed, failure.isEmpty());
        QCOMPARE(advice.computed, failure.isEmpty());
        QCOMPARE(probabilities.error, failure);
        QCOMPARE(advice.error, failure);
        QCOMPARE(probabilities.consistent, consistent);
        QCOMPARE(advice.consistent, consistent);
        QCOMPARE(QDir(work.path()).entryList(QDir::Files), QStringList());
    }

    void zeroChances() {
        QFETCH(QByteArray, board);
        QFETCH(qint64, mines);
        QFETCH(QList<double>, chances);
        QTemporaryDir work;
        const AdviceOutcome outcome = AnalyseAdvice(advice_, Grid(board), mines < 0 ? std::nullopt : std::optional<qint64>(mines),
                                                    work.path(), 1, nullptr, true);
        QVERIFY2(outcome.zeroError.isEmpty(), qPrintable(outcome.zeroError));
        QCOMPARE(qsizetype(outcome.zeroChances.size()), chances.size());
        for (qsizetype i = 0; i < chances.size(); ++i) {
            const float got = outcome.zeroChances[std::size_t(i)];
            if (chances[i] < 0) {
                QVERIFY(std::isnan(got));
            } else {
                QCOMPARE(double(got), chances[i]);
            }
        }
        // The layer shows them.
        BoardViewModel model;
        model.SetGrid(Grid(board));
        model.SetZeroChances(outcome.zeroChances);
        model.SetLayerVisible(Layer::Zeros, true);
        QVERIFY(model.Look(0, 2).tint.isValid());
        QVERIFY(model.ToolTip(0, 2).contains("Chance it shows 0"));
        // A board too large for a count a cell says so.
        const AdviceOutcome large = AnalyseAdvice(advice_, BoardGrid(50, 50), std::nullopt, work.path(), 2, nullptr, true);
        QVERIFY(large.computed);
        QVERIFY2(large.zeroError.contains("2000"), qPrintable(large.zeroError));
        QVERIFY(large.zeroChances.empty());
    }

    // The Advice layer in the board view: asked for when it is shown, its
    // best move framed and gone to (the keyboard cursor there in edit mode).
    void adviceLayerAndGoToBestMove() {
        RecordingPrompts prompts;
        BoardWindow window(library_, prompts, nullptr, &probabilities_, &advice_);
        QSignalSpy counted(&window, &BoardWindow::ProbabilitiesShown);
        QSignalSpy advised(&window, &BoardWindow::AdviceShown);
        QVERIFY(window.Open(QDir(BRENLOW3_EXAMPLES).filePath("beginner-9x9.csv")));
        QVERIFY(counted.wait(20000));
        QCOMPARE(advised.size(), 0);  // off at first: no advice asked for
        QVERIFY(!window.Model().Advice());
        QVERIFY(window.Action("LayerAdvice")->isEnabled());

        // Go to best move switches the layer on and goes once the advice is there.
        window.SetEditMode(true);
        window.Action("AnalysisGoToBest")->trigger();
        QVERIFY(advised.wait(20000));
        QVERIFY(window.Model().LayerVisible(Layer::Advice));
        const auto best = window.Model().BestMove();
        QVERIFY(best);
        QCOMPARE(best->cell, (CellPos{8, 6}));  // as `brenlow3 advise --mines 10` says
        QCOMPARE(best->safety, 1.0);
        QCOMPARE(*best->winChance, 0.75);
        QCOMPARE(window.Model().Selection(), (QSet<CellPos>{best->cell}));
        QCOMPARE(*window.Canvas().Cursor(), best->cell);
        const CellLook look = window.Model().Look(8, 6);
        QCOMPARE(look.badge, QString("1"));
        QVERIFY(look.frame.isValid());
        QVERIFY(window.Model().ToolTip(8, 6).contains("The best move: safe 100%, progress 50.0%, wins 75.0% (exact)"));
        QVERIFY(window.Model().ToolTip(8, 8).contains("tells nothing"));
        // The number typed lands on it, and the board is advised anew.
        QTest::keyClick(&window.Canvas(), Qt::Key_2);
        QCOMPARE(window.Model().Grid().Text(8, 6), QByteArray("2"));
        QVERIFY(advised.wait(20000));
        QVERIFY(!(window.Model().BestMove()->cell == CellPos{8, 6}));
        window.Model().UndoStack()->setClean();
    }

    // A count under way ends when it is cancelled, long before it would
    // have ended by itself: the engine honours the stop token it is handed.
    void countInFlightIsCancelled() {
        const BoardGrid board = SlowCountBoard();
        ProbabilityControl control;
        ProbabilityOutcome outcome;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            outcome = AnalyseProbabilities(probabilities_, board, 300 * 300 / 5, scratch_->path(), 1,
                                           &control);
            done = true;
        });
        while (!control.Published() && !done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        control.Cancel();
        worker.join();
        QVERIFY(!outcome.computed);
        QVERIFY2(outcome.error.contains("cancelled"), qPrintable(outcome.error));
        // Its file is gone.
        QCOMPARE(QDir(scratch_->path()).entryList(QDir::Files), QStringList());
    }

    // In the board view: a newer change stops the count in flight and only
    // its own probabilities come; closing a view while it counts stops it.
    void boardViewStopsItsCount() {
        RecordingPrompts prompts;
        const QString path = WriteFile(Scratch("slow.csv"), SlowCountBoard().ToBytes());
        {
            BoardWindow window(library_, prompts, nullptr, &probabilities_);
            window.findChild<QSpinBox*>("MineTotal")->setValue(300 * 300 / 5);
            window.findChild<QCheckBox*>("UseMineTotal")->setChecked(true);
            QSignalSpy shown(&window, &BoardWindow::AnalysisShown);
            QSignalSpy counted(&window, &BoardWindow::ProbabilitiesShown);
            QVERIFY(window.Open(path));
            QVERIFY(shown.wait(20000));
            QVERIFY(window.IsAnalysing());  // the count with the total is under way
            QCOMPARE(counted.size(), 0);
            window.findChild<QCheckBox*>("UseMineTotal")->setChecked(false);
            QVERIFY(counted.wait(60000));
            QCOMPARE(counted.size(), 1);
            QVERIFY(window.Model().HasLayerData(Layer::Probabilities));
            QVERIFY(!window.IsAnalysing());
            QTRY_COMPARE_WITH_TIMEOUT(window.Runner().ThreadsAlive(), 0, 20000);

            // The total again, and the view closes while it counts.
            window.findChild<QCheckBox*>("UseMineTotal")->setChecked(true);
            QVERIFY(shown.wait(20000));
            QVERIFY(window.IsAnalysing());
            QVERIFY(window.close());
        }
        QVERIFY(library_.CanUnloadNow());

        // A view deleted on close is hidden at once and goes when its
        // cancelled count has ended, without a result.
        BoardWindow* view = ShowBoard(library_, prompts, path, &probabilities_);
        QVERIFY(view);
        QPointer<BoardWindow> alive(view);
        QSignalSpy shown(view, &BoardWindow::AnalysisShown);
        QSignalSpy counted(view, &BoardWindow::ProbabilitiesShown);
        view->findChild<QSpinBox*>("MineTotal")->setValue(300 * 300 / 5);
        view->findChild<QCheckBox*>("UseMineTotal")->setChecked(true);
        QVERIFY(shown.wait(20000));
        QVERIFY(view->IsAnalysing());
        QVERIFY(view->close());
        QVERIFY(alive && !view->isVisible());
        QCOMPARE(view->Runner().ThreadsAlive(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 20000);
        QCOMPARE(counted.size(), 0);
        QVERIFY(library_.CanUnloadNow());
    }

    void longCountIsCancelled() {
        // A larger board with a mine total takes the engine a while (a total
        // within the 3600 to 6000 mines its numbers allow: one outside is
        // found at once); the next change asks it to stop (through its stop
        // token) and only the newest answer comes.
        AnalysisRunner runner(library_);
        runner.SetProbabilityLibrary(&probabilities_);
        QSignalSpy counted(&runner, &AnalysisRunner::ProbabilitiesReady);
        QSignalSpy idle(&runner, &AnalysisRunner::Idle);
        BoardGrid big(120, 120);
        for (int y = 1; y < 120; y += 3) {
            for (int x = 1; x < 120; x += 2) big.SetText(y, x, "3");
        }
        runner.Start(big, false, 4800);
        QTest::qWait(100);
        const BoardGrid small = Grid("1,?\r\n?,?\r\n");
        const quint64 last = runner.Start(small, false);
        QVERIFY(idle.wait(60000));
        QCOMPARE(counted.size(), 1);
        QCOMPARE(counted[0][0].value<quint64>(), last);
        const auto outcome = counted[0][1].value<ProbabilityOutcome>();
        QCOMPARE(outcome.placements, QString("3"));
    }
};

QTEST_MAIN(BoardViewTest)
#include "board_view_test.moc"
