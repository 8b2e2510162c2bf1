// The board view on a large board, as a person would open it: the window
// shown, the board read, solved, counted with its mine total and drawn. Prints
// the time from the opening to the probabilities shown and the process's peak
// memory, to hold beside `brenlow3 probabilities --mines T BOARD.csv` under
// /usr/bin/time:
//   interface_big_board BOARD.csv [MINES]
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSpinBox>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

#include "board_canvas.hpp"
#include "board_window.hpp"
#include "probability_library.hpp"
#include "prompts.hpp"
#include "solver_library.hpp"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: interface_big_board BOARD.csv [MINES]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    interface::SolverLibrary library;
    interface::ProbabilityLibrary probabilities;
    if (!library.Load(interface::SolverLibrary::PathIn(BRENLOW3_LIBRARY_DIR)) ||
        !probabilities.Load(interface::ProbabilityLibrary::PathIn(BRENLOW3_LIBRARY_DIR))) {
        std::fprintf(stderr, "interface_big_board: the libraries could not be loaded\n");
        return 1;
    }
    interface::WidgetPrompts prompts;
    QElapsedTimer clock;
    clock.start();
    {
        interface::BoardWindow window(library, prompts, nullptr, &probabilities);
        window.resize(1600, 1000);
        window.show();
        QSignalSpy counted(&window, &interface::BoardWindow::ProbabilitiesShown);
        if (argc == 3) {
            window.findChild<QSpinBox*>(QStringLiteral("MineTotal"))->setValue(std::atoi(argv[2]));
            window.findChild<QCheckBox*>(QStringLiteral("UseMineTotal"))->setChecked(true);
        }
        if (!window.Open(QString::fromLocal8Bit(argv[1]))) return 1;
        if (!counted.wait(600000)) {
            std::fprintf(stderr, "interface_big_board: no probabilities within ten minutes\n");
            return 1;
        }
        QCoreApplication::processEvents();
        window.repaint();
        const qint64 shown = clock.elapsed();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const auto* total = window.findChild<QCheckBox*>(QStringLiteral("UseMineTotal"));
        std::printf("probabilities shown after %lld ms; peak memory %.1f MiB; %zu classes of cells "
                    "(mine total %s)\n",
                    static_cast<long long>(shown), double(usage.ru_maxrss) / 1024.0,
                    window.Model().Probabilities().Classes().size(),
                    total->isChecked()
                        ? qPrintable(window.findChild<QSpinBox*>(QStringLiteral("MineTotal"))->text())
                        : "none");
        window.Model().UndoStack()->setClean();
    }
    return 0;
}
