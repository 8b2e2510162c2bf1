// The program's main window: FrmMain, the batch window, as its client area,
// with a menu bar (board views, export and copy of the results, the outputs'
// folder) and a status bar saying where the outputs go. Board files dropped
// on it open in board views.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <memory>

#include "desktop.hpp"

namespace interface {

class BoardWindow;
class FrmMain;
class AdviceLibrary;
class ProbabilityLibrary;
class Prompts;
class SolverLibrary;

class InterfaceWindow : public QMainWindow {
    Q_OBJECT

public:
    InterfaceWindow(const SolverLibrary& library, const QString& programFolder,
                    const OutputPlace& outputs, Prompts& prompts, QWidget* parent = nullptr,
                    const ProbabilityLibrary* probabilities = nullptr,
                    const AdviceLibrary* advice = nullptr);
    ~InterfaceWindow() override;

    FrmMain& Batch() const noexcept { return *frm_; }
    // Opens a board file in a board view of its own; null when it cannot be read.
    BoardWindow* OpenBoard(const QString& path);
    // Writes the results table as CSV; false, after saying why, on failure.
    bool ExportResults(const QString& path);
    void CopyResults() const;
    QString StatusText() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenus();
    void ReadSettings();

    const SolverLibrary& library_;
    const ProbabilityLibrary* probabilities_;
    const AdviceLibrary* advice_;
    Prompts& prompts_;
    OutputPlace outputs_;
    FrmMain* frm_;
};

// Loads the solver library from the first of `libraryPaths` that loads and
// opens the main window; when none loads, says why (for the first path)
// through `prompts` and gives null.
std::unique_ptr<InterfaceWindow> OpenInterface(SolverLibrary& library,
                                               const QStringList& libraryPaths,
                                               const QString& programFolder,
                                               const OutputPlace& outputs, Prompts& prompts,
                                               const ProbabilityLibrary* probabilities = nullptr,
                                               const AdviceLibrary* advice = nullptr);
std::unique_ptr<InterfaceWindow> OpenInterface(SolverLibrary& library, const QString& libraryPath,
                                               const QString& programFolder, Prompts& prompts);

}  // namespace interface
