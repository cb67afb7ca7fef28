#pragma once

#include <QHash>
#include <QString>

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
// node "V4.01表格". A running build can be cancelled from the event loop.
class TBuildTV
{
public:
    // `sql` runs with the given bound values on `connection`; `rootId` maps to `rootNode`
    // (nullptr: top level). False when the connection is closed or the query fails.
    bool BuildMVCTree(db::Connection &connection, QTreeWidget *tree, QProgressBar *progress,
                      const QString &sql, int rootId, QTreeWidgetItem *rootNode,
                      const QList<QPair<QString, QVariant>> &values = {});

    void DoCancel() { FCancelLoadToTv = true; }
    bool FullLoad() const { return FFullLoad; }

    // Keep rows whose parent is not found (below the holder node).
    bool VisbNotPanter = false;
    // Give every node a tri-state check box (the project tree's marks for batch commands).
    bool TriStateChecks = false;

    // The node shown for an ID, from this builder's builds; nullptr when none.
    QTreeWidgetItem *nodeFor(int id) const { return FullNodeList.value(id); }

private:
    bool FCancelLoadToTv = false;
    bool FFullLoad = false;
    QHash<int, QTreeWidgetItem *> FullNodeList;
};

} // namespace lumora
