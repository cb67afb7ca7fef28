// The window's commands and menus, their states, the layout, node counts, the creation
// commands that need no further dialogs, examples, the password and the recent tables.
#include "tree/ui/TTreeView1Form.h"

#include "base/TextHelpers.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "platform/MessageService.h"
#include "platform/db/Connection.h"
#include "base/TAppIni.h"
#include "base/TDirServer.h"
#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"
#include "store/TNodeServer.h"
#include "store/TTemplateFileInfo.h"
#include "store/ui/TNearGridS.h"
#include "store/ui/TNodeTree.h"
#include "store/ui/TTreeNode.h"
#include "tree/ui/TreeWalk.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace lumora {

using namespace store;

namespace {

// A table with this model sign can be cloned whatever template library is current.
const QString kDefault = QStringLiteral("Default");
const QString kLibraryMismatch = QStringLiteral(
    "当前模板库与所选表格库不一致,不能新建表格，在菜单栏->模板库->选择与表格对应的模板库再试");
// Import filter for files placed under mirror folders. It differs from `kLinkFilterCurNode` only
// by also listing lower-case picture patterns.
const QString kLinkFilterTemplate = QStringLiteral(
    "所有支持的文件格式|*.*,*.JPG;*.BMP;*.TIF;*.DOC;*.XLS;*.DWG;*.TXT;*.MPP;*.XLG;|图片|*.JPG;*.jpg;*.bmp;*.BMP;*.TIF;*.PDF;*.AVI|Wrod|*.DOC|Execl|*.XLS|Html文件|*.HTM|Xlg表格|*.XLG|Cad图纸|*.DWG|Txt文本|*.TXT|Pdf文档|*.PDF|Flash动画|*.AVI|所有格式|*.*");
const QString kLinkFilterCurNode = QStringLiteral(
    "所有支持的文件格式|*.*,*.JPG;*.BMP;*.TIF;*.DOC;*.XLS;*.DWG;*.TXT;*.MPP;*.XLG;|图片|*.JPG;*.BMP;*.TIF;*.PDF;*.AVI|Wrod|*.DOC|Execl|*.XLS|Html文件|*.HTM|Xlg表格|*.XLG|Cad图纸|*.DWG|Txt文本|*.TXT|Pdf文档|*.PDF|Flash动画|*.AVI|所有格式|*.*");

// Inclusive on both ends: `in(4, 2, 4)` is true.
bool in(int t, int low, int high)
{
    return t >= low && t <= high;
}

// Counts selected items, leaving out pseudo nodes.
int selectedRecords(QTreeWidget *tree)
{
    int n = 0;
    for (QTreeWidgetItem *item : tree->selectedItems()) {
        if (!TNodeTree::isPseudoNode(item))
            ++n;
    }
    return n;
}

// The type of a folder made at `place` (the node it goes into or, for a document node, beside).
int folderTypeAt(QTreeWidgetItem *place)
{
    const TNodeData *data = TTreeNode::dataOf(place);
    // No node data means a top-level place, where an ordinary user folder is made.
    if (!data)
        return NodeType::UserFolder;
    const int t = data->NodeType;
    // A document node with a parent gets its folder beside it, so the parent's type decides. Under
    // an inspection-lot template or folder the result is an inspection-lot folder; elsewhere it is
    // a user folder.
    if (isDocumentNode(t) && place->parent()) {
        const TNodeData *parent = TTreeNode::dataOf(place->parent());
        const int p = parent ? parent->NodeType : -1;
        return p == NodeType::InspectionLotTemplate || p == NodeType::InspectionLotFolder
                   ? NodeType::InspectionLotFolder
                   : NodeType::UserFolder;
    }
    if (t == NodeType::InspectionLotTemplate || t == NodeType::InspectionLotFolder)
        return NodeType::InspectionLotFolder;
    // The type ranges 2 to 4 and 32 to 38, and linked files, get user folders. Every other type
    // gets a mirror folder.
    if (in(t, 2, 4) || t == NodeType::LinkedFile || in(t, 32, 38))
        return NodeType::UserFolder;
    return NodeType::MirrorFolder;
}

QString appFolder()
{
    // Without a `TDirServer` instance the result is empty, and a file looked up below it becomes a
    // path from the root, such as "/Empty.CLL".
    const TDirServer *dirs = TDirServer::instance();
    return dirs ? dirs->AppPath() : QString();
}

} // namespace

// --- Commands and menus -------------------------------------------------------------------------

QAction *TTreeView1Form::addCommand(const char *name, const QString &caption,
                                    void (TTreeView1Form::*slot)(), const QKeySequence &key)
{
    // The action is owned by this window and registered under `name` so menus and state tables can
    // find it. A null `slot` leaves the action unconnected.
    auto *a = new QAction(caption, this);
    const QString id = QString::fromLatin1(name);
    a->setObjectName(id);
    mActions.insert(id, a);
    if (slot)
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    if (!key.isEmpty()) {
        // The keys work in the trees only, so that the search boxes and the table keep theirs.
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetShortcut);
        // The trees must already exist when a command with a key is added.
        for (QTreeWidget *tree : {TV1, TV2, TV3})
            tree->addAction(a);
    }
    return a;
}

// Must run before `createMenus`, which fetches every action by name.
void TTreeView1Form::createActions()
{
    using K = QKeySequence;
    addCommand("Tree_addFileByTemplateNode", QStringLiteral("新建表单(目录跟随&P)"),
               &TTreeView1Form::Tree_addFileByTemplateNode);
    addCommand("Tree_addFileByTemplateNodeOnlyMe", QStringLiteral("新建表单(&N)"),
               &TTreeView1Form::Tree_addFileByTemplateNodeOnlyMe);
    addCommand("Tree_addLinkFile_byTemplate", QStringLiteral("导入外部文件(&L)"),
               &TTreeView1Form::Tree_addLinkFile_byTemplate);
    addCommand("Template_addFolderChild", QStringLiteral("新建同级目录"), &TTreeView1Form::Template_addFolderChild);
    addCommand("Template_addFolder", QStringLiteral("新建下级目录"), &TTreeView1Form::Template_addFolder);
    addCommand("Template_addNuLLCell", QStringLiteral("新建一个空白表格模板"), &TTreeView1Form::Template_addNuLLCell);
    addCommand("Template_addLink", QStringLiteral("新建同级外部链接模板"), &TTreeView1Form::Template_addLink);
    addCommand("Template_addXLG", QStringLiteral("新建表格模板"), &TTreeView1Form::Template_addXLG);
    addCommand("Tree_del", QStringLiteral("删除(&D)"), &TTreeView1Form::Tree_del, K(Qt::Key_Delete));
    addCommand("Tree_RenameName", QStringLiteral("重命名(&M)"), &TTreeView1Form::Tree_RenameName);
    addCommand("SetAredata", QStringLiteral("设置是否要地区特性(多选可一次设置多个表格)"),
               &TTreeView1Form::SetAredata);
    addCommand("Tree_NodeTotal", QStringLiteral("表格模板统计(&T)..."), &TTreeView1Form::Tree_NodeTotal);
    addCommand("SetModuleinfo", QStringLiteral("模板信息设置"), &TTreeView1Form::SetModuleinfo);
    addCommand("UpdateTemplateNodeStor", QStringLiteral("生成节点排序号"), &TTreeView1Form::UpdateTemplateNodeStor);
    QAction *style = addCommand("WinStyle", QStringLiteral("目录树窗口样式"), &TTreeView1Form::WinStyle);
    // Checkable so the menu can show which layout is active. `WinStyle` keeps the check mark in
    // step.
    style->setCheckable(true);
    addCommand("Tree_OnlyShowUserNode", QStringLiteral("只显示做过的资料(&O)"),
               &TTreeView1Form::Tree_OnlyShowUserNode);
    addCommand("Tree_FullExpand", QStringLiteral("展开全部资料(&E)"), &TTreeView1Form::Tree_FullExpand);
    addCommand("Tree_FullClose", QStringLiteral("收缩全部资料"), &TTreeView1Form::Tree_FullClose);
    addCommand("Tree_ShowNodeAttribute", QStringLiteral("节点属性(&A)"),
               &TTreeView1Form::Tree_ShowNodeAttribute, K(Qt::Key_F6));
    addCommand("Tree_AddNewPJ", QStringLiteral("新建工程项目"), &TTreeView1Form::Tree_AddNewPJ);
    addCommand("Tree_addSubFolderByTemplateNode", QStringLiteral("普通目录(&F)"),
               &TTreeView1Form::Tree_addSubFolderByTemplateNode);
    addCommand("Tree_addFolderByTemplateNode", QStringLiteral("普通目录(&F)"),
               &TTreeView1Form::Tree_addFolderByTemplateNode);
    addCommand("Tree_Cloning", QStringLiteral("复制表格(克隆一个)"), &TTreeView1Form::Tree_Cloning,
               K(Qt::Key_F4));
    addCommand("Tree_addLinkFile_InCurNode", QStringLiteral("导入外部文件(&L)"),
               &TTreeView1Form::Tree_addLinkFile_InCurNode);
    addCommand("Tree_Copy", QStringLiteral("复制(&C)"), &TTreeView1Form::Tree_Copy, K(QStringLiteral("Ctrl+C")));
    addCommand("Tree_Paste", QStringLiteral("粘贴(&P)"), &TTreeView1Form::Tree_Paste, K(QStringLiteral("Ctrl+V")));
    addCommand("Tree_MoveUp", QStringLiteral("上移一行"), &TTreeView1Form::Tree_MoveUp, K(QStringLiteral("Alt+U")));
    addCommand("Tree_MoveDown", QStringLiteral("下移一行"), &TTreeView1Form::Tree_MoveDown,
               K(QStringLiteral("Alt+D")));
    QAction *lock = addCommand("Tree_LockDragDrop", QStringLiteral("允许鼠标拖动目录"),
                               &TTreeView1Form::Tree_LockDragDrop);
    lock->setCheckable(true);
    // The check mark starts from the stored drag-and-drop setting.
    lock->setChecked(TV3CankDragDrop);
    addCommand("Example_ModiftNode", QStringLiteral("重命名"), &TTreeView1Form::Example_ModiftNode);
    addCommand("Example_delNode", QStringLiteral("删除范例"), &TTreeView1Form::Example_delNode);
    createTableActions();
}

// Builds the three context menus from the registered actions. The batch, statistics and volume
// commands are added last, because they add to `mTemplateMenu` and `mProjectMenu`, which must
// already exist.
void TTreeView1Form::createMenus()
{
    const auto add = [this](QMenu *menu, const char *name) {
        menu->addAction(action(QString::fromLatin1(name)));
    };
    mTemplateMenu = new QMenu(this);
    mTemplateMenu->setObjectName(QStringLiteral("TemplateMenu"));
    add(mTemplateMenu, "Tree_addFileByTemplateNode");
    add(mTemplateMenu, "Tree_addFileByTemplateNodeOnlyMe");
    add(mTemplateMenu, "Tree_addLinkFile_byTemplate");
    mTemplateMenu->addSeparator();
    mTemplateAdminMenu = mTemplateMenu->addMenu(QStringLiteral("模板管理"));
    add(mTemplateAdminMenu, "Template_addFolderChild");
    add(mTemplateAdminMenu, "Template_addFolder");
    add(mTemplateAdminMenu, "Template_addNuLLCell");
    add(mTemplateAdminMenu, "Template_addLink");
    mTemplateAdminMenu->addSeparator();
    add(mTemplateAdminMenu, "SetAredata");
    // `Tree_del` and `Tree_RenameName` are single actions shared by both menus, so one enabled
    // state serves both trees. `updateCurrentTreeCommands` sets it according to the tree in front.
    add(mTemplateMenu, "Tree_del");
    add(mTemplateMenu, "Tree_RenameName");
    mTemplateAdminMenu2 = mTemplateMenu->addMenu(QStringLiteral("模板管理2"));
    add(mTemplateAdminMenu2, "Template_addXLG");
    add(mTemplateAdminMenu2, "Tree_NodeTotal");
    add(mTemplateAdminMenu2, "UpdateTemplateNodeStor");
    add(mTemplateAdminMenu2, "SetModuleinfo");
    mTemplateMenu->addSeparator();
    add(mTemplateMenu, "WinStyle");
    add(mTemplateMenu, "Tree_OnlyShowUserNode");
    add(mTemplateMenu, "Tree_FullExpand");
    add(mTemplateMenu, "Tree_FullClose");
    add(mTemplateMenu, "Tree_ShowNodeAttribute");

    mProjectMenu = new QMenu(this);
    mProjectMenu->setObjectName(QStringLiteral("ProjectMenu"));
    add(mProjectMenu, "Tree_AddNewPJ");
    // Each of these submenus holds a single folder command; the submenu's title names the
    // placement.
    add(mProjectMenu->addMenu(QStringLiteral("新建同级目录")), "Tree_addSubFolderByTemplateNode");
    add(mProjectMenu->addMenu(QStringLiteral("新建下级目录")), "Tree_addFolderByTemplateNode");
    add(mProjectMenu, "Tree_Cloning");
    add(mProjectMenu, "Tree_addLinkFile_InCurNode");
    mProjectMenu->addSeparator();
    add(mProjectMenu, "Tree_Copy");
    add(mProjectMenu, "Tree_Paste");
    add(mProjectMenu, "Tree_del");
    add(mProjectMenu, "Tree_RenameName");
    QMenu *move = mProjectMenu->addMenu(QStringLiteral("同级上下移动(V)..."));
    add(move, "Tree_MoveUp");
    add(move, "Tree_MoveDown");
    mProjectMenu->addSeparator();
    add(mProjectMenu, "Tree_NodeTotal");
    add(mProjectMenu, "Tree_ShowNodeAttribute");
    add(mProjectMenu, "Tree_LockDragDrop");
    add(mProjectMenu, "Tree_FullExpand");
    add(mProjectMenu, "Tree_FullClose");

    mExampleMenu = new QMenu(this);
    mExampleMenu->setObjectName(QStringLiteral("ExampleMenu"));
    add(mExampleMenu, "Example_ModiftNode");
    add(mExampleMenu, "Example_delNode");

    // The inspection-lot statistics and their template maintenance (TTreeView1FormStatistics.cpp).
    createStatisticsCommands();
    // The volume window's commands (TTreeView1FormVolumes.cpp).
    createVolumeCommands();
    // Find and replace, renaming, renumbering, page setup and refresh (TTreeView1FormBatch.cpp).
    createBatchCommands();

    // Each tree opens its own menu, and first becomes the tree in front so that the states are
    // worked out for it.
    connect(TV1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { showTreeMenu(TV1, mTemplateMenu, at); });
    connect(TV3, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { showTreeMenu(TV3, mProjectMenu, at); });
    connect(TV2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { showTreeMenu(TV2, mExampleMenu, at); });
    addTableMenus();
}

void TTreeView1Form::showTreeMenu(QTreeWidget *tree, QMenu *menu, const QPoint &at)
{
    // The tree is made current before the states are computed, so `mCurTV` points at the tree that
    // was clicked.
    setCurTV(tree);
    prepareMenu(menu);
    menu->popup(tree->viewport()->mapToGlobal(at));
}

void TTreeView1Form::prepareMenu(QMenu *menu)
{
    const bool admin = templateAdministrator();
    // For users who are not administrators, the administrator submenus are hidden rather than
    // greyed.
    mTemplateAdminMenu->menuAction()->setVisible(admin);
    mTemplateAdminMenu2->menuAction()->setVisible(admin);
    // Examples are the user's too (saved from project tables): renaming and deleting them
    // needs no administrator mode.
    for (const char *name : {"Example_ModiftNode", "Example_delNode"})
        action(QString::fromLatin1(name))->setEnabled(TV2->currentItem() != nullptr);
    // The tree-specific states are applied first. `updateCurrentTreeCommands` runs after them, so
    // for a command named in both, its state wins.
    if (menu == mTemplateMenu)
        UpdataButtonTV1();
    else if (menu == mProjectMenu)
        UpdataButtonTV3();
    updateCurrentTreeCommands();
    prepareTableCommands();
}

// An entry's enabled or visible field that is absent leaves the action as it is. Names without an
// action are skipped.
void TTreeView1Form::applyStates(const CommandStates &states)
{
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        QAction *a = action(it.key());
        if (!a)
            continue; // a command this window does not offer
        // A project the user may only read keeps its changing commands greyed.
        const std::optional<bool> enabled =
            it->enabled && mProjectReadOnly && changesProject(it.key()) ? std::optional<bool>(false)
                                                                        : it->enabled;
        // Only the enabled state is deferred during a batch hold; visibility is applied at once.
        if (enabled && mBatchHold)
            mBatchHeld.insert(a, *enabled); // shown when the batch run ends
        else if (enabled)
            a->setEnabled(*enabled);
        if (it->visible)
            a->setVisible(*it->visible);
    }
}

void TTreeView1Form::UpdataButtonTV1()
{
    TemplateTreeFacts facts;
    facts.selected = selectedRecords(TV1);
    // With no current template node, `facts.type` keeps its default.
    if (const TNodeData *data = TTreeNode::dataOf(CurNode()))
        facts.type = data->NodeType;
    applyStates(templateTreeStates(facts));
}

void TTreeView1Form::UpdataButtonTV3()
{
    ProjectTreeFacts facts;
    facts.selected = selectedRecords(TV3);
    QTreeWidgetItem *current = TV3->currentItem();
    facts.focused = current && !TNodeTree::isPseudoNode(current);
    if (facts.focused) {
        facts.type = TTreeNode::dataOf(current)->NodeType;
        // Walks from the current node up through its ancestors, itself included. It stops at the
        // first table template or inspection-lot template.
        for (QTreeWidgetItem *p = current; p && !facts.belowTableTemplate; p = p->parent()) {
            const TNodeData *data = TTreeNode::dataOf(p);
            facts.belowTableTemplate = data
                                       && (data->NodeType == NodeType::Template
                                           || data->NodeType == NodeType::InspectionLotTemplate);
        }
    }
    facts.projectTreeIsCurrent = mCurTV == TV3;
    CommandStates states = projectTreeStates(facts);
    // Without a project its empty tree says nothing about new forms: the template tree's
    // state stands, and the command itself asks for a project.
    if (!NodeServer.isProjectOpen()) {
        states.remove(QStringLiteral("Tree_addFileByTemplateNode"));
        states.remove(QStringLiteral("Tree_addFileByTemplateNodeOnlyMe"));
    }
    applyStates(states);
}

void TTreeView1Form::updateCurrentTreeCommands()
{
    CurrentTreeFacts facts;
    // With no tree in front, or with the example tree in front, the facts keep their defaults, as
    // for "nothing focused".
    if (mCurTV && mCurTV != TV2) {
        QTreeWidgetItem *current = mCurTV->currentItem();
        facts.focused = current && !TNodeTree::isPseudoNode(current);
        facts.focusedType = facts.focused ? TTreeNode::dataOf(current)->NodeType : -1;
        facts.selected = selectedRecords(mCurTV);
    }
    // The clipboard's mode and item count decide the paste state.
    facts.clipMode = NodeServer.ClipBarFMode;
    facts.clipCount = int(NodeServer.ClipBarFlist.size());
    facts.administrator = templateAdministrator();
    applyStates(currentTreeStates(facts));
    // Delete, rename and move act on the tree in front: with a project the user may only read
    // they are greyed while the project tree is in front and stay the template tree's.
    if (mProjectReadOnly) {
        for (const QString &name : {QStringLiteral("Tree_del"), QStringLiteral("Tree_RenameName"),
                                    QStringLiteral("Tree_MoveUp"), QStringLiteral("Tree_MoveDown")}) {
            if (QAction *a = action(name))
                a->setEnabled(mCurTV != TV3);
        }
    }
}

// --- Layout, counts, expansion ------------------------------------------------------------------

void TTreeView1Form::applyLayout(bool stacked)
{
    // Painting is paused so the splitter does not repaint between the orientation change and the
    // new sizes. Height and width are at least 1.
    setUpdatesEnabled(false);
    const int h = qMax(height(), 1);
    const int w = qMax(width(), 1);
    if (stacked) {
        // The project panel at the bottom, 0.4 of the height.
        MainSplitter->setOrientation(Qt::Vertical);
        MainSplitter->setStretchFactor(0, 3);
        MainSplitter->setStretchFactor(1, 2);
        // Example: h = 500 gives sizes {300, 200}.
        MainSplitter->setSizes({h - int(h * 0.4), int(h * 0.4)});
    } else {
        // The template panel on the left, half the width.
        MainSplitter->setOrientation(Qt::Horizontal);
        MainSplitter->setStretchFactor(0, 1);
        MainSplitter->setStretchFactor(1, 1);
        // Example: w = 801 gives {400, 401}; the odd pixel goes to the second panel.
        MainSplitter->setSizes({w / 2, w - w / 2});
    }
    // The example panel takes 8% of the height, but never less than 40. At h = 500 that is 40, so
    // the project tree gets 460; at h = 1000 it is 80 and 920.
    const int example = qMax(int(h * 0.08), 40);
    mProjectSplitter->setSizes({qMax(h - example, 1), example});
    setUpdatesEnabled(true);
}

void TTreeView1Form::WinStyle()
{
    TAppIni *ini = TAppIni::instance();
    // The stored setting, when there is one, says which layout is in use; otherwise the window's
    // own flag does. The command always switches to the other layout.
    const bool stacked = ini ? ini->LockTVStyle : mStacked;
    const bool next = !stacked;
    mUserSized = false;
    applyLayout(next);
    mStacked = next;
    if (ini)
        ini->LockTVStyle = next;
    if (QAction *a = action(QStringLiteral("WinStyle")))
        a->setChecked(next);
}

void TTreeView1Form::Tree_NodeTotal()
{
    if (!mCurTV)
        return;
    const QList<QTreeWidgetItem *> selected = mCurTV->selectedItems();
    // Only the first selected item is counted, with its subtree. Nothing is shown when the
    // selection is empty or starts with a pseudo node.
    if (selected.isEmpty() || TNodeTree::isPseudoNode(selected.first()))
        return;
    Msg::box(kTitleMessage, TreeWalk::countText(TreeWalk::count(selected.first())),
             MsgIcon::Information);
}

void TTreeView1Form::Tree_FullExpand()
{
    if (mCurTV)
        TreeWalk::setAllExpanded(mCurTV, true);
}

void TTreeView1Form::Tree_FullClose()
{
    if (mCurTV)
        TreeWalk::setAllExpanded(mCurTV, false);
}

// --- Project folders, copies and outside files ---------------------------------------------------

QTreeWidgetItem *TTreeView1Form::addProjectFolder(QTreeWidgetItem *focused, bool beside)
{
    // Requires an open project.
    if (!NodeServer.isProjectOpen())
        return nullptr;
    if (!focused || TNodeTree::isPseudoNode(focused)) {
        // Without a node a top-level folder is made straight away.
        if (!FinishAndSaveEdit())
            return nullptr;
        // This path asks for no name and always makes a user folder called "新目录".
        return mNodeTree->addFolderNode(TV3, nullptr, QStringLiteral("新目录"), NodeType::UserFolder);
    }
    // "Beside" means inside the focused node's parent. A top-level focused node has no parent, so
    // the folder is made at the top, and `folderTypeAt(nullptr)` gives a user folder.
    QTreeWidgetItem *place = beside ? focused->parent() : focused;
    if (TNodeTree::isPseudoNode(place))
        place = nullptr;
    const int type = folderTypeAt(place);
    QString name = QStringLiteral("001 目录");
    // The name is asked for before saving, so a cancelled dialog leaves the open table's edits
    // unsaved. A failed save aborts the command.
    if (!askForName(QString(), QString(), name) || !FinishAndSaveEdit())
        return nullptr;
    return mNodeTree->addFolderNode(TV3, place, name, type);
}

void TTreeView1Form::Tree_addFolderByTemplateNode()
{
    addProjectFolder(TV3->currentItem(), false);
}

void TTreeView1Form::Tree_addSubFolderByTemplateNode()
{
    addProjectFolder(TV3->currentItem(), true);
}

void TTreeView1Form::Tree_addFileByTemplateNode()
{
    addTableFromTemplate(true);
}

void TTreeView1Form::Tree_addFileByTemplateNodeOnlyMe()
{
    addTableFromTemplate(false);
}

// addTableFromTemplate is with the other table-making commands in TTreeView1FormTables.cpp.

bool TTreeView1Form::templateHasRegionFlag(int templateId) const
{
    // Returns false when the template library is not open or has no `hasAre` column.
    db::Connection &library = NodeServer.TemplateFileConn;
    if (!library.isOpen() || !library.columnExists(tbl::D_TreeStandard, col::hasAre))
        return false;
    // True when the template's row has `hasAre` equal to -1, that is, when the query returns a
    // row.
    db::Statement q = library.prepare(QStringLiteral("Select %1 from %2 where (%1 = :id) and (%3 = -1)")
                                          .arg(col::ID, tbl::D_TreeStandard, col::hasAre));
    return q.isValid() && q.bind(QStringLiteral("id"), templateId) && q.next();
}

// For each table linked to `templateId`, at most one summary table is made in the project tree. It
// goes inside the mirror folders that copy the linked template's place in the template tree.
void TTreeView1Form::addLinkedSummaryTables(int templateId)
{
    QList<int> ids;
    QStringList names;
    NodeServer.GetLinkTableID(templateId, &ids, &names);
    const QString sign = NodeServer.GetTemplateModelSign();
    for (int i = 0; i < ids.size(); ++i) {
        QTreeWidgetItem *linked = nullptr;
        for (QTreeWidgetItemIterator it(TV1); *it && !linked; ++it) {
            const TNodeData *data = TTreeNode::dataOf(*it);
            if (data && data->id == ids.at(i))
                linked = *it;
        }
        // Linked ids with no node in the template tree are skipped.
        if (!linked)
            continue;
        const int linkedType = TTreeNode::dataOf(linked)->NodeType;
        int type = NodeType::Table;
        QString suffix;
        // Division, subdivision and sub-item templates give their own table types and a name
        // suffix. Any other template gives a plain table with no suffix.
        if (linkedType == NodeType::DivisionTemplate) {
            type = NodeType::DivisionTable;
            suffix = QStringLiteral("分部");
        } else if (linkedType == NodeType::SubDivisionTemplate) {
            type = NodeType::SubDivisionTable;
            suffix = QStringLiteral("分部(子分部)");
        } else if (linkedType == NodeType::SubItemTemplate) {
            type = NodeType::SubItemTable;
            suffix = QStringLiteral("分项");
        }
        QTreeWidgetItem *mirror = Tree_addParnetNode(linked);
        // A summary table is made once per template.
        bool exists = false;
        // The check covers the whole project tree: any non-mirror node made from this template in
        // the current library counts.
        for (QTreeWidgetItemIterator it(TV3); *it && !exists; ++it) {
            const TNodeData *data = TTreeNode::dataOf(*it);
            exists = data && data->ModelID == ids.at(i) && data->NodeType != NodeType::MirrorFolder
                     && data->ModelSign == sign;
        }
        if (mirror && !exists)
            mNodeTree->addCellFileNode2(TV3, mirror, true, true, -1, names.at(i) + suffix, ids.at(i), type);
    }
}

void TTreeView1Form::Tree_AddNewPJ()
{
    if (!NodeServer.isProjectOpen())
        return;
    QString name = QStringLiteral("001 工程项目");
    // The focused project node is passed on, so its project information can be copied into the new
    // one.
    if (!askForName(QStringLiteral("新建工程项目,如果在用户目录选择一个工程项目节点再执行\"新建工程项目\",则可复制该工程项目信息"),
                    QStringLiteral("工程名称"), name)
        || !FinishAndSaveEdit())
        return;
    QTreeWidgetItem *focused = TV3->currentItem();
    if (TNodeTree::isPseudoNode(focused))
        focused = nullptr;
    mNodeTree->addPJFolderNode(TV3, focused, name, NodeType::ProjectFolder);
}

void TTreeView1Form::Tree_Cloning()
{
    QTreeWidgetItem *node = Tv3CurNode();
    const TNodeData *data = TTreeNode::dataOf(node);
    // The open table is saved before the library and type checks, so it is saved even when nothing
    // is cloned.
    if (!data || TNodeTree::isPseudoNode(node) || !FinishAndSaveEdit())
        return;
    // Example: a table whose sign is neither the current library's nor "Default" is refused with
    // the library hint.
    if (data->ModelSign != NodeServer.GetTemplateModelSign() && data->ModelSign != kDefault) {
        Msg::box(kTitleHint, kLibraryMismatch, MsgIcon::Information);
        return;
    }
    if (!node->parent() || !isDocumentNode(data->NodeType))
        return; // a top-level node is not copied, nor a folder
    if (!mNodeTree->CloningCellFileNode(TV3, node, false, false, -1, data->Caption[0], data->id,
                                        data->NodeType))
        Msg::error(QStringLiteral("\n没有生成表格\n"));
}

void TTreeView1Form::Tree_addLinkFile_InCurNode()
{
    // Files always go under the project tree's current node, whatever tree is in front. The
    // command needs the tree in front to be enabled.
    if (!mCurTV || !mCurTV->isEnabled() || !NodeServer.isProjectOpen())
        return;
    QTreeWidgetItem *place = TV3->currentItem();
    if (!place || TNodeTree::isPseudoNode(place))
        return;
    const QStringList files = Msg::openFiles(QStringLiteral("导入外部文件"), QString(), kLinkFilterCurNode);
    if (files.isEmpty() || !FinishAndSaveEdit())
        return;
    // One linked-file node is made per chosen file, named after the file with its extension.
    for (const QString &file : files)
        mNodeTree->addLinkFileNode(TV3, place, file, QFileInfo(file).fileName(), NodeType::LinkedFile);
}

void TTreeView1Form::Tree_addLinkFile_byTemplate()
{
    // The place comes from the template tree's current node: files go into the mirror folders
    // built for it.
    QTreeWidgetItem *templateNode = CurNode();
    if (!templateNode || !NodeServer.isProjectOpen())
        return;
    const QStringList files = Msg::openFiles(QStringLiteral("导入外部文件"), QString(), kLinkFilterTemplate);
    if (files.isEmpty() || !FinishAndSaveEdit())
        return;
    QTreeWidgetItem *place = Tree_addParnetNode(templateNode);
    if (!place)
        return;
    for (const QString &file : files)
        mNodeTree->addLinkFileNode(TV3, place, file, QFileInfo(file).fileName(), NodeType::LinkedFile);
}

// Copies the template node's chain of ancestors, root first, into the project as mirror folders,
// and returns the mirror of `T` itself. Example: template path A/B/C gives mirror A, then B inside
// it, then C inside B.
QTreeWidgetItem *TTreeView1Form::Tree_addParnetNode(QTreeWidgetItem *T)
{
    if (!T || TNodeTree::isPseudoNode(T))
        return nullptr;
    // Start at the current project item, or at the project folder holding the selected node.
    QTreeWidgetItem *place = TNodeTree::GetCURPJNode(TV3);
    // The project folder holding the first selected item (itself included) replaces the current
    // project node as the starting place.
    const QList<QTreeWidgetItem *> selected = TV3->selectedItems();
    if (!selected.isEmpty()) {
        for (QTreeWidgetItem *p = selected.first(); p; p = p->parent()) {
            const TNodeData *data = TTreeNode::dataOf(p);
            if (data && data->NodeType == NodeType::ProjectFolder) {
                place = p;
                break;
            }
        }
    }
    QList<QTreeWidgetItem *> chain;
    for (QTreeWidgetItem *p = T; p; p = p->parent())
        chain.prepend(p);
    const int project = TNodeTree::currentProject();
    const QString sign = NodeServer.GetTemplateModelSign();
    for (QTreeWidgetItem *templateNode : std::as_const(chain)) {
        const TNodeData *source = TTreeNode::dataOf(templateNode);
        if (!source)
            return nullptr;
        QTreeWidgetItem *mirror = nullptr;
        // An existing mirror with the same template id, project, library sign and caption is
        // reused wherever it sits in the project tree, not only under `place`.
        for (QTreeWidgetItemIterator it(TV3); *it && !mirror; ++it) {
            const TNodeData *data = TTreeNode::dataOf(*it);
            if (data && data->NodeType == NodeType::MirrorFolder && data->ModelID == source->id
                && data->PJid == project && data->ModelSign == sign
                && data->Caption[0] == source->Caption[0])
                mirror = *it;
        }
        if (!mirror)
            mirror = mNodeTree->addFolderNode2(TV3, place, false, source->Caption[0],
                                               NodeType::MirrorFolder, source->id);
        // A template level without data, or a mirror that cannot be created, stops the chain, and
        // the result is null.
        if (!mirror)
            return nullptr;
        place = mirror;
    }
    return place;
}

// --- Template library folders and templates (administrator mode) ----------------------------------

void TTreeView1Form::Template_addFolderChild()
{
    addTemplateNode(true, NodeType::TemplateFolder);
}

void TTreeView1Form::Template_addFolder()
{
    addTemplateNode(false, NodeType::TemplateFolder);
}

void TTreeView1Form::Template_addLink()
{
    addTemplateNode(false, NodeType::LinkTemplate);
}

// A library folder or link node named with the name dialog, below the current template node
// or (`besideIt`) below its parent; template administrator mode only.
void TTreeView1Form::addTemplateNode(bool besideIt, int nodeType)
{
    QTreeWidgetItem *node = CurNode();
    QString name = QStringLiteral("001 资料");
    if (!templateAdministrator() || !node || !askForName(QString(), QString(), name))
        return;
    mNodeTree->addCoreFOlderNode(TV1, besideIt ? node->parent() : node, name, nodeType);
}

void TTreeView1Form::Template_addNuLLCell()
{
    QTreeWidgetItem *node = CurNode();
    if (!templateAdministrator() || !node)
        return;
    // The blank template is copied from "Empty.CLL" in the application folder. It is checked
    // before the name is asked for.
    const QString file = appFolder() + QStringLiteral("/Empty.CLL");
    if (!QFileInfo::exists(file)) {
        Msg::error(QStringLiteral("没有找到文件:") + file);
        return;
    }
    QString name = QStringLiteral("001 资料");
    if (!askForName(QString(), QString(), name) || !FinishAndSaveEdit())
        return;
    mNodeTree->addCoreFileNode(TV1, node, file, name, NodeType::Template);
}

void TTreeView1Form::Template_addXLG()
{
    QTreeWidgetItem *node = CurNode();
    if (!templateAdministrator() || !node)
        return;
    const QString file = Msg::openFile(QStringLiteral("新建表格模板"), QString(),
                                       QStringLiteral("Xlg表格|*.XLG;*.CLL|所有格式|*.*"));
    if (file.isEmpty() || !FinishAndSaveEdit())
        return;
    // The node is named after the file without its last extension: "a.b.XLG" becomes "a.b".
    mNodeTree->addCoreFileNode(TV1, node, file, QFileInfo(file).completeBaseName(), NodeType::Template);
}

// --- Examples -----------------------------------------------------------------------------------

void TTreeView1Form::Example_ModiftNode()
{
    QTreeWidgetItem *node = TV2->currentItem();
    TNodeData *data = TTreeNode::dataOf(node);
    if (!data)
        return;
    QString name = data->Caption[0];
    // A cancelled dialog or an unchanged name does nothing.
    if (!askForName(QString(), QStringLiteral("输入名称"), name) || name == data->Caption[0])
        return;
    db::Connection &library = NodeServer.TemplateFileConn;
    // Fails when the library is closed, when the update errors, or when no row has this id. In
    // each case the tree keeps the old name.
    if (!library.isOpen()
        || !library.exec(QStringLiteral("Update %1 set NodeName = :name where id = :id").arg(tbl::T_Example),
                         {{"name", name}, {"id", data->id}})
        || library.changes() < 1) {
        Msg::error(withDetail(QStringLiteral("范例名称没有保存成功。"), library.lastError()));
        return;
    }
    data->Caption[0] = name;
    node->setText(0, name);
    TV2->setFocus();
}

void TTreeView1Form::Example_delNode()
{
    // Only the first selected example is deleted, after confirmation. The row count of the delete
    // is not checked.
    const QList<QTreeWidgetItem *> selected = TV2->selectedItems();
    const TNodeData *data = selected.isEmpty() ? nullptr : TTreeNode::dataOf(selected.first());
    if (!data)
        return;
    if (Msg::question(kTitleHint, QStringLiteral("是否删除所选节点!")) != MsgButton::Yes)
        return;
    db::Connection &library = NodeServer.TemplateFileConn;
    if (!library.isOpen()
        || !library.exec(QStringLiteral("delete from %1 where id = :id").arg(tbl::T_Example),
                         {{"id", data->id}})) {
        Msg::error(withDetail(QStringLiteral("删除范例时发生错误。"), library.lastError()));
        return;
    }
    // If the deleted example is the open table, the frame is cleared and detached (id -1) so it no
    // longer refers to the removed row.
    if (FGrid_Frame->ID() == data->id && FGrid_Frame->NodeType() == data->NodeType) {
        FGrid_Frame->setModified(false);
        FGrid_Frame->setID(-1);
    }
    {
        // Signals from the example tree are blocked while the item is destroyed, so handlers do
        // not react to the selection change it causes.
        QSignalBlocker block(TV2);
        delete selected.first();
    }
    SetWorkParent(TGridForm::TipsTabSheet1);
}

// --- Password and recent tables -----------------------------------------------------------------

bool TTreeView1Form::File_setPassword()
{
    // Without an open project the result is false, and the server is not called.
    return NodeServer.isProjectOpen() && NodeServer.File_setPassword();
}

bool TTreeView1Form::File_ClearPassword()
{
    return NodeServer.isProjectOpen() && NodeServer.File_ClearPassword();
}

void TTreeView1Form::openRecentTable(int position)
{
    // The entry at `position` gives a library, a node id and a type. The table is found in the
    // project tree, revealed, made current and opened.
    auto *recent = dynamic_cast<TNearGridS *>(NodeServer.NearGridS());
    if (!recent || !NodeServer.isProjectOpen())
        return;
    const QString entry = recent->entry(position);
    int library = 0, id = 0, type = 0;
    if (!TNearGridS::parseEntry(entry, &library, &id, &type))
        return;
    // The template library is switched only when it differs from the current one and its index is
    // within the library count.
    if (library != FWorkingTemplate && library >= 0
        && library < NodeServer.TemplateFileInfo().TemplateCount())
        setWorkingTemplate(library);
    QTreeWidgetItem *node = TNodeTree::findNode(TV3, id, type);
    if (!node) {
        // The hint shows the entry from its third ':'-separated field onward.
        Msg::hint(QStringLiteral("没有找到表格: ") + entry.section(QLatin1Char(':'), 2));
        return;
    }
    // Every ancestor is unhidden and expanded, so a node hidden by a filter is shown. The node
    // itself is unhidden but not expanded.
    for (QTreeWidgetItem *p = node; p; p = p->parent()) {
        p->setHidden(false);
        if (p != node)
            p->setExpanded(true);
    }
    setCurTV(TV3);
    TV3->clearSelection();
    // Setting an item that is already current changes nothing, so in that case the node is opened
    // directly. Otherwise it is only made current and selected.
    if (TV3->currentItem() == node) {
        node->setSelected(true);
        openNode(TV3, node, nullptr);
    } else {
        TV3->setCurrentItem(node);
        node->setSelected(true);
    }
    TV3->scrollToItem(node);
}

} // namespace lumora
