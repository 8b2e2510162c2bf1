/*
 * Builds the main window around FrmMain and connects it with the board views, the clipboard, the
 * settings and the files on disk. OpenInterface loads the solver library first and makes the
 * window only when that succeeds. From then on menu entries, dropped files and requests from
 * FrmMain lead to OpenBoard, while export and copy both read FrmMain's results table. The settings
 * hold the window's geometry and the choice about failed rows; the geometry is read during
 * construction and saved once a close is certain.
 */
#include "interface_window.hpp"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QUrl>
#include <QScreen>
#include <algorithm>

#include "board_window.hpp"
#include "frm_main.hpp"
#include "prompts.hpp"
#include "results_grid.hpp"
#include "solver_library.hpp"

namespace interface {

namespace {

constexpr char kResultsFilter[] = "Comma Separated Values (*.csv)";

// The paths among the dropped URLs that are existing files on this machine. Folders and web
// addresses are left out, so the result can be empty even when the data has URLs.
QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) files.append(url.toLocalFile());
    }
    return files;
}

}  // namespace

// The libraries and the prompts are kept by reference or pointer and not owned, so they must
// outlive the window. FrmMain is a child of the window and is deleted with it.
InterfaceWindow::InterfaceWindow(const SolverLibrary& library, const QString& programFolder,
                                 const OutputPlace& outputs, Prompts& prompts, QWidget* parent,
                                 const ProbabilityLibrary* probabilities, const AdviceLibrary* advice)
    : QMainWindow(parent),
      library_(library),
      probabilities_(probabilities),
      advice_(advice),
      prompts_(prompts),
      outputs_(outputs),
      frm_(new FrmMain(library, programFolder, prompts, this, outputs.folder)) {
    setObjectName(QStringLiteral("InterfaceWindow"));
    setWindowTitle(QString::fromLatin1(kWindowCaption));
    setWindowIcon(AppIcon());
    setCentralWidget(frm_);
    setAcceptDrops(true);
    // The order matters from here: CreateMenus already calls into `frm_`, and ReadSettings
    // measures the window's size hint, which depends on the central widget, the menus and the
    // status bar.
    CreateMenus();
    statusBar()->showMessage(StatusText());
    connect(frm_, &FrmMain::BoardRequested, this, &InterfaceWindow::OpenBoard);
    ReadSettings();
}

InterfaceWindow::~InterfaceWindow() = default;

QString InterfaceWindow::StatusText() const {
    const QString folder = QDir::toNativeSeparators(outputs_.folder);
    return outputs_.fallback
               ? QStringLiteral("The program's folder cannot be written: the outputs go to %1").arg(folder)
               : QStringLiteral("The outputs go to %1").arg(folder);
}

void InterfaceWindow::CreateMenus() {
    // Makes one menu entry and connects its `triggered` signal to `slot`. The action is returned
    // for entries that need more setting up, such as the checkable one below.
    auto add = [this](QMenu* menu, const QString& name, const QString& text, const QKeySequence& keys,
                      auto slot) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        if (!keys.isEmpty()) action->setShortcut(keys);
        action->setShortcutVisibleInContextMenu(true);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    add(file, QStringLiteral("FileOpenBoard"), QStringLiteral("&Open board..."), QKeySequence::Open, [this] {
        // An empty path means that the user cancelled; the export entry below follows the same
        // rule.
        const QString chosen = prompts_.OpenFile(this, QString::fromLatin1(kBoardFilter), QString());
        if (!chosen.isEmpty()) OpenBoard(chosen);
    });
    file->addMenu(RecentFilesMenu(file, [this](const QString& path) { OpenBoard(path); }));
    add(file, QStringLiteral("FileNewBoard"), QStringLiteral("&New board..."), QKeySequence::New,
        [this] { ShowNewBoard(library_, prompts_, this, probabilities_, advice_); });
    file->addSeparator();
    add(file, QStringLiteral("FileExportResults"), QStringLiteral("&Export results..."),
        QKeySequence(QStringLiteral("Ctrl+Shift+E")), [this] {
            const QString chosen = prompts_.SaveFile(
                this, QString::fromLatin1(kResultsFilter),
                QDir(outputs_.folder).filePath(QStringLiteral("results.csv")));
            if (!chosen.isEmpty()) ExportResults(chosen);
        });
    add(file, QStringLiteral("FileOpenOutputs"), QStringLiteral("Open the &outputs' folder"),
        QKeySequence(QStringLiteral("Ctrl+Shift+O")),
        [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(outputs_.folder)); });
    file->addSeparator();
    add(file, QStringLiteral("FileQuit"), QStringLiteral("&Quit"), QKeySequence::Quit, [this] { close(); });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    add(edit, QStringLiteral("EditCopyResults"), QStringLiteral("&Copy results"), QKeySequence::Copy,
        [this] { CopyResults(); });

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    // The slot given here does nothing, because the work hangs on `toggled`, which carries the new
    // state.
    QAction* failed = add(view, QStringLiteral("ViewFailedRows"),
                          QStringLiteral("Show &failed files as rows"), QKeySequence(), [] {});
    failed->setCheckable(true);
    // The stored choice is restored before `toggled` is connected, so restoring it does not write
    // the setting back. For the same reason FrmMain has to be told the state by hand in the next
    // step.
    failed->setChecked(QSettings().value(QStringLiteral("showFailedRows"), false).toBool());
    frm_->SetShowFailedRows(failed->isChecked());
    connect(failed, &QAction::toggled, this, [this](bool on) {
        frm_->SetShowFailedRows(on);
        QSettings().setValue(QStringLiteral("showFailedRows"), on);
    });
}

// Restores the last geometry, or picks a first size when none is stored or it cannot be restored.
// In both cases the size is then limited to the screen.
void InterfaceWindow::ReadSettings() {
    const QByteArray geometry =
        QSettings().value(QStringLiteral("mainWindow/geometry")).toByteArray();
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    // Room for the window's frame, which is not known before it is shown.
    const QSize bound = (shown ? shown->availableGeometry().size() : QSize(1920, 1080)) - QSize(16, 40);
    if (geometry.isEmpty() || !restoreGeometry(geometry)) {
        // Wide enough for the whole status line, which names the outputs' folder.
        const int status = statusBar()->fontMetrics().horizontalAdvance(StatusText()) + 48;
        resize(QSize(std::max(sizeHint().width(), status), sizeHint().height()));
    }
    // Applies to a restored size too, which may come from a larger screen than the present one.
    resize(size().boundedTo(bound));
}

// The common way in for the menu, the recent files, dropped files and FrmMain's requests, so that
// each view gets the same library, prompts and optional modules.
BoardWindow* InterfaceWindow::OpenBoard(const QString& path) {
    return ShowBoard(library_, prompts_, path, probabilities_, advice_);
}

// Writes the same CSV text that CopyResults puts on the clipboard, as UTF-8. A failure is shown to
// the user here, so callers need not report it again.
bool InterfaceWindow::ExportResults(const QString& path) {
    QString error;
    if (!library_.WriteFile(path, frm_->Results()->ToCsv().toUtf8(), &error)) {
        prompts_.Message(this, Prompts::Icon::Critical, QStringLiteral("Export results"), error);
        return false;
    }
    statusBar()->showMessage(
        QStringLiteral("The results were written to %1").arg(QDir::toNativeSeparators(path)), 5000);
    return true;
}

void InterfaceWindow::CopyResults() const {
    QGuiApplication::clipboard()->setText(frm_->Results()->ToCsv());
}

// Asks the board views first, because any of them can refuse. Only when all have agreed is the
// batch cancelled and the geometry saved, so a refused close leaves a running batch alone. Views
// closed before the refusal stay closed.
void InterfaceWindow::closeEvent(QCloseEvent* event) {
    // The board views close with the program; one that keeps its unsaved
    // changes keeps the program open.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The board views are found among the application's top-level widgets, as this window
        // keeps no list of them. Hidden ones are skipped, and close() gives false when a view
        // turns the request down.
        auto* board = qobject_cast<BoardWindow*>(widget);
        if (board && board->isVisible() && !board->close()) {
            event->ignore();
            return;
        }
    }
    frm_->close();  // cancels a batch under way
    QSettings().setValue(QStringLiteral("mainWindow/geometry"), saveGeometry());
    event->accept();
}

// Unless the drag is accepted here, Qt delivers no drop, so dropEvent is reached only by drags
// that held at least one local file.
void InterfaceWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void InterfaceWindow::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFiles(event->mimeData());
    // Each file gets a call of its own, and one that cannot be read does not stop the rest.
    for (const QString& file : files) OpenBoard(file);
    if (!files.isEmpty()) event->acceptProposedAction();
}

// Tries the paths in order and stops at the first that loads, so their order is the order of
// preference. The window keeps a reference to `library`, which must therefore outlive it.
std::unique_ptr<InterfaceWindow> OpenInterface(SolverLibrary& library,
                                               const QStringList& libraryPaths,
                                               const QString& programFolder,
                                               const OutputPlace& outputs, Prompts& prompts,
                                               const ProbabilityLibrary* probabilities,
                                               const AdviceLibrary* advice) {
    QString firstError;
    for (const QString& path : libraryPaths) {
        if (library.Load(path)) {
            return std::make_unique<InterfaceWindow>(library, programFolder, outputs, prompts,
                                                     nullptr, probabilities, advice);
        }
        // Each failed attempt can replace the library's error text, so the first one is put aside
        // before the next path is tried.
        if (firstError.isEmpty()) firstError = library.ErrorString();
    }
    prompts.Message(nullptr, Prompts::Icon::Critical, QString::fromLatin1(kWindowCaption),
                    QStringLiteral("The solver library could not be loaded.\n\n%1").arg(firstError));
    return nullptr;
}

// The short form for a single library path: outputs go to the program's folder, with no fallback
// notice, and the window gets no probability or advice module.
std::unique_ptr<InterfaceWindow> OpenInterface(SolverLibrary& library, const QString& libraryPath,
                                               const QString& programFolder, Prompts& prompts) {
    return OpenInterface(library, QStringList{libraryPath}, programFolder,
                         OutputPlace{programFolder, false}, prompts);
}

}  // namespace interface
