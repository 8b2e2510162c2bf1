// The few file-system operations a batch needs: the file at a path, the
// parent folder of a path, and the files directly in a folder.
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace interface {

struct BoardFile {
    QString path;  // full path, handed to the solver
    QString name;  // name and extension, without the folder
};

// The file at `path`; nothing, with `*error` set, when there is none (a
// folder does not count as a file).
std::optional<BoardFile> FileAt(const QString& path, QString* error);

// `path` with its last component removed ("/a/b/c.csv" gives "/a/b",
// "/a/b" gives "/a"); empty when `path` has no folder part.
QString ParentFolderName(const QString& path);

// Every file directly in `folder` (hidden ones included, subfolders not), in
// the order the file system lists them; nothing, with `*error` set, when the
// folder does not exist or cannot be read.
std::optional<QList<BoardFile>> FilesIn(const QString& folder, QString* error);

}  // namespace interface
