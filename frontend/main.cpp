// Interface: the desktop front end of the Brenlow3 solver. It loads
// libbrenlow3.so from its own folder and opens the window.
#include <QApplication>

#include "frm_main.hpp"
#include "prompts.hpp"
#include "solver_library.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    interface::WidgetPrompts prompts;
    interface::SolverLibrary library;  // outlives the window and its batch
    const QString folder = QCoreApplication::applicationDirPath();
    auto window = interface::OpenInterface(library, interface::SolverLibrary::PathIn(folder),
                                           folder, prompts);
    if (!window) return 1;
    window->show();
    return app.exec();
}
