/*
 * Draws the program's icon, keeps the recent files in QSettings, and works out paths for the
 * solver library and the output files. The recent-files menu reads the list again through
 * RecentFiles each time it opens, so a path stored by AddRecentFile shows up without the menu
 * being told. LibraryCandidates only composes paths and does not look whether they exist, while
 * ChooseOutputFolder touches the disk and may create a folder.
 */
#include "desktop.hpp"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSettings>
#include <QTemporaryFile>

namespace interface {

namespace {

constexpr char kRecentKey[] = "recentFiles";

// The icon at one size, drawn as the SVG of the desktop entry is.
QPixmap IconPixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are on a 64 by 64 grid. At size 16 the scale is 0.25, so a cell 24
    // units wide becomes 6 pixels.
    painter.scale(size / 64.0, size / 64.0);
    // A rounded tile.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2E, 0x3B, 0x4E));
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    // A closed cell with a flag, left.
    painter.setBrush(QColor(0xBD, 0xBD, 0xBD));
    painter.drawRect(QRectF(8, 16, 24, 32));
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(QPointF(22, 42), QPointF(22, 22));
    painter.setPen(Qt::NoPen);
    QPainterPath flag;
    flag.moveTo(22, 22);
    flag.lineTo(12, 27);
    flag.lineTo(22, 32);
    flag.closeSubpath();
    painter.fillPath(flag, QColor(0xD0, 0x10, 0x10));
    // An open cell with a 3, right.
    painter.setBrush(QColor(0xEC, 0xEC, 0xEC));
    painter.drawRect(QRectF(32, 16, 24, 32));
    QFont font;
    font.setBold(true);
    // A pixel size, unlike a point size, follows the painter's scale alone and not the screen's
    // resolution.
    font.setPixelSize(24);
    painter.setFont(font);
    painter.setPen(QColor(0xFF, 0x00, 0x00));
    painter.drawText(QRectF(32, 16, 24, 32), Qt::AlignCenter, QStringLiteral("3"));
    return pixmap;
}

}  // namespace

QIcon AppIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128}) icon.addPixmap(IconPixmap(size));
    return icon;
}

QStringList RecentFiles() {
    return QSettings().value(QString::fromLatin1(kRecentKey)).toStringList();
}

void AddRecentFile(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    QStringList files = RecentFiles();
    // Removing the path before putting it in front keeps it listed once and makes it the newest.
    // The comparison is of whole strings, so the same file reached through a link counts as
    // another entry.
    files.removeAll(full);
    files.prepend(full);
    while (files.size() > kRecentFilesKept) files.removeLast();
    QSettings().setValue(QString::fromLatin1(kRecentKey), files);
}

QMenu* RecentFilesMenu(QWidget* parent, std::function<void(const QString&)> open) {
    auto* menu = new QMenu(QStringLiteral("Recent &boards"), parent);
    menu->setObjectName(QStringLiteral("RecentBoards"));
    // With the menu as context the connection ends with it. Clearing deletes the actions of the
    // previous opening, and their connections with them.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, open] {
        menu->clear();
        const QStringList files = RecentFiles();
        if (files.isEmpty()) menu->addAction(QStringLiteral("(none)"))->setEnabled(false);
        for (int i = 0; i < files.size(); ++i) {
            const QString path = files[i];
            QAction* action = menu->addAction(
                QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path)));
            QObject::connect(action, &QAction::triggered, menu, [open, path] { open(path); });
        }
    });
    return menu;
}

QStringList LibraryCandidates(const QString& programFolder, const QString& relativeLibraryDir) {
    QStringList candidates{QDir(programFolder).filePath(QStringLiteral("libbrenlow3.so"))};
    if (!relativeLibraryDir.isEmpty()) {
        const QDir installed(QDir(programFolder).filePath(relativeLibraryDir));
        // The development link may be left out of an installation; the
        // versioned name is always there.
        candidates.append(QDir::cleanPath(installed.filePath(QStringLiteral("libbrenlow3.so"))));
        candidates.append(QDir::cleanPath(installed.filePath(QStringLiteral("libbrenlow3.so.3"))));
    }
    return candidates;
}

OutputPlace ChooseOutputFolder(const QString& programFolder, const QString& dataFolder) {
    // Whether a file can be made there is the only reliable test.
    QTemporaryFile probe(QDir(programFolder).filePath(QStringLiteral(".write-test-XXXXXX")));
    // The probe removes its file when it goes out of scope, so nothing is left behind.
    if (probe.open()) return {programFolder, false};
    QDir().mkpath(dataFolder);
    return {dataFolder, true};
}

}  // namespace interface
