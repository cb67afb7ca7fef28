// Tree editing: delete, move, drag and drop, copy and paste, rename, node attributes, the
// region flag and the template sort numbers.
#include "tree/ui/TTreeView1Form.h"

#include "base/TextHelpers.h"
#include "cell/TCell.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "platform/MessageService.h"
#include "store/NodeTypes.h"
#include "store/TNodeServer.h"
#include "store/ui/TNearGridS.h"
#include "store/ui/TFRModuleinfoForm1.h"
#include "store/ui/TNodeTree.h"
#include "store/ui/TTreeNode.h"
#include "tree/ui/TDocTreeWidget.h"
#include "tree/ui/TNodeAttribForm.h"

#include <QAction>
#include <QApplication>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace lumora {

using namespace store;

namespace {

// Shows the wait cursor for the lifetime of the object.
class WaitCursor
{
public:
    // Pushes the wait cursor onto Qt's override-cursor stack; the destructor pops it, so every
    // return path out of the scope puts the previous cursor back.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Sets a flag for the lifetime of the object and puts back what it was.
class Guard
{
public:
    // The flag's old value is kept, so nested guards on one flag unwind correctly: with the flag
    // false, an outer guard records false and an inner guard records true; the inner destructor
    // leaves it true and the outer one sets it back to false.
    explicit Guard(bool &flag) : mFlag(flag), mWas(flag) { mFlag = true; }
    ~Guard() { mFlag = mWas; }

private:
    // Reference to the caller's flag, which must outlive the guard.
    bool &mFlag;
    bool mWas;
};

// Counts the plain Template type and every value in the closed span from InspectionLotTemplate to
// NumberedABC0Template2009, so any type numbered inside that span is treated as a table template.
bool isTableTemplate(int t)
{
    return t == NodeType::Template
           || (t >= NodeType::InspectionLotTemplate && t <= NodeType::NumberedABC0Template2009);
}

// Walks the subtree without recursion and appends top first. Children are pushed in reverse, so
// they come off the stack in tree order. Example: A with children B and C, where B has child D,
// yields A, B, D, C. out is appended to and never cleared.
void collectSubtree(QTreeWidgetItem *top, QList<QTreeWidgetItem *> &out)
{
    QList<QTreeWidgetItem *> pending{top};
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeLast();
        out.append(item);
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.append(item->child(i));
    }
}

} // namespace

bool TTreeView1Form::askForName(const QString &prompt, const QString &label, QString &text)
{
    // Fails when no askName callback is set, when the callback returns false, or when the entered
    // text is blank after trimming.
    return askName && askName(prompt, label, text) && !text.trimmed().isEmpty();
}

// --- Delete ------------------------------------------------------------------------------------

void TTreeView1Form::forgetOpenTableIn(const QList<QTreeWidgetItem *> &removed)
{
    // -1 means the grid holds no table, so no deletion can touch it.
    const int open = FGrid_Frame->ID();
    if (open == -1)
        return;
    for (QTreeWidgetItem *top : removed) {
        QList<QTreeWidgetItem *> nodes;
        collectSubtree(top, nodes);
        // The nodes that flattenedBelow gives for top are searched as well, each with its own
        // subtree.
        for (QTreeWidgetItem *beside : TNodeTree::flattenedBelow(top))
            collectSubtree(beside, nodes);
        for (QTreeWidgetItem *node : std::as_const(nodes)) {
            const TNodeData *data = TTreeNode::dataOf(node);
            // The grid's table is matched by ID and node type together.
            if (data && data->id == open && data->NodeType == FGrid_Frame->NodeType()) {
                // The table's rows are about to go: nothing of it may be stored afterwards.
                FGrid_Frame->setModified(false);
                // ID -1 marks the grid as empty; Tree_del tests for it afterwards to decide
                // whether to release the table lock.
                FGrid_Frame->setID(-1);
                return;
            }
        }
    }
}

void TTreeView1Form::Tree_del()
{
    QTreeWidget *tree = mCurTV;
    // Nothing is deleted from TV2, from a disabled tree, or from TV3 while the project is
    // read-only.
    if (!tree || !tree->isEnabled() || tree == TV2 || (tree == TV3 && mProjectReadOnly))
        return;
    if (tree == TV1 && !templateAdministrator()) {
        Msg::box(kTitleHint, QStringLiteral("不能删除模板节点"), MsgIcon::Information);
        return;
    }
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    if (selected.isEmpty())
        return;
    // With a single root, any selection that includes a root is refused, so the tree never ends up
    // without one.
    if (tree->topLevelItemCount() == 1) {
        for (QTreeWidgetItem *item : selected) {
            if (!item->parent()) {
                Msg::box(QStringLiteral("不能删除"),
                         QStringLiteral("目录中最少要有一个根节点,可新建一个根节点后再删除这个根节点"),
                         MsgIcon::Error);
                return;
            }
        }
    }
    WaitCursor wait;
    QList<QTreeWidgetItem *> upper = TNodeTree::upperMostSelected(tree);
    // Pseudo nodes are dropped; if only pseudo nodes were selected, nothing happens.
    upper.erase(std::remove_if(upper.begin(), upper.end(), TNodeTree::isPseudoNode), upper.end());
    if (upper.isEmpty())
        return;
    // The warning names only the first selected item, even when several are selected.
    const QString caption = selected.first()->text(0);
    if (Msg::box(QStringLiteral("危险警告！"),
                 QStringLiteral("删除当前节点会把它的子节点也删除掉，此操作不可后退，\n\n确定要把选择的[ %1 ]表格删除吗? ")
                     .arg(caption),
                 MsgIcon::Warning, MsgButtons(MsgButton::Ok) | MsgButton::Cancel, MsgButton::Cancel)
        != MsgButton::Ok)
        return;

    // On a server project no one else may be editing a table that goes.
    QList<qint64> locked;
    // Locks are taken only for TV3. The locked IDs are collected so every later exit can release
    // them.
    if (tree == TV3 && !lockSubtrees(upper, QStringLiteral("删除"), &locked))
        return;
    // An open table that goes is let go of; one that stays is stored first.
    forgetOpenTableIn(upper);
    // Runs after forgetOpenTableIn, so a table being deleted is not written back. If the save
    // fails, the locks are released and nothing is deleted.
    if (!FinishAndSaveEdit()) {
        releaseLocks(locked);
        return;
    }
    {
        // await is held true and the tree's signals are blocked while nodes go, so the selection
        // changes caused by the deletion are not emitted.
        Guard opening(await);
        QSignalBlocker block(tree);
        tree->clearSelection();
        for (QTreeWidgetItem *node : std::as_const(upper)) {
            // Deletion stops at the first node DeleteTreeS refuses; nodes deleted before it stay
            // deleted.
            if (!mNodeTree->DeleteTreeS(tree, node))
                break; // the reason was shown; what is left stays
        }
    }
    // Subtree locks are held until every deletion has been tried.
    releaseLocks(locked);
    // The lock of an open table that went is let go of only now that its rows are gone.
    if (FGrid_Frame->ID() == -1)
        releaseTableLock();
    // The grid is switched to the empty tab whatever was deleted.
    SetWorkParent(TGridForm::Empty_TabSheet);
    if (tree == TV1)
        UpdataButtonTV1();
    else
        UpdataButtonTV3();
    updateCurrentTreeCommands();
}

// --- Move up and down --------------------------------------------------------------------------

void TTreeView1Form::moveSelected(bool up)
{
    QTreeWidget *tree = mCurTV;
    // Moving follows the same rules as deleting: no TV2, no disabled tree, and no read-only TV3.
    if (!tree || !tree->isEnabled() || tree == TV2 || (tree == TV3 && mProjectReadOnly))
        return;
    if (tree == TV1 && !templateAdministrator())
        return;
    TNodeTree::SiblingMove result;
    {
        Guard opening(await);
        // Only a NoNeighbour result is reported to the user; any other result passes silently.
        result = mNodeTree->MoveSelected(tree, up);
    }
    if (result == TNodeTree::SiblingMove::NoNeighbour) {
        Msg::box(kTitleHint,
                 up ? QStringLiteral("没有上一级节点,不能上移.") : QStringLiteral("没有下一级节点,不能下移."),
                 MsgIcon::Information);
    }
}

void TTreeView1Form::Tree_MoveUp()
{
    moveSelected(true);
}

void TTreeView1Form::Tree_MoveDown()
{
    moveSelected(false);
}

// --- Drag and drop -----------------------------------------------------------------------------

bool TTreeView1Form::TV3DragOver(QTreeWidgetItem *onto) const
{
    // A drop is allowed when canMoveTo accepts the topmost selected TV3 items for the target that
    // dropTargetFor derives from the hovered item.
    return TNodeTree::canMoveTo(TNodeTree::upperMostSelected(TV3), TNodeTree::dropTargetFor(onto));
}

// moved maps old node IDs to new ones. The open grid and each recent-tables entry that names an
// old ID are switched to the new ID.
void TTreeView1Form::followMovedIds(const QHash<int, int> &moved)
{
    if (moved.contains(FGrid_Frame->ID()))
        FGrid_Frame->setID(moved.value(FGrid_Frame->ID()));
    // The recent-tables list names tables by ID.
    auto *recent = dynamic_cast<TNearGridS *>(NodeServer.NearGridS());
    if (!recent)
        return;
    bool changed = false;
    // Each of the TMru::kSize slots is checked. An entry that does not parse, or that names an ID
    // which did not move, is left as it is.
    for (int p = 0; p < TMru::kSize; ++p) {
        int library = 0, id = 0, type = 0;
        const QString entry = recent->entry(p);
        if (!TNearGridS::parseEntry(entry, &library, &id, &type) || !moved.contains(id))
            continue;
        // Everything from the third colon-separated field onward is kept, so colons inside the
        // name survive. For "a:b:c:d" this gives "c:d".
        const QString name = entry.section(QLatin1Char(':'), 2);
        recent->setEntry(p, TNearGridS::entryFor(library, moved.value(id), type, name));
        changed = true;
    }
    if (changed)
        recent->setVisible(recent->Visible());
}

void TTreeView1Form::TV3DragDrop(QTreeWidgetItem *onto)
{
    // While dragging is locked, the drop only shows a hint; Tree_LockDragDrop toggles the flag.
    if (!TV3CankDragDrop) {
        Msg::box(kTitleHint,
                 QStringLiteral("目录处于锁定状态，不能拖动\n\n如果要拖动目录，请在目录中鼠标点右键选[允许鼠标拖动目录],再进行拖动操作."),
                 MsgIcon::Information);
        return;
    }
    const QList<QTreeWidgetItem *> dragged = TNodeTree::upperMostSelected(TV3);
    QTreeWidgetItem *target = TNodeTree::dropTargetFor(onto);
    // The same test as TV3DragOver is repeated before anything is locked or saved.
    if (!TNodeTree::canMoveTo(dragged, target))
        return;
    // On a server project no one else may be editing a table that moves.
    QList<qint64> locked;
    // Locks are taken for every drop, since this handler serves only TV3.
    if (!lockSubtrees(dragged, QStringLiteral("移动"), &locked))
        return;
    // The open table is stored under its old ID before the rows move.
    if (!FinishAndSaveEdit()) {
        releaseLocks(locked);
        return;
    }
    std::optional<QHash<int, int>> moved;
    {
        Guard opening(await);
        // When MoveNodes yields no map, no IDs are followed below.
        moved = mNodeTree->MoveNodes(TV3, dragged, target);
    }
    releaseLocks(locked);
    if (moved) {
        // The table lock is switched to the new IDs first, then the grid and the recent-tables
        // list.
        followLockedId(*moved);
        followMovedIds(*moved);
    }
    UpdataButtonTV3();
    updateCurrentTreeCommands();
}

void TTreeView1Form::Tree_LockDragDrop()
{
    // The action's checked state mirrors the flag; it is set only if the action exists.
    TV3CankDragDrop = !TV3CankDragDrop;
    if (QAction *a = action(QStringLiteral("Tree_LockDragDrop")))
        a->setChecked(TV3CankDragDrop);
}

// --- Copy and paste ----------------------------------------------------------------------------

void TTreeView1Form::Tree_Copy()
{
    if (mCurTV)
        mNodeTree->Copy(mCurTV);
    // Commands are refreshed even when there is no current tree.
    updateCurrentTreeCommands();
}

void TTreeView1Form::Tree_Paste()
{
    QTreeWidget *tree = mCurTV;
    if (!tree)
        return;
    // Pasting while a node name is being edited in place is refused.
    if (auto *doc = qobject_cast<TDocTreeWidget *>(tree); doc && doc->isEditing()) {
        Msg::box(kTitleError, QStringLiteral("请先结束节点名称编辑."), MsgIcon::Error);
        return;
    }
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    // The paste goes onto the first selected item; a pseudo node cannot take it.
    if (selected.isEmpty() || TNodeTree::isPseudoNode(selected.first()))
        return;
    // The open table is saved first; a failed save cancels the paste.
    if (!FinishAndSaveEdit())
        return;
    QTreeWidgetItem *target = selected.first();
    {
        // Paste runs with await set. Afterwards the target is opened only if it is still selected.
        Guard opening(await);
        mNodeTree->Paste(tree, target);
    }
    // The target opens as on a focus change.
    if (tree->selectedItems().contains(target))
        openNode(tree, target, nullptr);
    updateCurrentTreeCommands();
}

// --- Rename ------------------------------------------------------------------------------------

void TTreeView1Form::Tree_RenameName()
{
    QTreeWidget *tree = mCurTV;
    // Renaming follows the same rules as deleting: no TV2, no disabled tree, and no read-only TV3.
    if (!tree || !tree->isEnabled() || tree == TV2 || (tree == TV3 && mProjectReadOnly))
        return;
    QTreeWidgetItem *node = tree->currentItem();
    TNodeData *data = TTreeNode::dataOf(node);
    if (!data || TNodeTree::isPseudoNode(node))
        return;
    // The prompt starts with the current caption; a blank or unchanged name makes no server call.
    QString name = data->Caption[0];
    if (!askForName(QString(), QString(), name) || name == data->Caption[0])
        return;
    // The server is updated first; the cached caption and the item text change only after it
    // accepts the name.
    if (!NodeServer.EditedNodeName(*data, name)) {
        // tellIfProjectGone is asked first; the generic error shows only when it returns false.
        if (!tellIfProjectGone())
            Msg::error(QStringLiteral("节点名称没有保存成功: ") + data->Caption[0]);
        return;
    }
    data->Caption[0] = name;
    node->setText(0, name);
    // If the renamed node is the one open in the grid, matched by ID and type, the grid's name
    // follows.
    if (FGrid_Frame->ID() == data->id && FGrid_Frame->NodeType() == data->NodeType)
        FGrid_Frame->nodeName = name;
    tree->setFocus();
}

// Takes the text of an in-place edit. If the server refuses it, the item's text goes back to the
// stored caption. If it accepts, the caption and item text are updated and the item is made
// current.
void TTreeView1Form::SetNodeText(QTreeWidgetItem *node, const QString &text)
{
    TNodeData *data = TTreeNode::dataOf(node);
    if (!data || TNodeTree::isPseudoNode(node))
        return;
    if (!NodeServer.EditedNodeName(*data, text)) {
        if (!tellIfProjectGone())
            Msg::error(QStringLiteral("节点名称没有保存成功: ") + data->Caption[0]);
        node->setText(0, data->Caption[0]);
        return;
    }
    data->Caption[0] = text;
    node->setText(0, text);
    if (QTreeWidget *tree = node->treeWidget())
        tree->setCurrentItem(node);
}

// --- Node attributes ---------------------------------------------------------------------------

TNodeAttribForm *TTreeView1Form::nodeAttribForm() const
{
    return mAttribForm.data();
}

void TTreeView1Form::Tree_ShowNodeAttribute()
{
    QTreeWidget *tree = mCurTV;
    // Attributes are shown only for exactly one selected node, in a tree other than TV2.
    if (!tree || tree == TV2 || tree->selectedItems().size() != 1)
        return;
    QTreeWidgetItem *node = tree->currentItem();
    const TNodeData *data = TTreeNode::dataOf(node);
    if (!data || TNodeTree::isPseudoNode(node))
        return;
    // Any open attribute form is deleted before a new one is made, so this path keeps at most one
    // form. WA_DeleteOnClose also frees the form when it is closed.
    delete mAttribForm.data();
    auto *form = new TNodeAttribForm(this, templateAdministrator(), tree, data->id, data->NodeType,
                                     tree == TV1, NodeServer);
    form->setAttribute(Qt::WA_DeleteOnClose);
    // Changes made in the form reach the grid only when the grid shows the same ID; the grid's
    // name and node type are then updated.
    connect(form, &TNodeAttribForm::nodeChanged, this,
            [this](int id, int type, const QString &name) {
                if (FGrid_Frame->ID() != id)
                    return;
                FGrid_Frame->nodeName = name;
                FGrid_Frame->setNodeType(type);
            });
    mAttribForm = form;
    form->show();
}

// --- Template library maintenance --------------------------------------------------------------

void TTreeView1Form::SetAredata()
{
    // Only a template administrator working in TV1 may set the flag.
    if (!templateAdministrator() || mCurTV != TV1)
        return;
    const QList<QTreeWidgetItem *> selected = TNodeTree::upperMostSelected(TV1);
    if (selected.isEmpty())
        return;
    const MsgButton answer = Msg::question(
        kTitleHint, QStringLiteral("是真的要把选择的节点(含子级)设置地区特性吗? \"是\"为新建表时加入页脚"),
        MsgButtons(MsgButton::Yes) | MsgButton::No | MsgButton::Cancel, MsgButton::Yes);
    // Yes sets the flag and No clears it; only Cancel stops.
    if (answer == MsgButton::Cancel)
        return;
    // Each table-template ID in the selected subtrees is collected once; other node types are
    // skipped.
    QList<int> ids;
    for (QTreeWidgetItem *top : selected) {
        QList<QTreeWidgetItem *> nodes;
        collectSubtree(top, nodes);
        for (QTreeWidgetItem *node : std::as_const(nodes)) {
            const TNodeData *data = TTreeNode::dataOf(node);
            if (data && isTableTemplate(data->NodeType) && !ids.contains(data->id))
                ids.append(data->id);
        }
    }
    QString error;
    if (!NodeServer.SetRegionFlag(ids, answer == MsgButton::Yes, &error))
        Msg::error(withDetail(QStringLiteral("设置地区特性时发生错误。"), error));
}

void TTreeView1Form::UpdateTemplateNodeStor()
{
    if (!templateAdministrator())
        return;
    // Works on TV1's first selected item, whichever tree is current.
    const QList<QTreeWidgetItem *> selected = TV1->selectedItems();
    if (selected.isEmpty() || TNodeTree::isPseudoNode(selected.first()))
        return;
    // Each child below the selected node gets its index among its siblings as its sort number; the
    // selected node itself gets none. Example: a node with children X and Y gives X 0 and Y 1.
    QList<TSortEntry> entries;
    QList<QTreeWidgetItem *> nodes;
    collectSubtree(selected.first(), nodes);
    for (QTreeWidgetItem *node : std::as_const(nodes)) {
        for (int i = 0; i < node->childCount(); ++i) {
            if (const TNodeData *child = TTreeNode::dataOf(node->child(i)))
                entries.append({child->id, child->NodeType, i});
        }
    }
    QString error;
    if (!NodeServer.UpdateNodeSortNos(entries, &error)) {
        Msg::error(withDetail(QStringLiteral("生成节点排序号时发生错误。"), error));
        return;
    }
    Msg::hint(QStringLiteral("完成"));
}

void TTreeView1Form::SetModuleinfo()
{
    // Needs an open template file connection; the dialog runs modally on it.
    if (!templateAdministrator() || !NodeServer.TemplateFileConn.isOpen())
        return;
    TFRModuleinfoForm1 dialog(NodeServer.TemplateFileConn, this);
    dialog.exec();
}

} // namespace lumora
