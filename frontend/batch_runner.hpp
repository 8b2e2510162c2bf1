// The batch: one Solver per board file, one after the other, on a worker
// thread of its own. Each Solver is created, run, read and released on that
// thread; what the window needs of each run comes back as a FileOutcome,
// delivered on the window's thread. A batch can be cancelled from the
// window's thread: no further file starts, and the run in progress ends at
// once.
#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <memory>
#include <mutex>

#include "brenlow3/component.hpp"
#include "file_system.hpp"

class QThread;

namespace interface {

class SolverLibrary;

// The statistics of a finished run, in the order of the results table:
// CCounter, KPCounter, KPCycles, RunTime, number of Messages,
// KPCombosValidated, KpCombosFailed.
using RunStatistics = std::array<qint32, 7>;

struct FileOutcome {
    BoardFile file;
    bool solved = false;
    bool cancelled = false;  // stopped by a cancel of the batch; not a failure
    RunStatistics statistics{};
    QString error;  // what failed, when not solved
};

struct BatchSettings {
    QString outBoardFile;
    QString outProbFile;
    bool validate = false;
};

// How a batch is stopped from another thread. The worker publishes the
// Solver it is about to run and withdraws it before releasing it; Cancel
// reaches the published Solver under the same lock, so it never calls a
// Solver that is gone. The control holds no reference of its own: every
// Solver is released on the worker's thread.
class RunControl {
public:
    // No further file starts; the published Solver's run, if any, is asked to
    // end (it then fails with kCancelledError). May be called again: a run
    // published just before its SolveBoard began is reached the next time.
    void Cancel();
    bool CancelRequested() const;

    // Publishes the Solver that is about to run; false, publishing nothing,
    // once a cancel was asked for: the file must not run.
    bool Publish(brenlow3::component::_Solver* solver);
    void Withdraw();

private:
    mutable std::mutex mutex_;
    brenlow3::component::_Solver* solver_ = nullptr;
    bool cancelled_ = false;
};

// One run of one file: creates a Solver, runs SolveBoard, reads the seven
// statistics and releases the Solver before it returns. With a control, the
// run can be cancelled through it.
FileOutcome RunFile(const SolverLibrary& library, const BoardFile& file,
                    const BatchSettings& settings, RunControl* control = nullptr);

class BatchRunner : public QObject {
    Q_OBJECT

public:
    explicit BatchRunner(const SolverLibrary& library, QObject* parent = nullptr);
    // Cancels the batch and waits for the worker.
    ~BatchRunner() override;

    // Starts solving `files` in order; returns at once. Not while running.
    void Start(const QList<BoardFile>& files, const BatchSettings& settings);
    bool IsRunning() const noexcept { return thread_ != nullptr; }
    // Cancels the batch: no further file starts and the file being solved
    // stops at once (its FileDone says cancelled). Finished follows.
    void Cancel();

signals:
    // After each file, in the order of the list; after a cancel, the file
    // that was stopped comes last, marked cancelled.
    void FileDone(const interface::FileOutcome& outcome);
    // After the last file; `cancelled` when a cancel left files unsolved.
    void Finished(bool cancelled);

private:
    void OnThreadFinished();

    const SolverLibrary& library_;
    QThread* thread_ = nullptr;
    std::shared_ptr<RunControl> control_;
    bool stoppedEarly_ = false;  // written by the worker, read once it has ended
    // Repeats the cancel until the worker ends (see RunControl::Cancel).
    QTimer cancelRepeat_;
};

}  // namespace interface

Q_DECLARE_METATYPE(interface::FileOutcome)
