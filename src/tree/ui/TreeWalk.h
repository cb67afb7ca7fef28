#pragma once

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace lumora {

// Walks, filters and counts of the tree controls that need no database.
namespace TreeWalk {

// The node after `item` in tree order (children first, collapsed branches included); nullptr
// after the last node.
QTreeWidgetItem *next(QTreeWidgetItem *item);
// The node before `item` in tree order; nullptr before the first.
QTreeWidgetItem *previous(QTreeWidget *tree, QTreeWidgetItem *item);
// The last node of the tree in tree order; nullptr for an empty tree.
QTreeWidgetItem *last(QTreeWidget *tree);

// Shows the nodes whose caption contains `text` (case-sensitive), or every node when it is
// empty, with their ancestors, hides all others and expands the whole tree.
void filter(QTreeWidget *tree, const QString &text);

// Shows only the branches that hold project nodes (storage class project folder, project
// document or other) with `only`, or every node again without it. The focused node keeps its
// place: its ancestors are expanded.
void showOnlyProjectNodes(QTreeWidget *tree, bool only);

// Expands or collapses every node.
void setAllExpanded(QTreeWidget *tree, bool expanded);

// Counts of a subtree by kind.
struct NodeCounts {
    int tableTemplates = 0; // 2, 31
    int linkTemplates = 0;  // 3
    int userFolders = 0;    // 4, 7
    int userTables = 0;     // 5, 156
    int userLinks = 0;      // 6
    int others = 0;
    int total() const
    {
        return tableTemplates + linkTemplates + userFolders + userTables + userLinks + others;
    }
};
// Counts `item` and every node below it.
NodeCounts count(QTreeWidgetItem *item);
// The counts as the node-count box shows them, one per line with a blank line between.
QString countText(const NodeCounts &counts);

} // namespace TreeWalk

} // namespace lumora
