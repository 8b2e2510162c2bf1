// The solver library as the front end sees it: libbrenlow3.so, loaded at run
// time from the program's folder, reached through its two C entries only.
// Every Solver is created by class identifier and used through _Solver, every
// in-memory solve of a board view through _Analysis, every file the window
// saves through _OutputWriter.
#pragma once

#include <QByteArray>
#include <QLibrary>
#include <QString>

#include "brenlow3/component.hpp"

namespace interface {

using SolverRef = brenlow3::component::Ref<brenlow3::component::_Solver>;
using AnalysisRef = brenlow3::component::Ref<brenlow3::component::_Analysis>;

class SolverLibrary {
public:
    SolverLibrary() = default;
    SolverLibrary(const SolverLibrary&) = delete;
    SolverLibrary& operator=(const SolverLibrary&) = delete;
    // Unloads the library when none of its objects is alive any more.
    ~SolverLibrary();

    // The library's path in a folder.
    static QString PathIn(const QString& folder);

    // Loads the library and checks that it is the one expected: both entries
    // are there and it creates a Solver. On failure the library is left
    // unloaded and ErrorString() says why.
    bool Load(const QString& path);
    bool IsLoaded() const noexcept { return create_ != nullptr; }
    QString ErrorString() const { return error_; }

    // A new Solver holding one reference; null, with `*error` set, when the
    // library refuses. Safe to call from any thread once loaded.
    SolverRef CreateSolver(QString* error) const;
    // A new in-memory solve (_Analysis), the same way.
    AnalysisRef CreateAnalysis(QString* error) const;

    // Writes `bytes` as the whole new content of the file at `path`, the way
    // the library writes its own outputs (links followed, the old file's mode
    // and hard links kept, never half-written). False, with `*error` set to
    // the library's text of the failure, when it cannot.
    bool WriteFile(const QString& path, const QByteArray& bytes, QString* error) const;

    // Whether the library says that none of its objects is alive.
    bool CanUnloadNow() const;

    // A readable text for a status of the component layer.
    static QString StatusText(brenlow3::component::Status status);

private:
    void Forget();

    QLibrary library_;
    brenlow3::component::CreateObjectEntry create_ = nullptr;
    brenlow3::component::CanUnloadNowEntry canUnloadNow_ = nullptr;
    QString error_;
};

}  // namespace interface
