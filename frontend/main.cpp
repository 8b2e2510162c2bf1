// Interface: the desktop front end of the Brenlow3 solver. It loads
// libbrenlow3.so from its own folder (or, installed, from the library folder
// beside it) and opens the window; board files named on the command line
// open in board views. `Interface --print-library` only says which library
// it would load (for installation checks), and ends; `Interface
// --export-image OUT.png ... BOARD.csv` draws a board offscreen (see
// image_command.hpp), and ends.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <cstring>

#include "board_window.hpp"
#include "desktop.hpp"
#include "image_command.hpp"
#include "interface_window.hpp"
#include "advice_library.hpp"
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

// Says which library the program would load, without a display; the
// candidates tried before it are no failure, and are named only when none
// loads.
int PrintLibrary(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    interface::SolverLibrary library;
    QStringList errors;
    for (const QString& path : Candidates()) {
        if (library.Load(path)) {
            std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
            return 0;
        }
        errors.append(library.ErrorString());
    }
    for (const QString& error : errors) std::fprintf(stderr, "Interface: %s\n", qPrintable(error));
    return 1;
}

// The probability and advice modules beside the library that loaded, when
// they are there.
void LoadModules(const QString& libraryPath, interface::ProbabilityLibrary& probabilities,
                 interface::AdviceLibrary& advice) {
    const QString folder = QFileInfo(libraryPath).absolutePath();
    probabilities.Load(interface::ProbabilityLibrary::PathIn(folder));
    advice.Load(interface::AdviceLibrary::PathIn(folder));
}

// Draws a board offscreen into an image file, without a window.
int ExportImage(int argc, char** argv) {
    // Widgets draw the legend: a QApplication, on the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString error;
    const auto command = interface::ParseImageCommand(QCoreApplication::arguments(), &error);
    if (!command) {
        std::fprintf(stderr, "Interface: %s\n%s\n", qPrintable(error), interface::kImageUsage);
        return 2;
    }
    interface::SolverLibrary library;
    QString loaded;
    QStringList errors;
    for (const QString& path : Candidates()) {
        if (library.Load(path)) {
            loaded = path;
            break;
        }
        errors.append(library.ErrorString());
    }
    if (loaded.isEmpty()) {
        std::fprintf(stderr, "Interface: the solver library could not be loaded: %s\n",
                     qPrintable(errors.value(0)));
        return 1;
    }
    interface::ProbabilityLibrary probabilities;
    interface::AdviceLibrary advice;
    LoadModules(loaded, probabilities, advice);
    if (!interface::RunImageCommand(*command, library, &probabilities, &advice, &error)) {
        std::fprintf(stderr, "Interface: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--print-library") == 0) return PrintLibrary(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--export-image") == 0) return ExportImage(argc, argv);
    }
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
    // The probability and advice modules are optional: without them there is
    // no probability layer, no advice layer.
    interface::ProbabilityLibrary probabilities;
    interface::AdviceLibrary advice;
    for (const QString& path : Candidates()) {
        const QString module = interface::ProbabilityLibrary::PathIn(QFileInfo(path).absolutePath());
        if (probabilities.Load(module)) break;
    }
    for (const QString& path : Candidates()) {
        if (advice.Load(interface::AdviceLibrary::PathIn(QFileInfo(path).absolutePath()))) break;
    }
    auto window = interface::OpenInterface(library, Candidates(), folder, outputs, prompts,
                                           probabilities.IsLoaded() ? &probabilities : nullptr,
                                           advice.IsLoaded() ? &advice : nullptr);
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
