/*
 * Builds the program's single CAD dialog: a frameless QMainWindow inside it carries the menus,
 * toolbars, status bar and a vertical splitter holding the view above the interaction's command
 * line. Every table command becomes a QAction kept by number in mActions, and the menus and
 * toolbars reuse these. Triggering one goes through runCommand(), which either runs it here or
 * hands it to CadInteraction after cancelling any navigator mode. Drawing changes, undo-stack
 * cleanliness and interaction state changes all lead to updateCommandStates(). Drawing changes
 * also refill the five style combos, whose user choices write back into the drawing's current
 * style.
 */
#include "media/ui/TFR_Vecad.h"

#include "base/TDirServer.h"
#include "media/cad/CadDrawing.h"
#include "media/ui/CadInteraction.h"
#include "media/ui/CadLayerDialog.h"
#include "media/ui/CadPropertiesPanel.h"
#include "media/ui/CadView.h"
#include "media/ui/VecadCommandTable.h"
#include "media/ui/VecadNavigator.h"
#include "media/ui/VecadStrings.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPrinter>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace lumora::media::ui {

namespace {

// A QPointer turns null once the dialog is destroyed with its parent, so instance() then builds a
// fresh one instead of returning a dangling pointer.
QPointer<TFR_Vecad> gInstance;

using Table = VecadCommandTable;

// Commands the window runs itself; every other number goes to the interaction.
// The layer dialog ("图层...", "图层管理...") and the properties panel ("属性...", the first
// toolbar's button).
constexpr int kLayers = 801, kLayerManager = 802, kProperties = 306, kPropertiesPanel = 807;

// The split between this window and CadInteraction: a command handled in runCommand's switch must
// also be listed here, or runCommand hands it to the interaction and the switch never sees it.
bool runsItself(int number)
{
    switch (number) {
    case Table::New: case Table::Open: case Table::History: case Table::Save: case Table::SaveAs:
    case Table::PrintSetup: case Table::Export: case Table::ExportFloating: case Table::Exit:
    case Table::PrintCmd: case Table::PrintPreview: case Table::PageSetup: case Table::PageSetup2:
    case Table::ZoomExtents: case Table::ZoomOut: case Table::ZoomIn: case Table::ZoomPrevious:
    case Table::ZoomWindow: case Table::ZoomRealtime: case Table::PanRealtime: case Table::PanPoint:
    case Table::Undo: case Table::Redo:
    case kLayers: case kLayerManager: case kProperties: case kPropertiesPanel:
        return true;
    default:
        return false;
    }
}

// Shown with " mm" and stored as hundredths of a millimetre, rounded; for example "0.25" becomes
// 25 and "2.11" becomes 211.
const char *const kLineweights[] = {"0.00", "0.05", "0.09", "0.13", "0.15", "0.18", "0.20", "0.25",
                                    "0.30", "0.35", "0.40", "0.50", "0.53", "0.60", "0.70", "0.80",
                                    "0.90", "1.00", "1.06", "1.20", "1.40", "1.58", "2.00", "2.11"};

} // namespace

TFR_Vecad::TFR_Vecad(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FRVecad"));
    setWindowTitle(QStringLiteral("Lumora工程资料软件-CAD工具"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1100, 760);

    // A main window inside the dialog gives the toolbars their dock areas.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mFrame = new QMainWindow(this);
    mFrame->setWindowFlags(Qt::Widget);  // the constructor makes it a window of its own
    layout->addWidget(mFrame);

    mDrawing = new cad::CadDrawing(this);
    mDrawing->clear();
    // Created without a parent; the splitter's addWidget takes it over.
    mView = new CadView;
    mView->setDrawing(mDrawing);
    mInteraction = new CadInteraction(mView, this);
    mNavigator = new VecadNavigator(mView, this);

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(mView);
    auto *commandArea = new QWidget;
    commandArea->setObjectName(QStringLiteral("CommandLineArea"));
    auto *commandLayout = new QVBoxLayout(commandArea);
    commandLayout->setContentsMargins(0, 0, 0, 0);
    // The area is 35 pixels high to start with; the splitter lets the user make it larger.
    mInteraction->commandLine()->setMinimumHeight(20);
    commandArea->setMinimumHeight(20);
    commandLayout->addWidget(mInteraction->commandLine());
    splitter->addWidget(commandArea);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, false);
    mSplitter = splitter;
    mSplitter->installEventFilter(this);
    // Once the user has dragged the handle, placeCommandLine() stops forcing the command-line
    // height.
    connect(mSplitter, &QSplitter::splitterMoved, this, [this] { mSplitterMoved = true; });
    mFrame->setCentralWidget(splitter);

    mStatus1 = new QLabel(QStringLiteral(" "));
    mStatus1->setFixedWidth(300);
    mStatus2 = new QLabel;
    mStatus2->setFixedWidth(50);
    mFrame->statusBar()->addWidget(mStatus1);
    mFrame->statusBar()->addWidget(mStatus2);

    // This order is required. buildCommands() asks mInteraction whether each command toggles, so
    // the interaction must already exist. Menus and toolbars look their actions up in mActions,
    // and the combos made by buildToolBars must exist before refreshCombos() fills them.
    buildCommands();
    buildMenus();
    buildToolBars();

    // Without the directory server the recent list gets no file name, no strings file is read, and
    // the picture goes to the system temporary folder.
    if (const TDirServer *dirs = TDirServer::instance()) {
        mRecent.setFileName(dirs->UserPath() + QStringLiteral("/recent.txt"));
        outpicFileName = dirs->TempPath() + QStringLiteral("/Vecadtemp.png");
        loadStrings(dirs->AppPath() + QStringLiteral("/Vecad_Strings.txt"));
    } else {
        outpicFileName = QDir::tempPath() + QStringLiteral("/Vecadtemp.png");
    }
    mRecent.load();

    connect(mView, &CadView::cursorMoved, this, &TFR_Vecad::showCursor);
    connect(mDrawing, &cad::CadDrawing::changed, this, [this] {
        refreshCombos();
        updateCommandStates();
    });
    connect(&mDrawing->undoStack(), &QUndoStack::cleanChanged, this, [this] { updateCommandStates(); });
    connect(mInteraction, &CadInteraction::stateChanged, this, &TFR_Vecad::updateCommandStates);
    // A command name typed on the command line for one of the window's own commands.
    connect(mInteraction, &CadInteraction::commandRequested, this, &TFR_Vecad::runCommand);
    connect(mNavigator, &VecadNavigator::prompt, mInteraction, &CadInteraction::report);
    // Lets eventFilter() intercept the main window's close and offer to save the drawing.
    if (parent)
        parent->installEventFilter(this);

    LastImageId = -1;
    refreshCombos();
    updateCommandStates();
}

TFR_Vecad::~TFR_Vecad()
{
    // The interaction and the navigator go before the widgets they work on.
    delete mNavigator;
    delete mInteraction;
    // Deleting a null pointer does nothing, so this holds whether or not a printer was made.
    delete mPrinter;
    mRecent.save();
}

TFR_Vecad *TFR_Vecad::instance(QWidget *mainWindow)
{
    // Only the first call uses mainWindow; later calls return the existing window whatever they
    // pass.
    if (!gInstance)
        gInstance = new TFR_Vecad(mainWindow);
    return gInstance;
}

TFR_Vecad *TFR_Vecad::existingInstance()
{
    return gInstance;
}

int TFR_Vecad::showFor(cell::TCell *cell)
{
    // Cell1 is set before updateCommandStates() so the export commands are enabled for this use.
    // After exec() returns, it is cleared and they are disabled again.
    Cell1 = cell;
    LastImageId = -1;
    mTarget = TablePictureInsert::Target{};
    updateCommandStates();
    const int result = exec();
    Cell1 = nullptr;
    updateCommandStates();
    return result;
}

void TFR_Vecad::buildCommands()
{
    for (const Table::Command &c : Table::commands()) {
        auto *action = new QAction(Table::icon(c.number), c.caption, this);
        action->setObjectName(QStringLiteral("Vecad%1").arg(c.number));
        action->setData(c.number);
        // Only commands with a shortcut are added to the dialog itself. The widget-with-children
        // context makes the key fire only while focus is inside this dialog.
        if (!c.shortcut.isEmpty()) {
            action->setShortcut(QKeySequence(c.shortcut));
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(action);
        }
        const bool toggle = mInteraction->isToggle(c.number);
        action->setCheckable(toggle);
        const int number = c.number;
        // The number is captured by value, because the loop's reference does not outlive the loop.
        connect(action, &QAction::triggered, this, [this, number] { runCommand(number); });
        mActions.insert(c.number, action);
    }
}

void TFR_Vecad::buildMenus()
{
    QMenuBar *bar = mFrame->menuBar();
    for (const Table::Menu &m : Table::menus()) {
        QMenu *menu = bar->addMenu(m.title);
        for (const Table::MenuItem &item : m.items) {
            if (!item.submenu.isEmpty()) {
                QMenu *sub = menu->addMenu(item.submenu);
                for (int n : item.children)
                    sub->addAction(mActions.value(n));
            } else if (item.number == Table::kSeparator) {
                menu->addSeparator();
            } else {
                menu->addAction(mActions.value(item.number));
            }
        }
    }
}

void TFR_Vecad::buildToolBars()
{
    for (const Table::ToolBar &t : Table::toolBars()) {
        auto *bar = new QToolBar(t.name);
        bar->setObjectName(t.name);
        bar->setIconSize(QSize(20, 20));
        bar->setMovable(true);
        // Two vertical bars in a row get a break between them, so they stand as two columns down
        // the left. Every horizontal bar after the first bar of either kind starts a new row at
        // the top.
        if (t.vertical) {
            // Side by side down the left: the drawing bar, then the modifying bar.
            if (!mToolBars.isEmpty() && mToolBars.last()->orientation() == Qt::Vertical)
                mFrame->addToolBarBreak(Qt::LeftToolBarArea);
            bar->setOrientation(Qt::Vertical);
            mFrame->addToolBar(Qt::LeftToolBarArea, bar);
        } else {
            if (!mToolBars.isEmpty())
                mFrame->addToolBarBreak(Qt::TopToolBarArea);
            mFrame->addToolBar(Qt::TopToolBarArea, bar);
        }
        // Negative entries name a combo by its type: -101 makes combo 101.
        for (int n : t.items) {
            if (n == Table::kSeparator)
                bar->addSeparator();
            else if (n < 0)
                bar->addWidget(makeCombo(-n));
            else
                bar->addAction(mActions.value(n));
        }
        mToolBars.append(bar);
    }
}

QComboBox *TFR_Vecad::makeCombo(int type)
{
    auto *box = new QComboBox;
    box->setObjectName(QStringLiteral("Combo%1").arg(type));
    box->setFixedWidth(200);
    box->setMaxVisibleItems(20);
    // Combos 101 to 104 are made active; the text style box shows the drawing's styles only.
    box->setEnabled(true);
    mCombos.insert(type, box);
    // activated fires only on a user choice, so refilling the list does not call applyCombo.
    connect(box, &QComboBox::activated, this, [this, type] { applyCombo(type); });
    return box;
}

void TFR_Vecad::refreshCombos()
{
    if (mCombos.isEmpty())
        return;
    // While set, applyCombo() ignores the boxes, so clearing and refilling them never changes the
    // current style.
    mFillingCombos = true;
    cad::CadCurrentStyle &cur = mDrawing->current();
    // A current value that no longer exists in the drawing falls back before the boxes are filled.
    // The layer becomes "0", the text style the first style or "Standard", and the linetype
    // "BYLAYER".
    if (!mDrawing->layer(cur.layer))
        cur.layer = QStringLiteral("0");
    if (!mDrawing->textStyle(cur.textStyle))
        cur.textStyle = mDrawing->textStyles().isEmpty() ? QStringLiteral("Standard")
                                                         : mDrawing->textStyles().first().name;
    if (!mDrawing->linetype(cur.linetype))
        cur.linetype = QStringLiteral("BYLAYER");
    auto fill = [](QComboBox *box, const QList<QPair<QString, QVariant>> &items, const QVariant &current) {
        box->clear();
        for (const auto &item : items)
            box->addItem(item.first, item.second);
        // findData gives -1 when the value is absent, which leaves the box with no current item.
        const int at = box->findData(current);
        box->setCurrentIndex(at);
    };
    QList<QPair<QString, QVariant>> layers;
    for (const cad::CadLayer &l : mDrawing->layers())
        layers.append({l.name + (l.off || l.frozen ? QStringLiteral(" (关)") : QString()), l.name});
    fill(mCombos.value(101), layers, cur.layer);

    static const char *const colorNames[] = {"红", "黄", "绿", "青", "蓝", "洋红", "黑/白"};
    QList<QPair<QString, QVariant>> colors{{QStringLiteral("随层"), 256}, {QStringLiteral("随块"), 0}};
    for (int i = 1; i <= 7; ++i)
        colors.append({QString::fromUtf8(colorNames[i - 1]), i});
    // A colour outside 1–7 that is neither 256 nor 0 gets an entry of its own so findData can
    // select it. For example, colour 30 adds "颜色 30".
    if (cur.color > 7 && cur.color < 256)
        colors.append({QStringLiteral("颜色 %1").arg(cur.color), cur.color});
    fill(mCombos.value(102), colors, cur.color);

    QList<QPair<QString, QVariant>> linetypes;
    for (const cad::CadLinetype &l : mDrawing->linetypes())
        linetypes.append({l.name, l.name});
    fill(mCombos.value(103), linetypes, cur.linetype);

    QList<QPair<QString, QVariant>> weights{{QStringLiteral("随层"), -1}, {QStringLiteral("随块"), -2},
                                            {QStringLiteral("默认"), -3}};
    for (const char *w : kLineweights)
        weights.append({QString::fromLatin1(w) + QStringLiteral(" mm"),
                        int(std::lround(QString::fromLatin1(w).toDouble() * 100))});
    fill(mCombos.value(104), weights, cur.lineweight);

    QList<QPair<QString, QVariant>> styles;
    for (const cad::CadTextStyle &s : mDrawing->textStyles())
        styles.append({s.name, s.name});
    fill(mCombos.value(105), styles, cur.textStyle);
    mFillingCombos = false;
}

void TFR_Vecad::applyCombo(int type)
{
    QComboBox *box = mCombos.value(type);
    // A box with no current item, or one being refilled, leaves the style as it is.
    if (!box || mFillingCombos || box->currentIndex() < 0)
        return;
    const QVariant value = box->currentData();
    cad::CadCurrentStyle &cur = mDrawing->current();
    switch (type) {
    case 101: cur.layer = value.toString(); break;
    case 102: cur.color = value.toInt(); break;
    case 103: cur.linetype = value.toString(); break;
    case 104: cur.lineweight = value.toInt(); break;
    case 105: cur.textStyle = value.toString(); break;
    default: break;
    }
    // Hands keyboard focus back to the drawing after a choice.
    mView->setFocus();
}

void TFR_Vecad::updateCommandStates()
{
    for (auto it = mActions.constBegin(); it != mActions.constEnd(); ++it) {
        const int number = it.key();
        const Table::Command *c = Table::find(number);
        // Each action starts from the table's disabled flag. Export also needs a table, and undo
        // and redo need something on the stack. Checkable actions then mirror the interaction's
        // toggle state.
        bool enabled = c && !c->disabled;
        if (number == Table::Export || number == Table::ExportFloating)
            enabled = enabled && Cell1;
        else if (number == Table::Undo)
            enabled = enabled && mDrawing->undoStack().canUndo();
        else if (number == Table::Redo)
            enabled = enabled && mDrawing->undoStack().canRedo();
        it.value()->setEnabled(enabled);
        if (it.value()->isCheckable())
            it.value()->setChecked(mInteraction->isChecked(number));
    }
}

bool TFR_Vecad::runCommand(int number)
{
    const Table::Command *c = Table::find(number);
    if (!c || c->disabled)
        return false;
    // Also stops numbers typed on the command line whose action updateCommandStates() has
    // disabled.
    if (QAction *a = mActions.value(number); a && !a->isEnabled())
        return false;
    if (!runsItself(number)) {
        // A navigator mode in progress is cancelled before the interaction starts its own command.
        mNavigator->cancel();
        if (mInteraction->startCommand(number))
            return true;
        mInteraction->report(QStringLiteral("%1: 此命令暂不可用").arg(c->caption));
        return false;
    }
    // Zoom extents, in, out and previous act at once and leave a running zoom or pan mode alive;
    // every other command of the window's own ends it.
    if (number != Table::ZoomPrevious && number != Table::ZoomExtents && number != Table::ZoomIn
        && number != Table::ZoomOut)
        mNavigator->cancel();
    switch (number) {
    case Table::New: fileNew(); break;
    case Table::Open: fileOpen(); break;
    case Table::History: fileHistory(); break;
    case Table::Save: return fileSave();
    case Table::SaveAs: return fileSaveAs();
    case Table::PrintSetup: case Table::PageSetup: case Table::PageSetup2: pageSetup(); break;
    case Table::PrintPreview: printPreview(); break;
    case Table::PrintCmd: printDrawing(); break;
    case Table::Export: return exportToTable(false);
    case Table::ExportFloating: return exportToTable(true);
    case Table::Exit: accept(); break;
    case Table::ZoomExtents: mNavigator->zoomExtents(); break;
    case Table::ZoomIn: mNavigator->zoomBy(2.0); break;
    case Table::ZoomOut: mNavigator->zoomBy(0.5); break;
    case Table::ZoomPrevious: return mNavigator->zoomPrevious();
    case Table::ZoomWindow: mNavigator->start(VecadNavigator::Mode::ZoomWindow); break;
    case Table::ZoomRealtime: mNavigator->start(VecadNavigator::Mode::ZoomRealtime); break;
    case Table::PanRealtime: mNavigator->start(VecadNavigator::Mode::PanRealtime); break;
    case Table::PanPoint: mNavigator->start(VecadNavigator::Mode::PanPoint); break;
    case kLayers: case kLayerManager:
        // The running interaction command is cancelled before the layers change or the undo stack
        // moves under it.
        mInteraction->cancel();
        CadLayerDialog::run(*mDrawing, this);
        break;
    case kProperties: case kPropertiesPanel: showProperties(); break;
    case Table::Undo:
        mInteraction->cancel();
        mDrawing->undoStack().undo();
        break;
    case Table::Redo:
        mInteraction->cancel();
        mDrawing->undoStack().redo();
        break;
    default: return false;
    }
    return true;
}

QToolBar *TFR_Vecad::toolBar(const QString &name) const
{
    for (QToolBar *bar : mToolBars)
        if (bar->objectName() == name)
            return bar;
    return nullptr;
}

QMenuBar *TFR_Vecad::menuBar() const
{
    return mFrame->menuBar();
}

QLabel *TFR_Vecad::statusPanel(int index) const
{
    return index == 0 ? mStatus1 : index == 1 ? mStatus2 : nullptr;
}

void TFR_Vecad::setStatus(const QString &text)
{
    mStatus1->setText(text);
    // repaint() paints at once, so the text shows even while no events are processed.
    mStatus1->repaint();
}

void TFR_Vecad::showCursor(const QPointF &world)
{
    // World coordinates, each right-aligned in 10 characters with 3 decimals.
    mStatus1->setText(QStringLiteral("%1, %2").arg(world.x(), 10, 'f', 3).arg(world.y(), 10, 'f', 3));
}

void TFR_Vecad::loadStrings(const QString &path)
{
    mStrings = VecadStrings::readFile(path);
    // Makes the map the one VecadStrings::text reads, and then rewrites the existing actions'
    // captions. The actions must therefore already exist.
    VecadStrings::setCurrent(mStrings);
    applyCaptions();
}

void TFR_Vecad::applyCaptions()
{
    for (auto it = mActions.constBegin(); it != mActions.constEnd(); ++it) {
        const Table::Command *c = Table::find(it.key());
        // A number missing from the strings file keeps the table's caption, which also becomes the
        // tooltip.
        const QString caption = VecadStrings::text(it.key(), c ? c->caption : QString());
        it.value()->setText(caption);
        it.value()->setToolTip(caption);
    }
}

void TFR_Vecad::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Run after the base show so the splitter has its laid-out height.
    placeCommandLine();
    mView->setFocus();
}

void TFR_Vecad::placeCommandLine()
{
    // Until the user moves the splitter the command-line area keeps its 35 pixels, whatever
    // size the window is laid out or resized to.
    if (mSplitterMoved)
        return;
    // Example: a 600-pixel splitter with a 5-pixel handle gives sizes {560, 35}. When the splitter
    // is 35 pixels or less, the sizes are left alone.
    const int total = mSplitter->height() - mSplitter->handleWidth();
    if (total > kCommandLineHeight)
        mSplitter->setSizes({total - kCommandLineHeight, kCommandLineHeight});
}

void TFR_Vecad::keyPressEvent(QKeyEvent *event)
{
    // Escape ends the running command; it never closes the window.
    if (event->key() == Qt::Key_Escape) {
        mNavigator->cancel();
        mInteraction->cancel();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFR_Vecad::eventFilter(QObject *watched, QEvent *event)
{
    // Each resize of the splitter re-applies the fixed command-line height until the user moves
    // the handle.
    if (watched == mSplitter && event->type() == QEvent::Resize)
        placeCommandLine();
    // The program ends with the main window: a modified drawing is offered for saving first,
    // and Cancel keeps the program running.
    if (watched == parent() && event->type() == QEvent::Close && !askToSave()) {
        event->ignore();
        return true;
    }
    // A true askToSave() lets the main window's close go on through the base filter.
    return QDialog::eventFilter(watched, event);
}

// The properties of the selected entities in a dock beside the view, made on first use and
// following the view's selection from then on.
void TFR_Vecad::showProperties()
{
    if (!mProperties) {
        // The dock belongs to the frame. Later calls reuse the panel and only show the dock again,
        // for example after the user has closed it.
        auto *dock = new QDockWidget(QStringLiteral("特性"), mFrame);
        dock->setObjectName(QStringLiteral("PropertiesDock"));
        mProperties = new CadPropertiesPanel(*mDrawing, dock);
        dock->setWidget(mProperties);
        mFrame->addDockWidget(Qt::RightDockWidgetArea, dock);
        connect(mInteraction, &CadInteraction::selectionChanged, mProperties, &CadPropertiesPanel::setSelection);
        mProperties->setSelection(mInteraction->selection());
    }
    // After setWidget the panel's parent is the dock, so this finds it.
    if (auto *dock = qobject_cast<QDockWidget *>(mProperties->parentWidget()))
        dock->show();
}

} // namespace lumora::media::ui
