/*
 * Sets the volume position of every node in one subtree of a template library's D_TreeStandard
 * tree by writing T_FBFXVolume directly. The whole tree is read once into a map from parent to
 * children. The subtree is then collected breadth-first from that map. All writes run in one
 * transaction, using three statements prepared up front and reused for each node. Every failure
 * returns before the commit, and counts reach the caller only after it.
 */
#include "output/VolumePositions.h"

#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"

#include <QHash>
#include <QSet>

namespace lumora {

namespace col = store::col;
namespace tbl = store::tbl;

namespace {
// The column name appears as-is in both the UPDATE and the INSERT, so keeping it in one constant
// makes the two statements name the same column.
const QString kVolemuID = QStringLiteral("VolemuID");
}

bool VolumePositions::assign(db::Connection &library, int nodeId, int volumeId, Result *result, QString *error)
{
    // Counts are gathered here and copied to `*result` only after the commit, so a failed call
    // leaves the caller's Result as it was.
    Result counts;
    // Stores the reason when `error` is given and yields false, so each check can end with `return
    // fail(...)`.
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!library.isOpen())
        return fail(QStringLiteral("数据库没有打开"));
    if (library.isReadOnly())
        return fail(QStringLiteral("文件只读,不能写入"));

    // The subtree of the node, from the whole tree read once.
    QHash<int, QList<QPair<int, int>>> children; // UID -> (ID, NodeType)
    // The root's own type is caught during the scan, because the children map files rows under
    // their parent and the root's parent is not known here.
    int rootType = 0;
    bool rootFound = false;
    {
        db::Statement q = library.prepare(
            QStringLiteral("SELECT %1, %2, %3 FROM %4").arg(col::ID, col::UID, col::NodeType, tbl::D_TreeStandard));
        if (!q.isValid())
            return fail(library.lastError());
        // Each row is filed under its parent UID, so `children[p]` lists the (ID, NodeType) of
        // every row whose UID is p, in read order. No parent-before-child order is needed.
        while (q.next()) {
            const int id = int(q.integer(0));
            children[int(q.integer(1))].append({id, int(q.integer(2))});
            if (id == nodeId) {
                rootFound = true;
                rootType = int(q.integer(2));
            }
        }
        if (q.hasError())
            return fail(q.lastError());
    }
    if (!rootFound)
        return fail(QStringLiteral("没有找到节点 %1").arg(nodeId));
    // The list grows while it is walked by index, and `seen` lets each ID in only once. For
    // example, with rows 1→2 and 2→1 and nodeId 1, nodes becomes {1, 2}; child 1 of node 2 is
    // already seen, so the walk ends.
    QList<QPair<int, int>> nodes{{nodeId, rootType}};
    QSet<int> seen{nodeId};
    for (int i = 0; i < nodes.size(); ++i) {
        for (const auto &child : children.value(nodes.at(i).first)) {
            if (seen.contains(child.first))
                continue;
            seen.insert(child.first);
            nodes.append(child);
        }
    }

    db::Transaction transaction(library);
    if (!transaction.isActive())
        return fail(transaction.lastError());
    // The NodeType of the match is bound to the lot-template type for every node, so each UPDATE
    // touches only that node's lot-type rows.
    db::Statement update = library.prepare(QStringLiteral("UPDATE %1 SET %2 = :vol WHERE %3 = :id AND %4 = :type")
                                               .arg(tbl::T_FBFXVolume, kVolemuID, col::UID, col::NodeType));
    db::Statement exists = library.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = :id AND %3 = :type")
                                               .arg(tbl::T_FBFXVolume, col::UID, col::NodeType));
    db::Statement insert = library.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (:id, :type, :vol)")
                                               .arg(tbl::T_FBFXVolume, col::UID, col::NodeType, kVolemuID));
    if (!update.isValid() || !exists.isValid() || !insert.isValid())
        return fail(library.lastError());
    const int lotType = store::NodeType::InspectionLotTemplate;
    for (const auto &[id, type] : std::as_const(nodes)) {
        // Each statement is reset before rebinding, since it is reused for every node. `changes()`
        // right after the exec gives the rows this UPDATE altered.
        update.reset();
        if (!update.bindInt(QStringLiteral("vol"), volumeId) || !update.bindInt(QStringLiteral("id"), id)
            || !update.bindInt(QStringLiteral("type"), lotType) || !update.exec())
            return fail(update.lastError());
        counts.updated += library.changes();
        // Only lot-template nodes are checked for a missing row and may get one; other nodes are
        // only updated.
        if (type != lotType)
            continue;
        exists.reset();
        if (!exists.bindInt(QStringLiteral("id"), id) || !exists.bindInt(QStringLiteral("type"), lotType)
            || !exists.next())
            return fail(exists.lastError());
        // A count above zero means the row exists and the UPDATE above has already set its
        // position, so nothing is inserted.
        if (exists.integer(0) > 0)
            continue;
        insert.reset();
        if (!insert.bindInt(QStringLiteral("id"), id) || !insert.bindInt(QStringLiteral("type"), lotType)
            || !insert.bindInt(QStringLiteral("vol"), volumeId) || !insert.exec())
            return fail(insert.lastError());
        ++counts.inserted;
    }
    if (!transaction.commit())
        return fail(transaction.lastError());
    if (result)
        *result = counts;
    return true;
}

} // namespace lumora
