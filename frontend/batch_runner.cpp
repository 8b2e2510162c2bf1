#include "batch_runner.hpp"

#include <QElapsedTimer>
#include <algorithm>
#include <limits>

#include <QFile>
#include <QThread>

#include "solver_library.hpp"

namespace interface {

namespace component = brenlow3::component;

namespace {

QString FailureText(const SolverRef& solver, component::Status status) {
    const std::string text = component::ErrorTextOf(solver.get());
    return text.empty() ? SolverLibrary::StatusText(status) : QString::fromLocal8Bit(text.c_str());
}

}  // namespace

// The lock is held across the Solver's Cancel, so Withdraw has to wait for it and the Solver can't
// be released in the middle of the call.
void RunControl::Cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (solver_) solver_->Cancel();
}

bool RunControl::CancelRequested() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

// Testing the flag and storing the pointer under one lock leaves no gap: a cancel is either seen
// here or finds the Solver published.
bool RunControl::Publish(component::_Solver* solver) {
    std::lock_guard lock(mutex_);
    if (cancelled_) return false;
    solver_ = solver;
    return true;
}

void RunControl::Withdraw() {
    std::lock_guard lock(mutex_);
    solver_ = nullptr;
}

FileOutcome RunFile(const SolverLibrary& library, const BoardFile& file,
                    const BatchSettings& settings, RunControl* control) {
    FileOutcome outcome;
    outcome.file = file;

    QString error;
    SolverRef solver = library.CreateSolver(&error);
    if (!solver) {
        outcome.error = QStringLiteral("No Solver could be created: %1").arg(error);
        return outcome;
    }

    const QByteArray in = QFile::encodeName(file.path);
    const QByteArray outBoard = QFile::encodeName(settings.outBoardFile);
    const QByteArray outProb = QFile::encodeName(settings.outProbFile);
    component::Status status = component::kCancelledError;
    // The run's time in milliseconds, for the Rtime column: the solver's own
    // RunTime counts whole seconds, which a board rarely takes.
    QElapsedTimer clock;
    clock.start();
    qint64 elapsed = 0;
    if (!control || control->Publish(solver.get())) {
        status = solver->SolveBoard(in.constData(), outBoard.constData(), outProb.constData(),
                                    component::ToBool16(settings.validate));
        elapsed = clock.elapsed();
        // Withdrawn before the Solver can go.
        if (control) control->Withdraw();
    }
    if (status == component::kCancelledError && control && control->CancelRequested()) {
        outcome.cancelled = true;
        outcome.error = SolverLibrary::StatusText(status);
        return outcome;
    }
    if (component::Failed(status)) {
        outcome.error = FailureText(solver, status);
        return outcome;
    }

    // The seven reads the results table shows.
    RunStatistics& s = outcome.statistics;
    std::int32_t messageCount = 0;
    {
        component::Ref<component::_MessageList> messages;
        status = solver->GetMessages(messages.put());
        if (component::Succeeded(status) && messages) status = messages->Count(&messageCount);
    }
    const component::Status reads[] = {
        solver->GetCCounter(&s[0]),
        solver->GetKPCounter(&s[1]),
        solver->GetKPCycles(&s[2]),
        solver->GetRunTime(&s[3]),  // read as before, replaced by the milliseconds below
        status,
        solver->GetKPCombosValidated(&s[5]),
        solver->GetKpCombosFailed(&s[6]),
    };
    s[4] = messageCount;
    s[3] = static_cast<qint32>(std::min<qint64>(elapsed, std::numeric_limits<qint32>::max()));
    for (const component::Status read : reads) {
        if (component::Failed(read)) {
            outcome.error = QStringLiteral("The statistics could not be read: %1")
                                .arg(FailureText(solver, read));
            return outcome;
        }
    }
    outcome.solved = true;
    return outcome;  // the Solver is released here
}

BatchRunner::BatchRunner(const SolverLibrary& library, QObject* parent)
    : QObject(parent), library_(library) {
    // FileDone crosses threads in a queued call, which needs the argument's type registered.
    qRegisterMetaType<FileOutcome>();
    cancelRepeat_.setInterval(50);
    connect(&cancelRepeat_, &QTimer::timeout, this, [this] {
        if (control_) control_->Cancel();
    });
}

BatchRunner::~BatchRunner() {
    if (thread_) {
        // Repeated until the worker has ended, as the timer would.
        do {
            control_->Cancel();
        } while (!thread_->wait(50));
        delete thread_;
    }
}

void BatchRunner::Cancel() {
    if (!thread_) return;
    control_->Cancel();
    // A run whose Solver was published but whose SolveBoard had not begun
    // yet misses the first cancel; the repeats reach it.
    cancelRepeat_.start();
}

// Each batch gets a new control because a cancelled one never resets. A call during a batch does
// nothing.
void BatchRunner::Start(const QList<BoardFile>& files, const BatchSettings& settings) {
    if (thread_) return;
    control_ = std::make_shared<RunControl>();
    stoppedEarly_ = false;
    // The worker owns copies of everything it reads, so the window may change
    // its controls meanwhile.
    thread_ = QThread::create([this, files, settings, control = control_] {
        for (const BoardFile& file : files) {
            if (control->CancelRequested()) {
                stoppedEarly_ = true;
                break;
            }
            const FileOutcome outcome = RunFile(library_, file, settings, control.get());
            emit FileDone(outcome);
            if (outcome.cancelled) {
                stoppedEarly_ = true;
                break;
            }
        }
    });
    connect(thread_, &QThread::finished, this, &BatchRunner::OnThreadFinished);
    thread_->start();
}

void BatchRunner::OnThreadFinished() {
    // Queued to this object's thread: every FileDone of the batch came first.
    if (!thread_) return;
    // The finished signal is emitted while the thread is still winding down, so it is joined
    // before the delete.
    thread_->wait();
    delete thread_;
    // Cleared before Finished is emitted, so a slot may call Start again at once.
    thread_ = nullptr;
    cancelRepeat_.stop();
    emit Finished(stoppedEarly_);
}

}  // namespace interface
