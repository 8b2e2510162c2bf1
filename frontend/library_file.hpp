// Loading a shared library the window uses from the file at a path: the
// file must be there, and the loader must take it; a module the window
// loads at run time must have every entry the window calls.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QString>

namespace interface {

// Loads `path` into `library`; on failure `error` says why and false comes back.
inline bool LoadLibraryFile(QLibrary& library, const QString& path, QString& error) {
    if (!QFileInfo(path).isFile()) {
        error = QStringLiteral("%1: there is no such file.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    library.setFileName(path);
    if (!library.load()) {
        error = library.errorString();
        return false;
    }
    return true;
}

// The entry `name` of a loaded `library` as a function of type `Entry`;
// null when the library has none of that name.
template <typename Entry>
Entry ResolveEntry(QLibrary& library, const char* name) {
    return reinterpret_cast<Entry>(library.resolve(name));
}

// Loads the module at `path` into `library`, unloading the one it held
// first, and resolves the module's entries with `resolve`, which says
// whether it found them all. A file without them is "PATH is not WHAT."
// (`what`: "the probability module"), and is unloaded again. On failure
// `error` says why and false comes back; on success `error` is cleared.
template <typename Resolve>
bool LoadModule(QLibrary& library, const QString& path, const QString& what, QString& error,
                Resolve resolve) {
    if (library.isLoaded()) library.unload();
    if (!LoadLibraryFile(library, path, error)) return false;
    if (!resolve()) {
        error = QStringLiteral("%1 is not %2.").arg(QDir::toNativeSeparators(path), what);
        library.unload();
        return false;
    }
    error.clear();
    return true;
}

}  // namespace interface
