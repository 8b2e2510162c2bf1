#include "analysis_runner.hpp"

#include <QDir>
#include <QFile>
#include <QThread>
#include <cmath>

#include "batch_runner.hpp"
#include "solver_library.hpp"

namespace interface {

namespace component = brenlow3::component;

namespace {

QString FailureText(const SolverRef& solver, component::Status status) {
    const std::string text = component::ErrorTextOf(solver.get());
    return text.empty() ? SolverLibrary::StatusText(status) : QString::fromLocal8Bit(text.c_str());
}

QString NumberText(double value) {
    if (std::isnan(value)) return QStringLiteral("nan");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return QString::number(value, 'g', 12);
}

// The statistics and messages a Solver holds after a run, in the order of
// its properties.
void ReadReport(const SolverRef& solver, RunReport& report) {
    auto integer = [&](const char* name, component::Status (component::_Solver::*get)(std::int32_t*)) {
        std::int32_t value = 0;
        if (component::Succeeded((solver.get()->*get)(&value)))
            report.statistics.append({QString::fromLatin1(name), QString::number(value)});
    };
    auto real = [&](const char* name, component::Status (component::_Solver::*get)(double*)) {
        double value = 0;
        if (component::Succeeded((solver.get()->*get)(&value)))
            report.statistics.append({QString::fromLatin1(name), NumberText(value)});
    };
    integer("CCounter", &component::_Solver::GetCCounter);
    integer("KPCounter", &component::_Solver::GetKPCounter);
    integer("KPCycles", &component::_Solver::GetKPCycles);
    integer("RunTime", &component::_Solver::GetRunTime);
    real("MaxNPCombos", &component::_Solver::GetMaxNPCombos);
    real("MaxPCombos", &component::_Solver::GetMaxPCombos);
    real("MyMaxCombos", &component::_Solver::GetMyMaxCombos);
    real("ComboPercent", &component::_Solver::GetComboPercent);
    integer("TotNumCount", &component::_Solver::GetTotNumCount);
    integer("TotMineCount", &component::_Solver::GetTotMineCount);
    integer("TotQCount", &component::_Solver::GetTotQCount);
    integer("KPCombosValidated", &component::_Solver::GetKPCombosValidated);
    integer("KpCombosFailed", &component::_Solver::GetKpCombosFailed);

    component::Ref<component::_MessageList> messages;
    if (component::Failed(solver->GetMessages(messages.put())) || !messages) return;
    std::int32_t count = 0;
    if (component::Failed(messages->Count(&count))) return;
    for (std::int32_t i = 1; i <= count; ++i) {
        std::string text;
        if (component::Failed(component::TextOf(text, [&](char* b, std::int32_t c, std::int32_t* n) {
                return messages->Item(i, b, c, n);
            })))
            break;
        report.messages.append(QString::fromLatin1(text.data(), qsizetype(text.size())));
    }
}

}  // namespace

AnalysisResult Analyse(const SolverLibrary& library, const BoardGrid& board, bool validate,
                       const QString& folder, quint64 generation, RunControl* control) {
    AnalysisResult result;
    result.generation = generation;
    result.input = board;

    const QDir dir(folder);
    const QString stem = QStringLiteral("analysis-%1").arg(generation);
    const QString inPath = dir.filePath(stem + QStringLiteral(".csv"));
    const QString boardPath = dir.filePath(stem + QStringLiteral(".outboard.csv"));
    const QString countsPath = dir.filePath(stem + QStringLiteral(".outprob.csv"));
    struct Cleanup {
        QStringList paths;
        ~Cleanup() {
            for (const QString& path : paths) QFile::remove(path);
        }
    } cleanup{{inPath, boardPath, countsPath}};

    QString error;
    if (!board.WriteFile(inPath, &error)) {
        result.report.error = error;
        return result;
    }
    SolverRef solver = library.CreateSolver(&error);
    if (!solver) {
        result.report.error = QStringLiteral("No Solver could be created: %1").arg(error);
        return result;
    }
    const QByteArray in = QFile::encodeName(inPath);
    const QByteArray outBoard = QFile::encodeName(boardPath);
    const QByteArray outCounts = QFile::encodeName(countsPath);
    component::Status status = component::kCancelledError;
    if (!control || control->Publish(solver.get())) {
        status = solver->SolveBoard(in.constData(), outBoard.constData(), outCounts.constData(),
                                    component::ToBool16(validate));
        if (control) control->Withdraw();
    }
    if (component::Failed(status)) result.report.error = FailureText(solver, status);
    result.solved = component::Succeeded(status);
    ReadReport(solver, result.report);

    // A run that failed in its search has written the counts, not the board.
    QString unused;
    if (QFile::exists(countsPath)) result.counts = BoardGrid::ReadFile(countsPath, &unused);
    if (result.solved && QFile::exists(boardPath))
        result.solvedBoard = BoardGrid::ReadFile(boardPath, &unused);
    return result;
}

ProbabilityOutcome AnalyseProbabilities(const ProbabilityLibrary& library, const BoardGrid& board,
                                        std::optional<qint64> mineTotal, const QString& folder,
                                        quint64 generation, ProbabilityControl* control) {
    const QString path = QDir(folder).filePath(QStringLiteral("probabilities-%1.csv").arg(generation));
    ProbabilityOutcome outcome;
    QString error;
    if (!board.WriteFile(path, &error)) {
        outcome.error = error;
        return outcome;
    }
    outcome = library.Compute(path, board.Rows(), board.Columns(), mineTotal, control);
    QFile::remove(path);
    return outcome;
}

AnalysisRunner::AnalysisRunner(const SolverLibrary& library, QObject* parent)
    : QObject(parent), library_(library) {
    qRegisterMetaType<AnalysisResult>();
    qRegisterMetaType<ProbabilityOutcome>();
    cancelRepeat_.setInterval(50);
    connect(&cancelRepeat_, &QTimer::timeout, this, [this] {
        for (const Job& job : jobs_) {
            if (job.control->CancelRequested()) job.control->Cancel();
            if (job.probabilityControl->CancelRequested()) job.probabilityControl->Cancel();
        }
    });
}

AnalysisRunner::~AnalysisRunner() {
    for (Job& job : jobs_) {
        do {
            job.control->Cancel();
            job.probabilityControl->Cancel();
        } while (!job.thread->wait(50));
        delete job.thread;
    }
}

quint64 AnalysisRunner::Start(const BoardGrid& board, bool validate,
                              std::optional<qint64> mineTotal) {
    CancelAll();
    const quint64 generation = ++latest_;
    busy_ = true;
    Request request{generation, board, validate, mineTotal};
    if (jobs_.empty()) {
        Launch(std::move(request));
    } else {
        // Starts when the cancelled one has ended; a newer Start replaces it.
        pending_ = std::move(request);
    }
    emit Started(generation);
    return generation;
}

void AnalysisRunner::Launch(Request request) {
    auto control = std::make_shared<RunControl>();
    auto probabilityControl = std::make_shared<ProbabilityControl>();
    const QString folder = scratch_.isValid() ? scratch_.path() : QDir::tempPath();
    const ProbabilityLibrary* probabilities = HasProbabilities() ? probabilities_ : nullptr;
    const quint64 generation = request.generation;
    QThread* thread = QThread::create([this, request = std::move(request), folder, control,
                                       probabilities, probabilityControl] {
        AnalysisResult result = Analyse(library_, request.board, request.validate, folder,
                                        request.generation, control.get());
        const bool more = probabilities != nullptr;
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result), more] { OnResult(result, more); },
            Qt::QueuedConnection);
        if (!probabilities || control->CancelRequested()) return;
        ProbabilityOutcome outcome =
            AnalyseProbabilities(*probabilities, request.board, request.mineTotal, folder,
                                 request.generation, probabilityControl.get());
        QMetaObject::invokeMethod(
            this,
            [this, generation = request.generation, outcome = std::move(outcome)] {
                OnProbabilities(generation, outcome);
            },
            Qt::QueuedConnection);
    });
    jobs_.push_back(Job{generation, thread, control, probabilityControl});
    connect(thread, &QThread::finished, this, [this, thread] { OnThreadFinished(thread); },
            Qt::QueuedConnection);
    thread->start();
}

void AnalysisRunner::CancelAll() {
    pending_.reset();
    bool any = false;
    for (const Job& job : jobs_) {
        job.control->Cancel();
        job.probabilityControl->Cancel();
        any = true;
    }
    busy_ = false;
    if (any) cancelRepeat_.start();
}

void AnalysisRunner::OnResult(const AnalysisResult& result, bool more) {
    // A superseded or cancelled analysis says nothing.
    if (result.generation != latest_ || !busy_) return;
    if (!more) busy_ = false;
    emit Finished(result);
}

void AnalysisRunner::OnProbabilities(quint64 generation, const ProbabilityOutcome& outcome) {
    if (generation != latest_ || !busy_) return;
    busy_ = false;
    emit ProbabilitiesReady(generation, outcome);
}

void AnalysisRunner::OnThreadFinished(QThread* thread) {
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
        if (it->thread != thread) continue;
        thread->wait();
        delete thread;
        jobs_.erase(it);
        break;
    }
    if (!jobs_.empty()) return;
    cancelRepeat_.stop();
    if (pending_) {
        Request next = std::move(*pending_);
        pending_.reset();
        Launch(std::move(next));
        return;
    }
    emit Idle();
}

}  // namespace interface
