/*
 * Puts one board in a window: a canvas over a shared view model, with menus, bars, an analysis
 * pane and a status line around it. An edit to the model restarts a timer, which hands the grid to
 * the analysis runner. The runner's results come back through the event handlers as a solve, then
 * probabilities, then advice, and each handler fills its part of the model and the pane. Actions
 * are found by object name, so they have to exist before the menus and bars are built. The
 * functions at the end create such windows, which delete themselves once closed.
 */
#include "board_window.hpp"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QScreen>
#include <QPainterPath>
#include <QPixmap>
#include <QIcon>
#include <QVBoxLayout>
#include <algorithm>

#include "board_canvas.hpp"
#include "board_image.hpp"
#include "contradiction.hpp"
#include "desktop.hpp"
#include "mine_total.hpp"
#include "prompts.hpp"
#include "solver_library.hpp"

namespace interface {

namespace {

constexpr char kBoardFilter[] = "Comma Delimited Board (*.csv)";
// Passed to both saveState and restoreState. Qt refuses a saved layout that carries another
// number, so raise this when the bars or docks change in a way that an old layout would spoil.
constexpr int kLayoutVersion = 2;

}  // namespace

// Draws the same hook at four sizes in a 16-unit coordinate system, so the shape is described once
// and scaled. The undo and redo actions pass the result as the fallback of QIcon::fromTheme.
QIcon ArrowIcon(bool forward) {
    // A hooked arrow, drawn for the desktops without an icon theme.
    QIcon icon;
    for (const int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The redo arrow is the undo arrow mirrored. Moving the origin to the right edge before
        // flipping x keeps the drawing inside the pixmap: at size 32, x = 4 lands on 32 - 4 * 2 =
        // 24.
        if (forward) {
            painter.translate(size, 0);
            painter.scale(-1, 1);
        }
        // From here on coordinates run from 0 to 16 whatever the pixmap's size, and the pen width
        // scales along with them.
        painter.scale(size / 16.0, size / 16.0);
        painter.setPen(QPen(QColor(0x30, 0x50, 0x80), 1.8, Qt::SolidLine, Qt::RoundCap));
        QPainterPath hook;
        hook.moveTo(4, 7);
        hook.cubicTo(7, 3, 14, 4, 13, 10);
        hook.lineTo(12, 13);
        painter.drawPath(hook);
        painter.setBrush(QColor(0x30, 0x50, 0x80));
        const QPointF head[] = {{1.5, 7.5}, {6.5, 3.5}, {6.5, 10}};
        painter.drawPolygon(head, 3);
        // Painting has to end before the pixmap is copied into the icon, since a pixmap should not
        // be shared while a painter is still active on it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Shortens long integers for display only. 1234567890123456 has 16 digits and becomes 1.23e15,
// while a text of 15 digits or fewer, or one holding anything but digits after an optional minus
// sign, comes back unchanged. Callers that need the exact value must keep the original text.
QString ShortNumber(const QString& digits) {
    // Only a whole number of more digits than a person reads at a glance.
    const bool negative = digits.startsWith(QLatin1Char('-'));
    const QString body = negative ? digits.mid(1) : digits;
    if (body.size() <= 15 || !std::all_of(body.begin(), body.end(), [](QChar c) { return c.isDigit(); }))
        return digits;
    // Rounded to three significant digits, carrying into the exponent.
    qint64 lead = body.left(3).toLongLong();
    // The fourth digit alone decides the rounding. The length check above guarantees that it
    // exists.
    if (body[3] >= QLatin1Char('5')) ++lead;
    qsizetype exponent = body.size() - 1;
    // Rounding 999 up gives 1000, which has four digits. A 16-digit number starting with 9996
    // therefore becomes lead 100 with exponent 16, shown as 1.00e16.
    if (lead >= 1000) {
        lead /= 10;
        ++exponent;
    }
    const QString mantissa = QString::number(lead);
    return QStringLiteral("%1%2.%3e%4")
        .arg(negative ? QStringLiteral("-") : QString(), mantissa.left(1), mantissa.mid(1))
        .arg(exponent);
}

// The order of the Create calls matters. The menus and bars look up actions that CreateActions
// made, and the side pane adds its entry to the View menu that CreateMenus stored. ReadSettings
// follows them because restoreState matches bars and docks by object name and can only place those
// that exist. The signals are connected last, when the widgets their handlers touch are there.
BoardWindow::BoardWindow(const SolverLibrary& library, Prompts& prompts, QWidget* parent,
                         const ProbabilityLibrary* probabilities, const AdviceLibrary* advice)
    : QMainWindow(parent),
      library_(library),
      probabilities_(probabilities),
      advice_(advice),
      prompts_(prompts),
      canvas_(new BoardCanvas(model_, this)),
      runner_(library) {
    setObjectName(QStringLiteral("BoardWindow"));
    canvas_->setObjectName(QStringLiteral("BoardCanvas"));
    // Over the board: the banner of a contradiction and the legend.
    auto* centre = new QWidget(this);
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    banner_ = new QLabel(centre);
    banner_->setObjectName(QStringLiteral("ContradictionBanner"));
    banner_->setWordWrap(true);
    banner_->setTextFormat(Qt::PlainText);
    banner_->setMargin(6);
    banner_->setAutoFillBackground(true);
    QPalette warning = banner_->palette();
    warning.setColor(QPalette::Window, QColor(0xF8, 0xD7, 0xDA));
    warning.setColor(QPalette::WindowText, QColor(0x72, 0x1C, 0x24));
    banner_->setPalette(warning);
    banner_->hide();
    column->addWidget(banner_);
    legend_ = new Legend(model_, centre);
    legend_->setObjectName(QStringLiteral("Legend"));
    column->addWidget(legend_);
    // The stretch factor gives spare height to the canvas, so the banner and the legend take only
    // what they need.
    column->addWidget(canvas_, 1);
    setCentralWidget(centre);
    // The runner needs both modules before UpdateLayerActions asks it what it has, as that decides
    // which actions are enabled.
    runner_.SetProbabilityLibrary(probabilities_);
    runner_.SetAdviceLibrary(advice_);
    setWindowIcon(AppIcon());
    CreateActions();
    CreateMenus();
    CreateToolBars();
    CreateSidePane();
    CreateStatusBar();
    ReadSettings();

    // A single-shot timer of zero length fires when control returns to the event loop. Several
    // edits made in one go, such as the cells set by OpenAround, restart it and so lead to one
    // analysis instead of one for each cell.
    analyseSoon_.setSingleShot(true);
    analyseSoon_.setInterval(0);
    connect(&analyseSoon_, &QTimer::timeout, this, &BoardWindow::StartAnalysis);
    connect(&model_, &BoardViewModel::Edited, &analyseSoon_, qOverload<>(&QTimer::start));
    connect(&model_, &BoardViewModel::OverlaysChanged, this, &BoardWindow::UpdateLayerActions);
    connect(model_.UndoStack(), &QUndoStack::cleanChanged, this, &BoardWindow::UpdateTitle);
    // Collects the edited cells until the next analysis takes them over. They are later passed on
    // when a contradiction is looked for, so that the edit behind it can be pointed out.
    connect(&model_, &BoardViewModel::CellsChanged, this, [this](const QRect& cells) {
        // QRect's bottom and right are inclusive, hence the <= in both loops. The rectangle has x
        // for columns and y for rows, whereas CellPos takes the row first.
        for (int y = cells.top(); y <= cells.bottom(); ++y) {
            for (int x = cells.left(); x <= cells.right(); ++x) editedSince_.append({y, x});
        }
        UpdateMinesLeft();
    });
    connect(&runner_, &AnalysisRunner::Finished, this, &BoardWindow::OnAnalysisFinished);
    connect(&runner_, &AnalysisRunner::ProbabilitiesReady, this, &BoardWindow::OnProbabilities);
    connect(&runner_, &AnalysisRunner::AdviceReady, this, &BoardWindow::OnAdvice);
    connect(canvas_, &BoardCanvas::HoveredCell, this, &BoardWindow::ShowHovered);
    connect(canvas_, &BoardCanvas::CellTyped, this, &BoardWindow::OpenAround);
    UpdateTitle();
    UpdateLayerActions();
    model_.SetFaces(BoardFaces::For(palette()));
}

BoardWindow::~BoardWindow() = default;

void BoardWindow::changeEvent(QEvent* event) {
    // The board follows the desktop's palette, light or dark.
    if (event->type() == QEvent::PaletteChange) model_.SetFaces(BoardFaces::For(palette()));
    QMainWindow::changeEvent(event);
}

// Makes an action owned by the window. The object name is the key that Action later searches for,
// so a name changed here must be changed wherever it is looked up.
QAction* BoardWindow::AddAction(const QString& name, const QString& text, const QKeySequence& keys) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    // An empty sequence means no shortcut is set here. Zoom in relies on this and sets a list of
    // its own afterwards.
    if (!keys.isEmpty()) action->setShortcut(keys);
    // Shortcuts are shown in the menus, on every desktop.
    action->setShortcutVisibleInContextMenu(true);
    return action;
}

// Searches the window's children by object name, nested ones included. An unknown name gives null,
// and callers use the result without checking, so a misspelt name crashes when it is used.
QAction* BoardWindow::Action(const QString& name) const {
    return findChild<QAction*>(name);
}

// Creates the actions and connects them, but places none of them; the menus and bars do that
// later. The undo and redo actions come from the undo stack, which keeps their texts and enabled
// state up to date.
void BoardWindow::CreateActions() {
    connect(AddAction(QStringLiteral("FileNew"), QStringLiteral("&New board..."), QKeySequence::New),
            &QAction::triggered, this, [this] { ShowNewBoard(library_, prompts_, this, probabilities_, advice_); });
    connect(AddAction(QStringLiteral("FileOpen"), QStringLiteral("&Open board..."), QKeySequence::Open),
            &QAction::triggered, this, [this] {
                // The dialog starts in the folder of the current board; a board without a file
                // passes an empty folder. The chosen board opens in a window of its own, so this
                // one and its unsaved edits are left alone.
                const QString folder = path_.isEmpty() ? QString() : QFileInfo(path_).absolutePath();
                const QString chosen = prompts_.OpenFile(this, QString::fromLatin1(kBoardFilter), folder);
                if (!chosen.isEmpty()) ShowBoard(library_, prompts_, chosen, probabilities_, advice_);
            });
    connect(AddAction(QStringLiteral("FileSave"), QStringLiteral("&Save"), QKeySequence::Save),
            &QAction::triggered, this, &BoardWindow::Save);
    connect(AddAction(QStringLiteral("FileSaveAs"), QStringLiteral("Save &As..."),
                      QKeySequence(QStringLiteral("Ctrl+Shift+S"))),
            &QAction::triggered, this, [this] {
                const QString chosen = prompts_.SaveFile(this, QString::fromLatin1(kBoardFilter), path_);
                if (!chosen.isEmpty()) SaveAs(chosen);
            });
    connect(AddAction(QStringLiteral("FileExportImage"), QStringLiteral("&Export image..."),
                      QKeySequence(QStringLiteral("Ctrl+Shift+E"))),
            &QAction::triggered, this, [this] {
                // Suggests the board's own name with another ending: games/a.csv gives
                // games/a.png. Only the last suffix is dropped, so a.b.csv gives a.b.png.
                const QString suggested =
                    path_.isEmpty() ? QString() : QFileInfo(path_).path() + QLatin1Char('/') +
                                                      QFileInfo(path_).completeBaseName() + QStringLiteral(".png");
                const QString chosen =
                    prompts_.SaveFile(this, QStringLiteral("Images (*.png *.svg)"), suggested);
                if (!chosen.isEmpty()) ExportImage(chosen);
            });
    connect(AddAction(QStringLiteral("FileClose"), QStringLiteral("&Close"), QKeySequence::Close),
            &QAction::triggered, this, &QWidget::close);

    QAction* undo = model_.UndoStack()->createUndoAction(this, QStringLiteral("&Undo"));
    undo->setObjectName(QStringLiteral("EditUndo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = model_.UndoStack()->createRedoAction(this, QStringLiteral("&Redo"));
    redo->setObjectName(QStringLiteral("EditRedo"));
    // Redo answers to the platform's own key and to Ctrl+Y as well. setShortcuts replaces the
    // whole list, so both have to be named together.
    redo->setShortcuts({QKeySequence::Redo, QKeySequence(QStringLiteral("Ctrl+Y"))});
    for (QAction* action : {undo, redo}) action->setShortcutVisibleInContextMenu(true);
    undo->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo"), ArrowIcon(false)));
    redo->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo"), ArrowIcon(true)));
    connect(AddAction(QStringLiteral("EditCopyExact"), QStringLiteral("Copy the e&xact chance"),
                      QKeySequence(QStringLiteral("Ctrl+Shift+C"))),
            &QAction::triggered, this, &BoardWindow::CopyExactChance);
    QAction* edit = AddAction(QStringLiteral("EditMode"), QStringLiteral("&Edit mode"),
                              QKeySequence(QStringLiteral("Ctrl+E")));
    edit->setCheckable(true);
    connect(edit, &QAction::toggled, this, &BoardWindow::SetEditMode);

    QAction* zoomIn = AddAction(QStringLiteral("ViewZoomIn"), QStringLiteral("Zoom &in"));
    // Ctrl+= works without Shift on keyboards where plus shares its key with the equals sign.
    zoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(QStringLiteral("Ctrl+="))});
    connect(zoomIn, &QAction::triggered, canvas_, &BoardCanvas::ZoomIn);
    connect(AddAction(QStringLiteral("ViewZoomOut"), QStringLiteral("Zoom &out"), QKeySequence::ZoomOut),
            &QAction::triggered, canvas_, &BoardCanvas::ZoomOut);
    connect(AddAction(QStringLiteral("ViewZoomReset"), QStringLiteral("&Actual size"),
                      QKeySequence(QStringLiteral("Ctrl+0"))),
            &QAction::triggered, canvas_, &BoardCanvas::ResetZoom);

    // One row of the table below: the action's object name, its menu text with the mnemonic, the
    // layer it switches and its shortcut.
    struct LayerAction {
        const char* name;
        const char* text;
        Layer layer;
        const char* keys;
    };
    for (const LayerAction& entry : {
             LayerAction{"LayerSolve", "&Solve", Layer::Solve, "Ctrl+1"},
             LayerAction{"LayerKeyPoints", "&Key points", Layer::KeyPoints, "Ctrl+2"},
             LayerAction{"LayerProbabilities", "&Probabilities", Layer::Probabilities, "Ctrl+3"},
             LayerAction{"LayerAdvice", "A&dvice", Layer::Advice, "Ctrl+4"},
             LayerAction{"LayerZeros", "&Zeros", Layer::Zeros, "Ctrl+5"},
         }) {
        QAction* action = AddAction(QString::fromLatin1(entry.name), QString::fromLatin1(entry.text),
                                    QKeySequence(QString::fromLatin1(entry.keys)));
        action->setCheckable(true);
        // Set before the toggled signal is connected, so taking over the model's initial
        // visibility does not call back into the model or start an analysis.
        action->setChecked(model_.LayerVisible(entry.layer));
        // Copied out because the lambda outlives the loop and its temporary table.
        const Layer layer = entry.layer;
        connect(action, &QAction::toggled, this, [this, layer](bool on) {
            model_.SetLayerVisible(layer, on);
            // The advice is asked for only while its layer is shown.
            if (layer == Layer::Advice && on && !model_.Advice()) StartAnalysis();
            // The same for the zero chances, which come from the same advice step of the run.
            if (layer == Layer::Zeros && on && !model_.HasLayerData(Layer::Zeros)) StartAnalysis();
        });
    }

    QAction* validate = AddAction(QStringLiteral("AnalysisValidate"), QStringLiteral("&Validation mode"));
    validate->setCheckable(true);
    connect(validate, &QAction::toggled, this, &BoardWindow::SetValidate);
    connect(AddAction(QStringLiteral("AnalysisGoToBest"), QStringLiteral("&Go to best move"),
                      QKeySequence(QStringLiteral("Ctrl+B"))),
            &QAction::triggered, this, &BoardWindow::GoToBestMove);
    connect(AddAction(QStringLiteral("AnalysisRun"), QStringLiteral("&Analyse again"),
                      QKeySequence(QStringLiteral("F5"))),
            &QAction::triggered, this, &BoardWindow::StartAnalysis);

    // The texts a click sets in edit mode.
    tools_ = new QActionGroup(this);
    // The text is what a click writes into the cell, the label what the button shows. They differ
    // only for the blank tool, whose text is empty.
    struct Tool {
        const char* text;
        const char* label;
    };
    for (const Tool& tool : {Tool{"?", "?"}, Tool{"0", "0"}, Tool{"1", "1"}, Tool{"2", "2"},
                             Tool{"3", "3"}, Tool{"4", "4"}, Tool{"5", "5"}, Tool{"6", "6"},
                             Tool{"7", "7"}, Tool{"8", "8"}, Tool{"M", "M"}, Tool{"N", "N"},
                             Tool{"", "blank"}}) {
        auto* action = new QAction(QString::fromLatin1(tool.label), tools_);
        action->setObjectName(QStringLiteral("Tool") + QString::fromLatin1(tool.label));
        action->setCheckable(true);
        // The cell text travels in the action's data, so the handler below needs no table to turn
        // an action back into a text.
        action->setData(QByteArray(tool.text));
        action->setToolTip(QStringLiteral("A click sets \"%1\"").arg(QString::fromLatin1(tool.text)));
    }
    // setChecked does not emit triggered, so this marks the button without calling SetTool on the
    // canvas.
    tools_->actions().front()->setChecked(true);
    connect(tools_, &QActionGroup::triggered, this,
            [this](QAction* action) { canvas_->SetTool(action->data().toByteArray()); });
}

// Arranges actions that already exist, so a menu entry and a toolbar button for the same name
// share one state.
void BoardWindow::CreateMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(Action(QStringLiteral("FileNew")));
    file->addAction(Action(QStringLiteral("FileOpen")));
    // Picking a recent board opens another window, in the same way as the Open action.
    file->addMenu(RecentFilesMenu(file, [this](const QString& path) {
        ShowBoard(library_, prompts_, path, probabilities_, advice_);
    }));
    file->addSeparator();
    file->addAction(Action(QStringLiteral("FileSave")));
    file->addAction(Action(QStringLiteral("FileSaveAs")));
    file->addAction(Action(QStringLiteral("FileExportImage")));
    file->addSeparator();
    file->addAction(Action(QStringLiteral("FileClose")));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addAction(Action(QStringLiteral("EditUndo")));
    edit->addAction(Action(QStringLiteral("EditRedo")));
    edit->addSeparator();
    edit->addAction(Action(QStringLiteral("EditCopyExact")));
    edit->addSeparator();
    edit->addAction(Action(QStringLiteral("EditMode")));

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    // Kept because CreateSidePane adds the entry that brings the pane back, and the dock does not
    // exist yet.
    viewMenu_ = view;
    view->addAction(Action(QStringLiteral("ViewZoomIn")));
    view->addAction(Action(QStringLiteral("ViewZoomOut")));
    view->addAction(Action(QStringLiteral("ViewZoomReset")));
    view->addSeparator();
    view->addAction(Action(QStringLiteral("LayerSolve")));
    view->addAction(Action(QStringLiteral("LayerKeyPoints")));
    view->addAction(Action(QStringLiteral("LayerProbabilities")));
    view->addAction(Action(QStringLiteral("LayerAdvice")));
    view->addAction(Action(QStringLiteral("LayerZeros")));

    QMenu* analysis = menuBar()->addMenu(QStringLiteral("&Analysis"));
    analysis->addAction(Action(QStringLiteral("AnalysisGoToBest")));
    analysis->addAction(Action(QStringLiteral("AnalysisRun")));
    analysis->addAction(Action(QStringLiteral("AnalysisValidate")));
}

// Builds three bars: the layers with the mine total, the editing actions, and the cell texts. The
// object names given to the bars are what the saved layout refers to, so they have to stay the
// same between runs.
void BoardWindow::CreateToolBars() {
    QToolBar* layers = addToolBar(QStringLiteral("Layers"));
    layers->setObjectName(QStringLiteral("LayersBar"));
    layers->addAction(Action(QStringLiteral("LayerSolve")));
    layers->addAction(Action(QStringLiteral("LayerKeyPoints")));
    layers->addAction(Action(QStringLiteral("LayerProbabilities")));
    layers->addAction(Action(QStringLiteral("LayerAdvice")));
    layers->addAction(Action(QStringLiteral("LayerZeros")));
    // The mine total the probabilities are counted with, when it is given.
    useMineTotal_ = new QCheckBox(QStringLiteral("Mine total:"), layers);
    useMineTotal_->setObjectName(QStringLiteral("UseMineTotal"));
    useMineTotal_->setToolTip(QStringLiteral("Count only the placements with this many mines"));
    mineTotal_ = new QSpinBox(layers);
    mineTotal_->setObjectName(QStringLiteral("MineTotal"));
    // The upper end is 268435456. ChooseMineTotal limits remembered totals to this maximum before
    // it sets them.
    mineTotal_->setRange(0, 1 << 28);
    mineTotal_->setValue(99);
    mineTotal_->setToolTip(QStringLiteral("The number of mines on the whole board, flagged ones included"));
    layers->addWidget(useMineTotal_);
    layers->addWidget(mineTotal_);
    // UpdateLayerActions is what enables or disables the number field beside the box, so it has to
    // follow the toggle. The analysis restarts both ways, since switching the total off also
    // changes what is counted.
    connect(useMineTotal_, &QCheckBox::toggled, this, [this] {
        MineTotalChanged();
        UpdateLayerActions();
        StartAnalysis();
    });
    // editingFinished comes on Enter or on losing the focus, so typing 150 does not start runs for
    // 1 and 15. With the box unchecked the number is remembered but does not affect the count, so
    // no run is needed.
    connect(mineTotal_, &QSpinBox::editingFinished, this, [this] {
        MineTotalChanged();
        if (useMineTotal_->isChecked()) StartAnalysis();
    });
    // Editing in a bar of its own, on a row of its own, so that neither bar
    // runs out of room.
    addToolBarBreak();
    QToolBar* editing = addToolBar(QStringLiteral("Editing"));
    editing->setObjectName(QStringLiteral("EditBar"));
    editing->addAction(Action(QStringLiteral("EditMode")));
    // Undo and redo as icons: their texts grow with the edit they undo (the
    // tooltip says it), and would push the bar's other buttons out of sight.
    for (const char* name : {"EditUndo", "EditRedo"}) {
        QAction* action = Action(QString::fromLatin1(name));
        editing->addAction(action);
        // The button exists only once the action has been added to the bar, so the style is set
        // after addAction.
        if (auto* button = qobject_cast<QToolButton*>(editing->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }

    // The cell texts in a palette of their own, down the left side.
    QToolBar* tools = new QToolBar(QStringLiteral("Cell texts"), this);
    addToolBar(Qt::LeftToolBarArea, tools);
    tools->setObjectName(QStringLiteral("ToolsBar"));
    tools->addActions(tools_->actions());
    tools->setVisible(false);
    // The palette follows the edit mode action, whichever way the mode was switched, so
    // SetEditMode does not need to know about this bar.
    connect(Action(QStringLiteral("EditMode")), &QAction::toggled, tools, &QWidget::setVisible);
    // updateGeometry makes the layout ask the legend for its size again; update alone would
    // repaint it at the old size.
    connect(&model_, &BoardViewModel::OverlaysChanged, legend_, [this] {
        legend_->updateGeometry();
        legend_->update();
    });
}

// Builds the dock with the statistics above the messages. ShowStatistics and AddMessage fill them.
// The hidden data stored with the items holds the full texts, as the visible ones may be shortened
// or carry a count.
void BoardWindow::CreateSidePane() {
    auto* dock = new QDockWidget(QStringLiteral("Analysis"), this);
    dock->setObjectName(QStringLiteral("AnalysisPane"));
    auto* pane = new QWidget(dock);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(4, 4, 4, 4);
    statistics_ = new QTableWidget(0, 2, pane);
    statistics_->setObjectName(QStringLiteral("Statistics"));
    statistics_->setHorizontalHeaderLabels({QStringLiteral("Statistic"), QStringLiteral("Value")});
    statistics_->verticalHeader()->hide();
    statistics_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    statistics_->horizontalHeader()->setStretchLastSection(true);
    statistics_->verticalHeader()->setDefaultSectionSize(statistics_->fontMetrics().height() + 4);
    auto* copyValue = new QAction(QStringLiteral("&Copy the exact value"), statistics_);
    copyValue->setObjectName(QStringLiteral("StatisticsCopy"));
    copyValue->setShortcut(QKeySequence::Copy);
    // Limits Ctrl+C to the moment the table itself has the focus, so the key stays free for other
    // widgets in the window.
    copyValue->setShortcutContext(Qt::WidgetShortcut);
    statistics_->addAction(copyValue);
    statistics_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copyValue, &QAction::triggered, this, [this] {
        // currentRow is -1 while nothing is selected, and the first row is copied then. An empty
        // table has no item there and nothing is copied.
        const int row = std::max(statistics_->currentRow(), 0);
        if (const QTableWidgetItem* value = statistics_->item(row, 1))
            QGuiApplication::clipboard()->setText(value->data(Qt::UserRole).toString());
    });
    messages_ = new QListWidget(pane);
    messages_->setObjectName(QStringLiteral("Messages"));
    messages_->setWordWrap(true);
    layout->addWidget(statistics_, 3);
    layout->addWidget(new QLabel(QStringLiteral("Messages (a click selects their cells):"), pane));
    layout->addWidget(messages_, 1);
    dock->setWidget(pane);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    // Closed, it comes back from the View menu.
    QAction* shown = dock->toggleViewAction();
    shown->setObjectName(QStringLiteral("ViewAnalysisPane"));
    shown->setText(QStringLiteral("&Analysis pane"));
    viewMenu_->addSeparator();
    viewMenu_->addAction(shown);
    // The signal also fires when code changes the list, so the functions that fill or clear it
    // block the list's signals. Otherwise a new message could change the user's selection on the
    // board.
    connect(messages_, &QListWidget::currentRowChanged, this, &BoardWindow::OnMessageClicked);
}

// The hovered text takes the stretch on the left. The permanent widgets on the right stay visible
// while showMessage displays a temporary text.
void BoardWindow::CreateStatusBar() {
    hovered_ = new QLabel(statusBar());
    hovered_->setObjectName(QStringLiteral("Hovered"));
    // However long the text, it never widens the window.
    hovered_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    analysisState_ = new QLabel(statusBar());
    analysisState_->setObjectName(QStringLiteral("AnalysisState"));
    progress_ = new QProgressBar(statusBar());
    progress_->setObjectName(QStringLiteral("AnalysisProgress"));
    progress_->setRange(0, 0);  // busy: how long a run takes is not known
    progress_->setMaximumWidth(120);
    progress_->hide();
    minesLeft_ = new QLabel(statusBar());
    minesLeft_->setObjectName(QStringLiteral("MinesLeft"));
    statusBar()->addWidget(hovered_, 1);
    statusBar()->addPermanentWidget(minesLeft_);
    statusBar()->addPermanentWidget(analysisState_);
    statusBar()->addPermanentWidget(progress_);
}

// Restores the window's place and layout. The size is remembered only when a saved geometry was
// really applied, and an invalid rememberedSize_ makes FitToBoard fall back on its own limits.
void BoardWindow::ReadSettings() {
    QSettings settings;
    const QByteArray geometry = settings.value(QStringLiteral("boardWindow/geometry")).toByteArray();
    if (!geometry.isEmpty() && restoreGeometry(geometry)) rememberedSize_ = size();
    // The layout of the bars and the pane; one saved before the cell texts
    // had their own palette is of an older version, and is not used.
    restoreState(settings.value(QStringLiteral("boardWindow/state")).toByteArray(), kLayoutVersion);
    FitToBoard();
}

// Chooses the size of a window that is not shown yet; once it is visible the size belongs to the
// user. With an empty grid the remembered size is used as it is. With a board it is only an upper
// limit, so a small board gets a small window.
void BoardWindow::FitToBoard() {
    if (isVisible()) return;
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize available = shown ? shown->availableGeometry().size() : QSize(1000, 700);
    if (model_.Grid().IsEmpty()) {
        resize((rememberedSize_.isValid() ? rememberedSize_ : QSize(1000, 700)).boundedTo(available));
        return;
    }
    // A board leaves a margin of the screen around its window.
    QSize bound = available * 9 / 10;
    if (rememberedSize_.isValid()) bound = bound.boundedTo(rememberedSize_);
    // The bound is applied last, so it wins even over the minimum size hint when the board wants
    // more room than there is.
    resize(sizeHint().expandedTo(minimumSizeHint()).boundedTo(bound));
}

void BoardWindow::WriteSettings() const {
    QSettings settings;
    settings.setValue(QStringLiteral("boardWindow/geometry"), saveGeometry());
    settings.setValue(QStringLiteral("boardWindow/state"), saveState(kLayoutVersion));
}

// Loads a board in place of the current one without asking about unsaved edits; ShowBoard calls it
// on a fresh window. When reading fails, the function returns before anything has changed. On
// success the path is set before ChooseMineTotal, which looks up the total remembered for it, and
// the analysis starts last so that it counts with that total.
bool BoardWindow::Open(const QString& path) {
    QString error;
    auto grid = BoardGrid::ReadFile(path, &error);
    if (!grid) {
        prompts_.Message(this, Prompts::Icon::Critical, QStringLiteral("Open board"),
                         QStringLiteral("The board cannot be shown.\n\n%1").arg(error));
        return false;
    }
    path_ = QFileInfo(path).absoluteFilePath();
    model_.SetGrid(std::move(*grid));
    // Cells edited on the previous board mean nothing on this one and must not be blamed for a
    // contradiction in it.
    editedSince_.clear();
    AddRecentFile(path_);
    emit FileUsed(path_);
    UpdateTitle();
    ChooseMineTotal();
    FitToBoard();
    StartAnalysis();
    return true;
}

// Starts an untitled board in edit mode. The limits are checked before the grid is made, so a
// refused size leaves the current board in place.
bool BoardWindow::NewBoard(int rows, int columns) {
    // A board has at least two columns, so a request for 5 x 1 silently becomes 5 x 2.
    columns = std::max(columns, 2);
    // The product is taken in 64 bits: 65536 x 65536 is 4294967296, which does not fit in an int
    // and could slip past the limit.
    if (rows < 1 || qint64(rows) * columns > BoardGrid::kMaxCells || rows > BoardGrid::kMaxRows) {
        prompts_.Message(this, Prompts::Icon::Critical, QStringLiteral("New board"),
                         QStringLiteral("A board of %1 x %2 cells is too large (at most %3 rows and "
                                        "%4 cells).")
                             .arg(rows)
                             .arg(columns)
                             .arg(BoardGrid::kMaxRows)
                             .arg(BoardGrid::kMaxCells));
        return false;
    }
    path_.clear();
    model_.SetGrid(BoardGrid(rows, columns));
    editedSince_.clear();
    UpdateTitle();
    ChooseMineTotal();
    FitToBoard();
    SetEditMode(true);
    StartAnalysis();
    return true;
}

// Returns true only when the board was really written. MaybeSave relies on that: a cancelled
// dialog or a failed write keeps the window open.
bool BoardWindow::Save() {
    if (path_.isEmpty()) {
        const QString chosen = prompts_.SaveFile(this, QString::fromLatin1(kBoardFilter), QString());
        return !chosen.isEmpty() && SaveAs(chosen);
    }
    return SaveAs(path_);
}

// Writes the board and makes the path its own from then on. After a failed write the path and the
// undo stack stay as they were, so the board still counts as modified.
bool BoardWindow::SaveAs(const QString& path) {
    QString error;
    if (!library_.WriteFile(path, model_.Grid().ToBytes(), &error)) {
        prompts_.Message(this, Prompts::Icon::Critical, QStringLiteral("Save board"), error);
        return false;
    }
    path_ = QFileInfo(path).absoluteFilePath();
    // Stores the mine total under the new path, so that a board saved under another name reopens
    // with the same total.
    RememberMineTotal(path_, MineTotalChoice{useMineTotal_->isChecked(), mineTotal_->value()});
    // Marks this point of the history as the saved one. Undoing past it makes the board modified
    // again, and returning to it makes it clean.
    model_.UndoStack()->setClean();
    AddRecentFile(path_);
    emit FileUsed(path_);
    // Called directly because cleanChanged does not fire when the stack was already clean, while
    // the file name may still be new.
    UpdateTitle();
    return true;
}

// The file's ending selects the format, and a name without one gets .png. A wrong ending, a failed
// drawing and a failed write all end in the same message, with whichever error text was set first.
bool BoardWindow::ExportImage(const QString& chosen) {
    QString path = chosen;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
    QString error;
    const std::optional<ImageFormat> format = ImageFormatOf(path);
    std::optional<QByteArray> image;
    if (!format) {
        error = QStringLiteral("%1: an image file ends in .png or .svg.").arg(QDir::toNativeSeparators(path));
    } else {
        image = BoardImage(model_, canvas_->CellSize(), *format, &error);
    }
    // The test for an image comes first, so nothing is written and the earlier error text survives
    // when there is no image.
    if (!image || !library_.WriteFile(path, *image, &error)) {
        prompts_.Message(this, Prompts::Icon::Critical, QStringLiteral("Export image"), error);
        return false;
    }
    statusBar()->showMessage(QStringLiteral("The image was written to %1").arg(QDir::toNativeSeparators(path)), 5000);
    return true;
}

// Serves both the action and direct calls such as the one in NewBoard. Setting the action's check
// emits toggled, which calls this function again; by then the check matches and the recursion
// stops. The canvas takes the focus so that typed keys reach the cells.
void BoardWindow::SetEditMode(bool on) {
    canvas_->SetEditMode(on);
    QAction* action = Action(QStringLiteral("EditMode"));
    if (action->isChecked() != on) action->setChecked(on);
    canvas_->setFocus();
}

void BoardWindow::SetValidate(bool on) {
    // Ends the second call that setChecked causes further down, so one switch starts one analysis.
    if (validate_ == on) return;
    validate_ = on;
    QAction* action = Action(QStringLiteral("AnalysisValidate"));
    if (action->isChecked() != on) action->setChecked(on);
    StartAnalysis();
}

// Picks the mine total for the board just set. A total remembered for the path comes first.
// Without one, and as long as the user has not chosen a total in this window, the standard total
// for the board's size is used, or the box is switched off if there is none. Otherwise the user's
// earlier choice stays.
void BoardWindow::ChooseMineTotal() {
    const BoardGrid& grid = model_.Grid();
    std::optional<MineTotalChoice> choice = RememberedMineTotal(path_);
    if (!choice && !mineTotalChosen_) {
        const std::optional<qint64> standard = StandardMineTotal(grid.Rows(), grid.Columns());
        choice = MineTotalChoice{standard.has_value(), standard.value_or(mineTotal_->value())};
    }
    if (choice) {
        // Without the blockers, checking the box would run MineTotalChanged, which would record
        // this automatic value as the user's choice, and would start an extra analysis.
        const QSignalBlocker quietBox(useMineTotal_);
        const QSignalBlocker quietSpin(mineTotal_);
        mineTotal_->setValue(int(std::min<qint64>(choice->total, mineTotal_->maximum())));
        useMineTotal_->setChecked(choice->used);
    }
    // The blocked toggle would have updated the number field's enabled state, so it is done here
    // by hand.
    UpdateLayerActions();
    UpdateMinesLeft();
}

// Runs for changes made by the user only. From then on the standard totals are no longer filled in
// for this window.
void BoardWindow::MineTotalChanged() {
    mineTotalChosen_ = true;
    RememberMineTotal(path_, MineTotalChoice{useMineTotal_->isChecked(), mineTotal_->value()});
    UpdateMinesLeft();
}

// No value means that placements with any number of mines are counted. That is not the same as a
// total of 0, which allows no mines.
std::optional<qint64> BoardWindow::MineTotal() const {
    if (!useMineTotal_->isChecked()) return std::nullopt;
    return mineTotal_->value();
}

// Shows the total less the flagged cells. The difference is not cut off at zero, so 12 flags with
// a total of 10 read as -2.
void BoardWindow::UpdateMinesLeft() {
    const qint64 flagged = model_.Grid().Count(CellKind::Mine);
    if (const auto total = MineTotal()) {
        minesLeft_->setText(QStringLiteral("Mines left: %1").arg(*total - flagged));
        minesLeft_->setToolTip(QStringLiteral("The mine total %1 less the %2 flagged (\"M\") cells")
                                   .arg(*total)
                                   .arg(flagged));
    } else {
        minesLeft_->setText(QStringLiteral("Flagged: %1").arg(flagged));
        minesLeft_->setToolTip(QStringLiteral("Set a mine total to see the mines left"));
    }
}

// The one place where a run begins. It takes the current grid, the validation mode, the mine total
// and the two optional layers, so anything that changes one of these calls it. With an empty board
// or no solver it returns early and keeps the list of edited cells.
void BoardWindow::StartAnalysis() {
    // Drops a run that an edit has already scheduled, since this one covers the edit too.
    analyseSoon_.stop();
    if (model_.Grid().IsEmpty() || !library_.IsLoaded()) return;
    // A long count (a large board with a mine total) never holds the view:
    // the next change or closing the board stops it through its stop token.
    editedAnalysed_ = editedSince_;
    editedSince_.clear();
    runner_.Start(model_.Grid(), validate_, MineTotal(), model_.LayerVisible(Layer::Advice),
                  model_.LayerVisible(Layer::Zeros));
    analysisState_->setText(QStringLiteral("Analysing..."));
    progress_->show();
}

// First of the three results of a run. It starts the pane afresh, and the probability and advice
// handlers then add to the same message list. The progress bar stays while the runner is still
// busy with those.
void BoardWindow::OnAnalysisFinished(const AnalysisResult& result) {
    if (!runner_.IsBusy()) progress_->hide();
    model_.ApplyAnalysis(result.input, result.marks, result.counts, result.keyPoints, result.report);
    const RunReport& report = result.report;
    analysisState_->setText(report.error.isEmpty()
                                ? (runner_.IsBusy() ? QStringLiteral("Solved; counting probabilities...")
                                                    : QStringLiteral("Analysed"))
                                : QStringLiteral("The run failed"));
    analysisState_->setToolTip(report.error);
    // Resets the probability outcome of the previous run, so that its placement count and its
    // contradiction are not shown with the new solve.
    lastProbabilities_ = ProbabilityOutcome();
    ShowStatistics();
    {
        // Clearing the list changes its current row, which would otherwise reach OnMessageClicked
        // and change the selection.
        const QSignalBlocker quiet(messages_);
        messages_->clear();
    }
    if (!report.error.isEmpty()) AddMessage(QStringLiteral("The run failed: %1").arg(report.error), Qt::darkRed);
    for (const QString& message : report.messages) AddMessage(message);

    solveContradiction_ = SolveContradiction(result);
    UpdateContradiction();
    emit AnalysisShown();
}

// Rebuilds the whole table, once after the solve and again after the probabilities, which add the
// number of placements.
void BoardWindow::ShowStatistics() {
    QList<std::pair<QString, QString>> rows = model_.Report().statistics;
    // A board that admits no placement shows 0, whatever text the outcome carries.
    if (lastProbabilities_.computed) {
        rows.append({QStringLiteral("Placements"), lastProbabilities_.consistent
                                                       ? lastProbabilities_.placements
                                                       : QStringLiteral("0")});
    }
    // Going through zero rows discards the old items. The table owns the items it is given, so
    // they are not deleted here.
    statistics_->setRowCount(0);
    statistics_->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        statistics_->setItem(i, 0, new QTableWidgetItem(rows[i].first));
        // A long count reads as 1.23e45; the exact one is copied (Ctrl+C).
        auto* value = new QTableWidgetItem(ShortNumber(rows[i].second));
        value->setData(Qt::UserRole, rows[i].second);
        if (value->text() != rows[i].second)
            value->setToolTip(QStringLiteral("%1 digits; the exact count: copy (Ctrl+C)").arg(rows[i].second.size()));
        statistics_->setItem(i, 1, value);
    }
}

// Copies the full fraction instead of the rounded percentage. The cell is the last one pointed at,
// else the edit cursor, else a selection of exactly one cell.
void BoardWindow::CopyExactChance() {
    std::optional<CellPos> cell = pointed_;
    if (!cell) cell = canvas_->Cursor();
    if (!cell && model_.Selection().size() == 1) cell = *model_.Selection().begin();
    const QString exact = cell ? model_.Probabilities().ExactFraction(cell->row, cell->column) : QString();
    if (exact.isEmpty()) {
        statusBar()->showMessage(QStringLiteral("No chance of a mine to copy here"), 4000);
        return;
    }
    QGuiApplication::clipboard()->setText(exact);
    statusBar()->showMessage(QStringLiteral("Copied the exact chance of cell %1,%2 (%3 characters)")
                                 .arg(cell->row + 1)
                                 .arg(cell->column + 1)
                                 .arg(exact.size()),
                             4000);
}

// Second result of a run. There are three cases: the count failed, it found that no placement
// fits, or it succeeded. In the first two an empty map clears the layer, so old colours do not
// remain on the board.
void BoardWindow::OnProbabilities(quint64, const ProbabilityOutcome& outcome) {
    // The advice may follow, the bar running until it comes.
    if (!runner_.IsBusy()) progress_->hide();
    lastProbabilities_ = outcome;
    model_.SetProbabilities(outcome.consistent ? outcome.cells : ProbabilityMap());
    ShowStatistics();
    if (!outcome.computed) {
        // A failure (a mine total the board cannot hold, the count's time
        // or memory up) is no contradiction of the board: said as the
        // advice's failures are, the banner left alone.
        analysisState_->setText(QStringLiteral("No probabilities"));
        analysisState_->setToolTip(outcome.error);
        AddMessage(QStringLiteral("No probabilities: %1").arg(outcome.error), Qt::darkRed);
    } else if (!outcome.consistent) {
        analysisState_->setText(QStringLiteral("No consistent placement"));
        analysisState_->setToolTip(outcome.reason);
        AddMessage(QStringLiteral("No placement of mines fits: %1").arg(outcome.reason));
    } else if (model_.Report().error.isEmpty()) {
        analysisState_->setText(runner_.IsBusy() ? QStringLiteral("Counted; advising...")
                                                 : QStringLiteral("Analysed"));
    }
    UpdateContradiction();
    emit ProbabilitiesShown();
}

// Last result of a run, carrying both the advice and the zero chances. Advice that was not
// computed, or that found the board inconsistent, is stored as none, so BestMove has nothing to
// offer.
void BoardWindow::OnAdvice(quint64, const AdviceOutcome& outcome) {
    progress_->hide();
    model_.SetAdvice(outcome.computed && outcome.consistent ? std::optional<BoardAdvice>(outcome.advice)
                                                            : std::nullopt);
    model_.SetZeroChances(outcome.zeroChances);
    // The zero chances are asked for only with their layer, so a failure is reported only while it
    // is shown.
    if (model_.LayerVisible(Layer::Zeros) && !outcome.zeroError.isEmpty())
        AddMessage(QStringLiteral("No chances of a 0: %1").arg(outcome.zeroError), Qt::darkRed);
    if (!outcome.computed) {
        AddMessage(QStringLiteral("No advice: %1").arg(outcome.error), Qt::darkRed);
    } else if (const auto best = model_.BestMove()) {
        analysisState_->setText(QStringLiteral("Analysed; best move %1,%2").arg(best->cell.row + 1).arg(best->cell.column + 1));
    } else if (lastProbabilities_.consistent || !lastProbabilities_.computed) {
        analysisState_->setText(QStringLiteral("Analysed"));
    }
    UpdateLayerActions();
    if (goToBestWhenAdvised_) {
        // Cleared before the call, because GoToBestMove may set it again while it runs.
        goToBestWhenAdvised_ = false;
        GoToBestMove();
    }
    emit AdviceShown();
}

// Selects the recommended cell, scrolls to it and describes it in the status bar. It works in two
// steps when the advice layer is hidden: it turns the layer on, and OnAdvice calls it again when
// the advice has come.
void BoardWindow::GoToBestMove() {
    const auto best = model_.BestMove();
    if (!best) {
        if (!model_.LayerVisible(Layer::Advice) && runner_.HasAdvice()) {
            // The advice comes with its layer; the move is gone to then.
            goToBestWhenAdvised_ = true;
            // Checking the action runs its toggled handler, which shows the layer and starts an
            // analysis if the model holds no advice.
            Action(QStringLiteral("LayerAdvice"))->setChecked(true);
            return;
        }
        statusBar()->showMessage(QStringLiteral("No move to recommend on this board"), 4000);
        return;
    }
    model_.SelectCells({best->cell});
    canvas_->EnsureVisible(best->cell);
    // In edit mode the cursor goes along, so the number seen in the game can be typed straight
    // away.
    if (canvas_->EditMode()) canvas_->SetCursor(best->cell);
    QString said = QStringLiteral("The best move: cell %1,%2, safe %3")
                       .arg(best->cell.row + 1)
                       .arg(best->cell.column + 1)
                       .arg(BoardViewModel::Percent(best->safety, 1));
    if (best->winChance) said += QStringLiteral(", wins %1").arg(BoardViewModel::Percent(*best->winChance, 1));
    if (canvas_->EditMode()) said += QStringLiteral("; type the number it shows");
    statusBar()->showMessage(said, 8000);
}

void BoardWindow::OpenAround(CellPos cell, const QByteArray& text) {
    // The recommended move opened as the game opens it: a 0 opens its
    // covered neighbours, which become safe cells ("N") for their numbers.
    const auto best = model_.BestMove();
    // Compares with the recommendation held by the model when the cell was typed. A 0 typed in
    // some other cell changes only that cell.
    if (text != "0" || !best || !(best->cell == cell)) return;
    // Visits the eight neighbours. Only cells that are still unknown change, so numbers and flags
    // stay: a corner with one flagged neighbour gets at most two new N cells.
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int y = cell.row + dy;
            const int x = cell.column + dx;
            if ((dy != 0 || dx != 0) && model_.Grid().Kind(y, x) == CellKind::Unknown &&
                model_.Grid().Contains(y, x))
                model_.SetCell(y, x, QByteArrayLiteral("N"));
        }
    }
}

// Adds a line to the message list. The plain text is kept in UserRole and the number of repeats in
// the role after it, because the visible text changes with the count. Only the last entry is
// compared, so A, B, A makes three entries while A, A, A makes one that reads "A (3 times)".
void BoardWindow::AddMessage(const QString& text, const QColor& colour) {
    // The same text twice in a row is one entry with a count.
    const QSignalBlocker quiet(messages_);
    if (QListWidgetItem* last = messages_->count() > 0 ? messages_->item(messages_->count() - 1) : nullptr;
        last && last->data(Qt::UserRole).toString() == text) {
        const int times = last->data(Qt::UserRole + 1).toInt() + 1;
        last->setData(Qt::UserRole + 1, times);
        last->setText(QStringLiteral("%1 (%2 times)").arg(text).arg(times));
        return;
    }
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, text);
    item->setData(Qt::UserRole + 1, 1);
    // Without a valid colour the entry keeps the list's normal text colour.
    if (colour.isValid()) item->setForeground(colour);
    messages_->addItem(item);
}

// Derives the banner and the framed cells from the solve's contradiction, the last probability
// outcome and the cells edited before the run. It is called after either result arrives, so what
// the solve shows first can be replaced once the probabilities are in.
void BoardWindow::UpdateContradiction() {
    std::optional<Contradiction> shown =
        ShownContradiction(solveContradiction_, lastProbabilities_, editedAnalysed_);
    banner_->setVisible(shown.has_value());
    banner_->setText(shown ? shown->text : QString());
    // Comes last because the contradiction is moved into the model and its text is no longer
    // available here.
    model_.SetContradiction(std::move(shown));
}

// Reads the stored text, not the visible one, so the repeat count is not taken for part of the
// message. Row -1, sent when nothing is current, has no item and is ignored. A message that names
// no cell clears the selection.
void BoardWindow::OnMessageClicked(int row) {
    const QListWidgetItem* item = messages_->item(row);
    if (!item) return;
    const QList<CellPos> cells = BoardViewModel::CellsOfMessage(item->data(Qt::UserRole).toString());
    model_.SelectCells(cells);
    if (!cells.isEmpty()) canvas_->EnsureVisible(cells.front());
}

void BoardWindow::UpdateTitle() {
    const QString name = path_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(path_).fileName();
    // Qt replaces [*] with the platform's mark for a modified document, or removes it, according
    // to setWindowModified.
    setWindowTitle(name + QStringLiteral("[*]"));
    setWindowModified(!model_.UndoStack()->isClean());
}

// Brings the actions in line with the modules that are present, the model's data and the mine
// total box. It runs on each overlay change, so it must not itself change an overlay.
void BoardWindow::UpdateLayerActions() {
    QAction* probabilities = Action(QStringLiteral("LayerProbabilities"));
    const bool has = model_.HasLayerData(Layer::Probabilities);
    // With the module the layer can always be switched: a board without
    // probabilities shows why in its banner.
    probabilities->setEnabled(has || runner_.HasProbabilities());
    probabilities->setToolTip(has ? QStringLiteral("Chance of a mine of each unknown cell")
                              : runner_.HasProbabilities()
                                  ? QStringLiteral("No mine probabilities for this board")
                                  : QStringLiteral("The probability module is not there"));
    QAction* advice = Action(QStringLiteral("LayerAdvice"));
    advice->setEnabled(runner_.HasAdvice());
    advice->setToolTip(runner_.HasAdvice() ? QStringLiteral("The best move, the safe cells, the cells that tell nothing, the 50/50s")
                                           : QStringLiteral("The advice module is not there"));
    Action(QStringLiteral("AnalysisGoToBest"))->setEnabled(runner_.HasAdvice());
    QAction* zeros = Action(QStringLiteral("LayerZeros"));
    zeros->setEnabled(runner_.HasAdvice());
    zeros->setToolTip(QStringLiteral("The chance that each covered cell shows 0 and opens its neighbours"));
    const bool engine = runner_.HasProbabilities();
    useMineTotal_->setEnabled(engine);
    // The number can be edited only while it is in use, which is why the box's handler calls this
    // function.
    mineTotal_->setEnabled(engine && useMineTotal_->isChecked());
}

void BoardWindow::ShowHovered(const std::optional<CellPos>& cell) {
    // The last cell is kept when the pointer leaves the board. CopyExactChance needs it, since
    // choosing the command from a menu takes the pointer off the cell.
    if (cell) pointed_ = cell;
    if (!cell) {
        hovered_->clear();
        return;
    }
    hovered_->setText(model_.ToolTip(cell->row, cell->column).replace(QLatin1Char('\n'),
                                                                      QStringLiteral("; ")));
}

// True means the window may close: nothing was changed, the changes were saved, or they were given
// up. A save that fails or is cancelled counts as staying open.
bool BoardWindow::MaybeSave() {
    if (model_.UndoStack()->isClean()) return true;
    const QString name = path_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(path_).fileName();
    switch (prompts_.AskUnsaved(this, name)) {
        case Prompts::Unsaved::Save: return Save();
        case Prompts::Unsaved::Discard: return true;
        case Prompts::Unsaved::Cancel: return false;
    }
    // Reached only for an answer outside the cases above, and then the window stays open so that
    // no edits are lost.
    return false;
}

// A refused close leaves everything as it is, with the analysis still running. Once accepted, the
// runs are cancelled and the layout is stored for the next window.
void BoardWindow::closeEvent(QCloseEvent* event) {
    if (!MaybeSave()) {
        event->ignore();
        return;
    }
    runner_.CancelAll();
    WriteSettings();
    event->accept();
    // The closing does not wait for an analysis in flight: a view that is
    // deleted on close goes once its cancelled threads have ended.
    if (testAttribute(Qt::WA_DeleteOnClose) && runner_.ThreadsAlive() > 0) {
        // Keeps Qt from deleting the window when this event returns. The Idle signal takes over
        // the deletion, and the single-shot connection makes that happen once.
        setAttribute(Qt::WA_DeleteOnClose, false);
        connect(&runner_, &AnalysisRunner::Idle, this, &QObject::deleteLater, Qt::SingleShotConnection);
    }
}

// Opens a board in a new top-level window and returns it, or null when the file could not be read.
// The window deletes itself after closing, so a caller that keeps the pointer must watch for its
// end.
BoardWindow* ShowBoard(const SolverLibrary& library, Prompts& prompts, const QString& path,
                       const ProbabilityLibrary* probabilities, const AdviceLibrary* advice) {
    auto* window = new BoardWindow(library, prompts, nullptr, probabilities, advice);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!window->Open(path)) {
        // The window was never shown, so no close event will delete it and it has to be done here.
        delete window;
        return nullptr;
    }
    window->show();
    return window;
}

// Like ShowBoard, but asks for the size first. Null means that the question was cancelled or the
// size refused.
BoardWindow* ShowNewBoard(const SolverLibrary& library, Prompts& prompts, QWidget* asker,
                          const ProbabilityLibrary* probabilities, const AdviceLibrary* advice) {
    const auto size = prompts.BoardSize(asker);
    if (!size) return nullptr;
    auto* window = new BoardWindow(library, prompts, nullptr, probabilities, advice);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The size is given as width by height, while NewBoard takes the rows first: 30 wide and 16
    // high becomes 16 rows of 30 columns.
    if (!window->NewBoard(size->height(), size->width())) {
        delete window;
        return nullptr;
    }
    window->show();
    return window;
}

}  // namespace interface
