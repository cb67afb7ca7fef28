#pragma once

#include <QHash>
#include <QString>
#include <QtCore/qnamespace.h>

class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumora {

namespace db {
class Connection;
}

// Fills a tree control from a query over a table with ID and UID columns: each row becomes a
// node below the node of its UID. Parents must come before their children in the query; the
// map from IDs to nodes is kept across builds with the same builder, so a second query can
// attach rows to parents loaded by the first (the project tree is read in two passes).
// Rows whose parent is unknown are skipped, or, with VisbNotPanter, gathered below a holder
// node "V4.01表格". Nodes deeper than TreeRules::kMaxShownDepth levels are shown directly
// below their ancestor of that level, with the note "目录层次过深", so the tree control never
// grows deeper than that whatever the table holds. A running build can be cancelled from the
// event loop.
//
// One query can serve several builds: when it has a column named kPassColumn, each change of
// that column's value ends one build and starts the next, exactly as two builds with the same
// builder would (the project tree's two passes read by one statement).
class TBuildTV
{
public:
    // `sql` runs with the given bound values on `connection`; `rootId` maps to `rootNode`
    // (nullptr: top level). False when the connection is closed or the query fails.
    bool BuildMVCTree(db::Connection &connection, QTreeWidget *tree, QProgressBar *progress,
                      const QString &sql, int rootId, QTreeWidgetItem *rootNode,
                      const QList<QPair<QString, QVariant>> &values = {});

    // The column whose value numbers the passes of one query (see the class comment).
    static constexpr const char *kPassColumn = "BuildPass";

    // Fills `tree` with the project tree of `connection`, from one statement in tree order: the
    // nodes that came with the project template (IDs from 0 up, by parent and sort number), then
    // the nodes made in the project (IDs below 0, by parent from the highest and sort number:
    // a parent's ID is larger than its children's); hidden rows stay out. Each of the two is a
    // pass of its own (see the class comment). False as BuildMVCTree.
    bool BuildProjectTree(db::Connection &connection, QTreeWidget *tree);
    // That statement (bound values: above = -1, below = 0, shown = 0).
    static const QString &projectTreeSql();

    void DoCancel() { FCancelLoadToTv = true; }
    bool FullLoad() const { return FFullLoad; }

    // Keep rows whose parent is not found (below the holder node).
    bool VisbNotPanter = false;
    // Give every node a tri-state check box (the project tree's marks for batch commands).
    bool TriStateChecks = false;

    // Nodes of this builder's builds shown below a higher ancestor because they lie too deep,
    // and the deepest level met.
    int FlattenedCount() const { return FFlattened; }
    int DeepestLevel() const { return FDeepest; }

    // The item role holding the ID of the parent of a node shown flattened (as an int); other
    // nodes have no value there.
    static constexpr int kStoredParentRole = Qt::UserRole + 42;
    // Marks `item` as shown flattened, its stored parent being `storedParent`.
    static void markFlattened(QTreeWidgetItem *item, int storedParent);

    // Fills `tree` with the volume tree read by `sql` on `connection` (store::ExportTree: any row
    // order, siblings by SortNo, rows without a parent left out), one TExportTreeNode per row.
    // Node images: the top-level nodes one, tables another, other nodes a third. False with the
    // reason in `error` when the query cannot run; the tree is then empty.
    static bool BuildExportMVCTree(db::Connection &connection, QTreeWidget *tree, const QString &sql,
                                   QString *error = nullptr);

    // The node shown for an ID, from this builder's builds; nullptr when none.
    QTreeWidgetItem *nodeFor(int id) const { return FullNodeList.value(id); }

private:
    bool FCancelLoadToTv = false;
    bool FFullLoad = false;
    QHash<int, QTreeWidgetItem *> FullNodeList;
    // The level of each node built (a top-level node is 1) and, for a node shown flattened,
    // the ancestor it is shown below.
    QHash<int, int> FLevel;
    QHash<int, QTreeWidgetItem *> FShownBelow;
    int FFlattened = 0;
    int FDeepest = 0;
};

} // namespace lumora
