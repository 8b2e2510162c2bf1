// The board view: a window of its own for one board, titled with its file's
// name. It shows the board (BoardCanvas over a BoardViewModel) with the
// overlay layers switched from a toolbar, a legend, and a side pane with the
// statistics and messages of the latest analysis. In edit mode the board's
// cells can be set, with undo and redo, and saved as a board file. Every
// change analyses the board anew on a worker thread, the newest change
// cancelling the analysis in flight.
#pragma once

#include <QMainWindow>
#include <QIcon>
#include <QString>
#include <QTimer>

#include "analysis_runner.hpp"
#include "board_view_model.hpp"
#include "legend.hpp"

class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QSpinBox;
class QTableWidget;

namespace interface {

class BoardCanvas;
class AdviceLibrary;
class ProbabilityLibrary;
class Prompts;
class SolverLibrary;

class BoardWindow : public QMainWindow {
    Q_OBJECT

public:
    // With a probability module, the board's mine probabilities are computed
    // with every analysis; the module must outlive the window.
    BoardWindow(const SolverLibrary& library, Prompts& prompts, QWidget* parent = nullptr,
                const ProbabilityLibrary* probabilities = nullptr, const AdviceLibrary* advice = nullptr);
    ~BoardWindow() override;

    // Opens a board file; false, after saying why, when it cannot be read.
    bool Open(const QString& path);
    // A new board of `rows` x `columns` unknown cells, without a file yet;
    // false, after saying why, for a size past the limits.
    bool NewBoard(int rows, int columns);
    // Saves to the board's file, or asks for one; false when not saved.
    bool Save();
    bool SaveAs(const QString& path);
    // Writes the board with the layers shown, at the view's cell size, as a
    // PNG or SVG image (by the suffix; PNG without one); false, after saying
    // why, when it cannot.
    bool ExportImage(const QString& path);

    QString FilePath() const { return path_; }
    BoardViewModel& Model() noexcept { return model_; }
    BoardCanvas& Canvas() noexcept { return *canvas_; }
    AnalysisRunner& Runner() noexcept { return runner_; }
    bool IsAnalysing() const noexcept { return runner_.IsBusy(); }
    void SetEditMode(bool on);
    void SetValidate(bool on);
    // The actions of the toolbar and menus, by object name (for tests).
    QAction* Action(const QString& name) const;

signals:
    // After each analysis has been shown.
    void AnalysisShown();
    // After the probabilities of an analysis have been shown.
    void ProbabilitiesShown();
    // After the advice of an analysis has been shown.
    void AdviceShown();
    // A file was opened or saved (for the recent files).
    void FileUsed(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateSidePane();
    void CreateStatusBar();
    void ReadSettings();
    void WriteSettings() const;
    // Sizes a window not yet shown to its board: no larger than the screen
    // nor than the size it was last left at.
    void FitToBoard();

    void StartAnalysis();
    // The mine total of a board just shown: the one remembered for its file,
    // else one already chosen in this view, else the standard one for its size.
    void ChooseMineTotal();
    void MineTotalChanged();
    std::optional<qint64> MineTotal() const;
    void UpdateMinesLeft();
    // The banner and the framed cells, from the latest solve and count.
    void UpdateContradiction();
    void AddMessage(const QString& text, const QColor& colour = QColor());
    // Puts the exact chance of the cell last pointed at (or under the
    // keyboard cursor) on the clipboard, however long it is.
    void CopyExactChance();
    void OnAnalysisFinished(const AnalysisResult& result);
    void OnProbabilities(quint64 generation, const ProbabilityOutcome& outcome);
    void OnAdvice(quint64 generation, const AdviceOutcome& outcome);
    // Scrolls to the recommended move and selects it; in edit mode the
    // keyboard cursor goes there, for the number the game shows.
    void GoToBestMove();
    // After a number was typed on the recommended move: a 0 opens its
    // covered neighbours, as the game does.
    void OpenAround(CellPos cell, const QByteArray& text);
    bool goToBestWhenAdvised_ = false;
    void ShowStatistics();
    void OnMessageClicked(int row);
    void UpdateTitle();
    void UpdateLayerActions();
    void ShowHovered(const std::optional<CellPos>& cell);
    std::optional<CellPos> pointed_;  // the cell last hovered over
    bool MaybeSave();
    QAction* AddAction(const QString& name, const QString& text, const QKeySequence& keys = {});

    const SolverLibrary& library_;
    const ProbabilityLibrary* probabilities_;
    const AdviceLibrary* advice_;
    Prompts& prompts_;
    BoardViewModel model_;
    ProbabilityOutcome lastProbabilities_;
    // The first contradiction of the latest solve run, when it met one.
    std::optional<Contradiction> solveContradiction_;
    // The cells edited since the last analysis began, and those of the edits
    // the analysis shown answers.
    QList<CellPos> editedSince_;
    QList<CellPos> editedAnalysed_;
    bool mineTotalChosen_ = false;  // a person set the total in this view
    BoardCanvas* canvas_;
    AnalysisRunner runner_;
    QTimer analyseSoon_;  // gathers the edits of one event-loop turn into one analysis
    QString path_;
    bool validate_ = false;

    QActionGroup* tools_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QSize rememberedSize_;  // the size the last board view was left at, if any
    QSpinBox* mineTotal_ = nullptr;
    QCheckBox* useMineTotal_ = nullptr;
    Legend* legend_ = nullptr;
    QTableWidget* statistics_ = nullptr;
    QListWidget* messages_ = nullptr;
    QLabel* hovered_ = nullptr;
    QLabel* banner_ = nullptr;
    QLabel* minesLeft_ = nullptr;
    QLabel* analysisState_ = nullptr;
    QProgressBar* progress_ = nullptr;
};

// The undo (or, forward, redo) icon of the desktops without an icon theme.
QIcon ArrowIcon(bool forward);

// A whole number as it is when it has at most 15 digits, else with three
// significant digits and an exponent: "1.23e45". Any other text as it is.
QString ShortNumber(const QString& digits);

// Opens a board file in a new board view that is deleted when closed;
// null, after saying why, when the file cannot be read.
BoardWindow* ShowBoard(const SolverLibrary& library, Prompts& prompts, const QString& path,
                       const ProbabilityLibrary* probabilities = nullptr,
                       const AdviceLibrary* advice = nullptr);

// Asks `asker` for a size and shows a new board of it in a board view that is
// deleted when closed; null when none was given or the size is refused.
BoardWindow* ShowNewBoard(const SolverLibrary& library, Prompts& prompts, QWidget* asker,
                          const ProbabilityLibrary* probabilities = nullptr,
                          const AdviceLibrary* advice = nullptr);

}  // namespace interface
