/*
 * Walks, filters and counts the items of a QTreeWidget in pre-order, the order in which they are
 * displayed. next and previous step one item forward or back through the whole tree, crossing
 * between siblings and top-level items, and last gives the final item in that order. filter and
 * showOnlyProjectNodes hide items but keep the ancestors of every shown item visible. count and
 * countText tally node types under an item for a summary text; none of the functions keeps state
 * between calls.
 */
#include "tree/ui/TreeWalk.h"

#include "store/NodeTypes.h"
#include "store/ui/TTreeNode.h"

#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace lumora::TreeWalk {

QTreeWidgetItem *next(QTreeWidgetItem *item)
{
    if (!item)
        return nullptr;
    // A node's first child comes next; otherwise the walk climbs until some ancestor has a
    // following sibling, so the last child of A's last child goes to A's next sibling.
    if (item->childCount() > 0)
        return item->child(0);
    for (QTreeWidgetItem *node = item; node; node = node->parent()) {
        QTreeWidgetItem *parent = node->parent();
        if (parent) {
            const int index = parent->indexOfChild(node);
            if (index + 1 < parent->childCount())
                return parent->child(index + 1);
        } else if (QTreeWidget *tree = node->treeWidget()) {
            const int index = tree->indexOfTopLevelItem(node);
            if (index + 1 < tree->topLevelItemCount())
                return tree->topLevelItem(index + 1);
        }
    }
    // Past the last item of the tree the walk gives null.
    return nullptr;
}

namespace {

QTreeWidgetItem *deepestLast(QTreeWidgetItem *item)
{
    // The last item of a subtree in pre-order is reached by taking the last child repeatedly.
    while (item && item->childCount() > 0)
        item = item->child(item->childCount() - 1);
    return item;
}

} // namespace

QTreeWidgetItem *previous(QTreeWidget *tree, QTreeWidgetItem *item)
{
    if (!item)
        return nullptr;
    QTreeWidgetItem *parent = item->parent();
    const int index = parent ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item);
    // The item before is the previous sibling's deepest last descendant, or the parent for a first
    // child; for the first top-level item this gives null.
    if (index > 0)
        return deepestLast(parent ? parent->child(index - 1) : tree->topLevelItem(index - 1));
    return parent;
}

QTreeWidgetItem *last(QTreeWidget *tree)
{
    const int n = tree->topLevelItemCount();
    return n > 0 ? deepestLast(tree->topLevelItem(n - 1)) : nullptr;
}

void setAllExpanded(QTreeWidget *tree, bool expanded)
{
    if (expanded)
        tree->expandAll();
    else
        tree->collapseAll();
}

void filter(QTreeWidget *tree, const QString &text)
{
    tree->setUpdatesEnabled(false);
    QList<QTreeWidgetItem *> shown;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // An empty text shows every item; matching is case-sensitive and looks at column 0 only.
        const bool match = text.isEmpty() || (*it)->text(0).contains(text, Qt::CaseSensitive);
        (*it)->setHidden(!match);
        if (match)
            shown.append(*it);
    }
    // A second pass unhides the ancestors of each match, because the first pass may have hidden a
    // parent that does not match itself.
    for (QTreeWidgetItem *item : std::as_const(shown)) {
        for (QTreeWidgetItem *p = item->parent(); p && p->isHidden(); p = p->parent())
            p->setHidden(false);
    }
    tree->expandAll();
    tree->setUpdatesEnabled(true);
}

namespace {

bool isProjectNode(QTreeWidgetItem *item)
{
    const TNodeData *data = TTreeNode::dataOf(item);
    if (!data)
        return false;
    const int storage = store::NodeTypeClass(data->NodeType);
    // Items without node data never count as project nodes.
    return storage == store::StorageClass::ProjectFolder
           || storage == store::StorageClass::ProjectDocument
           || storage == store::StorageClass::Other;
}

void revealFocused(QTreeWidget *tree)
{
    if (QTreeWidgetItem *current = tree->currentItem()) {
        for (QTreeWidgetItem *p = current->parent(); p; p = p->parent())
            p->setExpanded(true);
    }
}

} // namespace

void showOnlyProjectNodes(QTreeWidget *tree, bool only)
{
    tree->setUpdatesEnabled(false);
    if (only) {
        QSet<QTreeWidgetItem *> marked;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if (!isProjectNode(*it))
                continue;
            // Marking climbs towards the root and stops at an item already marked, whose ancestors
            // were marked with it.
            for (QTreeWidgetItem *p = *it; p && !marked.contains(p); p = p->parent())
                marked.insert(p);
        }
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            (*it)->setHidden(!marked.contains(*it));
        tree->expandAll();
        if (QTreeWidgetItem *first = tree->topLevelItem(0))
            tree->scrollToItem(first);
        tree->clearSelection();
    } else {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            (*it)->setHidden(false);
        tree->collapseAll();
        if (QTreeWidgetItem *first = tree->topLevelItem(0))
            first->setExpanded(true);
    }
    // In both branches, the ancestors of the current item are then expanded so that it stays
    // visible.
    revealFocused(tree);
    tree->setUpdatesEnabled(true);
}

NodeCounts count(QTreeWidgetItem *item)
{
    NodeCounts counts;
    if (!item)
        return counts;
    QList<QTreeWidgetItem *> pending{item};
    while (!pending.isEmpty()) {
        // Depth-first with an explicit stack; the starting item itself is counted too.
        QTreeWidgetItem *node = pending.takeLast();
        for (int i = 0; i < node->childCount(); ++i)
            pending.append(node->child(i));
        const TNodeData *data = TTreeNode::dataOf(node);
        // Items without data fall to others through -1, like any type not listed.
        const int t = data ? data->NodeType : -1;
        switch (t) {
        case 2:
        case 31:
            ++counts.tableTemplates;
            break;
        case 3:
            ++counts.linkTemplates;
            break;
        case 4:
        case 7:
            ++counts.userFolders;
            break;
        case 5:
        case 156:
            ++counts.userTables;
            break;
        case 6:
            ++counts.userLinks;
            break;
        default:
            ++counts.others;
            break;
        }
    }
    return counts;
}

QString countText(const NodeCounts &c)
{
    // Each line is a label followed by its count, and the lines are joined with a blank line
    // between them.
    const auto line = [](const char *label, int n) {
        return QString::fromUtf8(label) + QString::number(n) + QStringLiteral(" 个     ");
    };
    const QStringList lines{
        line("     表格模板:  ", c.tableTemplates), line("     链接模板:  ", c.linkTemplates),
        line("     用户新建目录:  ", c.userFolders), line("     用户新建表格:  ", c.userTables),
        line("     用户新建链接:  ", c.userLinks),   line("     其它:  ", c.others),
        line("     共计:  ", c.total()),
    };
    return lines.join(QStringLiteral("\n\n"));
}

} // namespace lumora::TreeWalk
