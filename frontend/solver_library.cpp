/*
 * Loads the solver library, resolves its two entries and creates its objects through them. Load
 * keeps the entries only when both resolve, then proves them by creating a trial Solver. The
 * create methods and WriteFile all go through create_, which is null while nothing is loaded, and
 * they turn a failing status into a readable text. Forget takes everything back to the unloaded
 * state.
 */
#include "solver_library.hpp"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <limits>
#include <string>

#include "library_file.hpp"

namespace interface {

namespace component = brenlow3::component;

// Unloading under a living object would leave it pointing at code that is gone. When any is alive
// the library stays loaded, since QLibrary's destructor does not unload it.
SolverLibrary::~SolverLibrary() {
    if (IsLoaded() && CanUnloadNow()) library_.unload();
}

QString SolverLibrary::PathIn(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("libbrenlow3.so"));
}

bool SolverLibrary::Load(const QString& path) {
    // Objects from a library loaded earlier must be released before this call: Forget unloads it
    // without asking CanUnloadNow.
    Forget();
    if (!LoadLibraryFile(library_, path, error_)) return false;
    auto create = reinterpret_cast<component::CreateObjectEntry>(
        library_.resolve(component::kCreateObjectEntryName));
    auto canUnloadNow = reinterpret_cast<component::CanUnloadNowEntry>(
        library_.resolve(component::kCanUnloadNowEntryName));
    if (!create || !canUnloadNow) {
        // Names one missing entry; when both are missing, it is the create entry.
        error_ = QStringLiteral("%1 is not the Brenlow3 solver library: it lacks the entry %2.")
                     .arg(QDir::toNativeSeparators(path),
                          QLatin1String(create ? component::kCanUnloadNowEntryName
                                               : component::kCreateObjectEntryName));
        library_.unload();
        return false;
    }
    // Must be set before the trial below, because CreateSolver works through create_.
    create_ = create;
    canUnloadNow_ = canUnloadNow;

    // A library of another version would refuse the class identifier: find
    // that out now rather than at the first board.
    QString why;
    if (!CreateSolver(&why)) {
        // The trial reference is already gone, so no object outlives the unload. Forget also
        // clears error_, which is why the message is set after it.
        Forget();
        error_ = QStringLiteral("%1 does not create a Solver: %2")
                     .arg(QDir::toNativeSeparators(path), why);
        return false;
    }
    return true;
}

SolverRef SolverLibrary::CreateSolver(QString* error) const {
    SolverRef solver;
    if (!create_) {
        if (error) *error = QStringLiteral("the solver library is not loaded.");
        return solver;
    }
    const component::Status status =
        create_(component::kSolverClassId, component::kSolverInterfaceId, solver.put_void());
    // A success status without an object counts as a failure too and is reported as kUnexpected,
    // so the caller gets either a usable reference or null with an error.
    if (component::Failed(status) || !solver) {
        if (error) *error = StatusText(component::Failed(status) ? status : component::kUnexpected);
        solver.reset();
    }
    return solver;
}

AnalysisRef SolverLibrary::CreateAnalysis(QString* error) const {
    AnalysisRef analysis;
    if (!create_) {
        if (error) *error = QStringLiteral("the solver library is not loaded.");
        return analysis;
    }
    // Follows the same rule as CreateSolver: a null object is a failure whatever the status says.
    const component::Status status =
        create_(component::kAnalysisClassId, component::kAnalysisInterfaceId, analysis.put_void());
    if (component::Failed(status) || !analysis) {
        if (error) *error = StatusText(component::Failed(status) ? status : component::kUnexpected);
        analysis.reset();
    }
    return analysis;
}

// Creates a writer for this one call and releases it on return. Each failure before the write puts
// the path in front of its reason.
bool SolverLibrary::WriteFile(const QString& path, const QByteArray& bytes, QString* error) const {
    const QString shown = QDir::toNativeSeparators(path);
    const auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("%1: %2").arg(shown, why);
        return false;
    };
    if (!create_) return fail(QStringLiteral("the solver library is not loaded."));
    const QByteArray name = QFile::encodeName(path);
    // The writer takes the path length as a 32-bit number, so a longer path is refused before the
    // cast below could cut it.
    if (name.size() > std::numeric_limits<std::int32_t>::max()) {
        return fail(QStringLiteral("the path is too long."));
    }
    component::Ref<component::_OutputWriter> writer;
    const component::Status created = create_(component::kOutputWriterClassId,
                                              component::kOutputWriterInterfaceId,
                                              writer.put_void());
    if (component::Failed(created) || !writer) {
        return fail(StatusText(component::Failed(created) ? created : component::kUnexpected));
    }
    const component::Status status =
        writer->Write(name.constData(), static_cast<std::int32_t>(name.size()), bytes.constData(),
                      static_cast<std::int64_t>(bytes.size()));
    if (component::Failed(status)) {
        // The library's text names the file already.
        const std::string text = component::ErrorTextOf(writer.get());
        if (error) {
            *error = text.empty() ? QStringLiteral("%1: %2").arg(shown, StatusText(status))
                                  : QString::fromStdString(text);
        }
        return false;
    }
    return true;
}

bool SolverLibrary::CanUnloadNow() const {
    // False as well when nothing is loaded, because there is no entry to ask.
    return canUnloadNow_ && canUnloadNow_() == component::kOk;
}

void SolverLibrary::Forget() {
    // Cleared before the unload, since both point into the library.
    create_ = nullptr;
    canUnloadNow_ = nullptr;
    if (library_.isLoaded()) library_.unload();
    error_.clear();
}

QString SolverLibrary::StatusText(component::Status status) {
    switch (status) {
        case component::kClassNotAvailable: return QStringLiteral("the class is not available.");
        case component::kNoInterface: return QStringLiteral("the interface is not supported.");
        case component::kInvalidArgument: return QStringLiteral("an argument is invalid.");
        case component::kNullPointer: return QStringLiteral("a pointer argument is null.");
        case component::kOutOfMemory: return QStringLiteral("out of memory.");
        case component::kFileError: return QStringLiteral("a file could not be read or written.");
        case component::kOverflowError: return QStringLiteral("a number went past its range.");
        case component::kConversionError: return QStringLiteral("a text is not a number.");
        case component::kSubscriptError: return QStringLiteral("a cell is outside the board.");
        case component::kCancelledError: return QStringLiteral("the run was cancelled.");
        case component::kCapacityError: return QStringLiteral("the board is too large.");
        default:
            // Shows the status as eight hexadecimal digits, padded with zeros: 5 reads 0x00000005.
            // The unsigned cast keeps a negative status from showing a minus sign.
            return QStringLiteral("failure 0x%1.")
                .arg(static_cast<quint32>(status), 8, 16, QLatin1Char('0'));
    }
}

}  // namespace interface
