/*
 * Mirrors the project node tree of a QTreeWidget onto the row operations of a TNodeServer. Most
 * edits (creating, pasting, deleting, moving under another node, renumbering siblings) first ask
 * the server to change the stored rows, then change the widget to match; on failure the widget is
 * left as it was. Items carry TNodeData through TTreeNode. Items without data, or with id -2 or
 * -100, count as pseudo nodes, which cannot be moved, renumbered or used as move targets. Some
 * nodes are shown flattened beside their stored parent, marked with kStoredParentRole;
 * flattenedBelow finds them so that copies, moves and deletes carry them along with that parent.
 */
#include "store/ui/TNodeTree.h"

#include "base/TextHelpers.h"
#include "platform/MessageService.h"
#include "base/TAppIni.h"
#include "store/NodeTypes.h"
#include "store/ui/TBuildTV.h"
#include "store/ui/TTreeNode.h"
#include "store/ui/TriStateChecks.h"

#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace lumora {

using namespace store;

namespace {

// A table node: pasting onto it pastes into its folder.
bool IsPasteIntoParent(int nodeType)
{
    // Paste replaces a target of one of these five types by the target's parent item.
    return nodeType == NodeType::Table || nodeType == NodeType::SubItemTable
           || nodeType == NodeType::SubDivisionTable || nodeType == NodeType::DivisionTable
           || nodeType == NodeType::InspectionLotTable;
}

void addTriStateCheckBox(QTreeWidgetItem *item)
{
    TriStateChecks::add(item);
}

// The nodes of a subtree as a copy or move needs them, read by a loop (the subtree may be as
// deep as the tree). Each node's place in its parent's list is made before the node is filled,
// and no list grows afterwards, so the pointers stay valid.
TCopySource sourceOf(QTreeWidgetItem *top)
{
    TCopySource root;
    QList<QPair<QTreeWidgetItem *, TCopySource *>> pending{{top, &root}};
    while (!pending.isEmpty()) {
        // Children are pushed in reverse below, so takeLast visits each node's children first to
        // last, in a depth-first preorder.
        const auto [item, source] = pending.takeLast();
        if (const TNodeData *data = TTreeNode::dataOf(item)) {
            source->id = data->id;
            source->NodeType = data->NodeType;
            source->PJid = data->PJid;
            source->ModelID = data->ModelID;
            source->caption = data->Caption[0];
        }
        // Flattened items carry their stored parent's id in this role; it is copied into
        // storedParent, which stays unset for every other item.
        const QVariant stored = item->data(0, TBuildTV::kStoredParentRole);
        if (stored.isValid())
            source->storedParent = stored.toInt();
        QList<QTreeWidgetItem *> children;
        for (int i = 0; i < item->childCount(); ++i) {
            // Children without node data are left out of the source, so the server never receives
            // them.
            if (TTreeNode::dataOf(item->child(i)))
                children.append(item->child(i));
        }
        source->children.resize(children.size());
        for (qsizetype i = children.size() - 1; i >= 0; --i)
            pending.append({children.at(i), &source->children[i]});
    }
    return root;
}

// The subtree of `top` with the nodes shown beside it that lie below it in the table.
TCopySource wholeSourceOf(QTreeWidgetItem *top)
{
    TCopySource source = sourceOf(top);
    // The flattened nodes become extra children of the top source, so the server gets them nested
    // under `top` even though the widget shows them as its siblings.
    for (QTreeWidgetItem *beside : TNodeTree::flattenedBelow(top)) {
        if (TTreeNode::dataOf(beside))
            source.children.append(sourceOf(beside));
    }
    return source;
}

// Every item of the subtrees of `items` and of the nodes shown beside them below them.
QSet<QTreeWidgetItem *> withEverythingBelow(const QList<QTreeWidgetItem *> &items)
{
    QSet<QTreeWidgetItem *> all;
    QList<QTreeWidgetItem *> pending;
    for (QTreeWidgetItem *item : items) {
        pending.append(item);
        // Flattened nodes count as below the item, so their subtrees are walked too. The set keeps
        // an item reached twice only once.
        pending.append(TNodeTree::flattenedBelow(item));
    }
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeLast();
        all.insert(item);
        for (int i = 0; i < item->childCount(); ++i)
            pending.append(item->child(i));
    }
    return all;
}

} // namespace

TNodeTree::TNodeTree(TNodeServer &server) : mServer(server) {}

int TNodeTree::currentProject()
{
    // Without a settings instance the current project is 0.
    const TAppIni *ini = TAppIni::instance();
    return ini ? ini->CURPJID : 0;
}

TTreeNode *TNodeTree::AddTreeNode(QTreeWidget *tree, QTreeWidgetItem *parent, int id, int PJid,
                                  int ModelID, int NodeType, const QString &caption, bool select)
{
    TNodeData data;
    data.id = id;
    data.PJid = PJid;
    data.ModelID = ModelID;
    data.NodeType = NodeType;
    data.Caption[0] = caption;
    // The model sign comes from the server's current template; show overwrites it afterwards with
    // the sign of the stored row.
    data.ModelSign = mServer.GetTemplateModelSign();
    auto *node = new TTreeNode(data);
    // In a tree whose nodes carry check boxes the new node gets one too.
    QTreeWidgetItem *like = parent ? parent : tree->topLevelItem(0);
    if (like && (like->flags() & Qt::ItemIsUserCheckable))
        addTriStateCheckBox(node);
    if (parent)
        parent->addChild(node);
    else
        tree->addTopLevelItem(node);
    TriStateChecks::refreshFrom(parent);
    // Every item added through here marks the server modified, including those shown after a paste
    // or a creation.
    mServer.Modified = true;
    if (select) {
        tree->clearSelection();
        tree->scrollToItem(node);
        tree->setCurrentItem(node);
        node->setSelected(true);
    }
    return node;
}

void TNodeTree::CopyPData(const TNodeData &from, TNodeData &to)
{
    to.id = from.id;
    to.PJid = from.PJid;
    to.NodeType = from.NodeType;
    to.ModelID = from.ModelID;
    to.ModelSign = from.ModelSign;
    to.ModiftType = from.ModiftType;
    to.FIleName = from.FIleName;
    // All four captions are copied, although Copy, Paste and sourceOf in this file only read
    // Caption[0].
    for (int i = 0; i < 4; ++i)
        to.Caption[i] = from.Caption[i];
}

QTreeWidgetItem *TNodeTree::GetCURPJNode(QTreeWidget *tree)
{
    // Only top-level items are searched, and they are matched on PJid alone.
    const int project = currentProject();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const TNodeData *data = TTreeNode::dataOf(tree->topLevelItem(i));
        if (data && data->PJid == project)
            return tree->topLevelItem(i);
    }
    return nullptr;
}

bool TNodeTree::ParentinChild(QTreeWidgetItem *A, QTreeWidgetItem *B)
{
    // The walk starts at B itself, so the result is true when A is B or any ancestor of B. Paste
    // relies on this to refuse pasting a node onto itself.
    for (QTreeWidgetItem *p = B; p; p = p->parent()) {
        if (p == A)
            return true;
    }
    return false;
}

QTreeWidgetItem *TNodeTree::findNode(QTreeWidget *tree, int id, int NodeType)
{
    // Preorder walk over the whole tree. The first item matching both id and NodeType is returned.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const TNodeData *data = TTreeNode::dataOf(*it);
        if (data && data->id == id && data->NodeType == NodeType)
            return *it;
    }
    return nullptr;
}

TNodeTarget TNodeTree::targetOf(QTreeWidgetItem *item)
{
    TNodeTarget target;
    if (const TNodeData *data = TTreeNode::dataOf(item)) {
        target.id = data->id;
        target.NodeType = data->NodeType;
        target.PJid = data->PJid;
        target.ModelID = data->ModelID;
    }
    // parentId becomes -1 for a null item, a top-level item, or a parent without node data;
    // parentItemFor treats -1 as "no parent".
    const TNodeData *parent = item ? TTreeNode::dataOf(item->parent()) : nullptr;
    target.parentId = parent ? parent->id : -1;
    return target;
}

QTreeWidgetItem *TNodeTree::parentItemFor(QTreeWidgetItem *T, int parentId)
{
    // T is either the new node's parent or its sibling. Example: for T with id 12, parentId 12
    // puts the node under T, while parentId 5 puts it under T's parent.
    if (!T || parentId == -1)
        return nullptr;
    const TNodeData *data = TTreeNode::dataOf(T);
    if (data && data->id == parentId)
        return T;
    return T->parent();
}

TTreeNode *TNodeTree::show(QTreeWidget *tree, QTreeWidgetItem *T, const TNewNode &node, bool select)
{
    // node.UID holds the id of the stored parent and decides between T and T's parent.
    QTreeWidgetItem *parent = parentItemFor(T, node.UID);
    TTreeNode *item = AddTreeNode(tree, parent, node.id, node.PJid, node.ModelID, node.NodeType,
                                  node.NodeName, false);
    // The stored row's model sign replaces the one AddTreeNode took from the template.
    item->data().ModelSign = node.ModelSign;
    // AddTreeNode always appends at the end. Here the new item is moved to follow T, either among
    // the parent's children or among the top-level items.
    if (node.afterTarget && T) {
        // Shown where it was stored: right after the target.
        if (parent) {
            parent->removeChild(item);
            parent->insertChild(parent->indexOfChild(T) + 1, item);
        } else {
            tree->takeTopLevelItem(tree->indexOfTopLevelItem(item));
            tree->insertTopLevelItem(tree->indexOfTopLevelItem(T) + 1, item);
        }
    }
    if (select) {
        tree->clearSelection();
        tree->scrollToItem(item);
        tree->setCurrentItem(item);
        item->setSelected(true);
    }
    return item;
}

// --- Clipboard and delete ----------------------------------------------------------------------

void TNodeTree::Copy(QTreeWidget *tree)
{
    // Only "id,type,caption" text is kept. Paste looks the nodes up again by id and type, so it
    // acts on the tree as it is when pasting.
    mServer.ClipBarFlist.clear();
    for (QTreeWidgetItem *item : tree->selectedItems()) {
        const TNodeData *data = TTreeNode::dataOf(item);
        if (!data)
            continue;
        mServer.ClipBarFlist
            << QStringLiteral("%1,%2,%3").arg(data->id).arg(data->NodeType).arg(data->Caption[0]);
    }
    // Mode 1 marks the clipboard as filled; Paste refuses while the mode is -1.
    mServer.ClipBarFMode = 1;
}

bool TNodeTree::Paste(QTreeWidget *tree, QTreeWidgetItem *target)
{
    if (mServer.ClipBarFMode == -1 || !target)
        return false;
    const TNodeData *targetData = TTreeNode::dataOf(target);
    // For a top-level table this sets target to null. The ancestor check is then skipped, and the
    // server gets no target.
    if (targetData && IsPasteIntoParent(targetData->NodeType))
        target = target->parent();
    QList<QTreeWidgetItem *> found;
    for (const QString &entry : std::as_const(mServer.ClipBarFlist)) {
        int id = 0;
        int type = 0;
        QString caption;
        if (!TNodeServer::parseClipEntry(entry, &id, &type, &caption))
            continue;
        QTreeWidgetItem *node = findNode(tree, id, type);
        if (!node)
            continue; // deleted since it was copied
        // A node cannot go into its own subtree. One such entry shows the error and ends the whole
        // paste before anything is written.
        if (target && ParentinChild(node, target)) {
            const QString caption = TTreeNode::dataOf(node)->Caption[0];
            Msg::box(QStringLiteral("错误！"),
                     QStringLiteral("无法粘贴: %1 : 目标节点与源节点相同.").arg(caption), MsgIcon::Error);
            return false;
        }
        found.append(node);
    }
    if (found.isEmpty())
        return false;
    QList<TCopySource> sources;
    for (QTreeWidgetItem *node : std::as_const(found))
        sources.append(wholeSourceOf(node));
    const TNodeTarget where = targetOf(target);
    // The widget gets nothing unless the server reports the pasted copies.
    const auto pasted = mServer.PasteSubtrees(sources, target ? &where : nullptr, currentProject());
    if (!pasted)
        return false;
    for (const TCopiedNode &node : *pasted)
        showCopied(tree, node.topLevel ? nullptr : target, node);
    return true;
}

void TNodeTree::showCopied(QTreeWidget *tree, QTreeWidgetItem *parent, const TCopiedNode &node)
{
    // Same reverse-push walk as sourceOf, so each copy's children are added in stored order under
    // the new item. Because every item comes from AddTreeNode, check boxes and Modified follow.
    QList<QPair<QTreeWidgetItem *, const TCopiedNode *>> pending{{parent, &node}};
    while (!pending.isEmpty()) {
        const auto [below, copied] = pending.takeLast();
        TTreeNode *item = AddTreeNode(tree, below, copied->id, copied->PJid, copied->ModelID,
                                      copied->NodeType, copied->caption, false);
        // Copies of flattened nodes are marked again with their stored parent.
        if (copied->storedParent)
            TBuildTV::markFlattened(item, *copied->storedParent);
        for (auto it = copied->children.crbegin(); it != copied->children.crend(); ++it)
            pending.append({item, &*it});
    }
}

bool TNodeTree::DeleteTreeS(QTreeWidget *tree, QTreeWidgetItem *node)
{
    Q_UNUSED(tree);
    const TNodeData *data = TTreeNode::dataOf(node);
    if (!data)
        return false;
    QString error;
    // Rows go first. If they fail, the error is shown with the node's caption and the tree is left
    // untouched.
    if (!mServer.DeleteSubtreeRows(data->id, data->NodeType, &error)) {
        Msg::error(QStringLiteral("删除节点时发生错误: %1\n%2").arg(data->Caption[0], error));
        return false;
    }
    // The nodes shown beside it that lay below it went with its rows.
    const QList<QTreeWidgetItem *> beside = flattenedBelow(node);
    // Both the flattened list and the parent are read before the delete, because flattenedBelow
    // reads `node`'s parent and its siblings.
    QTreeWidgetItem *parent = node->parent();
    delete node; // its subtree goes with it
    qDeleteAll(beside);
    // Check states are recalculated from the former parent of the deleted node.
    TriStateChecks::refreshFrom(parent);
    return true;
}

// --- Moving ------------------------------------------------------------------------------------

namespace {

// Taking a node out of a tree forgets which of its branches were open; these two keep it.
void rememberExpanded(QTreeWidgetItem *top, QList<QTreeWidgetItem *> &open)
{
    // Collects every expanded item of the subtree in preorder, so restoreExpanded can open them
    // again after reinsertion.
    QList<QTreeWidgetItem *> pending{top};
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeLast();
        if (item->isExpanded())
            open.append(item);
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.append(item->child(i));
    }
}

void restoreExpanded(const QList<QTreeWidgetItem *> &open)
{
    for (QTreeWidgetItem *item : open)
        item->setExpanded(true);
}

// Takes `item` out of its parent (or the top level) and returns where it was.
int takeOut(QTreeWidget *tree, QTreeWidgetItem *item)
{
    // Returns the index the item had before removal; moveWithin ignores it.
    if (QTreeWidgetItem *parent = item->parent()) {
        const int index = parent->indexOfChild(item);
        parent->takeChild(index);
        return index;
    }
    const int index = tree->indexOfTopLevelItem(item);
    tree->takeTopLevelItem(index);
    return index;
}

void putIn(QTreeWidget *tree, QTreeWidgetItem *parent, int index, QTreeWidgetItem *item)
{
    if (parent)
        parent->insertChild(index, item);
    else
        tree->insertTopLevelItem(index, item);
}

int childCount(QTreeWidget *tree, QTreeWidgetItem *parent)
{
    return parent ? parent->childCount() : tree->topLevelItemCount();
}

QTreeWidgetItem *childAt(QTreeWidget *tree, QTreeWidgetItem *parent, int index)
{
    return parent ? parent->child(index) : tree->topLevelItem(index);
}

int indexIn(QTreeWidget *tree, QTreeWidgetItem *parent, QTreeWidgetItem *item)
{
    return parent ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item);
}

// Moves `item` to position `index` among the children of its parent, keeping what was open.
void moveWithin(QTreeWidget *tree, QTreeWidgetItem *item, int index)
{
    QTreeWidgetItem *parent = item->parent();
    QList<QTreeWidgetItem *> open;
    rememberExpanded(item, open);
    const bool selected = item->isSelected();
    // `index` is applied after the item has been taken out. moveBlock computes it beforehand,
    // which is what puts the neighbour on the far side of the block.
    takeOut(tree, item);
    putIn(tree, parent, index, item);
    item->setSelected(selected);
    restoreExpanded(open);
}

} // namespace

QList<QTreeWidgetItem *> TNodeTree::flattenedBelow(QTreeWidgetItem *node)
{
    QList<QTreeWidgetItem *> found;
    // The flattened nodes are siblings of `node` under its parent, so a top-level node has none.
    QTreeWidgetItem *shownBelow = node ? node->parent() : nullptr;
    if (!shownBelow)
        return found;
    // The IDs of everything below `node` so far; the nodes shown beside it come in the order
    // they were built, each after the node its row names as parent.
    QSet<int> inside;
    const auto takeIn = [&inside](QTreeWidgetItem *top) {
        QList<QTreeWidgetItem *> pending{top};
        while (!pending.isEmpty()) {
            QTreeWidgetItem *item = pending.takeLast();
            if (const TNodeData *data = TTreeNode::dataOf(item))
                inside.insert(data->id);
            for (int i = 0; i < item->childCount(); ++i)
                pending.append(item->child(i));
        }
    };
    // Only siblings after `node` are considered, and chains are followed in one pass. Example: for
    // node id 10, sibling A (id 11, stored parent 10) and then sibling B (stored parent 11) are
    // both found; a sibling with stored parent 7 is skipped.
    bool after = false;
    for (int i = 0; i < shownBelow->childCount(); ++i) {
        QTreeWidgetItem *beside = shownBelow->child(i);
        if (beside == node) {
            takeIn(node);
            after = true;
            continue;
        }
        if (!after)
            continue;
        const QVariant stored = beside->data(0, TBuildTV::kStoredParentRole);
        if (stored.isValid() && inside.contains(stored.toInt())) {
            found.append(beside);
            takeIn(beside);
        }
    }
    return found;
}

QList<QTreeWidgetItem *> TNodeTree::upperMostSelected(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> upper;
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    // Nodes shown flattened below a selected node's ancestor that lie below it in the table.
    QSet<QTreeWidgetItem *> besideSelected;
    // Flattened nodes of a selected item are treated as lying inside it.
    for (QTreeWidgetItem *item : selected) {
        for (QTreeWidgetItem *beside : flattenedBelow(item))
            besideSelected.insert(beside);
    }
    for (QTreeWidgetItem *item : selected) {
        if (!TTreeNode::dataOf(item))
            continue;
        bool inside = false;
        // An item is dropped when a selected ancestor covers it, or when it or an ancestor is
        // flattened below a selected item. This way each subtree is acted on once.
        for (QTreeWidgetItem *p = item; p && !inside; p = p->parent())
            inside = (p != item && p->isSelected()) || besideSelected.contains(p);
        if (!inside)
            upper.append(item);
    }
    return upper;
}

bool TNodeTree::isPseudoNode(QTreeWidgetItem *item)
{
    const TNodeData *data = TTreeNode::dataOf(item);
    // Items with no data, and those with id -2 or -100, are the pseudo nodes rejected by the move
    // and renumber code.
    return !data || data->id == -2 || data->id == -100;
}

QTreeWidgetItem *TNodeTree::dropTargetFor(QTreeWidgetItem *onto)
{
    const TNodeData *data = TTreeNode::dataOf(onto);
    if (!data)
        return nullptr;
    // A drop onto a document node targets its parent instead. The result is null when `onto` has
    // no data or when the chosen item is a pseudo node.
    QTreeWidgetItem *target = isDocumentNode(data->NodeType) ? onto->parent() : onto;
    return isPseudoNode(target) ? nullptr : target;
}

bool TNodeTree::canMoveTo(const QList<QTreeWidgetItem *> &dragged, QTreeWidgetItem *target)
{
    if (dragged.isEmpty() || isPseudoNode(target))
        return false;
    // Nor into a node shown beside a dragged node that lies below it in the table.
    if (withEverythingBelow(dragged).contains(target))
        return false;
    for (QTreeWidgetItem *item : dragged) {
        // data is dereferenced only after isPseudoNode has ruled out a missing one.
        const TNodeData *data = TTreeNode::dataOf(item);
        // A project folder is the top of its project: it keys its information and every node
        // of the project, so it stays where it is.
        if (isPseudoNode(item) || data->NodeType == NodeType::ProjectFolder)
            return false;
        // A move to the current parent is refused as a no-op, and a move into a node's own subtree
        // as a cycle.
        if (item->parent() == target || ParentinChild(item, target))
            return false;
    }
    return true;
}

std::optional<QHash<int, int>> TNodeTree::MoveNodes(QTreeWidget *tree,
                                                    const QList<QTreeWidgetItem *> &nodes,
                                                    QTreeWidgetItem *target)
{
    // Every check is made before any row is written.
    if (!canMoveTo(nodes, target))
        return std::nullopt;
    const TNodeData *targetData = TTreeNode::dataOf(target);
    QList<TCopySource> sources;
    for (QTreeWidgetItem *node : nodes)
        sources.append(wholeSourceOf(node));
    QString error;
    // The result maps each moved row's old id to its new id, and the widget's data is rewritten
    // from it below.
    const auto moved = mServer.MoveSubtreeRows(sources, targetData->id, targetData->PJid, &error);
    if (!moved) {
        Msg::error(withDetail(QStringLiteral("移动节点时发生错误。"), error));
        return std::nullopt;
    }
    for (QTreeWidgetItem *node : nodes) {
        // The nodes shown beside it that lie below it moved with it; they are shown below it.
        const QList<QTreeWidgetItem *> beside = flattenedBelow(node);
        QList<QTreeWidgetItem *> pending{node};
        pending.append(beside);
        // Walks every item under `node` and under its flattened nodes. Items whose id is not in
        // the map keep it.
        while (!pending.isEmpty()) {
            QTreeWidgetItem *item = pending.takeLast();
            for (int i = 0; i < item->childCount(); ++i)
                pending.append(item->child(i));
            TNodeData *data = TTreeNode::dataOf(item);
            if (!data || !moved->contains(data->id))
                continue;
            data->id = moved->value(data->id);
            // A target PJid of 0 leaves each moved node's project as it was.
            if (targetData->PJid != 0)
                data->PJid = targetData->PJid;
            const QVariant stored = item->data(0, TBuildTV::kStoredParentRole);
            // Stored parent ids follow the same map. A stored parent outside the moved set keeps
            // its id through the default argument.
            if (stored.isValid())
                item->setData(0, TBuildTV::kStoredParentRole, moved->value(stored.toInt(), stored.toInt()));
        }
        QList<QTreeWidgetItem *> open;
        rememberExpanded(node, open);
        const bool selected = node->isSelected();
        QTreeWidgetItem *from = node->parent();
        // `beside` was gathered before this, while `node` still sat among those siblings. At the
        // target, node becomes the last child, and its flattened nodes become its real children.
        takeOut(tree, node);
        target->addChild(node);
        for (QTreeWidgetItem *item : beside) {
            takeOut(tree, item);
            node->addChild(item);
        }
        node->setSelected(selected);
        restoreExpanded(open);
        // Check states are refreshed from the old parent here, and from the target once every node
        // has moved.
        TriStateChecks::refreshFrom(from);
    }
    TriStateChecks::refreshFrom(target);
    target->setExpanded(true);
    return moved;
}

bool TNodeTree::RenumberChildren(QTreeWidget *tree, QTreeWidgetItem *parent, QString *error)
{
    QList<TSortEntry> entries;
    const int n = childCount(tree, parent);
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem *child = childAt(tree, parent, i);
        if (isPseudoNode(child))
            continue;
        const TNodeData *data = TTreeNode::dataOf(child);
        // Pseudo children are skipped, but i still counts them, so each sort number is the widget
        // position. Example: children [pseudo, A, B] give A 1 and B 2.
        entries.append({data->id, data->NodeType, i});
    }
    // Only the server is updated here; the widget order is already in place.
    return mServer.UpdateNodeSortNos(entries, error);
}

TNodeTree::SiblingMove TNodeTree::moveBlock(QTreeWidget *tree, bool up, QTreeWidgetItem **parentOut,
                                            QTreeWidgetItem **neighbourOut, int *fromOut)
{
    QList<QTreeWidgetItem *> block;
    for (QTreeWidgetItem *item : tree->selectedItems()) {
        if (TTreeNode::dataOf(item))
            block.append(item);
    }
    if (block.isEmpty())
        return SiblingMove::Nothing;
    // The block keeps only selected items with data that share the first one's parent; the rest
    // are ignored.
    QTreeWidgetItem *parent = block.first()->parent();
    block.erase(std::remove_if(block.begin(), block.end(),
                               [parent](QTreeWidgetItem *item) { return item->parent() != parent; }),
                block.end());
    QTreeWidgetItem *first = block.first();
    QTreeWidgetItem *last = block.last();

    QTreeWidgetItem *neighbour = nullptr;
    int from = 0;
    // Example: block at 3..5. Up takes sibling 2 and, after its removal, reinserts it at 5,
    // leaving the block at 2..4. Down takes sibling 6 and reinserts it at 3, leaving the block at
    // 4..6.
    if (up) {
        from = indexIn(tree, parent, first) - 1;
        // There is no sibling above the first item to swap with.
        if (from < 0)
            return SiblingMove::NoNeighbour;
        neighbour = childAt(tree, parent, from);
        // The sibling before the block goes right after its last node.
        moveWithin(tree, neighbour, indexIn(tree, parent, last));
    } else {
        from = indexIn(tree, parent, last) + 1;
        // There is no sibling below the last item to swap with.
        if (from >= childCount(tree, parent))
            return SiblingMove::NoNeighbour;
        neighbour = childAt(tree, parent, from);
        // The sibling after the block goes right before its first node.
        moveWithin(tree, neighbour, indexIn(tree, parent, first));
    }
    *parentOut = parent;
    *neighbourOut = neighbour;
    *fromOut = from;
    return SiblingMove::Moved;
}

TNodeTree::SiblingMove TNodeTree::MoveSelectedInView(QTreeWidget *tree, bool up)
{
    // Moves the block in the widget only; the outputs are discarded and no sort numbers are
    // written.
    QTreeWidgetItem *parent = nullptr;
    QTreeWidgetItem *neighbour = nullptr;
    int from = 0;
    return moveBlock(tree, up, &parent, &neighbour, &from);
}

TNodeTree::SiblingMove TNodeTree::MoveSelected(QTreeWidget *tree, bool up)
{
    QTreeWidgetItem *parent = nullptr;
    QTreeWidgetItem *neighbour = nullptr;
    int from = 0;
    const SiblingMove moved = moveBlock(tree, up, &parent, &neighbour, &from);
    if (moved != SiblingMove::Moved)
        return moved;
    QString error;
    // If writing the new order fails, the neighbour is put back at `from`, its index before the
    // move. For the up example, sibling 2 goes from 5 back to 2.
    if (!RenumberChildren(tree, parent, &error)) {
        moveWithin(tree, neighbour, from);
        Msg::error(withDetail(QStringLiteral("移动节点时发生错误。"), error));
        return SiblingMove::Failed;
    }
    return SiblingMove::Moved;
}

// --- Creation ----------------------------------------------------------------------------------

QTreeWidgetItem *TNodeTree::addCellFileNode2(QTreeWidget *tree, QTreeWidgetItem *T,
                                             bool IsFromTemplate, bool addtoend, int AExampleCellID,
                                             const QString &ANodeName, int AModelID, int ANodeType)
{
    // The creation methods share one pattern: targetOf describes T, the server writes the row, and
    // show places the item under T or T's parent. A null T is passed to the server as no target,
    // and a null result adds nothing.
    const TNodeTarget target = targetOf(T);
    const auto node = mServer.addCellFileNode2(T ? &target : nullptr, IsFromTemplate, addtoend,
                                               AExampleCellID, ANodeName, AModelID, ANodeType);
    return node ? show(tree, T, *node, true) : nullptr;
}

QTreeWidgetItem *TNodeTree::CloningCellFileNode(QTreeWidget *tree, QTreeWidgetItem *T,
                                                bool isFromTemplate, bool addtoend,
                                                int AExampleCellID, const QString &ANodeName,
                                                int AModelID, int ANodeType)
{
    const TNodeTarget target = targetOf(T);
    const auto node = mServer.CloningCellFileNode(T ? &target : nullptr, isFromTemplate, addtoend,
                                                  AExampleCellID, ANodeName, AModelID, ANodeType);
    if (!node)
        return nullptr;
    TTreeNode *item = show(tree, T, *node, true);
    // A check box is added here whether or not the neighbouring items carry one.
    addTriStateCheckBox(item);
    return item;
}

QTreeWidgetItem *TNodeTree::addUserFenBUFileNode(QTreeWidget *tree, QTreeWidgetItem *folder,
                                                 const QString &ANodeName, int ANodeType,
                                                 int AModelID)
{
    // These user nodes need a folder; nothing is created at the top level.
    if (!folder)
        return nullptr;
    const auto node = mServer.addUserFenBUFileNode(targetOf(folder), ANodeName, ANodeType, AModelID);
    return node ? show(tree, folder, *node, true) : nullptr;
}

QTreeWidgetItem *TNodeTree::addUserFenxiangFileNode(QTreeWidget *tree, QTreeWidgetItem *folder,
                                                    const QString &ANodeName, int ANodeType,
                                                    int AModelID)
{
    if (!folder)
        return nullptr;
    const auto node = mServer.addUserFenxiangFileNode(targetOf(folder), ANodeName, ANodeType, AModelID);
    return node ? show(tree, folder, *node, true) : nullptr;
}

QTreeWidgetItem *TNodeTree::addLinkFileNode(QTreeWidget *tree, QTreeWidgetItem *T,
                                            const QString &AFileName, const QString &ANodeName,
                                            int ANodeType)
{
    // A link node needs a target item.
    if (!T)
        return nullptr;
    const TNodeTarget target = targetOf(T);
    const auto node = mServer.addLinkFileNode(&target, AFileName, ANodeName, ANodeType);
    return node ? show(tree, T, *node, true) : nullptr;
}

QTreeWidgetItem *TNodeTree::addFolderNode(QTreeWidget *tree, QTreeWidgetItem *T,
                                          const QString &ANodeName, int ANodeType)
{
    const TNodeTarget target = targetOf(T);
    const auto node = mServer.addFolderNode(T ? &target : nullptr, ANodeName, ANodeType);
    if (!node)
        return nullptr;
    TTreeNode *item = show(tree, T, *node, true);
    addTriStateCheckBox(item);
    return item;
}

QTreeWidgetItem *TNodeTree::addFolderNode2(QTreeWidget *tree, QTreeWidgetItem *AToParentNode,
                                           bool IsSelect, const QString &ANodeName, int ANodeType,
                                           int AModelID)
{
    const TNodeTarget target = targetOf(AToParentNode);
    const auto node = mServer.addFolderNode2(AToParentNode ? &target : nullptr, ANodeName, ANodeType,
                                             AModelID);
    // Shown below the node its row names as parent.
    return node ? show(tree, AToParentNode, *node, IsSelect) : nullptr;
}

QTreeWidgetItem *TNodeTree::addFenBuFolderNode(QTreeWidget *tree, QTreeWidgetItem *T, int ishide,
                                               int AVid, int AFenBu, const QString &ANodeName,
                                               int ANodeType)
{
    const TNodeTarget target = targetOf(T);
    const auto node = mServer.addFenBuFolderNode(T ? &target : nullptr, ishide, AVid, AFenBu,
                                                 ANodeName, ANodeType);
    if (!node)
        return nullptr;
    TTreeNode *item = show(tree, T, *node, true);
    addTriStateCheckBox(item);
    return item;
}

QTreeWidgetItem *TNodeTree::addPJFolderNode(QTreeWidget *tree, QTreeWidgetItem *T,
                                            const QString &ANodeName, int ANodeType)
{
    const TNodeTarget target = targetOf(T);
    const auto node = mServer.addPJFolderNode(T ? &target : nullptr, ANodeName, ANodeType);
    if (!node)
        return nullptr;
    // The new project becomes current before it is shown, so GetCURPJNode and later pastes use it.
    if (TAppIni *ini = TAppIni::instance())
        ini->CURPJID = node->id;
    // Project folders are always shown at the top level, whatever T is.
    TTreeNode *item = show(tree, nullptr, *node, true);
    addTriStateCheckBox(item);
    return item;
}

QTreeWidgetItem *TNodeTree::addCoreFileNode(QTreeWidget *tree, QTreeWidgetItem *T,
                                            const QString &AFileName, const QString &ANodeName,
                                            int ANodeType)
{
    const TNodeTarget target = targetOf(T);
    const auto node = mServer.addCoreFileNode(T ? &target : nullptr, AFileName, ANodeName, ANodeType);
    return node ? show(tree, T, *node, true) : nullptr;
}

QTreeWidgetItem *TNodeTree::addCoreFOlderNode(QTreeWidget *tree, QTreeWidgetItem *T,
                                              const QString &ANodeName, int ANodeType)
{
    const TNodeTarget target = targetOf(T);
    const auto node = mServer.addCoreFOlderNode(T ? &target : nullptr, ANodeName, ANodeType);
    return node ? show(tree, T, *node, true) : nullptr;
}

} // namespace lumora
