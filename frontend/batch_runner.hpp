// The batch: one Solver per board file, one after the other, on a worker
// thread of its own. Each Solver is created, run, read and released on that
// thread; what the window needs of each run comes back as a FileOutcome,
// delivered on the window's thread.
#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <memory>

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
    RunStatistics statistics{};
    QString error;  // what failed, when not solved
};

struct BatchSettings {
    QString outBoardFile;
    QString outProbFile;
    bool validate = false;
};

// One run of one file: creates a Solver, runs SolveBoard, reads the seven
// statistics and releases the Solver before it returns.
FileOutcome RunFile(const SolverLibrary& library, const BoardFile& file,
                    const BatchSettings& settings);

class BatchRunner : public QObject {
    Q_OBJECT

public:
    explicit BatchRunner(const SolverLibrary& library, QObject* parent = nullptr);
    // Stops after the file being solved and waits for it.
    ~BatchRunner() override;

    // Starts solving `files` in order; returns at once. Not while running.
    void Start(const QList<BoardFile>& files, const BatchSettings& settings);
    bool IsRunning() const noexcept { return thread_ != nullptr; }
    // Asks the worker to stop after the file being solved.
    void Stop();

signals:
    // After each file, in the order of the list.
    void FileDone(const interface::FileOutcome& outcome);
    // After the last file (or after the file being solved when stopped).
    void Finished();

private:
    void OnThreadFinished();

    const SolverLibrary& library_;
    QThread* thread_ = nullptr;
    std::shared_ptr<std::atomic_bool> stop_;
};

}  // namespace interface

Q_DECLARE_METATYPE(interface::FileOutcome)
