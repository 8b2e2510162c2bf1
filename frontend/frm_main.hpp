// FrmMain, the window of the front end: the input path with its file picker,
// the results table, the two check boxes and "Execute". A click of "Execute"
// runs one Solver per board file (the file named in the path field, or every
// file of that path's folder) on a worker thread, adds a row of statistics
// per solved file, sorts the rows by file name and says when it is done.
// While the batch runs, "Cancel" takes the place of "Execute": it stops the
// file being solved and the batch, keeping the rows already written.
#pragma once

#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

#include "batch_runner.hpp"
#include "brenlow3/version.hpp"
#include "results_grid.hpp"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace interface {

class Prompts;
class ResultsGrid;
class SolverLibrary;

// The caption names the version without its patch number.
inline constexpr char kWindowCaption[] = "Brenlow Interface Version " BRENLOW3_VERSION_MAJOR_MINOR;
inline constexpr char kBoardFilter[] = "Comma Delimited Board (*.csv)";
inline constexpr char kStatusTitle[] = "Process Status";
inline constexpr char kCompleteText[] = "Process Complete";
// The first words of the box that follows a cancelled batch.
inline constexpr char kCancelledText[] = "The batch was cancelled";

class FrmMain : public QWidget {
    Q_OBJECT

public:
    // `programFolder` is the path field's first text and, unless
    // `outputFolder` names another, holds the two output files. The library
    // must be loaded and outlive the window.
    FrmMain(const SolverLibrary& library, const QString& programFolder, Prompts& prompts,
            QWidget* parent = nullptr, const QString& outputFolder = QString());
    ~FrmMain() override;

    QString OutBoardFile() const;
    QString OutProbFile() const;
    QString OutputFolder() const { return outputFolder_; }
    // Whether a batch is under way.
    bool IsBusy() const;

    ResultsGrid* Results() const { return mfgResults_; }
    // Whether a file that fails gets a row (its error as the row's
    // tooltip); off at start.
    void SetShowFailedRows(bool show) { showFailedRows_ = show; }
    bool ShowFailedRows() const { return showFailedRows_; }

signals:
    // At the end of every click of "Execute", after its last message box.
    void BatchFinished();
    // A double click on a result row: show that board.
    void BoardRequested(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CmdBrowseClick();
    void CmdExecuteClick();
    void CmdCancelClick();
    void InitOutput();
    void WriteOutput(const QString& name, const RunStatistics& statistics);
    void FlushRows();
    void OnFileDone(const FileOutcome& outcome);
    void OnRunnerFinished(bool cancelled);
    void SetBusy(bool busy);
    void LayoutControls();
    void FitFont();
    void Report(const QString& text, const QString& details = QString());

    const SolverLibrary& library_;
    QString programFolder_;
    QString outputFolder_;
    Prompts& prompts_;

    QGroupBox* frame1_;
    QLineEdit* txtInputDir_;
    QPushButton* cmdBrowse_;
    QGroupBox* frame2_;
    ResultsGrid* mfgResults_;
    QCheckBox* chkVMode_;
    QCheckBox* chkAnalyzeFolder_;
    QPushButton* cmdExecute_;
    QPushButton* cmdCancel_;
    QProgressBar* prgBatch_;

    BatchRunner runner_;
    bool folderMode_ = false;
    bool closing_ = false;  // the window was closed during the batch: no more boxes
    QList<FileOutcome> failures_;
    std::optional<BoardFile> stopped_;  // the file a cancel stopped
    bool showFailedRows_ = false;
    // Rows of finished files not yet in the table: they go in together, a
    // few times a second, so a folder of small boards is not slowed down by
    // a repaint per file.
    QList<ResultsGrid::Row> pendingRows_;
    QTimer flushRows_;
};

}  // namespace interface
