// The analysis behind the board view: a solve run of the board as it stands,
// on a worker thread, in memory through the solver library's component layer
// (_Analysis): the board's bytes go in, and the mark of every cell (deduced
// apart from guessed), the combination counts, the key points of the last
// listing, the statistics and the messages come back as one AnalysisResult
// on the window's thread. With the probability module, the board's mine
// probabilities follow on the same thread.
//
// Each Start supersedes the analyses before it: they are cancelled (the
// solve run and the probability count alike, through their stop tokens),
// and only the newest one's result is delivered. One analysis runs at a
// time: a Start while one is in flight cancels it and waits, holding only
// the newest board, so quick changes never pile up threads.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "board_grid.hpp"
#include "board_view_model.hpp"
#include "brenlow3/component.hpp"
#include "advice_library.hpp"
#include "probability_library.hpp"

class QThread;

namespace interface {

class ProbabilityLibrary;
class SolverLibrary;

struct AnalysisResult {
    quint64 generation = 0;  // which Start it answers
    BoardGrid input;         // the board that was analysed
    bool solved = false;     // the run ended without a failure
    std::optional<BoardGrid> solvedBoard;  // after a run that did not fail
    // A mark per cell in reading order; empty when the run failed.
    std::vector<SolveMark> marks;
    // The combination counts of the first listing, per cell in reading
    // order (0 for a cell that is not numbered); empty when the run failed
    // before that listing.
    std::vector<std::int64_t> counts;
    // The key points of the run's last listing, with their counts there.
    QList<KeyPointMark> keyPoints;
    RunReport report;  // statistics, messages and the failure's text
};

// Stops an analysis's solve run from another thread; a cancel before the run
// starts holds, and a run that began just after a cancel is reached by the
// next one.
class AnalysisControl {
public:
    void Cancel();
    bool CancelRequested() const;
    // Publishes the analysis about to run; false once a cancel was asked for.
    bool Publish(brenlow3::component::_Analysis* analysis);
    void Withdraw();

private:
    mutable std::mutex mutex_;
    brenlow3::component::_Analysis* analysis_ = nullptr;
    bool cancelled_ = false;
};

// Runs one analysis on the calling thread, in memory; with a control, it can
// be cancelled through it.
AnalysisResult Analyse(const SolverLibrary& library, const BoardGrid& board, bool validate,
                       quint64 generation, AnalysisControl* control = nullptr);

// The mine probabilities of `board` through the probability module, the
// same way (its file is removed before it returns, and a failure's text does
// not name it).
ProbabilityOutcome AnalyseProbabilities(const ProbabilityLibrary& library, const BoardGrid& board,
                                        std::optional<qint64> mineTotal, const QString& folder,
                                        quint64 generation, ProbabilityControl* control = nullptr);

// The player's advice on `board` through the advice module, the same way.
// With `zeros`, the chance that each cell shows a 0 as well.
AdviceOutcome AnalyseAdvice(const AdviceLibrary& library, const BoardGrid& board,
                            std::optional<qint64> mineTotal, const QString& folder, quint64 generation,
                            AdviceControl* control = nullptr, bool zeros = false);

class AnalysisRunner : public QObject {
    Q_OBJECT

public:
    explicit AnalysisRunner(const SolverLibrary& library, QObject* parent = nullptr);
    // Cancels every analysis and waits for them.
    ~AnalysisRunner() override;

    // With a probability module, every analysis computes the mine
    // probabilities too, after the solve run. The module must outlive the runner.
    void SetProbabilityLibrary(const ProbabilityLibrary* library) { probabilities_ = library; }
    bool HasProbabilities() const { return probabilities_ && probabilities_->IsLoaded(); }
    // With an advice module, an analysis asked for advice gives it last.
    void SetAdviceLibrary(const AdviceLibrary* library) { advice_ = library; }
    bool HasAdvice() const { return advice_ && advice_->IsLoaded(); }

    // Starts analysing `board`, cancelling the analyses in flight; gives the
    // new analysis's generation. `mineTotal` is for the probabilities.
    quint64 Start(const BoardGrid& board, bool validate,
                  std::optional<qint64> mineTotal = std::nullopt, bool advise = false,
                  bool zeros = false);
    // Cancels every analysis; none delivers a result.
    void CancelAll();
    // Whether the newest analysis is still under way.
    bool IsBusy() const noexcept { return busy_; }
    // Analyses whose threads have not ended yet (cancelled ones included).
    int ThreadsAlive() const noexcept { return int(jobs_.size()); }
    // Whether an analysis waits for the one in flight to end.
    bool HasPending() const noexcept { return pending_.has_value(); }

signals:
    void Started(quint64 generation);
    // The newest analysis's solve run ended; superseded ones never say so.
    void Finished(const interface::AnalysisResult& result);
    // Then its probabilities, when there is a probability module.
    void ProbabilitiesReady(quint64 generation, const interface::ProbabilityOutcome& outcome);
    // Then its advice, when it was asked for and there is an advice module.
    void AdviceReady(quint64 generation, const interface::AdviceOutcome& outcome);
    // Every thread has ended.
    void Idle();

private:
    struct Job {
        quint64 generation;
        QThread* thread;
        std::shared_ptr<AnalysisControl> control;
        std::shared_ptr<ProbabilityControl> probabilityControl;
        std::shared_ptr<AdviceControl> adviceControl;
    };
    struct Request {
        quint64 generation;
        BoardGrid board;
        bool validate;
        std::optional<qint64> mineTotal;
        bool advise = false;
        bool zeros = false;
    };
    void Launch(Request request);
    void OnResult(const AnalysisResult& result, bool more);
    void OnProbabilities(quint64 generation, const ProbabilityOutcome& outcome, bool more);
    void OnAdvice(quint64 generation, const AdviceOutcome& outcome);
    void OnThreadFinished(QThread* thread);

    const SolverLibrary& library_;
    const ProbabilityLibrary* probabilities_ = nullptr;
    const AdviceLibrary* advice_ = nullptr;
    QTemporaryDir scratch_;  // the probability count's board file
    std::list<Job> jobs_;
    std::optional<Request> pending_;
    quint64 latest_ = 0;
    bool busy_ = false;
    // Repeats the cancels until the threads end: a run whose analysis was
    // handed over just before its Solve began misses the first one.
    QTimer cancelRepeat_;
};

}  // namespace interface

Q_DECLARE_METATYPE(interface::AnalysisResult)
Q_DECLARE_METATYPE(interface::ProbabilityOutcome)
Q_DECLARE_METATYPE(interface::AdviceOutcome)
