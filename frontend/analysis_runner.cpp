/*
 * Runs a board through up to three stages on a worker thread: the solve, then mine probabilities,
 * then advice, each handed back to the runner's own thread as a queued call. The free functions do
 * one stage each on the calling thread; the runner owns the threads and decides which results
 * still count. That decision rests on two fields, the newest generation and the busy flag, which
 * the worker never touches. Cancelling goes through control objects shared by runner and worker,
 * and a new request waits until the previous thread has been collected.
 */
#include "analysis_runner.hpp"

#include <QDir>
#include <QFile>
#include <QThread>
#include <cmath>

#include "solver_library.hpp"

namespace interface {

namespace component = brenlow3::component;

namespace {

// Prefers the analysis's own error text and falls back to the library's wording for the status
// code when that text is empty.
QString FailureText(const AnalysisRef& analysis, component::Status status) {
    const std::string text = component::ErrorTextOf(analysis.get());
    return text.empty() ? SolverLibrary::StatusText(status) : QString::fromLocal8Bit(text.c_str());
}

// A module's failure without the name of the scratch file the board was
// written to for it: the person knows the board, not that file.
QString WithoutScratchName(QString error, const QString& path) {
    // With the path "/tmp/x/advice-7.csv", the text "/tmp/x/advice-7.csv: bad row" becomes "bad
    // row". The path is cut only at the very start and only with the colon and space after it; a
    // text without that prefix, an empty one included, passes through unchanged.
    const QString prefix = path + QStringLiteral(": ");
    if (error.startsWith(prefix)) error.remove(0, prefix.size());
    return error;
}

// NaN and the infinities get fixed spellings; other values keep up to 12 significant digits, so
// 0.1 + 0.2 reads "0.3" and 1e15 reads "1e+15".
QString NumberText(double value) {
    if (std::isnan(value)) return QStringLiteral("nan");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return QString::number(value, 'g', 12);
}

// The statistics and messages of a run, in the order of the Solver's
// properties.
void ReadReport(const AnalysisRef& analysis, RunReport& report) {
    // A failed statistics read leaves that list empty but does not stop the messages below from
    // being read.
    component::RunStatistics s;
    if (component::Succeeded(analysis->GetStatistics(&s))) {
        auto integer = [&](const char* name, std::int32_t value) {
            report.statistics.append({QString::fromLatin1(name), QString::number(value)});
        };
        auto real = [&](const char* name, double value) {
            report.statistics.append({QString::fromLatin1(name), NumberText(value)});
        };
        integer("CCounter", s.CCounter);
        integer("KPCounter", s.KPCounter);
        integer("KPCycles", s.KPCycles);
        integer("RunTime", s.RunTime);
        real("MaxNPCombos", s.MaxNPCombos);
        real("MaxPCombos", s.MaxPCombos);
        real("MyMaxCombos", s.MyMaxCombos);
        real("ComboPercent", s.ComboPercent);
        integer("TotNumCount", s.TotNumCount);
        integer("TotMineCount", s.TotMineCount);
        integer("TotQCount", s.TotQCount);
        integer("KPCombosValidated", s.KPCombosValidated);
        integer("KpCombosFailed", s.KpCombosFailed);
    }

    component::Ref<component::_MessageList> messages;
    if (component::Failed(analysis->GetMessages(messages.put())) || !messages) return;
    std::int32_t count = 0;
    if (component::Failed(messages->Count(&count))) return;
    // The message list counts from 1, so the last index is count itself. The first item that
    // cannot be read ends the loop and keeps the ones before it.
    for (std::int32_t i = 1; i <= count; ++i) {
        std::string text;
        if (component::Failed(component::TextOf(text, [&](char* b, std::int32_t c, std::int32_t* n) {
                return messages->Item(i, b, c, n);
            })))
            break;
        report.messages.append(QString::fromLatin1(text.data(), qsizetype(text.size())));
    }
}

// One of the analysis's arrays: its length, then its elements; empty when
// either read fails.
template <class T, class Read>
std::vector<T> ReadArray(Read&& read) {
    // The first call passes no buffer and only asks for the length; the second fills a vector of
    // that size. For a 9 by 9 board's marks the first call gives 81, and the second must report 81
    // again, or the whole array is dropped rather than returned half filled.
    std::int64_t length = 0;
    if (component::Failed(read(nullptr, 0, &length)) || length <= 0) return {};
    std::vector<T> values(static_cast<std::size_t>(length));
    std::int64_t again = 0;
    if (component::Failed(read(values.data(), length, &again)) || again != length) return {};
    return values;
}

// Translates the component's mark codes into the view's own enum; a code not listed here becomes
// None instead of failing.
SolveMark MarkOf(std::uint8_t code) {
    switch (code) {
        case component::kMarkGiven: return SolveMark::Given;
        case component::kMarkUnknown: return SolveMark::Unknown;
        case component::kMarkMine: return SolveMark::Mine;
        case component::kMarkSafe: return SolveMark::Safe;
        case component::kMarkGuessMine: return SolveMark::GuessMine;
        case component::kMarkGuessSafe: return SolveMark::GuessSafe;
        case component::kMarkConflict: return SolveMark::Conflict;
        default: return SolveMark::None;
    }
}

}  // namespace

// The lock is held during the call into the analysis, so Withdraw cannot return, and the worker
// cannot release the analysis, while the raw pointer is in use here. The flag stays set for good:
// a control serves one analysis.
void AnalysisControl::Cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (analysis_) analysis_->Cancel();
}

bool AnalysisControl::CancelRequested() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

// Checking the flag and storing the pointer under one lock leaves no gap between them: a cancel
// either is seen here and stops the run from starting, or finds the pointer and reaches the
// analysis.
bool AnalysisControl::Publish(component::_Analysis* analysis) {
    std::lock_guard lock(mutex_);
    if (cancelled_) return false;
    analysis_ = analysis;
    return true;
}

// Must come before the owner releases the analysis, since the control holds a plain pointer and
// keeps nothing alive.
void AnalysisControl::Withdraw() {
    std::lock_guard lock(mutex_);
    analysis_ = nullptr;
}

// Fills the result as far as the run got: after a failure it still carries the error, whatever
// statistics and messages can be read, and the counts if the first listing was reached. Marks, key
// points and the solved board are read only after success.
AnalysisResult Analyse(const SolverLibrary& library, const BoardGrid& board, bool validate,
                       quint64 generation, AnalysisControl* control) {
    AnalysisResult result;
    result.generation = generation;
    result.input = board;

    QString error;
    AnalysisRef analysis = library.CreateAnalysis(&error);
    if (!analysis) {
        result.report.error = QStringLiteral("No analysis could be created: %1").arg(error);
        return result;
    }
    const QByteArray bytes = board.ToBytes();
    // Starts as cancelled, so that a refused Publish, which skips the solve, is reported like a
    // cancelled run.
    component::Status status = component::kCancelledError;
    if (!control || control->Publish(analysis.get())) {
        status = analysis->Solve(bytes.constData(), bytes.size(), component::ToBool16(validate),
                                 nullptr);
        if (control) control->Withdraw();
    }
    if (component::Failed(status)) result.report.error = FailureText(analysis, status);
    result.solved = component::Succeeded(status);
    // Read after failures too, so the report can show how far the run came.
    ReadReport(analysis, result.report);

    const std::size_t cells = std::size_t(board.Rows()) * std::size_t(board.Columns());
    // Zero to begin with, so a size call that writes nothing fails the comparison with the board
    // below.
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    analysis->SizeOfY(&rows);
    analysis->SizeOfX(&columns);
    // The run's shape is the board's (both at least two columns wide); the
    // shape of no cells is that of a run that failed before its first listing.
    if (rows != board.Rows() || columns != board.Columns()) return result;
    result.counts = ReadArray<std::int64_t>(
        [&](std::int64_t* b, std::int64_t n, std::int64_t* l) { return analysis->Counts(b, n, l); });
    // The view indexes counts by cell, so an array of another length is discarded whole. This
    // happens before the check for success because a failed run may still have counts.
    if (result.counts.size() != cells) result.counts.clear();
    if (!result.solved) return result;

    const std::vector<std::uint8_t> codes = ReadArray<std::uint8_t>(
        [&](std::uint8_t* b, std::int64_t n, std::int64_t* l) { return analysis->Marks(b, n, l); });
    // On a length mismatch the marks stay empty, as they do for a failed run.
    if (codes.size() == cells) {
        result.marks.reserve(cells);
        for (const std::uint8_t code : codes) result.marks.push_back(MarkOf(code));
    }
    for (const component::KeyPointCell& key : ReadArray<component::KeyPointCell>(
             [&](component::KeyPointCell* b, std::int64_t n, std::int64_t* l) {
                 return analysis->KeyPoints(b, n, l);
             })) {
        // Y is the row and X the column; key points off the board are skipped.
        if (board.Contains(key.Y, key.X)) result.keyPoints.append({CellPos{key.Y, key.X}, key.Count});
    }
    const std::vector<char> solved = ReadArray<char>(
        [&](char* b, std::int64_t n, std::int64_t* l) { return analysis->SolvedBoard(b, n, l); });
    QString unused;
    result.solvedBoard =
        BoardGrid::FromBytes(QByteArray(solved.data(), qsizetype(solved.size())), &unused);
    return result;
}

ProbabilityOutcome AnalyseProbabilities(const ProbabilityLibrary& library, const BoardGrid& board,
                                        std::optional<qint64> mineTotal, const QString& folder,
                                        quint64 generation, ProbabilityControl* control) {
    // The generation in the name keeps one run's file apart from another's in the same folder.
    const QString path = QDir(folder).filePath(QStringLiteral("probabilities-%1.csv").arg(generation));
    ProbabilityOutcome outcome;
    QString error;
    if (!board.WriteFile(path, &error)) {
        outcome.error = error;
        return outcome;
    }
    outcome = library.Compute(path, board.Rows(), board.Columns(), mineTotal, control);
    outcome.error = WithoutScratchName(outcome.error, path);
    // Only after the module has returned, because it reads the board from this file.
    QFile::remove(path);
    return outcome;
}

AdviceOutcome AnalyseAdvice(const AdviceLibrary& library, const BoardGrid& board,
                            std::optional<qint64> mineTotal, const QString& folder, quint64 generation,
                            AdviceControl* control, bool zeros) {
    const QString path = QDir(folder).filePath(QStringLiteral("advice-%1.csv").arg(generation));
    AdviceOutcome outcome;
    QString error;
    if (!board.WriteFile(path, &error)) {
        outcome.error = error;
        return outcome;
    }
    outcome = library.Compute(path, board.Rows(), board.Columns(), mineTotal, 5, control);
    // The zero chances are added to an advice that came, so they are skipped when none did or when
    // a cancel arrived in between. They read the same scratch file, which is why it is removed
    // only afterwards.
    if (zeros && outcome.computed && !(control && control->CancelRequested()))
        library.ZeroChances(path, board.Rows(), board.Columns(), mineTotal, outcome, control);
    outcome.error = WithoutScratchName(outcome.error, path);
    outcome.zeroError = WithoutScratchName(outcome.zeroError, path);
    QFile::remove(path);
    return outcome;
}

AnalysisRunner::AnalysisRunner(const SolverLibrary& library, QObject* parent)
    : QObject(parent), library_(library) {
    // Registered so that the signals can carry these types across queued connections.
    qRegisterMetaType<AnalysisResult>();
    qRegisterMetaType<ProbabilityOutcome>();
    qRegisterMetaType<AdviceOutcome>();
    cancelRepeat_.setInterval(50);
    connect(&cancelRepeat_, &QTimer::timeout, this, [this] {
        // Only controls already asked to cancel are cancelled again, so a tick never stops a job
        // that is still wanted.
        for (const Job& job : jobs_) {
            if (job.control->CancelRequested()) job.control->Cancel();
            if (job.probabilityControl->CancelRequested()) job.probabilityControl->Cancel();
            if (job.adviceControl->CancelRequested()) job.adviceControl->Cancel();
        }
    });
}

AnalysisRunner::~AnalysisRunner() {
    for (Job& job : jobs_) {
        // Waiting 50 ms at a time and cancelling again after each timeout reaches a solve that
        // began just after the previous cancel; a single cancel with an endless wait could hang
        // until that solve finished by itself.
        do {
            job.control->Cancel();
            job.probabilityControl->Cancel();
            job.adviceControl->Cancel();
        } while (!job.thread->wait(50));
        delete job.thread;
    }
}

quint64 AnalysisRunner::Start(const BoardGrid& board, bool validate,
                              std::optional<qint64> mineTotal, bool advise, bool zeros) {
    // Has to precede the lines below: it clears the pending request and the busy flag, which are
    // then set for the new one.
    CancelAll();
    const quint64 generation = ++latest_;
    busy_ = true;
    Request request{generation, board, validate, mineTotal, advise || zeros, zeros};
    if (jobs_.empty()) {
        Launch(std::move(request));
    } else {
        // Starts when the cancelled one has ended; a newer Start replaces it.
        pending_ = std::move(request);
    }
    // Results arrive through the event loop, so Started is emitted before any of them even when
    // the thread is already running.
    emit Started(generation);
    return generation;
}

// Expects no other job in flight; Start and OnThreadFinished call it only when the job list is
// empty.
void AnalysisRunner::Launch(Request request) {
    auto control = std::make_shared<AnalysisControl>();
    auto probabilityControl = std::make_shared<ProbabilityControl>();
    auto adviceControl = std::make_shared<AdviceControl>();
    const QString folder = scratch_.isValid() ? scratch_.path() : QDir::tempPath();
    // The modules are chosen here, on the runner's thread, and the worker keeps these pointers;
    // setting another library later affects only the next launch.
    const ProbabilityLibrary* probabilities = HasProbabilities() ? probabilities_ : nullptr;
    const AdviceLibrary* advice = HasAdvice() && request.advise ? advice_ : nullptr;
    const quint64 generation = request.generation;
    QThread* thread = QThread::create([this, request = std::move(request), folder, control, probabilities,
                                       probabilityControl, advice, adviceControl] {
        AnalysisResult result =
            Analyse(library_, request.board, request.validate, request.generation, control.get());
        // Tells OnResult whether a later stage will clear the busy flag. A later stage is skipped
        // only after a cancel, and CancelAll has cleared the flag by then.
        const bool more = probabilities != nullptr || advice != nullptr;
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result), more] { OnResult(result, more); },
            Qt::QueuedConnection);
        if (probabilities && !control->CancelRequested()) {
            ProbabilityOutcome outcome =
                AnalyseProbabilities(*probabilities, request.board, request.mineTotal, folder,
                                     request.generation, probabilityControl.get());
            const bool advising = advice != nullptr;
            QMetaObject::invokeMethod(
                this,
                [this, generation = request.generation, outcome = std::move(outcome), advising] {
                    OnProbabilities(generation, outcome, advising);
                },
                Qt::QueuedConnection);
        }
        // A cancel during either earlier stage ends the worker here, without an advice call.
        if (!advice || control->CancelRequested() || probabilityControl->CancelRequested()) return;
        AdviceOutcome outcome = AnalyseAdvice(*advice, request.board, request.mineTotal, folder,
                                              request.generation, adviceControl.get(), request.zeros);
        QMetaObject::invokeMethod(
            this,
            [this, generation = request.generation, outcome = std::move(outcome)] { OnAdvice(generation, outcome); },
            Qt::QueuedConnection);
    });
    // The job is listed and the finished signal connected before the thread starts, so even a very
    // short run is found and cleaned up.
    jobs_.push_back(Job{generation, thread, control, probabilityControl, adviceControl});
    connect(thread, &QThread::finished, this, [this, thread] { OnThreadFinished(thread); },
            Qt::QueuedConnection);
    thread->start();
}

// Returns without waiting: the threads end later and are collected in OnThreadFinished. The
// generation is left alone, so it is the cleared busy flag that silences results already queued.
void AnalysisRunner::CancelAll() {
    pending_.reset();
    bool any = false;
    for (const Job& job : jobs_) {
        job.control->Cancel();
        job.probabilityControl->Cancel();
        job.adviceControl->Cancel();
        any = true;
    }
    busy_ = false;
    // Started only when a job exists, because the timer is stopped when the last thread is
    // collected.
    if (any) cancelRepeat_.start();
}

// Two checks cover two cases: a newer Start has raised the latest generation, while a plain
// CancelAll has only cleared the busy flag.
void AnalysisRunner::OnResult(const AnalysisResult& result, bool more) {
    // A superseded or cancelled analysis says nothing.
    if (result.generation != latest_ || !busy_) return;
    if (!more) busy_ = false;
    emit Finished(result);
}

void AnalysisRunner::OnProbabilities(quint64 generation, const ProbabilityOutcome& outcome, bool more) {
    if (generation != latest_ || !busy_) return;
    if (!more) busy_ = false;
    emit ProbabilitiesReady(generation, outcome);
}

void AnalysisRunner::OnAdvice(quint64 generation, const AdviceOutcome& outcome) {
    if (generation != latest_ || !busy_) return;
    busy_ = false;
    emit AdviceReady(generation, outcome);
}

// Runs after the worker's queued results, which were posted before the thread finished.
void AnalysisRunner::OnThreadFinished(QThread* thread) {
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
        if (it->thread != thread) continue;
        // The finished signal is emitted slightly before the thread has fully ended, and deleting
        // a running QThread is fatal.
        thread->wait();
        delete thread;
        jobs_.erase(it);
        break;
    }
    if (!jobs_.empty()) return;
    cancelRepeat_.stop();
    if (pending_) {
        // Taken out and cleared before launching, so the same request cannot start twice. Idle is
        // not emitted on this path, as a new thread is already under way.
        Request next = std::move(*pending_);
        pending_.reset();
        Launch(std::move(next));
        return;
    }
    emit Idle();
}

}  // namespace interface
