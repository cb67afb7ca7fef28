/*
 * Builds the part of a project's tree that one party sees, and groups it into volumes for the
 * hand-over package. `read()` first clears all state. It then loads rows through TreeReader,
 * records display order and an ID index limited to nodes that order reaches, and collects
 * participating nodes from the party's mark column (or all nodes for "全部"). Finally it marks those
 * nodes and their ancestors as shown. `row`, `isShown`, `shownBelow` and `volumes` only read that
 * state, so after a failed read every query finds nothing.
 */
#include "output/VolumeTree.h"

#include "output/VolumeMarks.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "store/NodeTypes.h"
#include "store/TExportNodeData.h"

namespace lumora {

QString VolumeTree::markColumn(const QString &party)
{
    // The caption must match exactly; the first party whose caption equals it gives its column.
    for (int p = 0; p < TExportNodeData::kParties; ++p) {
        if (party == TExportNodeData::partyCaption(p))
            return TExportNodeData::markColumn(p);
    }
    return {};
}

bool VolumeTree::isParty(const QString &party)
{
    // "全部" is accepted here although `markColumn` gives it no column; `read()` takes that empty
    // column to mean every node.
    return party == QStringLiteral("全部") || !markColumn(party).isEmpty();
}

bool VolumeTree::read(db::Connection &project, const QString &party, QString *error)
{
    // State is cleared before any check, so a failed read leaves no rows, index or shown set from
    // an earlier read.
    mRows.clear();
    mOrder.clear();
    mIndex.clear();
    mShown.clear();
    if (!isParty(party)) {
        if (error)
            *error = QStringLiteral("没有这个组卷单位: %1").arg(party);
        return false;
    }
    if (!store::TreeReader::readProjectTree(project, &mRows, error))
        return false;
    mOrder = store::TreeReader::displayOrder(mRows);
    // Only nodes the display order reaches get an index. Any other row is unknown to `row()`, to
    // the walks below and to `shownBelow`.
    for (int index : std::as_const(mOrder))
        mIndex.insert(mRows.at(index).ID, index);

    QSet<int> taking;
    const QString column = markColumn(party);
    if (column.isEmpty()) {
        // With no mark column every indexed node takes part.
        for (auto it = mIndex.cbegin(); it != mIndex.cend(); ++it)
            taking.insert(it.key());
    } else {
        // The column is one of the program's own names above, never the caller's text.
        db::Statement q = project.prepare(
            QStringLiteral("select ID, %1 from D_TreeStandard").arg(column));
        if (!q.isValid()) {
            if (error)
                *error = project.lastError();
            return false;
        }
        while (q.next()) {
            // Rows with a null mark are skipped. IDs taken here may include rows outside `mIndex`;
            // the loop below ignores them because it walks `mOrder`.
            if (!q.isNull(1) && VolumeMarks::isMarked(q.text(1)))
                taking.insert(int(q.integer(0)));
        }
        if (q.hasError()) {
            if (error)
                *error = q.lastError();
            return false;
        }
    }
    // Every node taking part is shown with its ancestors; the walk up stops at a node already
    // shown, so a loop cannot hold it.
    for (int index : std::as_const(mOrder)) {
        int id = mRows.at(index).ID;
        if (!taking.contains(id))
            continue;
        // For example, node 7 under 3 under root 1 (whose parent is not indexed) shows 7, 3 and 1,
        // then stops. A second taking node 8 under 3 shows only 8, because 3 is already shown.
        while (mIndex.contains(id) && !mShown.contains(id)) {
            mShown.insert(id);
            id = mRows.at(mIndex.value(id)).UID;
        }
    }
    return true;
}

const store::TreeRow *VolumeTree::row(int id) const
{
    const auto it = mIndex.constFind(id);
    // The pointer points into `mRows` and is only good until the next `read()`.
    return it == mIndex.cend() ? nullptr : &mRows.at(*it);
}

QList<int> VolumeTree::shownBelow(int id) const
{
    QList<int> ids;
    for (int index : store::TreeReader::displayOrder(mRows, id)) {
        const int below = mRows.at(index).ID;
        // displayOrder reaches a node through its first parent only; a node that the whole
        // tree places elsewhere (a damaged tree) is not taken twice.
        if (mShown.contains(below) && mIndex.value(below, -1) == index)
            ids.append(below);
    }
    return ids;
}

QList<VolumeTree::Volume> VolumeTree::volumes(const QList<int> &selected) const
{
    QList<Volume> result;
    if (!selected.isEmpty()) {
        // `chosen` answers the ancestor test below; `seen` drops IDs that appear in `selected`
        // more than once.
        const QSet<int> chosen(selected.cbegin(), selected.cend());
        QSet<int> seen;
        for (int id : selected) {
            const store::TreeRow *r = row(id);
            if (!r || seen.contains(id) || !isShown(id))
                continue;
            seen.insert(id);
            // Below another chosen node: that node's volume already holds it.
            bool below = false;
            QSet<int> walked{id};
            // The walk up stops at the first parent outside the index or at one already walked, so
            // a loop in the parent chain ends.
            for (int up = r->UID; mIndex.contains(up) && !walked.contains(up); up = row(up)->UID) {
                walked.insert(up);
                if (chosen.contains(up)) {
                    below = true;
                    break;
                }
            }
            if (below)
                continue;
            Volume v{r->NodeName, shownBelow(id)};
            // A selected document counts as content of its own and heads its volume. Any other
            // selected node makes a volume only if shown nodes lie below it.
            if (store::isDocumentNode(r->NodeType))
                v.nodes.prepend(id);
            if (!v.nodes.isEmpty())
                result.append(v);
        }
        return result;
    }
    for (int index : std::as_const(mOrder)) {
        const store::TreeRow &folder = mRows.at(index);
        if (folder.NodeType != store::NodeType::ProjectFolder || !isShown(folder.ID))
            continue;
        Volume loose{folder.NodeName, {}};
        qsizetype loosePlace = -1;
        // Only direct children of the folder (UID equal to its ID) that are shown and sit at their
        // indexed place are taken, in display order.
        for (int child : store::TreeReader::displayOrder(mRows, folder.ID)) {
            const store::TreeRow &c = mRows.at(child);
            if (c.UID != folder.ID || !isShown(c.ID) || mIndex.value(c.ID, -1) != child)
                continue;
            if (store::isDocumentNode(c.NodeType)) {
                // The loose volume goes where the folder's first document appeared. For example,
                // children A (document), B (folder with shown nodes) and C (document) give
                // loosePlace 0, then B is appended, and the insert yields [folder name: A, C],
                // [B].
                if (loosePlace < 0)
                    loosePlace = result.size();
                loose.nodes.append(c.ID);
                continue;
            }
            if (c.NodeType == store::NodeType::ProjectFolder)
                continue;   // a project inside a project is a volume set of its own
            Volume v{c.NodeName, shownBelow(c.ID)};
            if (!v.nodes.isEmpty())
                result.append(v);
        }
        if (!loose.nodes.isEmpty())
            result.insert(loosePlace, loose);
    }
    return result;
}

} // namespace lumora
