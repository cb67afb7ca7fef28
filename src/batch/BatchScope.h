#pragma once

#include "store/TreeReader.h"

#include <QHash>
#include <QList>

#include <functional>

namespace lumora {
class TNodeServer;
}

namespace lumora::batch {

// The lists of nodes a batch job visits, made from one reading of a tree in display order and
// handed to the runner as IDs (never tree nodes, which may go away while a run pumps window
// messages).
class BatchScope
{
public:
    using Filter = std::function<bool(int nodeType)>;

    // Tables the find and replacement visit: 2, 5, 31–38, 107–109 and 156.
    static bool isSearchedTable(int nodeType);
    // Project tables: 5, 107–109 and 156 (the refresh and the renumbering).
    static bool isProjectTable(int nodeType);
    // Tables a page setup visits: 2, 5, 31–38, 107–109 and 156 (as the search).
    static bool isPageTable(int nodeType) { return isSearchedTable(nodeType); }

    explicit BatchScope(QList<store::TreeRow> rows);
    // The project tree (or the working template library's) as the tree window shows it. An
    // empty scope when it cannot be read.
    static BatchScope project(TNodeServer &nodes);
    static BatchScope templates(TNodeServer &nodes);

    // Every node of the tree that passes, in display order.
    QList<int> all(const Filter &filter) const;
    // Each of `roots` followed by its descendants, depth first, parents before children; a
    // node reached twice is listed once.
    QList<int> subtrees(const QList<int> &roots, const Filter &filter) const;
    // The direct children of `parentId` (-1: the top level) that pass.
    QList<int> children(int parentId, const Filter &filter) const;
    // The children of `id`'s parent that pass, `id` among them.
    QList<int> siblings(int id, const Filter &filter) const;
    // The nodes after `id` in display order (`down`), or before it, nearest first (not `down`).
    QList<int> from(int id, bool down, const Filter &filter) const;

    const store::TreeRow *row(int id) const;
    int parentOf(int id) const;
    const QList<store::TreeRow> &rows() const { return mRows; }

private:
    QList<store::TreeRow> mRows;
    QHash<int, int> mIndex;
    QList<int> mOrder; // indices into mRows in display order
};

} // namespace lumora::batch
