// What makes Interface a desktop program: its icon, the recent files, where
// it finds the solver library and where its output files go.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;
class QWidget;

namespace interface {

// The program's icon: a closed cell with a flag beside an open "3".
QIcon AppIcon();

// The board files opened or saved last, newest first (kept with QSettings).
inline constexpr int kRecentFilesKept = 8;
QStringList RecentFiles();
void AddRecentFile(const QString& path);
// A "Recent boards" menu, refreshed each time it opens; a click hands the
// file to `open`.
QMenu* RecentFilesMenu(QWidget* parent, std::function<void(const QString&)> open);

// Where the solver library may be, in the order to try: the program's own
// folder, then the installed library folder `relativeLibraryDir` (relative to
// the program's folder; empty for none).
QStringList LibraryCandidates(const QString& programFolder, const QString& relativeLibraryDir);

// Where the output files go: the program's folder when a file can be
// created there, else the user's data folder (created when missing).
struct OutputPlace {
    QString folder;
    bool fallback = false;  // not the program's folder
};
OutputPlace ChooseOutputFolder(const QString& programFolder, const QString& dataFolder);

}  // namespace interface
