// The pieces the window is made of: the generic sort of the results table,
// the file-system helpers, the twips, and the loading of the solver library.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "file_system.hpp"
#include "frm_main.hpp"
#include "interface_window.hpp"
#include "recording_prompts.hpp"
#include "results_grid.hpp"
#include "solver_library.hpp"
#include "twips.hpp"

using namespace interface;

namespace {

void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

}  // namespace

class PartsTest : public QObject {
    Q_OBJECT

private slots:
    void genericOrder_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("numbers as numbers") << "9"
                                            << "10" << -1;
        QTest::newRow("numbers the other way") << "10"
                                               << "9" << 1;
        QTest::newRow("fractions") << "2.5"
                                   << "10" << -1;
        QTest::newRow("negative") << "-1"
                                  << "0" << -1;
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
        QTest::newRow("texts as texts") << "board10.csv"
                                        << "board9.csv" << -1;
        QTest::newRow("texts equal") << "x.csv"
                                     << "x.csv" << 0;
        QTest::newRow("not finite is text") << "inf"
                                            << "5" << 1;
        QTest::newRow("name with a number in it") << "10.csv"
                                                  << "9.csv" << -1;
    }

    void genericOrder() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const int got = ResultsGrid::CompareGeneric(a, b);
        QCOMPARE((got > 0) - (got < 0), order);
        const int back = ResultsGrid::CompareGeneric(b, a);
        QCOMPARE((back > 0) - (back < 0), -order);
    }

    // The header stays on top, rows move whole, and rows with equal keys keep
    // the order in which they were appended.
    void sortMovesWholeRowsBelowTheHeader() {
        ResultsGrid grid;
        grid.Reset({{"Board", 1400}, {"Combos", 750}});
        const QList<QStringList> appended = {
            {"zeta.csv", "1"}, {"10", "2"}, {"9", "3"}, {"alpha.csv", "4"}, {"9", "5"},
        };
        for (const QStringList& row : appended) grid.AppendRow(row);
        grid.SortGenericAscending(0, 0);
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
        QCOMPARE(grid.Rows(), 1);
    }

    void twips_data() {
        QTest::addColumn<int>("twips");
        QTest::addColumn<qreal>("dpi");
        QTest::addColumn<int>("pixels");
        QTest::newRow("15 twips a pixel at 96 dpi") << 15 << 96.0 << 1;
        QTest::newRow("client width") << 7170 << 96.0 << 478;
        QTest::newRow("Board column") << 1400 << 96.0 << 93;
        QTest::newRow("one inch") << 1440 << 96.0 << 96;
        QTest::newRow("scaled at 144 dpi") << 1400 << 144.0 << 140;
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
        QTest::newRow("trailing separator") << "/a/b/"
                                            << "/a";
        QTest::newRow("just below the root") << "/x"
                                             << "/";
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
        WriteFile(dir.filePath(".hidden"), "1,?\r\n");
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        WriteFile(dir.filePath("sub/inner.csv"), "1,?\r\n");

        QString error;
        const auto files = FilesIn(dir.path(), &error);
        QVERIFY(files);
        QSet<QString> names;
        for (const BoardFile& file : *files) {
            names.insert(file.name);
            QCOMPARE(file.path, QDir(dir.path()).filePath(file.name));
        }
        QCOMPARE(names, (QSet<QString>{"a.csv", "notes.txt", ".hidden"}));

        QVERIFY(!FilesIn(dir.filePath("missing"), &error));
        QVERIFY(!error.isEmpty());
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
        QTest::newRow("no Solver class") << FAKE_REFUSING << false << "does not create a Solver";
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
            QVERIFY(!library.CreateSolver(&error));
            QVERIFY(!error.isEmpty());
            return;
        }
        QVERIFY(library.CanUnloadNow());  // the check at loading released its Solver
        QString error;
        SolverRef solver = library.CreateSolver(&error);
        QVERIFY(solver);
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
            QVERIFY(!OpenInterface(library, missing, dir.path(), prompts));
            QCOMPARE(prompts.messages.size(), 1);
            QCOMPARE(prompts.messages[0].icon, Prompts::Icon::Critical);
            QVERIFY(prompts.messages[0].text.contains(missing));
        }
        {
            SolverLibrary library;
            QVERIFY(!OpenInterface(library, FAKE_REFUSING, dir.path(), prompts));
            QCOMPARE(prompts.messages.size(), 2);
        }
        SolverLibrary library;
        auto window = OpenInterface(library, SolverLibrary::PathIn(BRENLOW3_LIBRARY_DIR),
                                    dir.path(), prompts);
        QVERIFY(window);
        QCOMPARE(prompts.messages.size(), 2);
    }
};

QTEST_MAIN(PartsTest)
#include "parts_test.moc"
