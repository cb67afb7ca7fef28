// Server projects: the lock of the table being edited, the locks of subtrees that are moved or
// deleted, and other programs' changes brought into the project tree and the editor.
#include "tree/ui/TTreeView1Form.h"

#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "platform/MessageService.h"
#include "platform/db/Connection.h"
#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"
#include "store/TNodeServer.h"
#include "store/TreeReader.h"
#include "store/server/ProjectChangeWatcher.h"
#include "store/server/TableLocks.h"
#include "store/ui/TBuildTV.h"
#include "store/ui/TNodeTree.h"
#include "store/ui/TTreeNode.h"
#include "store/ui/TriStateChecks.h"

#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <optional>

namespace lumora {

using namespace store;
using server::NodeChange;
using server::TableLocks;

namespace {

// The shown project nodes by ID (pseudo nodes left out).
QHash<int, QTreeWidgetItem *> shownNodes(QTreeWidget *tree)
{
    // Walks every item in pre-order. QHash::insert replaces an existing key, so if two items carry
    // the same id, the one met last is kept.
    QHash<int, QTreeWidgetItem *> nodes;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const TNodeData *data = TTreeNode::dataOf(*it);
        if (data && !TNodeTree::isPseudoNode(*it))
            nodes.insert(data->id, *it);
    }
    return nodes;
}

// Returns nullopt when the statement cannot be prepared or bound, or when no row has this ID.
// applyServerChanges treats nullopt the same as a hidden row and removes the shown node.
std::optional<TreeRow> readRow(db::Connection &project, int id)
{
    db::Statement q = project.prepare(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = :id").arg(tbl::D_TreeStandard, col::ID));
    if (!q.isValid() || !q.bindInt(QStringLiteral("id"), id) || !q.next())
        return std::nullopt;
    return TreeReader::rowOf(q);
}

// The shown children of a parent in the order the project tree is built in: the nodes that
// came with the template (IDs from 0 up) by SortNo, then those made in the project.
QList<int> siblingOrder(db::Connection &project, int parentId)
{
    // Example: non-negative IDs 3 (SortNo 2) and 1 (SortNo 7) and ID -5 (SortNo 1) come out as 3,
    // 1, -5. If the query fails the list is empty, and the caller then puts the node first among
    // its siblings.
    QList<int> ids;
    db::Statement q = project.prepare(
        QStringLiteral("SELECT ID FROM %1 WHERE UID = :uid AND ishide = 0 "
                       "ORDER BY CASE WHEN ID < 0 THEN 1 ELSE 0 END, SortNo")
            .arg(tbl::D_TreeStandard));
    if (q.isValid() && q.bindInt(QStringLiteral("uid"), parentId))
        while (q.next())
            ids << int(q.integer(0));
    return ids;
}

// Only these fields are overwritten, so every other member of an existing node's TNodeData keeps
// its value.
void setRecord(TNodeData &data, const TreeRow &row)
{
    data.id = row.ID;
    data.Caption[0] = row.NodeName;
    data.NodeType = row.NodeType;
    data.ModelID = row.ModelID;
    data.PJid = row.PJID;
    data.ModelSign = row.ModelSign;
}

// Starts from top and the items TNodeTree::flattenedBelow returns for it, then walks all their
// children. Only nodes whose type opensAsTable are gathered. pending is used as a stack, so ids
// are not in tree order; lockTables sorts them later.
void collectTables(QTreeWidgetItem *top, QList<qint64> *ids, QHash<qint64, QString> *names)
{
    QList<QTreeWidgetItem *> pending{top};
    for (QTreeWidgetItem *beside : TNodeTree::flattenedBelow(top))
        pending << beside;
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeLast();
        if (const TNodeData *data = TTreeNode::dataOf(item); data && opensAsTable(data->NodeType)) {
            ids->append(data->id);
            names->insert(data->id, data->Caption[0]);
        }
        for (int i = 0; i < item->childCount(); ++i)
            pending << item->child(i);
    }
}

} // namespace

// tableLocks is a callable member. When it is unset or returns null, every lock routine here lets
// the action go ahead without locking.
TableLocks *TTreeView1Form::serverLocks() const
{
    return tableLocks ? tableLocks() : nullptr;
}

// Returns true when the table may be edited. A lock on a different table is dropped first, and any
// earlier wait is cancelled. Storage classes other than ProjectDocument and Other, and sessions
// without a server, need no lock. On failure the table's id becomes mLockWaitId and the timer,
// created on first need, calls retryTableLock every kLockRetryMs.
bool TTreeView1Form::takeTableLock(const TNodeData &data, QString *status)
{
    if (mLockedId != data.id)
        releaseTableLock();
    mLockWaitId = -1;
    if (mLockRetry)
        mLockRetry->stop();
    TableLocks *locks = serverLocks();
    const int storage = NodeTypeClass(data.NodeType);
    if (!locks || (storage != StorageClass::ProjectDocument && storage != StorageClass::Other))
        return true;
    TableLocks::Holder holder;
    QString error;
    if (locks->acquire(data.id, &holder, &error)) {
        mLockedId = data.id;
        return true;
    }
    // Someone else edits it (or the server could not say): shown read-only until the lock is ours.
    *status = error.isEmpty() ? server::lockedByText(holder) : QStringLiteral("只读: %1").arg(error);
    mLockWaitId = data.id;
    if (!mLockRetry) {
        mLockRetry = new QTimer(this);
        mLockRetry->setInterval(kLockRetryMs);
        connect(mLockRetry, &QTimer::timeout, this, &TTreeView1Form::retryTableLock);
    }
    mLockRetry->start();
    return false;
}

// Clears the wait before looking at mLockedId, so the retry timer stops even when no lock is held.
// mLockedId == -1 means no lock is held.
void TTreeView1Form::releaseTableLock()
{
    mLockWaitId = -1;
    if (mLockRetry)
        mLockRetry->stop();
    if (mLockedId == -1)
        return;
    if (TableLocks *locks = serverLocks())
        locks->release(mLockedId);
    mLockedId = -1;
}

// If the editor now shows another table, the wait is dropped and the timer stopped. If a refresh
// is under way (await), the timer keeps running and the next tick tries again.
void TTreeView1Form::retryTableLock()
{
    if (mLockWaitId == -1 || await || FGrid_Frame->ID() != mLockWaitId) {
        if (mLockRetry && FGrid_Frame->ID() != mLockWaitId) {
            mLockWaitId = -1;
            mLockRetry->stop();
        }
        return;
    }
    TableLocks *locks = serverLocks();
    if (!locks)
        return;
    TableLocks::Holder holder;
    // When the lock is still refused, nothing changes and the next timer tick tries again.
    if (!locks->acquire(mLockWaitId, &holder, nullptr))
        return;
    // Ours now: show what the last editor stored, editable.
    const int id = mLockWaitId;
    mLockedId = id;
    mLockWaitId = -1;
    mLockRetry->stop();
    // If the node is no longer in the tree, the lock stays held but the table is not reloaded.
    QTreeWidgetItem *item = TNodeTree::findNode(TV3, id, FGrid_Frame->NodeType());
    const TNodeData *data = TTreeNode::dataOf(item);
    if (!data)
        return;
    const TNodeData copy = *data;
    // await was false to reach this point (checked above), so putting it back to false restores
    // it.
    await = true;
    CreateXLGChild(copy);
    await = false;
}

// Without a server this returns true and leaves taken untouched. The tables of all subtrees are
// gathered first and then locked in a single acquireAll.
bool TTreeView1Form::lockSubtrees(const QList<QTreeWidgetItem *> &tops, const QString &doing,
                                  QList<qint64> *taken)
{
    if (!serverLocks())
        return true;
    QList<qint64> ids;
    QHash<qint64, QString> names;
    for (QTreeWidgetItem *top : tops)
        collectTables(top, &ids, &names);
    return lockTables(ids, names, doing, taken);
}

// Ids already held by this program are left out of fresh, so taken holds only the new locks, and
// releaseLocks(taken) later keeps the earlier ones, such as the edited table's lock. Example: ids
// {12, 4, 7} with 7 already held gives fresh {4, 12}.
bool TTreeView1Form::lockTables(const QList<qint64> &ids, const QHash<qint64, QString> &names,
                                const QString &doing, QList<qint64> *taken)
{
    TableLocks *locks = serverLocks();
    if (!locks)
        return true;
    QList<qint64> fresh;
    for (const qint64 id : std::as_const(ids))
        if (!locks->holds(id))
            fresh << id;
    std::sort(fresh.begin(), fresh.end());
    TableLocks::Holder holder;
    qint64 blocked = 0;
    QString error;
    // An empty error means another user holds the table with id blocked. Its caption comes from
    // names, or is empty when blocked is missing there. taken is not written on failure.
    if (!locks->acquireAll(fresh, &holder, &blocked, &error)) {
        if (!error.isEmpty())
            Msg::error(QStringLiteral("不能%1: %2").arg(doing, error));
        else
            Msg::box(kTitleHint,
                     QStringLiteral("表格\"%1\"正在被 %2 编辑，不能%3。")
                         .arg(names.value(blocked), holder.user, doing),
                     MsgIcon::Information);
        return false;
    }
    *taken = fresh;
    return true;
}

void TTreeView1Form::releaseLocks(const QList<qint64> &ids)
{
    TableLocks *locks = serverLocks();
    if (!locks)
        return;
    for (const qint64 id : ids)
        locks->release(id);
}

// moved maps old IDs to new ones. When the edited table's ID was replaced, the lock moves to the
// new ID. If that acquire fails, mLockedId becomes -1.
void TTreeView1Form::followLockedId(const QHash<int, int> &moved)
{
    TableLocks *locks = serverLocks();
    if (!locks || mLockedId == -1 || !moved.contains(mLockedId))
        return;
    locks->release(mLockedId);
    const int now = moved.value(mLockedId);
    TableLocks::Holder holder;
    // The new ID is fresh: no one else can hold it.
    mLockedId = locks->acquire(now, &holder, nullptr) ? now : -1;
}

// Sorts the incoming changes first. Tree IDs are deduplicated and keep their first order. A
// document change matters only for the shown table that is open read-only while waiting for its
// lock. A lock change matters only when the awaited lock row is deleted. Information changes are
// ignored.
void TTreeView1Form::applyServerChanges(const QList<NodeChange> &changes)
{
    db::Connection &project = NodeServer.PJFileConn;
    if (!NodeServer.isProjectOpen() || !project.isOpen())
        return;
    QList<int> treeIds;
    QSet<int> treeSeen;
    bool reloadShown = false;
    bool lockFell = false;
    const int shown = FGrid_Frame->ID();
    for (const NodeChange &change : changes) {
        const int id = int(change.id);
        switch (change.table) {
        case NodeChange::Table::Tree:
            if (!treeSeen.contains(id)) {
                treeSeen.insert(id);
                treeIds << id;
            }
            break;
        case NodeChange::Table::Document:
            reloadShown = reloadShown || (id == shown && id == mLockWaitId);
            break;
        case NodeChange::Table::Lock:
            lockFell = lockFell || (id == mLockWaitId && change.kind == NodeChange::Kind::Deleted);
            break;
        case NodeChange::Table::Information:
            break;
        }
    }

    if (!treeIds.isEmpty()) {
        // await is saved and raised so the tree's own handlers stand still. The QSignalBlocker
        // mutes TV3 until the end of this block.
        const bool wasWaiting = await;
        await = true;
        QSignalBlocker block(TV3);
        const int scroll = TV3->verticalScrollBar()->value();
        QHash<int, QTreeWidgetItem *> nodes = shownNodes(TV3);
        QList<int> pending = treeIds;
        bool placedAll = true;
        // A node whose parent arrives later in the same burst waits for it.
        while (!pending.isEmpty()) {
            QList<int> later;
            for (const int id : std::as_const(pending)) {
                const std::optional<TreeRow> row = readRow(project, id);
                QTreeWidgetItem *item = nodes.value(id);
                // The node's whole subtree leaves nodes before the delete, so later lookups in
                // this burst find no deleted pointers.
                if (!row || row->ishide != 0) {
                    if (item) {
                        if (id == FGrid_Frame->ID()) {
                            // Its rows are gone: nothing of it may be stored or shown.
                            FGrid_Frame->setModified(false);
                            FGrid_Frame->setID(-1);
                            // Releases the lock and turns the editor to the tips page, so that
                            // nothing of the removed table stays open.
                            releaseTableLock();
                            SetWorkParent(TGridForm::TipsTabSheet1);
                        }
                        QTreeWidgetItem *parent = item->parent();
                        // Keeps iterating only while the iterator stays inside item's subtree, as
                        // TNodeTree::ParentinChild reports it.
                        for (QTreeWidgetItemIterator it(item); *it && (*it == item || TNodeTree::ParentinChild(item, *it)); ++it)
                            if (const TNodeData *gone = TTreeNode::dataOf(*it))
                                nodes.remove(gone->id);
                        delete item;
                        // The parent's tri-state check is recomputed because a child has gone.
                        if (parent)
                            TriStateChecks::refreshFrom(parent);
                    }
                    continue;
                }
                // UID -1 marks a top-level node. Any other UID must already be shown, or the node
                // waits for a later pass.
                QTreeWidgetItem *parent = row->UID == -1 ? nullptr : nodes.value(row->UID);
                if (row->UID != -1 && !parent) {
                    later << id;
                    continue;
                }
                if (item) {
                    auto *node = static_cast<TTreeNode *>(item);
                    setRecord(node->data(), *row);
                    node->setText(0, row->NodeName);
                } else {
                    // A new node gets its tri-state check and is entered in nodes at once, so its
                    // children in the same burst can find it.
                    TNodeData data;
                    setRecord(data, *row);
                    item = new TTreeNode(data);
                    TriStateChecks::add(item);
                    nodes.insert(id, item);
                }
                // Its place among the shown siblings, as a full read would put it.
                int index = 0;
                for (const int sibling : siblingOrder(project, row->UID)) {
                    if (sibling == id)
                        break;
                    QTreeWidgetItem *before = nodes.value(sibling);
                    if (before && before->parent() == parent && before != item)
                        ++index;
                }
                // A new item is not in the widget yet: oldIndex -1 never matches, so it is always
                // inserted.
                const QTreeWidgetItem *oldParent = item->treeWidget() ? item->parent() : nullptr;
                const int oldIndex = !item->treeWidget() ? -1
                                     : oldParent         ? oldParent->indexOfChild(item)
                                                         : TV3->indexOfTopLevelItem(item);
                if (item->treeWidget() && oldParent == parent && oldIndex == index)
                    continue;
                // Taking an item out of the widget loses its expansion, selection and current
                // state, so they are read here and set back after insertion.
                const bool expanded = item->isExpanded();
                const bool selected = item->isSelected();
                const bool current = TV3->currentItem() == item;
                if (item->treeWidget()) {
                    if (QTreeWidgetItem *from = item->parent())
                        from->removeChild(item);
                    else
                        TV3->takeTopLevelItem(TV3->indexOfTopLevelItem(item));
                }
                if (parent)
                    parent->insertChild(qMin(index, parent->childCount()), item);
                else
                    TV3->insertTopLevelItem(qMin(index, TV3->topLevelItemCount()), item);
                item->setExpanded(expanded);
                item->setSelected(selected);
                if (current)
                    TV3->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
                if (parent)
                    TriStateChecks::refreshFrom(parent);
            }
            if (later.size() == pending.size()) {
                placedAll = false;
                break;
            }
            pending = later;
        }
        TV3->verticalScrollBar()->setValue(scroll);
        await = wasWaiting;
        // Some parent never appeared among the shown nodes, so the whole tree is read again from
        // the project.
        if (!placedAll)
            reloadServerTree();
        UpdataButtonTV3();
        updateCurrentTreeCommands();
    }
    // retryTableLock already reloads the table once it gets the lock, so a document change in the
    // same burst needs no second reload.
    if (lockFell)
        retryTableLock();
    else if (reloadShown && FGrid_Frame->ID() == mLockWaitId) {
        // Shown read-only while someone else edits it: show what they stored.
        QTreeWidgetItem *item = TNodeTree::findNode(TV3, mLockWaitId, FGrid_Frame->NodeType());
        if (const TNodeData *data = TTreeNode::dataOf(item)) {
            const TNodeData copy = *data;
            // Unlike retryTableLock, this may run while await is already true, so the earlier
            // value is restored.
            const bool wasWaiting = await;
            await = true;
            CreateXLGChild(copy);
            await = wasWaiting;
        }
    }
}

void TTreeView1Form::reloadServerTree()
{
    // A project deleted on the server would read as an empty tree: the shown one stays.
    if (tellIfProjectGone())
        return;
    // The current state is recorded by ID, because clear() deletes every item.
    QList<int> selected;
    for (QTreeWidgetItem *item : TV3->selectedItems())
        if (const TNodeData *data = TTreeNode::dataOf(item))
            selected << data->id;
    const TNodeData *currentData = TTreeNode::dataOf(TV3->currentItem());
    const int current = currentData ? currentData->id : -1;
    QSet<int> expanded;
    for (QTreeWidgetItemIterator it(TV3); *it; ++it)
        if ((*it)->isExpanded())
            if (const TNodeData *data = TTreeNode::dataOf(*it))
                expanded.insert(data->id);
    const int scroll = TV3->verticalScrollBar()->value();
    const bool wasWaiting = await;
    await = true;
    {
        // The blocker is scoped to the braces, so signals resume before the scroll position is set
        // back.
        QSignalBlocker block(TV3);
        TV3->clear();
        TBuildTV builder;
        builder.VisbNotPanter = true;
        builder.TriStateChecks = true;
        builder.BuildProjectTree(NodeServer.PJFileConn, TV3);
        // IDs that are no longer in the project have no item, so their saved state is simply not
        // restored.
        for (QTreeWidgetItemIterator it(TV3); *it; ++it) {
            const TNodeData *data = TTreeNode::dataOf(*it);
            if (!data)
                continue;
            if (expanded.contains(data->id))
                (*it)->setExpanded(true);
            if (data->id == current)
                TV3->setCurrentItem(*it, 0, QItemSelectionModel::NoUpdate);
            if (selected.contains(data->id))
                (*it)->setSelected(true);
        }
    }
    TV3->verticalScrollBar()->setValue(scroll);
    await = wasWaiting;
}

} // namespace lumora
