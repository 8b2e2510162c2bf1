// Interface: the desktop front end of the Brenlow3 solver. It loads
// libbrenlow3.so from its own folder (or, installed, from the library folder
// beside it) and opens the window; board files named on the command line
// open in board views.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include "board_window.hpp"
#include "desktop.hpp"
#include "interface_window.hpp"
#include "prompts.hpp"
#include "solver_library.hpp"

#ifndef BRENLOW3_RELATIVE_LIBDIR
#define BRENLOW3_RELATIVE_LIBDIR ""
#endif

int main(int argc, char** argv) {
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
    auto window = interface::OpenInterface(
        library, interface::LibraryCandidates(folder, QStringLiteral(BRENLOW3_RELATIVE_LIBDIR)),
        folder, outputs, prompts);
    if (!window) return 1;
    window->show();
    // The board files named on the command line, each in a view of its own.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (const QString& path : arguments) window->OpenBoard(QDir::current().absoluteFilePath(path));
    return app.exec();
}
