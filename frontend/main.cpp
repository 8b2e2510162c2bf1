// Interface: the desktop front end of the Brenlow3 solver. It loads
// libbrenlow3.so from its own folder (or, installed, from the library folder
// beside it) and opens the window; board files named on the command line
// open in board views. `Interface --print-library` only says which library
// it would load (for installation checks), and ends.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <cstring>

#include "board_window.hpp"
#include "desktop.hpp"
#include "interface_window.hpp"
#include "probability_library.hpp"
#include "prompts.hpp"
#include "solver_library.hpp"

#ifndef BRENLOW3_RELATIVE_LIBDIR
#define BRENLOW3_RELATIVE_LIBDIR ""
#endif

namespace {

QStringList Candidates() {
    return interface::LibraryCandidates(QCoreApplication::applicationDirPath(),
                                        QStringLiteral(BRENLOW3_RELATIVE_LIBDIR));
}

// Says which library the program would load, without a display.
int PrintLibrary(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    interface::SolverLibrary library;
    for (const QString& path : Candidates()) {
        if (library.Load(path)) {
            std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
            return 0;
        }
        std::fprintf(stderr, "Interface: %s\n", qPrintable(library.ErrorString()));
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--print-library") == 0) return PrintLibrary(argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brenlow3"));
    QCoreApplication::setApplicationName(QStringLiteral("Interface"));
    QGuiApplication::setDesktopFileName(QStringLiteral("brenlow3-interface"));
    QApplication::setWindowIcon(interface::AppIcon());

    interface::WidgetPrompts prompts;
    interface::SolverLibrary library;  // outlives the windows and their runs
    const QString folder = QCoreApplication::applicationDirPath();
    const interface::OutputPlace outputs = interface::ChooseOutputFolder(
        folder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // The probability module is optional: without it there is no probability layer.
    interface::ProbabilityLibrary probabilities;
    for (const QString& path : Candidates()) {
        const QString module = interface::ProbabilityLibrary::PathIn(QFileInfo(path).absolutePath());
        if (probabilities.Load(module)) break;
    }
    auto window = interface::OpenInterface(library, Candidates(), folder, outputs, prompts,
                                           probabilities.IsLoaded() ? &probabilities : nullptr);
    if (!window) return 1;
    window->show();
    // The board files named on the command line, each in a view of its own.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (const QString& path : arguments) window->OpenBoard(QDir::current().absoluteFilePath(path));
    const int status = app.exec();
    // The board views go before the libraries their analyses use.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<interface::BoardWindow*>(widget)) delete widget;
    }
    window.reset();
    return status;
}
