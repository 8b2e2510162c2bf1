// The pieces the window is made of: the generic sort of the results table,
// the file-system helpers, the twips, and the loading of the solver library.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSet>
#include <QStandardPaths>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "desktop.hpp"
#include "file_system.hpp"
#include "frm_main.hpp"
#include "interface_window.hpp"
#include "recording_prompts.hpp"
#include "results_grid.hpp"
#include "solver_library.hpp"
#include "twips.hpp"

using namespace interface;

namespace {

// The file is closed on return, so its content is on disk for the caller's next step. A failed
// check marks the running test as failed but leaves only this helper; the caller goes on.
void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

}  // namespace

// Each test builds its own grid, folder or library object, so they can run alone and in any order.
// Those with a partner ending in _data run once for each row, and QFETCH reads the row's columns
// by name. Only recentFiles() touches state that outlives it, and it clears that before and after.
class PartsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void genericOrder_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        // The column "order" holds the expected sign of comparing a with b. As texts, "10" would
        // come before "9"; as numbers it comes after.
        QTest::newRow("numbers as numbers") << "9"
                                            << "10" << -1;
        QTest::newRow("numbers the other way") << "10"
                                               << "9" << 1;
        QTest::newRow("fractions") << "2.5"
                                   << "10" << -1;
        QTest::newRow("negative") << "-1"
                                  << "0" << -1;
        // An exponent is read as part of the number: 1e3 is 1000, which is above 999.
        QTest::newRow("exponent") << "1e3"
                                  << "999" << 1;
        QTest::newRow("blanks around a number") << " 7 "
                                                << "7" << 0;
        QTest::newRow("equal numbers in other spellings") << "7.0"
                                                          << "7" << 0;
        QTest::newRow("number before text") << "10"
                                            << "abc" << -1;
        QTest::newRow("text after number") << "a.csv"
                                           << "99" << 1;
        // Neither name is a number as a whole, so they are compared character by character, and
        // the "1" after "board" comes before the "9". The natural order puts the same pair the
        // other way round.
        QTest::newRow("texts as texts") << "board10.csv"
                                        << "board9.csv" << -1;
        QTest::newRow("texts equal") << "x.csv"
                                     << "x.csv" << 0;
        // "inf" is a spelling that number parsers often accept. Here it has to count as text and
        // so come after every number.
        QTest::newRow("not finite is text") << "inf"
                                            << "5" << 1;
        // Digits at the front do not make a name a number: "10.csv" is text and precedes "9.csv"
        // because "1" precedes "9".
        QTest::newRow("name with a number in it") << "10.csv"
                                                  << "9.csv" << -1;
    }

    void genericOrder() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const int got = ResultsGrid::CompareGeneric(a, b);
        // Only the sign is part of the contract. This expression maps a result of 7 to 1 and one
        // of -7 to -1, so the comparison may return any size of number.
        QCOMPARE((got > 0) - (got < 0), order);
        // Swapping the arguments must flip the sign. A sort relies on this, and a comparison that
        // breaks it can give a different order for the same rows.
        const int back = ResultsGrid::CompareGeneric(b, a);
        QCOMPARE((back > 0) - (back < 0), -order);
    }

    void naturalOrder_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        // The digits at the same place are compared by value: 2 is below 10, although the
        // character "2" comes after "1".
        QTest::newRow("runs of digits by value") << "lost.2" << "lost.10" << -1;
        QTest::newRow("in the middle") << "board9.csv" << "board10.csv" << -1;
        // Without such a tie-break the two different names would compare as equal. As texts, "0"
        // comes before "7", so a007 goes first.
        QTest::newRow("leading zeros") << "a007" << "a7" << -1;  // equal values: the generic order decides
        QTest::newRow("case apart") << "Lost.1" << "lost.2" << -1;
        QTest::newRow("numbers first, as numbers") << "10" << "9" << 1;
        QTest::newRow("numbers before texts") << "10" << "a" << -1;
        QTest::newRow("a prefix first") << "lost" << "lost.1" << -1;
        QTest::newRow("texts") << "alpha.csv" << "beta.csv" << -1;
        QTest::newRow("equal") << "x1.csv" << "x1.csv" << 0;
        // The first run has 21 digits, more than a 64-bit integer holds, so runs must not be
        // converted to one before they are compared.
        QTest::newRow("long runs") << "f123456789012345678901" << "f99" << 1;
    }

    void naturalOrder() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const int got = ResultsGrid::CompareNatural(a, b);
        QCOMPARE((got > 0) - (got < 0), order);
        const int back = ResultsGrid::CompareNatural(b, a);
        QCOMPARE((back > 0) - (back < 0), -order);
    }

    // The header stays on top, rows move whole, and rows with equal keys keep
    // the order in which they were appended.
    void sortMovesWholeRowsBelowTheHeader() {
        ResultsGrid grid;
        grid.Reset({{"Board", 1400}, {"Combos", 750}});
        // The key "9" appears twice, with 3 and 5 in the second column to tell the rows apart.
        // Only a stable sort keeps 3 before 5.
        const QList<QStringList> appended = {
            {"zeta.csv", "1"}, {"10", "2"}, {"9", "3"}, {"alpha.csv", "4"}, {"9", "5"},
        };
        for (const QStringList& row : appended) grid.AppendRow(row);
        grid.SortGenericAscending(0, 0);
        // Five rows and the header, which counts as row 0.
        QCOMPARE(grid.Rows(), 6);
        QCOMPARE(grid.Text(0, 0), QString("Board"));
        QCOMPARE(grid.Text(0, 1), QString("Combos"));
        const QList<QStringList> sorted = {
            {"9", "3"}, {"9", "5"}, {"10", "2"}, {"alpha.csv", "4"}, {"zeta.csv", "1"},
        };
        for (int r = 0; r < sorted.size(); ++r) {
            QCOMPARE(grid.Text(r + 1, 0), sorted[r][0]);
            QCOMPARE(grid.Text(r + 1, 1), sorted[r][1]);
        }
        grid.Reset({{"Board", 1400}, {"Combos", 750}});
        // Reset() drops the rows and leaves just the new header.
        QCOMPARE(grid.Rows(), 1);
    }

    // A click on a header sorts by that column in generic order; a second
    // click reverses it; equal keys keep their order and every row moves
    // whole, with its file.
    void headerClickSorts() {
        ResultsGrid grid;
        grid.Reset({{"Board", 1400}, {"Combos", 750}, {"Rtime", 650}});
        // Each entry holds the cell texts, the path of the board and an error text. The path and
        // the error are not shown as columns here, so they could get lost if a sort moved only the
        // texts.
        grid.AppendRows({
            {{"b.csv", "10", "1"}, "/x/b.csv", ""},
            {{"a.csv", "9", "1"}, "/x/a.csv", ""},
            {{"c.csv", "100", "0"}, "/x/c.csv", ""},
            {{"d.csv", "x", "1"}, "/x/d.csv", "it failed"},
        });
        grid.resize(600, 300);
        // The header has to be laid out and on screen before its section positions are right and a
        // click can reach it.
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QHeaderView* header = grid.horizontalHeader();
        auto click = [&](int column) {
            // Aims at the middle of the section, because near an edge the header would take the
            // press as the start of a resize.
            const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        };
        auto column = [&](int c) {
            QStringList texts;
            // Starts at 1 to leave out the header row.
            for (int r = 1; r < grid.Rows(); ++r) texts.append(grid.Text(r, c));
            return texts;
        };
        click(1);
        // The column sorts as numbers, 9 before 10 before 100, and the text "x" comes after them.
        QCOMPARE(column(1), (QStringList{"9", "10", "100", "x"}));
        QCOMPARE(column(0), (QStringList{"a.csv", "b.csv", "c.csv", "d.csv"}));
        // Row 2 now shows "10", which belongs to b.csv, so its path has moved along with its
        // cells. The error of d.csv has likewise gone to row 4.
        QCOMPARE(grid.PathOf(2), QString("/x/b.csv"));
        QCOMPARE(grid.ErrorOf(4), QString("it failed"));
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        click(1);
        QCOMPARE(column(1), (QStringList{"x", "100", "10", "9"}));
        QCOMPARE(grid.PathOf(1), QString("/x/d.csv"));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // Another column starts ascending; rows of equal keys keep their order.
        click(2);
        QCOMPARE(column(2), (QStringList{"0", "1", "1", "1"}));
        // Before this click the order was d, c, b, a. Only c has 0 and moves to the front; d, b
        // and a share the key 1 and stay as the descending sort left them, not as they were
        // appended.
        QCOMPARE(column(0), (QStringList{"c.csv", "d.csv", "b.csv", "a.csv"}));
        QCOMPARE(grid.Text(0, 2), QString("Rtime"));

        // A double click on a row asks for its board.
        QSignalSpy requested(&grid, &ResultsGrid::BoardRequested);
        // The row numbers of this signal leave out the header, unlike those of Text() and
        // PathOf(). The rows are now c, d, b, a, so row 2 of the signal is b.csv, which PathOf()
        // would call row 3.
        emit grid.cellDoubleClicked(2, 0);
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested[0][0].toString(), QString("/x/b.csv"));
    }

    void resultsAsCsv_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "a.csv" << "a.csv";
        QTest::newRow("comma quoted") << "a,b.csv" << "\"a,b.csv\"";
        // A field with a quote in it is wrapped in quotes and each inner quote is doubled, so "hi"
        // becomes ""hi"" inside the outer pair.
        QTest::newRow("quote doubled") << "say \"hi\".csv" << "\"say \"\"hi\"\".csv\"";
        QTest::newRow("line end quoted") << "a\nb" << "\"a\nb\"";
        // Blanks alone do not call for quotes, and they are not trimmed.
        QTest::newRow("blanks kept") << " x " << " x ";
    }

    void resultsAsCsv() {
        QFETCH(QString, name);
        QFETCH(QString, field);
        ResultsGrid grid;
        grid.Reset({{"Board", 1400}, {"Combos", 750}});
        grid.AppendRow({name, "-5"});
        // Every line, the last one too, ends in a carriage return and a line feed, and the header
        // is the first line.
        QCOMPARE(grid.ToCsv(), "Board,Combos\r\n" + field + ",-5\r\n");
        grid.Reset({{"Board", 1400}, {"Combos", 750}});
        QCOMPARE(grid.ToCsv(), QString("Board,Combos\r\n"));
    }

    void outputFolder() {
        QTemporaryDir dir;
        const OutputPlace writable = ChooseOutputFolder(dir.path(), dir.filePath("data"));
        QCOMPARE(writable.folder, dir.path());
        QVERIFY(!writable.fallback);
        // Whether a folder can be written may be found out by creating a file in it. Hidden files
        // are listed too, so that a trial file with a leading dot would also show up.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());  // no probe left
        // A folder that cannot be written (here: below a file, so it cannot
        // even exist) sends the outputs to the data folder, made on the way.
        WriteFile(dir.filePath("file"), "x");
        // The first choice lies below a regular file, so it fails even for a user whom permissions
        // do not stop, such as root.
        const OutputPlace fallback =
            ChooseOutputFolder(dir.filePath("file/bin"), dir.filePath("data/Interface"));
        QCOMPARE(fallback.folder, dir.filePath("data/Interface"));
        QVERIFY(fallback.fallback);
        // Neither "data" nor "data/Interface" existed before, so the whole path has to be made and
        // not just its last folder.
        QVERIFY(QFileInfo(fallback.folder).isDir());
    }

    void libraryCandidates() {
        // Without a library folder the only candidate is the one next to the program.
        QCOMPARE(LibraryCandidates("/opt/b/bin", ""), QStringList{"/opt/b/bin/libbrenlow3.so"});
        // A relative library folder is taken from the program's folder and cleaned: /opt/b/bin
        // with ../lib gives /opt/b/lib. The order matters as well: the file next to the program
        // comes first, and the name with a version comes last.
        QCOMPARE(LibraryCandidates("/opt/b/bin", "../lib/x86_64-linux-gnu"),
                 (QStringList{"/opt/b/bin/libbrenlow3.so", "/opt/b/lib/x86_64-linux-gnu/libbrenlow3.so",
                              "/opt/b/lib/x86_64-linux-gnu/libbrenlow3.so.3"}));
    }

    void recentFiles() {
        // The list is kept in the settings, which outlast the test, so entries from an earlier run
        // would upset the counts below.
        QSettings().remove("recentFiles");
        for (int i = 0; i < 10; ++i) AddRecentFile(QString("/b/%1.csv").arg(i));
        // This file is already in the list, so it moves to the front and is not added twice. The
        // order becomes 5, 9, 8, 7, 6, 4 and so on down to 0, and the limit cuts off the oldest,
        // 0.
        AddRecentFile("/b/5.csv");
        const QStringList files = RecentFiles();
        QCOMPARE(files.size(), kRecentFilesKept);
        QCOMPARE(files.front(), QString("/b/5.csv"));
        QCOMPARE(files[1], QString("/b/9.csv"));
        QCOMPARE(files.count("/b/5.csv"), 1);
        QVERIFY(!files.contains("/b/0.csv"));
        QSettings().remove("recentFiles");
    }

    void twips_data() {
        QTest::addColumn<int>("twips");
        QTest::addColumn<qreal>("dpi");
        QTest::addColumn<int>("pixels");
        // There are 1440 twips to the inch, so the pixels are twips x dpi / 1440.
        QTest::newRow("15 twips a pixel at 96 dpi") << 15 << 96.0 << 1;
        QTest::newRow("client width") << 7170 << 96.0 << 478;
        // 1400 / 15 is 93.33, which gives 93 whole pixels.
        QTest::newRow("Board column") << 1400 << 96.0 << 93;
        QTest::newRow("one inch") << 1440 << 96.0 << 96;
        QTest::newRow("scaled at 144 dpi") << 1400 << 144.0 << 140;
        // 375 x 120 / 1440 is 31.25, which gives 31.
        QTest::newRow("scaled at 120 dpi") << 375 << 120.0 << 31;
    }

    void twips() {
        QFETCH(int, twips);
        QFETCH(qreal, dpi);
        QFETCH(int, pixels);
        QCOMPARE(TwipsToPixels(twips, dpi), pixels);
    }

    void parentFolderName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("parent");
        QTest::newRow("file") << "/a/b/c.csv"
                              << "/a/b";
        QTest::newRow("folder gives the folder above") << "/a/b"
                                                       << "/a";
        // A separator at the end does not count as a level of its own, so this gives the same as
        // "/a/b".
        QTest::newRow("trailing separator") << "/a/b/"
                                            << "/a";
        QTest::newRow("just below the root") << "/x"
                                             << "/";
        // A name without a folder gives an empty text and not ".", which QFileInfo::path() would
        // return.
        QTest::newRow("bare name") << "c.csv"
                                   << "";
        QTest::newRow("relative") << "rel/c.csv"
                                  << "rel";
    }

    void parentFolderName() {
        QFETCH(QString, path);
        QFETCH(QString, parent);
        QCOMPARE(ParentFolderName(path), parent);
    }

    void filesOfAFolder() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteFile(dir.filePath("a.csv"), "1,?\r\n");
        WriteFile(dir.filePath("notes.txt"), "text");
        // Hidden files belong to the result, although QDir leaves them out unless asked.
        WriteFile(dir.filePath(".hidden"), "1,?\r\n");
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        // This file must not turn up: the listing takes neither the folder "sub" nor what is
        // inside it.
        WriteFile(dir.filePath("sub/inner.csv"), "1,?\r\n");

        QString error;
        const auto files = FilesIn(dir.path(), &error);
        QVERIFY(files);
        QSet<QString> names;
        for (const BoardFile& file : *files) {
            names.insert(file.name);
            QCOMPARE(file.path, QDir(dir.path()).filePath(file.name));
        }
        // Files are listed whatever their suffix. They are compared as a set, so the test does not
        // depend on the order in which they come.
        QCOMPARE(names, (QSet<QString>{"a.csv", "notes.txt", ".hidden"}));

        QVERIFY(!FilesIn(dir.filePath("missing"), &error));
        QVERIFY(!error.isEmpty());
        // A path that exists but is a folder is refused, with a message that says so.
        QVERIFY(!FileAt(dir.filePath("sub"), &error));
        QVERIFY(error.contains("folder"));
        const auto file = FileAt(dir.filePath("a.csv"), &error);
        QVERIFY(file);
        QCOMPARE(file->name, QString("a.csv"));
    }

    void loadingTheLibrary_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("inError");
        QTest::newRow("the library") << SolverLibrary::PathIn(BRENLOW3_LIBRARY_DIR) << true << "";
        QTest::newRow("missing") << "/nonexistent/libbrenlow3.so" << false
                                 << "/nonexistent/libbrenlow3.so";
        QTest::newRow("no entries") << FAKE_NO_ENTRIES << false << "Brenlow3CreateObject";
        // This library has both entries, but its create function answers kClassNotAvailable.
        // Load() can notice that only by trying to create a Solver, not by looking up the names.
        QTest::newRow("no Solver class") << FAKE_REFUSING << false << "does not create a Solver";
        // The empty path is a marker: loadingTheLibrary() then writes a text file under the
        // library's name into its own temporary folder and loads that.
        QTest::newRow("not a library") << QString() << false << "";
    }

    void loadingTheLibrary() {
        QFETCH(QString, path);
        QFETCH(bool, loads);
        QFETCH(QString, inError);
        QTemporaryDir dir;
        if (path.isEmpty()) {
            path = SolverLibrary::PathIn(dir.path());
            WriteFile(path, "this is text, not a shared library\n");
        }
        SolverLibrary library;
        QCOMPARE(library.Load(path), loads);
        QCOMPARE(library.IsLoaded(), loads);
        if (!loads) {
            QVERIFY(!library.ErrorString().isEmpty());
            QVERIFY2(library.ErrorString().contains(inError), qPrintable(library.ErrorString()));
            QString error;
            // After a failed load, asking for a Solver has to fail with a message and not call
            // into a library that is not there.
            QVERIFY(!library.CreateSolver(&error));
            QVERIFY(!error.isEmpty());
            return;
        }
        QVERIFY(library.CanUnloadNow());  // the check at loading released its Solver
        QString error;
        SolverRef solver = library.CreateSolver(&error);
        QVERIFY(solver);
        // A living Solver keeps the library in use. Once the last reference is released it may be
        // unloaded again, which shows that the count of objects goes back down.
        QVERIFY(!library.CanUnloadNow());
        solver.reset();
        QVERIFY(library.CanUnloadNow());
    }

    // A missing or wrong library is a message at start, not a window and not
    // a crash.
    void startWithoutTheLibrary() {
        QTemporaryDir dir;
        RecordingPrompts prompts;
        {
            SolverLibrary library;
            const QString missing = SolverLibrary::PathIn(dir.path());
            // OpenInterface() reports the failure itself through the prompts and returns no
            // window, so its caller has no message to add.
            QVERIFY(!OpenInterface(library, missing, dir.path(), prompts));
            QCOMPARE(prompts.messages.size(), 1);
            QCOMPARE(prompts.messages[0].icon, Prompts::Icon::Critical);
            QVERIFY(prompts.messages[0].text.contains(missing));
        }
        {
            SolverLibrary library;
            QVERIFY(!OpenInterface(library, FAKE_REFUSING, dir.path(), prompts));
            // The same prompts serve all three starts, so the count goes on from 1 to 2.
            QCOMPARE(prompts.messages.size(), 2);
        }
        SolverLibrary library;
        // The window is declared after the library and is therefore destroyed before it. Keep this
        // order, as the window was opened with a reference to that library.
        auto window = OpenInterface(library, SolverLibrary::PathIn(BRENLOW3_LIBRARY_DIR),
                                    dir.path(), prompts);
        QVERIFY(window);
        // Still two messages: a start that works shows none.
        QCOMPARE(prompts.messages.size(), 2);
    }
};

QTEST_MAIN(PartsTest)
#include "parts_test.moc"
