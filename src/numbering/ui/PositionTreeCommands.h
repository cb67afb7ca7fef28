#pragma once

#include "numbering/PositionTree.h"

#include <QList>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace lumora {

// The tree commands the positions dialog and the acceptance-position dialog share, on a
// QTreeWidget whose items hold a position name in column 0, its kind in Qt::UserRole, the table
// name in column 1's Qt::UserRole (acceptance positions) and the last accepted name in
// Qt::UserRole + 1. Items are editable in place and, when `checks` is on, carry tri-state check
// boxes.
class PositionTreeCommands
{
public:
    static constexpr int TypeRole = 0x0100;     // Qt::UserRole
    static constexpr int NameRole = 0x0101;     // the name before an edit
    static constexpr int TableRole = 0x0102;    // the table name of an acceptance position

    // A new item below `parent` (top level when null) or, with `after`, right after it.
    static QTreeWidgetItem *makeItem(QTreeWidget *tree, QTreeWidgetItem *parent, QTreeWidgetItem *after,
                                     const QString &name, int type, bool checks);
    static int typeOf(const QTreeWidgetItem *item);
    // Sets a name without it counting as an edit.
    static void setName(QTreeWidgetItem *item, const QString &name);

    // Selected items in tree order.
    static QList<QTreeWidgetItem *> selectedInOrder(QTreeWidget *tree);
    // "上移"/"下移" with their messages when there is no neighbour. True when moved.
    static bool moveUp(QTreeWidget *tree);
    static bool moveDown(QTreeWidget *tree);
    // "删除" and "清空" after their OK/Cancel questions. True when changed.
    static bool deleteSelected(QTreeWidget *tree);
    static bool clearAll(QTreeWidget *tree);

    // The subtree of an item, and items made from one.
    static PositionNode nodeOf(const QTreeWidgetItem *item);
    static QList<PositionNode> nodesOf(const QTreeWidget *tree);
    static QTreeWidgetItem *addNodes(QTreeWidget *tree, QTreeWidgetItem *parent, const PositionNode &node,
                                     bool checks);

    // Clipboard: "复制", "剪切" (copy then remove) and "粘贴" (below the first selected item, or
    // at the top level).
    static void copy(QTreeWidget *tree, QList<PositionNode> *clip);
    static void cut(QTreeWidget *tree, QList<PositionNode> *clip);
    static void paste(QTreeWidget *tree, const QList<PositionNode> &clip, bool checks);
};

} // namespace lumora
