// Loading a shared library the window uses from the file at a path: the
// file must be there, and the loader must take it.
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

}  // namespace interface
