/*
 * Static commands over a QTreeWidget of positions, shared by two dialogs. makeItem stores each
 * name both as text and in NameRole, so an edit handler can tell a rename from a check-box change.
 * Changes made in code run under QSignalBlocker, so itemChanged does not fire for them. Moves act
 * on the block of selected siblings of the first selected item, and delete and cut act on the
 * upper-most selected items. Copy and paste go through PositionNode subtrees held in a list the
 * caller owns.
 */
#include "numbering/ui/PositionTreeCommands.h"

#include "platform/MessageService.h"

#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace lumora {

namespace {

const QString kTitle = QStringLiteral("提示");

// Keeps only the selected items under the same parent as the first selected one in tree order; the
// moves ignore selected items elsewhere.
QList<QTreeWidgetItem *> siblingsOfFirst(QTreeWidget *tree)
{
    const QList<QTreeWidgetItem *> selected = PositionTreeCommands::selectedInOrder(tree);
    QList<QTreeWidgetItem *> block;
    if (selected.isEmpty())
        return block;
    QTreeWidgetItem *parent = selected.first()->parent();
    for (QTreeWidgetItem *item : selected) {
        if (item->parent() == parent)
            block.append(item);
    }
    return block;
}

int indexIn(QTreeWidget *tree, QTreeWidgetItem *item)
{
    return item->parent() ? item->parent()->indexOfChild(item) : tree->indexOfTopLevelItem(item);
}

QTreeWidgetItem *takeAt(QTreeWidget *tree, QTreeWidgetItem *parent, int index)
{
    return parent ? parent->takeChild(index) : tree->takeTopLevelItem(index);
}

void insertAt(QTreeWidget *tree, QTreeWidgetItem *parent, int index, QTreeWidgetItem *item)
{
    if (parent)
        parent->insertChild(index, item);
    else
        tree->insertTopLevelItem(index, item);
}

} // namespace

QTreeWidgetItem *PositionTreeCommands::makeItem(QTreeWidget *tree, QTreeWidgetItem *parent,
                                                QTreeWidgetItem *after, const QString &name, int type,
                                                bool checks)
{
    // Blocks itemChanged for the setText/setData calls below, so the new item is not taken as a
    // user edit.
    QSignalBlocker block(tree);
    auto *item = new QTreeWidgetItem;
    item->setText(0, name);
    item->setData(0, TypeRole, type);
    item->setData(0, NameRole, name);
    Qt::ItemFlags flags = item->flags() | Qt::ItemIsEditable;
    if (checks) {
        // AutoTristate lets a parent's check state follow its children's.
        flags |= Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate;
        item->setCheckState(0, Qt::Unchecked);
    }
    item->setFlags(flags);
    // With `after`, `parent` is ignored: the item goes right after `after` under that item's own
    // parent, or at the top level.
    if (after) {
        QTreeWidgetItem *p = after->parent();
        insertAt(tree, p, indexIn(tree, after) + 1, item);
    } else if (parent) {
        parent->addChild(item);
    } else {
        tree->addTopLevelItem(item);
    }
    return item;
}

int PositionTreeCommands::typeOf(const QTreeWidgetItem *item)
{
    // Null gives -1; an item without TypeRole data reads as 0.
    return item ? item->data(0, TypeRole).toInt() : -1;
}

void PositionTreeCommands::setName(QTreeWidgetItem *item, const QString &name)
{
    QSignalBlocker block(item->treeWidget());
    item->setText(0, name);
    // Refreshing NameRole makes this name the one the next edit is compared against.
    item->setData(0, NameRole, name);
}

QList<QTreeWidgetItem *> PositionTreeCommands::selectedInOrder(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> out;
    // The Selected iterator walks the tree depth-first from the top, so the list follows tree
    // order, not the order of selection.
    for (QTreeWidgetItemIterator it(tree, QTreeWidgetItemIterator::Selected); *it; ++it)
        out.append(*it);
    return out;
}

bool PositionTreeCommands::moveUp(QTreeWidget *tree)
{
    const QList<QTreeWidgetItem *> block = siblingsOfFirst(tree);
    if (block.isEmpty())
        return false;
    QTreeWidgetItem *parent = block.first()->parent();
    const int first = indexIn(tree, block.first());
    if (first <= 0) {
        Msg::box(kTitle, QStringLiteral("没有上一级节点,不能上移."), MsgIcon::Information);
        return false;
    }
    QSignalBlocker blocker(tree);
    // The neighbour above is taken out first and the block's last index is read only after that:
    // with a,b,c,d and b,c selected, a is taken, c is then at 1, and a goes to 2, giving b,c,a,d.
    QTreeWidgetItem *moved = takeAt(tree, parent, first - 1);
    insertAt(tree, parent, indexIn(tree, block.last()) + 1, moved);
    return true;
}

bool PositionTreeCommands::moveDown(QTreeWidget *tree)
{
    const QList<QTreeWidgetItem *> block = siblingsOfFirst(tree);
    if (block.isEmpty())
        return false;
    QTreeWidgetItem *parent = block.first()->parent();
    const int last = indexIn(tree, block.last());
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    if (last + 1 >= count) {
        Msg::box(kTitle, QStringLiteral("没有下一级节点,不能下移."), MsgIcon::Information);
        return false;
    }
    QSignalBlocker blocker(tree);
    // The neighbour below goes in front of the block: with a,b,c,d and b,c selected, d (index 3)
    // is taken and reinserted at b's index 1, giving a,d,b,c.
    QTreeWidgetItem *moved = takeAt(tree, parent, last + 1);
    insertAt(tree, parent, indexIn(tree, block.first()), moved);
    return true;
}

bool PositionTreeCommands::deleteSelected(QTreeWidget *tree)
{
    const QList<QTreeWidgetItem *> selected = selectedInOrder(tree);
    // With nothing selected it returns false without asking.
    if (selected.isEmpty() || !Msg::confirm(kTitle, QStringLiteral("注意:是否要删除选择的节点? ")))
        return false;
    // Upper-most selected items only: a selected child goes with its selected parent.
    QList<QTreeWidgetItem *> upper;
    for (QTreeWidgetItem *item : selected) {
        bool inside = false;
        for (QTreeWidgetItem *p = item->parent(); p && !inside; p = p->parent())
            inside = selected.contains(p);
        if (!inside)
            upper.append(item);
    }
    // Deleting an item removes it from the tree together with its children.
    qDeleteAll(upper);
    return true;
}

bool PositionTreeCommands::clearAll(QTreeWidget *tree)
{
    if (!Msg::confirm(kTitle, QStringLiteral("注意:是否要清除全部部位树内容? ")))
        return false;
    tree->clear();
    return true;
}

PositionNode PositionTreeCommands::nodeOf(const QTreeWidgetItem *item)
{
    PositionNode node;
    // Only column 0's text, the kind and the children are carried; check states and the other
    // roles are not.
    node.name = item->text(0);
    node.type = typeOf(item);
    for (int i = 0; i < item->childCount(); ++i)
        node.children.append(nodeOf(item->child(i)));
    return node;
}

QList<PositionNode> PositionTreeCommands::nodesOf(const QTreeWidget *tree)
{
    QList<PositionNode> nodes;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        nodes.append(nodeOf(tree->topLevelItem(i)));
    return nodes;
}

QTreeWidgetItem *PositionTreeCommands::addNodes(QTreeWidget *tree, QTreeWidgetItem *parent,
                                                const PositionNode &node, bool checks)
{
    QTreeWidgetItem *item = makeItem(tree, parent, nullptr, node.name, node.type, checks);
    // Children are appended in order, so the new subtree keeps the sibling order of the source.
    for (const PositionNode &child : node.children)
        addNodes(tree, item, child, checks);
    return item;
}

void PositionTreeCommands::copy(QTreeWidget *tree, QList<PositionNode> *clip)
{
    // The clip is replaced, not added to. Only upper-most items go in, so a selected child inside
    // a selected parent is not copied twice.
    clip->clear();
    const QList<QTreeWidgetItem *> selected = selectedInOrder(tree);
    for (QTreeWidgetItem *item : selected) {
        bool inside = false;
        for (QTreeWidgetItem *p = item->parent(); p && !inside; p = p->parent())
            inside = selected.contains(p);
        if (!inside)
            clip->append(nodeOf(item));
    }
}

void PositionTreeCommands::cut(QTreeWidget *tree, QList<PositionNode> *clip)
{
    // Unlike deleteSelected, cut asks no question; it removes the same upper-most items that copy
    // put in the clip.
    copy(tree, clip);
    QList<QTreeWidgetItem *> selected = selectedInOrder(tree);
    QList<QTreeWidgetItem *> upper;
    for (QTreeWidgetItem *item : selected) {
        bool inside = false;
        for (QTreeWidgetItem *p = item->parent(); p && !inside; p = p->parent())
            inside = selected.contains(p);
        if (!inside)
            upper.append(item);
    }
    qDeleteAll(upper);
}

void PositionTreeCommands::paste(QTreeWidget *tree, const QList<PositionNode> &clip, bool checks)
{
    const QList<QTreeWidgetItem *> selected = selectedInOrder(tree);
    QTreeWidgetItem *place = selected.isEmpty() ? nullptr : selected.first();
    // The clip is left as it is, so it can be pasted again; pasted items get check boxes only when
    // `checks` is on, whatever the source had.
    for (const PositionNode &node : clip)
        addNodes(tree, place, node, checks);
    if (place)
        place->setExpanded(true);
}

} // namespace lumora
