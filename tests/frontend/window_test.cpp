// The window as a user drives it: its controls at start, the file picker,
// single-file and folder batches, and what it shows when a run fails. The
// rows are checked against what the library's own Solver class reports for
// the same boards.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QUrl>
#include <QStandardPaths>
#include <QStatusBar>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <unistd.h>

#include "brenlow3/brenlow3.hpp"
#include "board_window.hpp"
#include "file_system.hpp"
#include "board_grid.hpp"
#include "frm_main.hpp"
#include "interface_window.hpp"
#include "recording_prompts.hpp"
#include "results_grid.hpp"
#include "solver_library.hpp"
#include "twips.hpp"

using namespace interface;

namespace {

// Two rows of two cells, commas between cells and CRLF after each row, the layout that
// EndlessBoard() also builds. It solves quickly in either mode, so tests use it where the content
// of the board does not matter.
const QByteArray kSmallBoard = "1,?\r\n?,M\r\n";
// The 1 touches two M cells, one more than it allows, so a run without validation reports messages
// for it.
const QByteArray kContradicted = "1,M\r\nM,?\r\n";

// Sixteen key points that share no cell, each a 2 among eight unknowns: the
// validation search has 28^16 paths to go and never ends in a test.
QByteArray EndlessBoard() {
    // The run is endless in validation mode only, so the tests that rely on it turn that mode on
    // with SetModes(true, ...).
    QByteArray board;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            if (x > 0) board += ',';
            // A 2 goes where both remainders are 1, at rows and columns 1, 4, 7 and 10: 4 x 4 = 16
            // of them. Each is the centre of its own 3 x 3 block, so its eight neighbours are all
            // unknown and no two blocks overlap. Two mines among eight cells can lie in 28 ways,
            // which gives the 28 for each key point.
            board += y % 3 == 1 && x % 3 == 1 ? '2' : '?';
        }
        board += "\r\n";
    }
    return board;
}

// The caption names the project's version, major and minor, as the build
// sets it.
QString ExpectedCaption() {
    return QStringLiteral("Brenlow Interface Version ") +
           QString::fromLatin1(BRENLOW3_PROJECT_VERSION).section(QLatin1Char('.'), 0, 1);
}

// A missing example ends the whole run through qFatal(). QVERIFY cannot be used in this helper,
// because it leaves the function with a plain return and this one has to give a value.
QByteArray Example(const char* name) {
    QFile file(QDir(BRENLOW3_EXAMPLES).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read example %s", name);
    return file.readAll();
}

// Creates the file or replaces its content, and hands the path back so that a call can stand where
// a path is needed. The QFile is closed on leaving the function, so the content is written out
// before a batch reads it.
QString WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    file.write(content);
    return path;
}

// The row the window should show for a board, from the Solver class itself.
// What Rows() shows in the place of the Rtime column: the run's
// milliseconds, which no oracle can know, once they read as such.
const QString kMilliseconds = QStringLiteral("(milliseconds)");

QStringList ExpectedRow(const QString& path, bool validate, const QString& scratch) {
    brenlow3::Solver solver;
    brenlow3::SolveOptions options;
    options.Validate = validate;
    solver.SolveBoard(QFile::encodeName(path).toStdString(),
                      QFile::encodeName(QDir(scratch).filePath("expected-board.csv")).toStdString(),
                      QFile::encodeName(QDir(scratch).filePath("expected-prob.csv")).toStdString(),
                      options);
    return {
        QFileInfo(path).fileName().toLower(),        QString::number(solver.CCounter()),
        QString::number(solver.KPCounter()),         QString::number(solver.KPCycles()),
        kMilliseconds,                               QString::number(solver.Messages()->Count()),
        QString::number(solver.KPCombosValidated()), QString::number(solver.KpCombosFailed())};
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

private:
    // A window whose program folder is `programFolder_`, with its dialogs
    // answered by `prompts_`.
    void Open(const QString& programFolder) {
        // The old window goes first, because it works with the same prompts_ object that the next
        // line overwrites.
        window_.reset();
        // Puts back the default answers and empties the recorded lists, so a test can count
        // messages from zero.
        prompts_ = RecordingPrompts();
        programFolder_ = programFolder;
        // The program folder is only a name inside the scratch folder until this creates it.
        QDir().mkpath(programFolder_);
        window_ = std::make_unique<FrmMain>(library_, programFolder_, prompts_);
        window_->show();
        // Clicks, focus and isVisible() checks need a window that is really on screen. A QVERIFY
        // that fails in a helper leaves only the helper; the test is marked as failed but its next
        // lines still run.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Finds a control at any depth below the window by its object name and type. A wrong name or
    // type stops the run here with the name in the message, so callers use the pointer without a
    // check.
    template <class T>
    T* Control(const char* name) const {
        T* control = window_->findChild<T*>(QString::fromLatin1(name));
        if (!control) qFatal("no control %s", name);
        return control;
    }

    // Looked up on each call rather than kept, since Open() replaces the window and its grid with
    // it.
    ResultsGrid* Grid() const { return Control<ResultsGrid>("MFGResults"); }

    void SetPath(const QString& path) { Control<QLineEdit>("TxtInputDir")->setText(path); }
    // With `folder` set, the batch runs the folder that holds the path in the field, so a test
    // names a file in that folder and the name itself picks nothing.
    void SetModes(bool validate, bool folder) {
        Control<QCheckBox>("ChkVMode")->setChecked(validate);
        Control<QCheckBox>("ChkAnalyzeFolder")->setChecked(folder);
    }

    // Clicks "Execute" and waits for the click to finish, message boxes and all.
    void Execute() {
        // The spy has to exist before the click, or a batch that ends during the click would go
        // uncounted.
        QSignalSpy finished(window_.get(), &FrmMain::BatchFinished);
        QTest::mouseClick(Control<QPushButton>("CmdExecute"), Qt::LeftButton);
        // wait() looks for a further signal, so calling it after the batch has already finished
        // would run into the five-minute limit and fail.
        if (finished.isEmpty()) QVERIFY(finished.wait(300000));
        QCOMPARE(finished.size(), 1);
    }

    QList<QStringList> Rows() const {
        QList<QStringList> rows;
        for (int r = 1; r < Grid()->Rows(); ++r) {
            QStringList row;
            for (int c = 0; c < 8; ++c) row.append(Grid()->Text(r, c));
            // Rtime: the run's milliseconds, a whole number from 0.
            bool ok = false;
            const int milliseconds = row[4].toInt(&ok);
            if (ok && milliseconds >= 0 && row[4] == QString::number(milliseconds)) row[4] = kMilliseconds;
            rows.append(row);
        }
        return rows;
    }

    // What must hold after a batch however it ended, by success, failure or cancel: the window is
    // idle and ready for the next click. The progress bar is hidden but keeps its last value,
    // which some tests read afterwards.
    void ExpectWindowAlive() {
        QVERIFY(window_->isVisible());
        QVERIFY(!window_->IsBusy());
        QVERIFY(Control<QPushButton>("CmdExecute")->isEnabled());
        QVERIFY(Control<QPushButton>("CmdBrowse")->isEnabled());
        QVERIFY(!Control<QProgressBar>("PrgBatch")->isVisible());
    }

    bool ShowedComplete() const {
        for (const auto& shown : prompts_.messages) {
            if (shown.text.startsWith("Process Complete")) return true;
        }
        return false;
    }

    // Members are destroyed in reverse order, so the window goes before the prompts and the
    // library it was built with. Keep window_ declared after both.
    SolverLibrary library_;
    RecordingPrompts prompts_;
    QString programFolder_;
    std::unique_ptr<FrmMain> window_;
    // Replacing or destroying it deletes the folder with everything the test wrote there.
    std::unique_ptr<QTemporaryDir> scratch_;

    // Without a name this is the scratch folder itself; with one it is a path inside it, which is
    // not created.
    QString Scratch(const QString& name = QString()) const {
        return name.isEmpty() ? scratch_->path() : scratch_->filePath(name);
    }

private slots:
    // If a check in here fails, Qt Test runs none of the tests, so they can count on a loaded
    // library.
    void initTestCase() {
        // Sends the standard settings and data locations to test folders, away from those of the
        // user who runs the tests.
        QStandardPaths::setTestModeEnabled(true);
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QVERIFY2(library_.Load(SolverLibrary::PathIn(BRENLOW3_LIBRARY_DIR)),
                 qPrintable(library_.ErrorString()));
    }

    void init() {
        scratch_ = std::make_unique<QTemporaryDir>();
        QVERIFY(scratch_->isValid());
        // The scratch folder must exist by now. With the program folder directly inside it, the
        // initial path of the window makes a folder batch read the scratch folder, where the tests
        // put their boards.
        Open(Scratch("bin"));
    }

    // Runs after a failed test too. Some tests have already dropped window_, and resetting an
    // empty pointer does nothing.
    void cleanup() {
        window_.reset();
        // Lets events that are still queued be handled before the library is asked whether objects
        // of it remain.
        QCoreApplication::processEvents();
        // Every Solver the window made is gone.
        QVERIFY(library_.CanUnloadNow());
    }

    void initialState() {
        QCOMPARE(window_->windowTitle(), ExpectedCaption());
        const qreal dx = window_->logicalDpiX();
        const qreal dy = window_->logicalDpiY();
        QCOMPARE(window_->size(), TwipsRect(0, 0, 7170, 3630, dx, dy).size());

        struct Expected {
            const char* name;
            const char* kind;
            const char* parent;
            QString caption;
            int left, top, width, height;
        };
        const Expected controls[] = {
            {"Frame1", "QGroupBox", "FrmMain", "Input Directory", 120, 120, 6975, 735},
            {"TxtInputDir", "QLineEdit", "Frame1", QString(), 120, 240, 5895, 375},
            {"CmdBrowse", "QPushButton", "Frame1", ">>>", 6120, 240, 735, 375},
            {"Frame2", "QGroupBox", "FrmMain", "Results:", 120, 960, 6975, 2055},
            {"MFGResults", "QTableWidget", "Frame2", QString(), 120, 240, 6735, 1695},
            {"ChkVMode", "QCheckBox", "FrmMain", "Enable Validation Mode", 120, 3120, 2175, 375},
            {"ChkAnalyzeFolder", "QCheckBox", "FrmMain", "Analyze Entire Folder", 2400, 3120, 2175,
             375},
            {"CmdExecute", "QPushButton", "FrmMain", "Execute", 6120, 3120, 975, 375},
        };
        for (const Expected& expected : controls) {
            const QWidget* control = Control<QWidget>(expected.name);
            QVERIFY2(control->inherits(expected.kind), expected.name);
            QCOMPARE(control->parentWidget()->objectName(), QString(expected.parent));
            QCOMPARE(control->geometry(), TwipsRect(expected.left, expected.top, expected.width,
                                                    expected.height, dx, dy));
            QString caption;
            if (auto* box = qobject_cast<const QGroupBox*>(control)) caption = box->title();
            if (auto* button = qobject_cast<const QAbstractButton*>(control))
                caption = button->text();
            QCOMPARE(caption, expected.caption);
        }

        QVERIFY(!Control<QCheckBox>("ChkVMode")->isChecked());
        QVERIFY(!Control<QCheckBox>("ChkAnalyzeFolder")->isChecked());
        QCOMPARE(Control<QLineEdit>("TxtInputDir")->text(),
                 QDir::toNativeSeparators(programFolder_));
        QVERIFY(!Control<QProgressBar>("PrgBatch")->isVisible());
        // "Cancel" waits, hidden, in the place of "Execute".
        QVERIFY(!Control<QPushButton>("CmdCancel")->isVisible());
        QCOMPARE(Control<QPushButton>("CmdCancel")->text(), QString("Cancel"));
        QCOMPARE(Control<QPushButton>("CmdCancel")->geometry(),
                 Control<QPushButton>("CmdExecute")->geometry());

        // Focus order, from the path field on.
        QStringList order;
        QWidget* widget = Control<QWidget>("TxtInputDir");
        do {
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible())
                order.append(widget->objectName());
            widget = widget->nextInFocusChain();
        } while (widget != Control<QWidget>("TxtInputDir") && order.size() < 6);
        QCOMPARE(order, (QStringList{"TxtInputDir", "CmdBrowse", "MFGResults", "ChkVMode",
                                     "CmdExecute", "ChkAnalyzeFolder"}));
        QCOMPARE(QApplication::focusWidget(), Control<QWidget>("TxtInputDir"));

        // The table: the header row alone, eight columns, their widths.
        const QStringList headers = {"Board", "Combos", "KPoints", "Cycles",
                                     "Rtime", "MsgCtr", "Success", "Failed"};
        const int widths[] = {1400, 750, 750, 650, 650, 650, 750, 750};
        QCOMPARE(Grid()->Rows(), 1);
        QCOMPARE(Grid()->columnCount(), 8);
        for (int c = 0; c < 8; ++c) {
            QCOMPARE(Grid()->Text(0, c), headers[c]);
            QCOMPARE(Grid()->columnWidth(c), TwipsToPixels(widths[c], Grid()->logicalDpiX()));
        }
        QVERIFY(Grid()->editTriggers() == QAbstractItemView::NoEditTriggers);
    }

    // Growing the window by 120 x 80 pixels gives all of it to the table. The other controls keep
    // their size and follow an edge, so their positions are taken before the resize and compared
    // after it.
    void resizingGrowsTheTable() {
        const QRect table = Grid()->geometry();
        const QPoint execute = Control<QWidget>("CmdExecute")->pos();
        const QPoint browse = Control<QWidget>("CmdBrowse")->pos();
        window_->resize(window_->size() + QSize(120, 80));
        QCOMPARE(Grid()->size(), table.size() + QSize(120, 80));
        QCOMPARE(Grid()->pos(), table.topLeft());
        QCOMPARE(Control<QWidget>("CmdExecute")->pos(), execute + QPoint(120, 80));
        // Its position is relative to Frame1, which stays at the top, so the button moves to the
        // right only.
        QCOMPARE(Control<QWidget>("CmdBrowse")->pos(), browse + QPoint(120, 0));
        // Moves down with the bottom edge: at 96 dpi from 3120 / 15 = 208 to 288.
        QCOMPARE(Control<QWidget>("ChkVMode")->y(),
                 TwipsToPixels(3120, window_->logicalDpiY()) + 80);
    }

    void browse_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("field");
        // A file dialog that is dismissed gives an empty name; the path in the field must then
        // survive.
        QTest::newRow("nothing chosen leaves the field") << QString() << "/kept/as/it/was";
        // Mixed case on purpose: the field keeps the name as chosen, though the results table
        // shows names in lower case.
        QTest::newRow("a chosen file goes into the field") << "/some/where/Board7.CSV"
                                                           << "/some/where/Board7.CSV";
    }

    void browse() {
        QFETCH(QString, chosen);
        QFETCH(QString, field);
        SetPath("/kept/as/it/was");
        prompts_.nextFile = chosen;
        QTest::mouseClick(Control<QPushButton>("CmdBrowse"), Qt::LeftButton);
        // The list was emptied when the window was opened, so this also proves that one click
        // shows one dialog.
        QCOMPARE(prompts_.filters, QStringList{"Comma Delimited Board (*.csv)"});
        QCOMPARE(Control<QLineEdit>("TxtInputDir")->text(), field);
        QVERIFY(prompts_.messages.isEmpty());
    }

    // At start the path field holds the program's folder, so a folder batch
    // runs the folder above it: here the boards, whatever their names.
    void folderBatchShowsEachFileSorted() {
        WriteFile(Scratch("Zeta.csv"), Example("beginner-9x9.csv"));
        WriteFile(Scratch("alpha.CSV"), Example("intermediate-16x16.csv"));
        WriteFile(Scratch("10"), Example("expert-16x30.csv"));
        WriteFile(Scratch("9"), kSmallBoard);
        WriteFile(Scratch("Mid.csv"), kContradicted);
        // A folder of its own for the solver's outputs. The batch takes files and not subfolders,
        // so neither this one nor "bin" adds to the five boards.
        const QString oracle = Scratch("oracle");
        QDir().mkpath(oracle);
        QList<QStringList> expected;
        // The order the table must show: names that are numbers by their value, 9 before 10, then
        // the others without regard to case. A plain comparison of characters would put "10"
        // before "9" and "Mid.csv" before "alpha.CSV".
        for (const char* name : {"9", "10", "alpha.CSV", "Mid.csv", "Zeta.csv"}) {
            expected.append(ExpectedRow(Scratch(name), false, oracle));
        }
        // Index 3 is Mid.csv. Without this check the comparison below could pass with a count of
        // zero everywhere.
        QVERIFY(expected[3][5] != "0");  // the contradicted board has messages

        SetModes(false, true);
        // Execute() would return only after the end of the batch, and the state in between is what
        // the next checks look at.
        QSignalSpy finished(window_.get(), &FrmMain::BatchFinished);
        QTest::mouseClick(Control<QPushButton>("CmdExecute"), Qt::LeftButton);
        // While the batch runs nothing can start another one.
        QVERIFY(window_->IsBusy());
        QVERIFY(!Control<QPushButton>("CmdExecute")->isEnabled());
        QVERIFY(!Control<QPushButton>("CmdBrowse")->isEnabled());
        QVERIFY(Control<QProgressBar>("PrgBatch")->isVisible());
        // The number of files is known as soon as the batch starts, before any of them is solved.
        QCOMPARE(Control<QProgressBar>("PrgBatch")->maximum(), 5);
        QVERIFY(finished.wait(300000));

        QCOMPARE(Rows(), expected);
        QCOMPARE(Control<QProgressBar>("PrgBatch")->value(), 5);
        ExpectWindowAlive();
        QCOMPARE(prompts_.messages.size(), 1);
        QCOMPARE(prompts_.messages[0].icon, Prompts::Icon::Information);
        QCOMPARE(prompts_.messages[0].title, QString("Process Status"));
        QCOMPARE(prompts_.messages[0].text, QString("Process Complete"));
        // The output files stay in the program folder after the batch.
        QVERIFY(QFile::exists(window_->OutBoardFile()));
        QVERIFY(QFile::exists(window_->OutProbFile()));
        QCOMPARE(QFileInfo(window_->OutBoardFile()).absolutePath(), programFolder_);
    }

    void singleFile_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("validate");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("msgCtr");  // empty: as the Solver says, not 0
        // `shown` repeats the lower-case name as a literal, so that the rule is not tested only
        // through ExpectedRow(), which applies it as well.
        QTest::newRow("name lower-cased")
            << "Board7.CSV" << Example("beginner-9x9.csv") << false << "board7.csv"
            << "";
        QTest::newRow("messages counted") << "Bad.csv" << kContradicted << false << "bad.csv"
                                          << "";
        // The same board as in the row above, with validation on: the count must be 0 where it was
        // not before.
        QTest::newRow("validation mode shows no messages")
            << "Bad.csv" << kContradicted << true << "bad.csv"
            << "0";
        QTest::newRow("validation mode on a board")
            << "e.csv" << Example("expert-opening-16x30.csv") << true << "e.csv"
            << "0";
    }

    void singleFile() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(bool, validate);
        QFETCH(QString, shown);
        QFETCH(QString, msgCtr);
        const QString path = WriteFile(Scratch(fileName), content);
        // The outputs may land beside the board here, since a single-file run reads only the path
        // in the field.
        QStringList expected = ExpectedRow(path, validate, Scratch());
        if (msgCtr.isEmpty()) {
            // Demands a count other than zero only for the contradicted board without validation;
            // for the other rows with an empty msgCtr it passes as it stands.
            QVERIFY(validate || content != kContradicted || expected[5] != "0");
        } else {
            QCOMPARE(expected[5], msgCtr);
        }

        SetPath(path);
        SetModes(validate, false);
        Execute();
        QCOMPARE(Rows(), QList<QStringList>{expected});
        QCOMPARE(Rows()[0][0], shown);
        QCOMPARE(prompts_.messages.size(), 1);
        QCOMPARE(prompts_.messages[0].text, QString("Process Complete"));
    }

    void secondBatchKeepsOnlyItsRows() {
        WriteFile(Scratch("a.csv"), kSmallBoard);
        WriteFile(Scratch("b.csv"), kContradicted);
        WriteFile(Scratch("c.csv"), Example("beginner-9x9.csv"));
        SetPath(Scratch("a.csv"));
        SetModes(false, true);
        Execute();
        // One row for each file, so the next batch has rows to clear.
        QCOMPARE(Rows().size(), 3);

        SetPath(Scratch("c.csv"));
        SetModes(false, false);
        Execute();
        // The three earlier rows are gone, c.csv's own among them, rather than the new row being
        // added below them.
        QCOMPARE(Rows(), QList<QStringList>{ExpectedRow(Scratch("c.csv"), false, Scratch("bin"))});
        // The prompts are not reset between the two batches: one "Process Complete" for each.
        QCOMPARE(prompts_.messages.size(), 2);
    }

    // A click that fails shows what failed, names the file, and leaves the
    // window as it was; there is no "Process Complete" for it.
    void singleFileFailure_data() {
        QTest::addColumn<QString>("fileName");  // under the scratch folder; empty: the initial path
        QTest::addColumn<QByteArray>("content");  // null: no file written
        QTest::addColumn<QString>("inText");
        // A null QByteArray means that no file is written, while the "empty board" row passes an
        // empty one that is not null and so gets a file of zero bytes.
        QTest::newRow("missing file") << "missing.csv" << QByteArray() << "no file";
        QTest::newRow("initial path is a folder") << QString() << QByteArray() << "folder";
        QTest::newRow("empty board") << "empty.csv" << QByteArray("") << "empty";
        // The largest signed 16-bit number is 32767, so 40000 does not fit.
        QTest::newRow("number past 16 bits")
            << "big.csv" << QByteArray("40000,?\r\n?,?\r\n") << "40000";
        QTest::newRow("key point not a number")
            << "kp.csv" << QByteArray("?,?,?\r\n?,3x,?\r\n?,?,?\r\n") << "3x";
    }

    void singleFileFailure() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, inText);
        // The path the window starts with. It is a folder, which a single-file run cannot read as
        // a board.
        QString path = programFolder_;
        if (!fileName.isEmpty()) {
            path = Scratch(fileName);
            if (!content.isNull()) WriteFile(path, content);
        }
        SetPath(path);
        SetModes(false, false);
        Execute();

        ExpectWindowAlive();
        QCOMPARE(Grid()->Rows(), 1);
        QCOMPARE(prompts_.messages.size(), 1);
        const auto& shown = prompts_.messages[0];
        QCOMPARE(shown.icon, Prompts::Icon::Critical);
        // The box has to name the file as well as the cause, here the full path and a word or
        // value that is particular to the failure.
        QVERIFY2(shown.text.contains(path), qPrintable(shown.text));
        QVERIFY2(shown.text.contains(inText), qPrintable(shown.text));
        QVERIFY(!ShowedComplete());
    }

    // A folder batch goes on past a file that fails; the rows of the others
    // stay, and one box lists the failures before "Process Complete".
    void folderBatchGoesOnPastFailures() {
        WriteFile(Scratch("good1.csv"), kSmallBoard);
        WriteFile(Scratch("empty.csv"), "");
        WriteFile(Scratch("good2.csv"), Example("beginner-9x9.csv"));
        WriteFile(Scratch("big.csv"), "40000,?\r\n?,?\r\n");
        SetPath(Scratch("good1.csv"));
        SetModes(false, true);
        Execute();

        QCOMPARE(Rows(),
                 (QList<QStringList>{ExpectedRow(Scratch("good1.csv"), false, Scratch("bin")),
                                     ExpectedRow(Scratch("good2.csv"), false, Scratch("bin"))}));
        ExpectWindowAlive();
        // One box: "Process Complete", and the failures.
        QCOMPARE(prompts_.messages.size(), 1);
        const auto& failures = prompts_.messages[0];
        QCOMPARE(failures.icon, Prompts::Icon::Warning);
        QCOMPARE(failures.title, QString("Process Status"));
        QVERIFY2(failures.text.startsWith("Process Complete\n\n"), qPrintable(failures.text));
        QVERIFY2(failures.text.contains("2 of 4"), qPrintable(failures.text));
        for (const char* name : {"empty.csv", "big.csv"}) {
            QVERIFY2(failures.text.contains(QString(name) + ": "), qPrintable(failures.text));
        }
        QVERIFY(failures.text.contains("40000"));
    }

    // Closing the window while a batch runs cancels it, the file being solved
    // included (these never end); nothing of the batch outlives the window,
    // and no temporary file is left.
    void closingDuringABatch() {
        for (const char* name : {"a.csv", "b.csv", "c.csv", "d.csv"}) {
            WriteFile(Scratch(name), EndlessBoard());
        }
        // Validation is what makes these boards endless; without it the batch might be over before
        // the window closes.
        SetPath(Scratch("a.csv"));
        SetModes(true, true);
        QTest::mouseClick(Control<QPushButton>("CmdExecute"), Qt::LeftButton);
        QVERIFY(window_->IsBusy());
        window_->close();
        // Destroying the window must stop the solve that is under way, or the test would hang or
        // leave a Solver behind for the check below to find.
        window_.reset();
        QCoreApplication::processEvents();
        QVERIFY(library_.CanUnloadNow());
        // prompts_ outlives the window, so the recorded boxes can still be read.
        QVERIFY(!ShowedComplete());
        // The run stopped leaves no temporary file of its outputs behind.
        const QStringList left = QDir(programFolder_).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : left) QVERIFY2(!name.endsWith(".tmp"), qPrintable(name));
    }

    // A folder batch whose third file never ends: "Cancel" stops it and the
    // batch. The rows of the two files before it stay, the file stopped and
    // those after it get none, a box says so before "Process Complete", and
    // the window runs the next batch as usual.
    void cancellingAFolderBatch() {
        for (const char* name : {"a.csv", "b.csv", "c.csv", "d.csv", "e.csv"}) {
            WriteFile(Scratch(name), kSmallBoard);
        }
        // The third file in the order the batch takes them is the endless one.
        QString why;
        const auto listed = FilesIn(Scratch(), &why);
        QVERIFY2(listed && listed->size() == 5, qPrintable(why));
        const BoardFile endless = listed->at(2);
        WriteFile(endless.path, EndlessBoard());
        QList<QStringList> expected = {ExpectedRow(listed->at(0).path, true, Scratch("bin")),
                                       ExpectedRow(listed->at(1).path, true, Scratch("bin"))};
        std::sort(expected.begin(), expected.end());

        auto* execute = Control<QPushButton>("CmdExecute");
        auto* cancel = Control<QPushButton>("CmdCancel");
        SetPath(Scratch("a.csv"));
        SetModes(true, true);
        QSignalSpy finished(window_.get(), &FrmMain::BatchFinished);
        QTest::mouseClick(execute, Qt::LeftButton);
        QVERIFY(cancel->isVisible());
        QVERIFY(cancel->isEnabled());
        QVERIFY(!execute->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(Control<QProgressBar>("PrgBatch")->value(), 2, 60000);
        QTest::qWait(200);  // the endless file is under way
        QVERIFY(window_->IsBusy());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(finished.wait(20000));

        QCOMPARE(Rows(), expected);
        ExpectWindowAlive();
        QVERIFY(!cancel->isVisible());
        QVERIFY(execute->isVisible());
        QCOMPARE(Control<QProgressBar>("PrgBatch")->value(), 2);
        QCOMPARE(prompts_.messages.size(), 1);
        const auto& box = prompts_.messages[0];
        QCOMPARE(box.icon, Prompts::Icon::Information);
        QCOMPARE(box.title, QString("Process Status"));
        QVERIFY2(box.text.startsWith("Process Complete\n\nThe batch was cancelled"), qPrintable(box.text));
        QVERIFY2(box.text.contains(endless.name + " was stopped"), qPrintable(box.text));
        QVERIFY2(box.text.contains("2 of 5 files"), qPrintable(box.text));

        prompts_.messages.clear();
        SetPath(listed->at(3).path);
        SetModes(false, false);
        Execute();
        QCOMPARE(Rows(), QList<QStringList>{ExpectedRow(listed->at(3).path, false, Scratch("bin"))});
        QCOMPARE(prompts_.messages.size(), 1);
        QCOMPARE(prompts_.messages[0].text, QString("Process Complete"));
    }

    // A cancel ends the batch whenever it comes: before the worker takes the
    // first file, as its run begins, or well into it.
    void cancelAtAnyMoment_data() {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("waitMs");  // between the two clicks
        // Each wait is tried with a single file and with a folder, eight rows in all.
        for (const int wait : {0, 1, 5, 50}) {
            QTest::addRow("single file, %d ms", wait) << false << wait;
            QTest::addRow("folder, %d ms", wait) << true << wait;
        }
    }

    void cancelAtAnyMoment() {
        QFETCH(bool, folder);
        QFETCH(int, waitMs);
        for (const char* name : {"a.csv", "b.csv", "c.csv"}) {
            WriteFile(Scratch(name), EndlessBoard());
        }
        SetPath(Scratch("a.csv"));
        SetModes(true, folder);
        QSignalSpy finished(window_.get(), &FrmMain::BatchFinished);
        QTest::mouseClick(Control<QPushButton>("CmdExecute"), Qt::LeftButton);
        if (waitMs > 0) QTest::qWait(waitMs);
        QTest::mouseClick(Control<QPushButton>("CmdCancel"), Qt::LeftButton);
        QVERIFY(finished.wait(20000));

        QCOMPARE(Grid()->Rows(), 1);
        ExpectWindowAlive();
        QVERIFY(!Control<QPushButton>("CmdCancel")->isVisible());
        QCOMPARE(prompts_.messages.size(), 1);
        QVERIFY2(prompts_.messages[0].text.startsWith("Process Complete\n\nThe batch was cancelled"),
                 qPrintable(prompts_.messages[0].text));
    }

    void folderModeEdges_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("completes");
        // In both rows x.csv does not exist; only the folder part of the path matters in folder
        // mode.
        QTest::newRow("folder missing") << "/nonexistent-brenlow3/sub/x.csv" << false;
        QTest::newRow("empty folder") << "empty-folder/x.csv" << true;
    }

    void folderModeEdges() {
        QFETCH(QString, path);
        QFETCH(bool, completes);
        // An absolute path is used as it is. The other is moved below the scratch folder, and only
        // its folder is created, so the batch finds nothing in it.
        if (!path.startsWith('/')) {
            QDir().mkpath(Scratch("empty-folder"));
            path = Scratch(path);
        }
        SetPath(path);
        SetModes(false, true);
        Execute();
        ExpectWindowAlive();
        QCOMPARE(Grid()->Rows(), 1);
        // One box in either case: an empty folder is a batch of no files that completes, while a
        // missing folder is an error that does not.
        QCOMPARE(prompts_.messages.size(), 1);
        QCOMPARE(ShowedComplete(), completes);
        if (!completes) {
            QCOMPARE(prompts_.messages[0].icon, Prompts::Icon::Critical);
            QVERIFY(prompts_.messages[0].text.contains("/nonexistent-brenlow3/sub"));
        }
    }

    // With failed files shown as rows, a failing file gets a row whose
    // tooltip is its error; every row knows its board file.
    void failedFilesAsRows() {
        WriteFile(Scratch("good.csv"), kSmallBoard);
        WriteFile(Scratch("big.csv"), "40000,?\r\n?,?\r\n");
        window_->SetShowFailedRows(true);
        SetPath(Scratch("good.csv"));
        SetModes(false, true);
        Execute();
        QCOMPARE(Grid()->Rows(), 3);
        QCOMPARE(Grid()->Text(1, 0), QString("big.csv"));
        QVERIFY2(Grid()->ErrorOf(1).contains("40000"), qPrintable(Grid()->ErrorOf(1)));
        QCOMPARE(Grid()->item(0, 3)->toolTip(), Grid()->ErrorOf(1));
        QCOMPARE(Grid()->PathOf(1), QDir::toNativeSeparators(Scratch("big.csv")));
        QCOMPARE(Grid()->Rows() - 1, 2);
        QCOMPARE(Rows()[1], ExpectedRow(Scratch("good.csv"), false, Scratch("bin")));
        QVERIFY(Grid()->ErrorOf(2).isEmpty());
        QCOMPARE(Grid()->PathOf(2), QDir::toNativeSeparators(Scratch("good.csv")));
        // The failures are still listed in the box, as without the rows.
        QCOMPARE(prompts_.messages.size(), 1);
        QVERIFY(prompts_.messages[0].text.contains("big.csv: "));
    }

    // A folder of many small boards: every row arrives, in the sorted order.
    void manyFilesArriveInBatches() {
        // A folder of its own, so that its files are only the 400 written here.
        const QString folder = Scratch("many");
        QDir().mkpath(folder);
        // Names that read as numbers sort as numbers.
        for (int i = 0; i < 400; ++i) WriteFile(QDir(folder).filePath(QString::number(i)), kSmallBoard);
        SetPath(QDir(folder).filePath("0"));
        SetModes(false, true);
        Execute();
        QCOMPARE(Grid()->Rows(), 401);
        // File i belongs in row i + 1, below the header. Sorted as text, "10" would come before
        // "2" and the check would fail at row 3.
        for (int i = 0; i < 400; ++i) QCOMPARE(Grid()->Text(i + 1, 0), QString::number(i));
    }

    // Names sort naturally at the end of a batch, and Rtime is each run's
    // milliseconds: no more than the batch took, and more than none for a
    // board of a million cells.
    void namesInNaturalOrderAndRunTimesInMilliseconds() {
        const QString folder = Scratch("natural");
        QDir().mkpath(folder);
        for (const char* name : {"lost.10", "lost.2", "Lost.1", "won.csv", "7"})
            WriteFile(QDir(folder).filePath(name), kSmallBoard);
        BoardGrid large(1000, 1000);
        for (int x = 1; x < 1000; x += 3) large.SetText(1, x, "1");
        WriteFile(QDir(folder).filePath("million.csv"), large.ToBytes());
        SetPath(QDir(folder).filePath("7"));
        SetModes(false, true);
        QElapsedTimer clock;
        clock.start();
        Execute();
        const qint64 took = clock.elapsed();
        QStringList names;
        for (int r = 1; r < Grid()->Rows(); ++r) names.append(Grid()->Text(r, 0));
        QCOMPARE(names, (QStringList{"7", "lost.1", "lost.2", "lost.10", "million.csv", "won.csv"}));
        for (int r = 1; r < Grid()->Rows(); ++r) {
            bool ok = false;
            const qint64 milliseconds = Grid()->Text(r, 4).toLongLong(&ok);
            QVERIFY(ok && milliseconds >= 0 && milliseconds <= took);
        }
        QVERIFY(Grid()->Text(names.indexOf("million.csv") + 1, 4).toInt() > 0);
    }

    // The main window around the batch window: export and copy of the
    // results, where the outputs go, and a row's board on a double click.
    void mainWindowResults() {
        window_.reset();
        WriteFile(Scratch("a.csv"), kSmallBoard);
        WriteFile(Scratch("b,c.csv"), kContradicted);
        QDir().mkpath(Scratch("out"));
        InterfaceWindow main(library_, Scratch("bin"), OutputPlace{Scratch("out"), true}, prompts_);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(main.windowTitle(), ExpectedCaption());
        QVERIFY2(main.statusBar()->currentMessage().contains(QDir::toNativeSeparators(Scratch("out"))),
                 qPrintable(main.statusBar()->currentMessage()));
        QVERIFY(main.statusBar()->currentMessage().contains("cannot be written"));
        FrmMain& batch = main.Batch();
        QCOMPARE(QFileInfo(batch.OutBoardFile()).absolutePath(), Scratch("out"));
        // The batch window keeps its drawn client area inside the main window.
        const qreal dx = batch.logicalDpiX();
        const qreal dy = batch.logicalDpiY();
        QVERIFY(batch.width() >= TwipsRect(0, 0, 7170, 3630, dx, dy).width());

        batch.findChild<QLineEdit*>("TxtInputDir")->setText(Scratch("a.csv"));
        batch.findChild<QCheckBox*>("ChkAnalyzeFolder")->setChecked(true);
        QSignalSpy finished(&batch, &FrmMain::BatchFinished);
        QTest::mouseClick(batch.findChild<QPushButton*>("CmdExecute"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 1, 60000);
        QVERIFY(QFile::exists(QDir(Scratch("out")).filePath("outboard.csv")));
        QVERIFY(!QFile::exists(QDir(Scratch("bin")).filePath("outboard.csv")));

        const QString csv = batch.Results()->ToCsv();
        QVERIFY(csv.startsWith("Board,Combos,KPoints,Cycles,Rtime,MsgCtr,Success,Failed\r\n"));
        QVERIFY(csv.contains("\r\na.csv,"));
        QVERIFY(csv.contains("\r\n\"b,c.csv\","));
        // File > Export results asks where, then writes the file.
        prompts_.nextSaveFile = Scratch("results.csv");
        QAction* exportAction = main.findChild<QAction*>("FileExportResults");
        QVERIFY(exportAction);
        QCOMPARE(exportAction->shortcut(), QKeySequence("Ctrl+Shift+E"));
        exportAction->trigger();
        QFile exported(Scratch("results.csv"));
        QVERIFY(exported.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(exported.readAll()), csv);
        QVERIFY(!main.ExportResults(Scratch("missing/results.csv")));
        QVERIFY(prompts_.messages.back().text.contains("missing"));
        // Through a symbolic link: the link stays, and its target, a file of
        // two hard links, gets the table under both names.
        WriteFile(Scratch("kept-results.csv"), "old");
        QVERIFY(::link(QFile::encodeName(Scratch("kept-results.csv")).constData(),
                       QFile::encodeName(Scratch("results-again.csv")).constData()) == 0);
        QVERIFY(QFile::link("kept-results.csv", Scratch("results-link.csv")));
        QVERIFY(main.ExportResults(Scratch("results-link.csv")));
        QVERIFY(QFileInfo(Scratch("results-link.csv")).isSymLink());
        for (const char* name : {"kept-results.csv", "results-again.csv"}) {
            QFile written(Scratch(name));
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(written.readAll()), csv);
        }

        QGuiApplication::clipboard()->clear();
        QAction* copy = main.findChild<QAction*>("EditCopyResults");
        QCOMPARE(copy->shortcut(), QKeySequence(QKeySequence::Copy));
        copy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), csv);

        // A double click on a row shows its board.
        BoardWindow* board = nullptr;
        const int row = batch.Results()->Text(1, 0) == "a.csv" ? 0 : 1;
        emit batch.Results()->cellDoubleClicked(row, 0);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<BoardWindow*>(widget)) board = found;
        }
        QVERIFY(board);
        QCOMPARE(board->windowTitle(), QString("a.csv[*]"));
        QVERIFY(board->close());
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.close();
    }

    // Board files dropped on the main window open in board views; anything
    // else is refused.
    void droppingBoardFiles() {
        window_.reset();
        const QString a = WriteFile(Scratch("a.csv"), kSmallBoard);
        const QString b = WriteFile(Scratch("b.csv"), kContradicted);
        InterfaceWindow main(library_, Scratch("bin"), OutputPlace{Scratch("bin"), false}, prompts_);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Titles of the board views on screen. They are sorted because topLevelWidgets() promises
        // no order, and hidden ones are left out because a closed window may still exist until its
        // deletion is handled.
        auto boards = [] {
            QStringList titles;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* board = qobject_cast<BoardWindow*>(widget); board && board->isVisible())
                    titles.append(board->windowTitle());
            }
            titles.sort();
            return titles;
        };

        QMimeData folder;
        // The scratch folder is a local path too, but not a board file.
        folder.setUrls({QUrl::fromLocalFile(Scratch())});
        QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &folder, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&main, &refused);
        QVERIFY(!refused.isAccepted());

        // The events keep only a pointer to the data, so it has to live until the last of them is
        // sent.
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
        // A drop follows an accepted enter, as in a real drag. sendEvent() delivers at once, so
        // the result can be read on the next line.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&main, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&main, &drop);
        QCOMPARE(boards(), (QStringList{"a.csv[*]", "b.csv[*]"}));

        // Closing the main window closes the board views with it.
        QVERIFY(main.close());
        // They are already off the screen here, before the deletions that the next line carries
        // out.
        QCOMPARE(boards(), QStringList());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Supplies main() with a QApplication. The class is declared in a .cpp file, so the code moc
// generates for it has to be included after it.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
