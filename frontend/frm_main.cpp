/*
 * Builds the batch window and carries a batch from the click to its closing message.
 * CmdExecuteClick clears what the last batch left, turns the path field into a list of files and
 * hands it to the BatchRunner, whose FileDone and Finished signals drive the rest. Solved files
 * become rows waiting in pendingRows_, which a timer and the end of the batch move into the table;
 * failed ones gather in failures_ for the closing box. The controls are placed from twips, anew at
 * each resize.
 */
#include "frm_main.hpp"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "prompts.hpp"
#include "results_grid.hpp"
#include "solver_library.hpp"
#include "twips.hpp"

namespace interface {

namespace {

// The window as drawn, in twips: the client area and each control's place
// (left, top, width, height) within its container.
constexpr int kClientWidth = 7170;
constexpr int kClientHeight = 3630;

// The order has to match the rows WriteOutput builds: the name first, then the statistics in their
// own order. The list is built at the first call and shared by later ones.
const QList<ResultsGrid::Column>& ResultColumns() {
    static const QList<ResultsGrid::Column> columns = {
        {QStringLiteral("Board"), 1400},  {QStringLiteral("Combos"), 750},
        {QStringLiteral("KPoints"), 750}, {QStringLiteral("Cycles"), 650},
        {QStringLiteral("Rtime"), 650},   {QStringLiteral("MsgCtr"), 650},
        {QStringLiteral("Success"), 750}, {QStringLiteral("Failed"), 750},
    };
    return columns;
}

// More failures than this are listed in the unfoldable details only.
constexpr int kFailuresShown = 20;

}  // namespace

// Members are initialised in the order the header declares them, so each frame has to stay
// declared before the controls that take it as their parent. The parents own the widgets, which is
// why nothing here deletes them.
FrmMain::FrmMain(const SolverLibrary& library, const QString& programFolder, Prompts& prompts,
                 QWidget* parent, const QString& outputFolder)
    : QWidget(parent),
      library_(library),
      programFolder_(programFolder),
      outputFolder_(outputFolder.isEmpty() ? programFolder : outputFolder),
      prompts_(prompts),
      frame1_(new QGroupBox(QStringLiteral("Input Directory"), this)),
      txtInputDir_(new QLineEdit(frame1_)),
      cmdBrowse_(new QPushButton(QStringLiteral(">>>"), frame1_)),
      frame2_(new QGroupBox(QStringLiteral("Results:"), this)),
      mfgResults_(new ResultsGrid(frame2_)),
      chkVMode_(new QCheckBox(QStringLiteral("Enable Validation Mode"), this)),
      chkAnalyzeFolder_(new QCheckBox(QStringLiteral("Analyze Entire Folder"), this)),
      cmdExecute_(new QPushButton(QStringLiteral("Execute"), this)),
      cmdCancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      prgBatch_(new QProgressBar(this)),
      runner_(library) {
    setObjectName(QStringLiteral("FrmMain"));
    frame1_->setObjectName(QStringLiteral("Frame1"));
    txtInputDir_->setObjectName(QStringLiteral("TxtInputDir"));
    cmdBrowse_->setObjectName(QStringLiteral("CmdBrowse"));
    frame2_->setObjectName(QStringLiteral("Frame2"));
    mfgResults_->setObjectName(QStringLiteral("MFGResults"));
    chkVMode_->setObjectName(QStringLiteral("ChkVMode"));
    chkAnalyzeFolder_->setObjectName(QStringLiteral("ChkAnalyzeFolder"));
    cmdExecute_->setObjectName(QStringLiteral("CmdExecute"));
    cmdCancel_->setObjectName(QStringLiteral("CmdCancel"));
    prgBatch_->setObjectName(QStringLiteral("PrgBatch"));

    setWindowTitle(QString::fromLatin1(kWindowCaption));
    FitFont();
    // Enter presses a focused button, as Space does.
    cmdBrowse_->setAutoDefault(true);
    cmdExecute_->setAutoDefault(true);
    chkVMode_->setChecked(false);
    chkAnalyzeFolder_->setChecked(false);
    prgBatch_->setFormat(QStringLiteral("%v / %m"));
    prgBatch_->setTextVisible(true);
    prgBatch_->hide();
    // Shown in the place of "Execute" while a batch runs. Not a default
    // button: Enter pressed twice on "Execute" must not cancel the batch.
    cmdCancel_->hide();

    // Tab passes over hidden widgets, so "Execute" and "Cancel", of which one is shown at a time,
    // amount to a single stop.
    setTabOrder(txtInputDir_, cmdBrowse_);
    setTabOrder(cmdBrowse_, mfgResults_);
    setTabOrder(mfgResults_, chkVMode_);
    setTabOrder(chkVMode_, cmdExecute_);
    setTabOrder(cmdExecute_, cmdCancel_);
    setTabOrder(cmdCancel_, chkAnalyzeFolder_);

    // The results table starts as InitOutput leaves it.
    InitOutput();

    // Load of the window: the path field receives the program's folder.
    txtInputDir_->setText(QDir::toNativeSeparators(programFolder_));
    txtInputDir_->setFocus();

    // At 96 dpi the drawn 7170 x 3630 twips come to 478 x 242 pixels. This is also the minimum
    // size, since LayoutControls can stretch the drawing but not shrink it.
    const QSize client =
        TwipsRect(0, 0, kClientWidth, kClientHeight, logicalDpiX(), logicalDpiY()).size();
    setMinimumSize(client);
    resize(client);
    // A window not yet shown gets its resize event only when it is shown, so the first layout is
    // done by hand.
    LayoutControls();

    connect(cmdBrowse_, &QPushButton::clicked, this, &FrmMain::CmdBrowseClick);
    connect(cmdExecute_, &QPushButton::clicked, this, &FrmMain::CmdExecuteClick);
    connect(cmdCancel_, &QPushButton::clicked, this, &FrmMain::CmdCancelClick);
    // Connected once for all batches: the handlers tell one batch from the next only by the
    // members CmdExecuteClick resets.
    connect(&runner_, &BatchRunner::FileDone, this, &FrmMain::OnFileDone);
    connect(&runner_, &BatchRunner::Finished, this, &FrmMain::OnRunnerFinished);
    connect(mfgResults_, &ResultsGrid::BoardRequested, this, &FrmMain::BoardRequested);
    // Only sets the pace; the timer runs from CmdExecuteClick until OnRunnerFinished stops it.
    flushRows_.setInterval(100);
    connect(&flushRows_, &QTimer::timeout, this, &FrmMain::FlushRows);
}

FrmMain::~FrmMain() = default;

QString FrmMain::OutBoardFile() const {
    return QDir::toNativeSeparators(QDir(outputFolder_).filePath(QStringLiteral("outboard.csv")));
}

QString FrmMain::OutProbFile() const {
    return QDir::toNativeSeparators(QDir(outputFolder_).filePath(QStringLiteral("outprob.csv")));
}

bool FrmMain::IsBusy() const { return runner_.IsRunning(); }

void FrmMain::FitFont() {
    // The places were drawn for an 8-point font. Fonts differ in width: take
    // the largest size up to 8 points at which the longest caption, that of
    // ChkVMode, fits its drawn width.
    const int room = TwipsToPixels(2175, logicalDpiX());
    QFont fitted = font();
    // Tries 8, 7.5, 7, 6.5 and 6 points. The font is set on the window, from which the check box
    // inherits it, before the size hint is asked for. When no size fits, the last one tried, 6
    // points, stays.
    for (qreal points = 8.0; points >= 6.0; points -= 0.5) {
        fitted.setPointSizeF(points);
        setFont(fitted);
        if (chkVMode_->sizeHint().width() <= room) break;
    }
}

void FrmMain::LayoutControls() {
    const qreal dpiX = logicalDpiX();
    const qreal dpiY = logicalDpiY();
    auto place = [&](int left, int top, int width, int height) {
        return TwipsRect(left, top, width, height, dpiX, dpiY);
    };
    // The window may grow beyond its drawn size: the frames, the path field
    // and the table grow with it, the controls on the right and at the
    // bottom move along.
    const QSize drawn = place(0, 0, kClientWidth, kClientHeight).size();
    // Never negative, so a window below its drawn size keeps the controls at their drawn places
    // instead of squeezing them.
    const int wider = std::max(0, width() - drawn.width());
    const int taller = std::max(0, height() - drawn.height());

    // Below, adjusted() moves the right and bottom edges, so a control grows, while translated()
    // moves it whole. In a window 100 pixels wider than drawn at 96 dpi, the path field goes from
    // 393 to 493 pixels and the browse button shifts by 100.
    frame1_->setGeometry(place(120, 120, 6975, 735).adjusted(0, 0, wider, 0));
    txtInputDir_->setGeometry(place(120, 240, 5895, 375).adjusted(0, 0, wider, 0));
    cmdBrowse_->setGeometry(place(6120, 240, 735, 375).translated(wider, 0));
    frame2_->setGeometry(place(120, 960, 6975, 2055).adjusted(0, 0, wider, taller));
    mfgResults_->setGeometry(place(120, 240, 6735, 1695).adjusted(0, 0, wider, taller));
    chkVMode_->setGeometry(place(120, 3120, 2175, 375).translated(0, taller));
    chkAnalyzeFolder_->setGeometry(place(2400, 3120, 2175, 375).translated(0, taller));
    cmdExecute_->setGeometry(place(6120, 3120, 975, 375).translated(wider, taller));
    cmdCancel_->setGeometry(cmdExecute_->geometry());
    // The left edge stays and the right one follows "Execute", keeping the drawn gap of 105 twips
    // between them.
    prgBatch_->setGeometry(
        place(4680, 3120, 1335, 375).translated(0, taller).adjusted(0, 0, wider, 0));
}

void FrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutControls();
}

void FrmMain::closeEvent(QCloseEvent* event) {
    // Closing cancels the batch, the file being solved included, so that the
    // program ends at once; the end of the batch shows no box.
    if (runner_.IsRunning()) {
        // Set before the cancel, so that OnRunnerFinished finds it however soon it runs. The next
        // click of "Execute" clears it.
        closing_ = true;
        runner_.Cancel();
    }
    QWidget::closeEvent(event);
}

void FrmMain::CmdBrowseClick() {
    QString folder = txtInputDir_->text();
    const QFileInfo current(folder);
    // The picker starts in the folder typed, or in the folder of the file typed; a path that does
    // not exist falls back to the program's folder.
    if (!current.isDir()) folder = current.isFile() ? current.absolutePath() : programFolder_;
    const QString chosen = prompts_.OpenFile(this, QString::fromLatin1(kBoardFilter), folder);
    // An empty answer leaves the field as it was.
    if (!chosen.isEmpty()) txtInputDir_->setText(QDir::toNativeSeparators(chosen));
}

void FrmMain::InitOutput() {
    // Rows still waiting would otherwise turn up in the emptied table at the next flush.
    pendingRows_.clear();
    mfgResults_->Reset(ResultColumns());
}

// Only queues the row. Its path stays empty here and is filled in by OnFileDone, which relies on
// this row being the last in pendingRows_. Lower case is for the name shown; the path keeps its
// own.
void FrmMain::WriteOutput(const QString& name, const RunStatistics& statistics) {
    QStringList row{name.toLower()};
    for (const qint32 value : statistics) row.append(QString::number(value));
    pendingRows_.append(ResultsGrid::Row{row, QString(), QString()});
}

void FrmMain::FlushRows() {
    mfgResults_->AppendRows(pendingRows_);
    pendingRows_.clear();
}

void FrmMain::Report(const QString& text, const QString& details) {
    prompts_.Message(this, Prompts::Icon::Critical, QString::fromLatin1(kStatusTitle), text,
                     details);
}

void FrmMain::CmdExecuteClick() {
    if (runner_.IsRunning()) return;
    // Both check boxes are read once, before any file runs.
    const bool validate = chkVMode_->isChecked();
    // Kept in a member because OnRunnerFinished needs the mode this batch began with, whatever the
    // box says by then.
    folderMode_ = chkAnalyzeFolder_->checkState() != Qt::Unchecked;
    InitOutput();
    failures_.clear();
    // A file left here from an earlier batch would be named in the box of the next cancel.
    stopped_.reset();
    closing_ = false;

    const QString path = txtInputDir_->text();
    QList<BoardFile> files;
    QString why;
    if (!folderMode_) {
        const auto file = FileAt(path, &why);
        if (!file) {
            // Both early exits come before SetBusy, so no control has to be restored, and they
            // still emit BatchFinished, as every click that starts a run does at its end.
            Report(QStringLiteral("Cannot run %1.\n\n%2").arg(path, why));
            emit BatchFinished();
            return;
        }
        files.append(*file);
    } else {
        // Only the text of the path counts: "/a/b/c.csv" runs the files directly in "/a/b",
        // whether or not c.csv exists.
        const QString folder = ParentFolderName(path);
        const auto listed = FilesIn(folder, &why);
        if (!listed) {
            Report(folder.isEmpty()
                       ? QStringLiteral("Cannot run the folder of %1.\n\nThe path names no folder.")
                             .arg(path)
                       : QStringLiteral("Cannot run the folder %1.\n\n%2").arg(folder, why));
            emit BatchFinished();
            return;
        }
        files = *listed;
    }

    // The bar also does the counting: OnRunnerFinished reads its maximum as the number of files
    // and its value as the number done.
    prgBatch_->setRange(0, static_cast<int>(files.size()));
    prgBatch_->setValue(0);
    // The busy state and the timer come before Start, so that OnRunnerFinished has both to undo
    // however early it is called.
    SetBusy(true);
    flushRows_.start();
    runner_.Start(files, BatchSettings{OutBoardFile(), OutProbFile(), validate});
}

void FrmMain::CmdCancelClick() {
    // Another click, or one after the last file, changes nothing.
    runner_.Cancel();
}

void FrmMain::SetBusy(bool busy) {
    // "Cancel" and "Execute" share a place; the focus goes along with it.
    const bool moveFocus = (busy ? cmdExecute_ : cmdCancel_)->hasFocus();
    cmdCancel_->setVisible(busy);
    cmdExecute_->setEnabled(!busy);
    cmdExecute_->setVisible(!busy);
    cmdBrowse_->setEnabled(!busy);
    prgBatch_->setVisible(busy);
    if (moveFocus) (busy ? cmdCancel_ : cmdExecute_)->setFocus();
}

void FrmMain::OnFileDone(const FileOutcome& outcome) {
    // A stopped file is neither done nor failed: it leaves the progress alone, gets no row and is
    // only remembered for the closing box.
    if (outcome.cancelled) {
        stopped_ = outcome.file;
        return;
    }
    // Solved and failed files both count as done, so the bar reaches its maximum even when some
    // fail.
    prgBatch_->setValue(prgBatch_->value() + 1);
    if (outcome.solved) {
        WriteOutput(outcome.file.name, outcome.statistics);
        pendingRows_.back().path = outcome.file.path;
    } else {
        failures_.append(outcome);
        if (showFailedRows_) {
            pendingRows_.append(ResultsGrid::Row{QStringList{outcome.file.name.toLower()},
                                                 outcome.file.path, outcome.error});
        }
    }
}

void FrmMain::OnRunnerFinished(bool cancelled) {
    // The order matters: the rows still waiting go in before the sort, or they would stay unsorted
    // at the end of the table.
    flushRows_.stop();
    FlushRows();
    SetBusy(false);
    mfgResults_->SortNamesAscending();
    if (closing_) {
        emit BatchFinished();
        return;
    }

    // A single file that failed gets this box in place of "Process Complete". After a cancel the
    // box below is used instead, as it can tell of both.
    if (!folderMode_ && !failures_.isEmpty() && !cancelled) {
        const FileOutcome& failed = failures_.front();
        Report(QStringLiteral("The board file %1 could not be solved.\n\n%2")
                   .arg(failed.file.path, failed.error));
        emit BatchFinished();
        return;
    }

    // One box ends the batch: "Process Complete", then what the batch did
    // not do, a cancel (the user's own doing, not a failure) first, then the
    // files that failed before it.
    QString text = QString::fromLatin1(kCompleteText);
    QString details;
    if (cancelled) {
        // With 10 files, 4 of them done when the fifth is stopped, the text says "4 of 10".
        // Without a stopped file, the other branch gives the same two counts and no name.
        const int done = prgBatch_->value();
        const int total = prgBatch_->maximum();
        text += QStringLiteral("\n\n") + QString::fromLatin1(kCancelledText);
        if (stopped_) {
            text += QStringLiteral(": %1 was stopped and has no row; %2 of %3 files were done "
                                   "before it, and their rows are kept.")
                        .arg(stopped_->name)
                        .arg(done)
                        .arg(total);
        } else {
            text += QStringLiteral(" after %1 of %2 files; their rows are kept.").arg(done).arg(total);
        }
    }
    if (!failures_.isEmpty()) {
        QStringList lines;
        for (const FileOutcome& failed : failures_) {
            lines.append(QStringLiteral("%1: %2").arg(failed.file.name, failed.error));
        }
        text += QStringLiteral("\n\n%1 of %2 files could not be solved:\n\n")
                    .arg(failures_.size())
                    .arg(prgBatch_->maximum());
        // With 25 failures the box lists 20 and adds "... and 5 more", while the details hold all
        // 25. Up to 20, the details stay empty.
        text += lines.mid(0, kFailuresShown).join(QLatin1Char('\n'));
        if (lines.size() > kFailuresShown) {
            text += QStringLiteral("\n... and %1 more (see the details).").arg(lines.size() - kFailuresShown);
            details = lines.join(QLatin1Char('\n'));
        }
    }
    // Failures alone decide the icon; a batch that was only cancelled still ends with the
    // information one.
    prompts_.Message(this, failures_.isEmpty() ? Prompts::Icon::Information : Prompts::Icon::Warning,
                     QString::fromLatin1(kStatusTitle), text, details);
    emit BatchFinished();
}

}  // namespace interface
