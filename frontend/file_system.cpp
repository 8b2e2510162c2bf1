/*
 * Looks up files and folders on disk and returns them as BoardFile entries with absolute paths in
 * native separators. A failure gives no value and a sentence for the user in `*error`, which must
 * therefore point to a string; on success it is left untouched. ParentFolderName works on the text
 * alone, so its path need not exist.
 */
#include "file_system.hpp"

#include <QDir>
#include <QFileInfo>

namespace interface {

std::optional<BoardFile> FileAt(const QString& path, QString* error) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        *error = QStringLiteral("There is no file at this path.");
        return std::nullopt;
    }
    if (info.isDir()) {
        *error = QStringLiteral("This path names a folder, not a board file.");
        return std::nullopt;
    }
    return BoardFile{QDir::toNativeSeparators(info.absoluteFilePath()), info.fileName()};
}

QString ParentFolderName(const QString& path) {
    // "/a/b//" is first cut to "/a/b" and then gives "/a". The loop stops at one character, so "/"
    // stays "/".
    QString p = QDir::fromNativeSeparators(path);
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QString();
    // For "/c.csv" the part before the slash would be empty, which means no folder, so the root is
    // returned by name.
    if (slash == 0) return QStringLiteral("/");
    return QDir::toNativeSeparators(p.left(slash));
}

std::optional<QList<BoardFile>> FilesIn(const QString& folder, QString* error) {
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir()) {
        *error = QStringLiteral("There is no folder at this path.");
        return std::nullopt;
    }
    QDir dir(folder);
    if (!dir.isReadable()) {
        *error = QStringLiteral("The folder cannot be read.");
        return std::nullopt;
    }
    // Regular files and links to them only: a pipe or a device would hang
    // or mislead the solver.
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setSorting(QDir::Unsorted);
    QList<BoardFile> files;
    const QFileInfoList entries = dir.entryInfoList();
    files.reserve(entries.size());
    for (const QFileInfo& entry : entries) {
        files.append(
            BoardFile{QDir::toNativeSeparators(entry.absoluteFilePath()), entry.fileName()});
    }
    return files;
}

}  // namespace interface
