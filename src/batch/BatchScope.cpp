/*
 * Holds one reading of a node tree and answers lists of node IDs from it for batch runs. The
 * constructor indexes rows by ID into mIndex and stores the display order once in mOrder. all,
 * children and from walk mOrder, subtrees asks TreeReader for each root's order, and row() and
 * parentOf() look nodes up through mIndex. Every list passes node types through a caller's Filter.
 */
#include "batch/BatchScope.h"

#include "store/TNodeServer.h"

#include <QSet>

namespace lumora::batch {

bool BatchScope::isSearchedTable(int t)
{
    // Accepts the node types 2, 5, 31 to 38, 107 to 109 and 156; each range is inclusive at both
    // ends.
    return t == 2 || t == 5 || (t >= 31 && t <= 38) || (t >= 107 && t <= 109) || t == 156;
}

bool BatchScope::isProjectTable(int t)
{
    return t == 5 || (t >= 107 && t <= 109) || t == 156;
}

BatchScope::BatchScope(QList<store::TreeRow> rows) : mRows(std::move(rows))
{
    for (int i = 0; i < mRows.size(); ++i)
        mIndex.insert(mRows.at(i).ID, i);
    // -1 asks for the whole tree from the top level, the same value children() uses for top-level
    // parents.
    mOrder = store::TreeReader::displayOrder(mRows, -1);
}

BatchScope BatchScope::project(TNodeServer &nodes)
{
    QList<store::TreeRow> rows;
    // A closed connection or a failed read gives an empty scope, never a partial one.
    if (!nodes.PJFileConn.isOpen() || !store::TreeReader::readProjectTree(nodes.PJFileConn, &rows))
        rows.clear();
    return BatchScope(rows);
}

BatchScope BatchScope::templates(TNodeServer &nodes)
{
    QList<store::TreeRow> rows;
    if (!nodes.TemplateFileConn.isOpen() || !store::TreeReader::readTemplateTree(nodes.TemplateFileConn, &rows))
        rows.clear();
    return BatchScope(rows);
}

const store::TreeRow *BatchScope::row(int id) const
{
    const auto it = mIndex.constFind(id);
    // The pointer refers into mRows and stays valid only as long as this scope does.
    return it == mIndex.constEnd() ? nullptr : &mRows.at(*it);
}

int BatchScope::parentOf(int id) const
{
    const store::TreeRow *r = row(id);
    return r ? r->UID : -1;
}

QList<int> BatchScope::all(const Filter &filter) const
{
    QList<int> ids;
    for (int i : mOrder)
        if (filter(mRows.at(i).NodeType))
            ids << mRows.at(i).ID;
    return ids;
}

QList<int> BatchScope::subtrees(const QList<int> &roots, const Filter &filter) const
{
    QList<int> ids;
    QSet<int> seen;
    // `seen` keeps overlapping roots from listing a node twice: with roots 3 and 7 where 7 lies
    // under 3, node 7 and its subtree appear only after 3.
    const auto add = [&](const store::TreeRow &r) {
        if (filter(r.NodeType) && !seen.contains(r.ID)) {
            seen.insert(r.ID);
            ids << r.ID;
        }
    };
    for (int root : roots) {
        const store::TreeRow *r = row(root);
        if (!r)
            continue;
        add(*r);
        for (int i : store::TreeReader::displayOrder(mRows, root))
            add(mRows.at(i));
    }
    return ids;
}

QList<int> BatchScope::children(int parentId, const Filter &filter) const
{
    QList<int> ids;
    for (int i : mOrder)
        if (mRows.at(i).UID == parentId && filter(mRows.at(i).NodeType))
            ids << mRows.at(i).ID;
    return ids;
}

QList<int> BatchScope::siblings(int id, const Filter &filter) const
{
    // An unknown ID returns an empty list instead of listing the top level, which parentOf's -1
    // would otherwise select.
    if (!row(id))
        return {};
    return children(parentOf(id), filter);
}

QList<int> BatchScope::from(int id, bool down, const Filter &filter) const
{
    // If the ID appears more than once, the last match wins. An ID not found leaves `at` at -1, so
    // down lists every node from the start and up lists every node from the end.
    int at = -1;
    for (int k = 0; k < mOrder.size(); ++k)
        if (mRows.at(mOrder.at(k)).ID == id)
            at = k;
    QList<int> ids;
    if (down) {
        for (int k = at + 1; k < mOrder.size(); ++k)
            if (filter(mRows.at(mOrder.at(k)).NodeType))
                ids << mRows.at(mOrder.at(k)).ID;
    } else {
        for (int k = (at < 0 ? int(mOrder.size()) : at) - 1; k >= 0; --k)
            if (filter(mRows.at(mOrder.at(k)).NodeType))
                ids << mRows.at(mOrder.at(k)).ID;
    }
    return ids;
}

} // namespace lumora::batch
