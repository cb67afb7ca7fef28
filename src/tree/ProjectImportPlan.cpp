/*
 * Builds an ImportPlan in three passes over shared maps. First the placed list is walked parents
 * first: existing nodes get SortNo values, and new nodes get IDs counted down below aMinId. Then
 * every written row is walked again to pull in hidden children and their subtrees. Last, volume
 * parents are remapped through newIdOf. fault checks any finished plan against the target on its
 * own, without relying on make.
 */
#include "tree/ProjectImportPlan.h"

#include <algorithm>
#include <limits>

namespace lumora {

namespace {

constexpr int kProjectFolder = 150;
constexpr int kNoParent = -1;
constexpr int kNoVolume = -2;

} // namespace

int ProjectImportPlan::minIdFor(int smallestId)
{
    // Done in 64 bits so that subtracting one cannot overflow. For example, smallestId 5 gives
    // min(5, −1000) − 1 = −1001, and −2000 gives −2001.
    const qint64 below = std::min<qint64>(smallestId, -1000) - 1;
    // Clamped: a project whose smallest ID is already the smallest int gets that same value, and
    // takeId then refuses at once.
    return int(std::max<qint64>(below, std::numeric_limits<int>::min()));
}

QString ProjectImportPlan::fault(const ImportPlan &plan, const ImportTarget &target)
{
    // The smallest of the recorded MIN(ID) and every known node ID. An empty project with
    // smallestId 0 therefore requires negative new IDs.
    qint64 smallest = target.smallestId;
    for (auto it = target.pjidOf.constBegin(); it != target.pjidOf.constEnd(); ++it)
        smallest = std::min<qint64>(smallest, it.key());
    QSet<int> written;
    for (const ImportNewRow &row : plan.rows) {
        // Rows are checked in order, so `written` catches a repeated new ID, and a parent counts
        // only if its row came earlier.
        if (row.ID >= smallest || target.pjidOf.contains(row.ID) || written.contains(row.ID))
            return QStringLiteral("节点编号 %1 已被使用或不低于工程中的编号").arg(row.ID);
        if (row.UID != kNoParent && !target.pjidOf.contains(row.UID) && !written.contains(row.UID))
            return QStringLiteral("节点 %1 的上级节点 %2 不存在").arg(row.ID).arg(row.UID);
        written.insert(row.ID);
    }
    // Sort numbers may only name nodes that exist in the target.
    for (const auto &[id, sortNo] : plan.sortNos)
        if (!target.pjidOf.contains(id))
            return QStringLiteral("节点 %1 不在工程中").arg(id);
    return QString();
}

std::optional<ImportPlan> ProjectImportPlan::make(const QList<ImportSourceRow> &source,
                                                  const QList<ImportPlacedNode> &placed,
                                                  const ImportTarget &target,
                                                  const QSet<int> &damaged, QString *error)
{
    // The source by ID (the first row of a duplicated ID counts) and by parent; a row that is
    // its own parent is nobody's child.
    QHash<int, qsizetype> rowOf;
    rowOf.reserve(source.size());
    QHash<int, QList<qsizetype>> childrenOf;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const ImportSourceRow &r = source.at(i);
        // A later row with an ID already seen is dropped entirely, including its entry in a
        // parent's child list.
        if (rowOf.contains(r.ID))
            continue;
        rowOf.insert(r.ID, i);
        if (r.UID != r.ID)
            childrenOf[r.UID].append(i);
    }

    qint64 smallest = target.smallestId;
    for (auto it = target.pjidOf.constBegin(); it != target.pjidOf.constEnd(); ++it)
        smallest = std::min<qint64>(smallest, it.key());
    ImportPlan plan;
    plan.aMinId = minIdFor(int(std::max<qint64>(smallest, std::numeric_limits<int>::min())));
    // next holds the last ID handed out and takeId decrements before returning. With aMinId −1001
    // the first new ID is −1002, then −1003.
    qint64 next = plan.aMinId;
    const auto takeId = [&next, error]() -> std::optional<int> {
        if (next <= std::numeric_limits<int>::min()) {
            *error = QStringLiteral("节点编号已用尽, 不能再导入节点");
            return std::nullopt;
        }
        return int(--next);
    };

    QHash<int, int> newIdOf; // source ID -> new ID
    QList<bool> hiddenBranch; // per written row: collected below a hidden row (takes every child)
    const auto addRow = [&](const ImportSourceRow &s, int id, int parentId, int parentPJ, int sortNo,
                            bool branch) {
        ImportNewRow row;
        row.ID = id;
        row.sourceId = s.ID;
        row.UID = parentId;
        row.SortNo = sortNo;
        row.ishide = s.ishide;
        row.Uid = s.Uid;
        row.PJID = s.NodeType == kProjectFolder ? id : parentPJ;
        if (s.NodeType == kProjectFolder)
            plan.items.append({s.PJID, id});
        plan.rows.append(row);
        hiddenBranch.append(branch);
        newIdOf.insert(s.ID, id);
    };

    // The dialog's tree, parents first.
    QList<bool> kept(placed.size(), false);
    QList<int> writtenId(placed.size(), 0);
    QList<int> pjOf(placed.size(), 0);
    QHash<int, int> nextPosition; // parent index -> next SortNo
    QSet<int> sortedExisting;
    for (qsizetype i = 0; i < placed.size(); ++i) {
        const ImportPlacedNode &p = placed.at(i);
        // A node is kept only at the top level or when its parent index points earlier in the list
        // at a kept node. So a skipped node drops its whole placed subtree, and a parent index at
        // or after the node counts as not kept.
        const bool parentKept = p.parent == kNoParent || (p.parent >= 0 && p.parent < i && kept.at(p.parent));
        if (!parentKept)
            continue;
        const int parentId = p.parent == kNoParent ? kNoParent : writtenId.at(p.parent);
        const int parentPJ = p.parent == kNoParent ? 0 : pjOf.at(p.parent);
        if (!p.isNew) {
            const auto existing = target.pjidOf.constFind(p.id);
            // An existing node missing from the target, or placed a second time, is skipped with
            // its subtree.
            if (existing == target.pjidOf.constEnd() || sortedExisting.contains(p.id))
                continue;
            sortedExisting.insert(p.id);
            kept[i] = true;
            writtenId[i] = p.id;
            pjOf[i] = existing.value();
            // Positions count kept siblings per parent index (−1 for the top level). For example,
            // three children whose middle one is skipped get 0 and 1.
            plan.sortNos.append({p.id, nextPosition[p.parent]++});
            continue;
        }
        const auto found = rowOf.constFind(p.sourceId);
        // Skipped with its subtree when there is no source row, its document is damaged, or the
        // source node was already imported at an earlier place.
        if (found == rowOf.constEnd() || damaged.contains(p.sourceId) || newIdOf.contains(p.sourceId))
            continue;
        const std::optional<int> id = takeId();
        if (!id)
            return std::nullopt;
        addRow(source.at(found.value()), *id, parentId, parentPJ, nextPosition[p.parent]++, false);
        kept[i] = true;
        writtenId[i] = *id;
        // For a project folder this is its own new ID, so nodes placed under it inherit that item.
        pjOf[i] = plan.rows.constLast().PJID;
    }

    // Rows the dialog never shows: hidden children of imported nodes, with their subtrees. The
    // list grows while it is walked, so every collected row is walked in its turn.
    for (qsizetype j = 0; j < plan.rows.size(); ++j) {
        // Copied by value, because addRow appends to plan.rows and may move its storage while this
        // row is still in use.
        const ImportNewRow parent = plan.rows.at(j);
        const bool branch = hiddenBranch.at(j);
        const auto children = childrenOf.constFind(parent.sourceId);
        if (children == childrenOf.constEnd())
            continue;
        for (const qsizetype c : children.value()) {
            const ImportSourceRow &s = source.at(c);
            // A row from the dialog (branch false) brings only hidden children, while a row
            // collected here brings every child. The newIdOf check stops a source loop, or a node
            // the dialog already placed, from being added twice.
            if ((!branch && s.ishide == 0) || newIdOf.contains(s.ID) || damaged.contains(s.ID))
                continue;
            const std::optional<int> id = takeId();
            if (!id)
                return std::nullopt;
            addRow(s, *id, parent.ID, parent.PJID, s.SortNo, true);
        }
    }

    // Volume parents that name a node of this run follow it to its new ID.
    for (ImportNewRow &row : plan.rows)
        for (int &uid : row.Uid)
            if (uid != kNoParent && uid != kNoVolume)
                uid = newIdOf.value(uid, uid);
    return plan;
}

} // namespace lumora
