#include "batch_runner.hpp"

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

FileOutcome RunFile(const SolverLibrary& library, const BoardFile& file,
                    const BatchSettings& settings) {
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
    component::Status status =
        solver->SolveBoard(in.constData(), outBoard.constData(), outProb.constData(),
                           component::ToBool16(settings.validate));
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
        solver->GetRunTime(&s[3]),
        status,
        solver->GetKPCombosValidated(&s[5]),
        solver->GetKpCombosFailed(&s[6]),
    };
    s[4] = messageCount;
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
    qRegisterMetaType<FileOutcome>();
}

BatchRunner::~BatchRunner() {
    if (thread_) {
        Stop();
        thread_->wait();
        delete thread_;
    }
}

void BatchRunner::Stop() {
    if (stop_) stop_->store(true);
}

void BatchRunner::Start(const QList<BoardFile>& files, const BatchSettings& settings) {
    if (thread_) return;
    stop_ = std::make_shared<std::atomic_bool>(false);
    // The worker owns copies of everything it reads, so the window may change
    // its controls meanwhile.
    thread_ = QThread::create([this, files, settings, stop = stop_] {
        for (const BoardFile& file : files) {
            if (stop->load()) break;
            emit FileDone(RunFile(library_, file, settings));
        }
    });
    connect(thread_, &QThread::finished, this, &BatchRunner::OnThreadFinished);
    thread_->start();
}

void BatchRunner::OnThreadFinished() {
    // Queued to this object's thread: every FileDone of the batch came first.
    if (!thread_) return;
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    emit Finished();
}

}  // namespace interface
