// Moving subtrees to another parent, sort numbers in bulk and the region flag of templates.

#include "store/TNodeServer.h"

#include "platform/db/Transaction.h"
#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"
#include "store/TreeRules.h"

#include <QSet>

#include <limits>
#include <memory>

namespace lumora {

using namespace store;

namespace {

// Shown as the reason whenever the needed database connection is not open.
const QString kNotConnected = QStringLiteral("数据库没有连接");

} // namespace

// Writes the sort number of each entry into the database its node type belongs to, all or nothing.
// The first closed connection, failed transaction start or failed update ends the call with false
// and the reason in `error`, before anything is committed. An empty list returns true without
// touching either database or the Modified flag.
bool TNodeServer::UpdateNodeSortNos(const QList<TSortEntry> &entries, QString *error)
{
    QString ignored;
    // `why` stands for the caller's error text, or a local one when the caller passes null, so
    // every step below can set it without a check; it is cleared so a success leaves no old reason
    // behind.
    QString &why = error ? *error : ignored;
    why.clear();
    if (entries.isEmpty())
        return true;
    // Both databases may be written; each gets its own transaction, committed together.
    std::unique_ptr<db::Transaction> project;
    std::unique_ptr<db::Transaction> library;
    for (const TSortEntry &entry : entries) {
        db::Connection &connection = connectionFor(entry.NodeType);
        if (!connection.isOpen()) {
            why = kNotConnected;
            return false;
        }
        // Every connection other than the project file shares the second slot. A transaction is
        // opened only at the first entry that needs that database, so a list touching one database
        // leaves the other alone.
        std::unique_ptr<db::Transaction> &transaction = &connection == &PJFileConn ? project : library;
        if (!transaction) {
            transaction = std::make_unique<db::Transaction>(connection);
            if (!transaction->isActive()) {
                why = transaction->lastError();
                return false;
            }
        }
        if (!connection.exec(QStringLiteral("Update %1 set %2 = :sortno where %3 = :id")
                                 .arg(tbl::D_TreeStandard, col::SortNo, col::ID),
                             {{"sortno", entry.SortNo}, {"id", entry.id}})) {
            why = connection.lastError();
            return false;
        }
    }
    // The library transaction is committed before the project's; a commit failure stops at once
    // with its reason.
    for (auto *transaction : {library.get(), project.get()}) {
        if (transaction && !transaction->commit()) {
            why = transaction->lastError();
            return false;
        }
    }
    Modified = true;
    return true;
}

// Re-keys each source subtree under `targetId` in one project transaction and returns the map from
// every old ID to its new one; std::nullopt, with the reason in `error`, on any failure before the
// commit. New IDs come from one counter that starts at TreeRules::nextProjectNodeId and drops by
// one per row, so with a first value of 100 a three-row subtree takes 100, 99 and 98 in the order
// its rows are visited.
std::optional<QHash<int, int>> TNodeServer::MoveSubtreeRows(const QList<TCopySource> &sources,
                                                            int targetId, int targetProject,
                                                            QString *error)
{
    QString ignored;
    QString &why = error ? *error : ignored;
    why.clear();
    if (!PJFileConn.isOpen()) {
        why = kNotConnected;
        return std::nullopt;
    }
    db::Connection &connection = PJFileConn;
    db::Transaction transaction(connection);
    if (!transaction.isActive()) {
        why = transaction.lastError();
        return std::nullopt;
    }
    const auto first = TreeRules::nextProjectNodeId(connection, &why);
    if (!first)
        return std::nullopt;
    qint64 counter = *first;
    // The project column is written only when the table has it and a target project other than 0
    // is given; otherwise the moved rows keep their value.
    const bool hasProject = connection.columnExists(tbl::D_TreeStandard, col::PJID);
    const bool joinProject = hasProject && targetProject != 0;

    QHash<int, int> moved;
    // Rows already given a new ID (old IDs), so a damaged file with a loop ends.
    QSet<int> seen;

    // Gives each row the next free ID below its new parent, parents before children: first the
    // children the tree shows, in its order, then any other rows that name the node as parent
    // (hidden ones, or rows the tree shows higher up because they lie too deep); those keep
    // their own parent. A loop, not a recursion: a subtree may be as deep as the tree is.
    struct Pending {
        int oldId;
        const QList<TCopySource> *shown; // nullptr: rows the tree does not show below the node
        int parent;
        std::optional<int> storedParent; // see TCopySource
    };
    // Prepared once and reset for each row: the IDs of all rows whose parent column holds a given
    // ID, in sort order.
    db::Statement below = connection.prepare(QStringLiteral("select %1 from %2 where %3 = :old order by %4")
                                                 .arg(col::ID, tbl::D_TreeStandard, col::UID, col::SortNo));
    if (!below.isValid()) {
        why = connection.lastError();
        return std::nullopt;
    }
    const auto reKey = [&](const Pending &row, QList<Pending> &pending) -> bool {
        // A row reached a second time, for example a shown child that also turns up among the rows
        // naming its parent, was already re-keyed; skipping it is not an error.
        if (seen.contains(row.oldId))
            return true;
        seen.insert(row.oldId);
        // Refused once the counter reaches the smallest int, so the cast below never wraps.
        if (counter <= std::numeric_limits<int>::min()) {
            why = QStringLiteral("没有可用的节点编号了");
            return false;
        }
        const int newId = int(counter--);
        // A shown row whose stored parent was itself moved goes under that parent's new ID;
        // otherwise under the parent the stack entry carries: the new ID of the row it was found
        // under, or `targetId` for a source.
        const int parent = row.storedParent && moved.contains(*row.storedParent)
                               ? moved.value(*row.storedParent)
                               : row.parent;
        const auto sortNo = TreeRules::appendSortNo(connection, tbl::D_TreeStandard, parent, &why);
        if (!sortNo)
            return false;
        const QString sql =
            joinProject
                ? QStringLiteral("Update %1 set %2 = :new, %3 = :sortno, %4 = :parent, %5 = :project "
                                 "where %2 = :old")
                      .arg(tbl::D_TreeStandard, col::ID, col::SortNo, col::UID, col::PJID)
                : QStringLiteral("Update %1 set %2 = :new, %3 = :sortno, %4 = :parent where %2 = :old")
                      .arg(tbl::D_TreeStandard, col::ID, col::SortNo, col::UID);
        db::Bindings values{{"new", newId}, {"sortno", *sortNo}, {"parent", parent}, {"old", row.oldId}};
        if (joinProject)
            values.append({"project", targetProject});
        if (!connection.exec(sql, values)) {
            why = connection.lastError();
            return false;
        }
        // No changed row means the old ID is not in the table; the move fails rather than report
        // an ID that was never re-keyed.
        if (connection.changes() < 1) {
            why = QStringLiteral("节点 %1 不在工程中").arg(row.oldId);
            return false;
        }
        // The document and the sub-division data are keyed by the node's ID too.
        for (const QString &table : {tbl::D_DataResources, tbl::D_FenBuNode}) {
            if (!connection.exec(QStringLiteral("Update %1 set %2 = :new where %2 = :old").arg(table, col::ID),
                                 {{"new", newId}, {"old", row.oldId}})) {
                why = connection.lastError();
                return false;
            }
        }
        moved.insert(row.oldId, newId);

        // The rows below, taken from the stack last first: the shown children go on top.
        QList<int> others;
        // The statement is reused for every row, so it must be reset before it is bound to this
        // row's old ID.
        if (!below.reset() || !below.bind(QStringLiteral("old"), row.oldId)) {
            why = connection.lastError();
            return false;
        }
        while (below.next()) {
            const qint64 id = below.integer(0);
            // A value outside the int range cannot be an ID this code writes, so that row is left
            // where it is.
            if (id >= std::numeric_limits<int>::min() && id <= std::numeric_limits<int>::max())
                others.append(int(id));
        }
        if (below.hasError()) {
            why = connection.lastError();
            return false;
        }
        // Pushed in reverse, since the stack is taken from its end: the shown children, pushed
        // last, come off first and in the tree's order, then the other rows in sort order. Every
        // pushed entry carries this row's new ID as its parent.
        for (auto it = others.crbegin(); it != others.crend(); ++it)
            pending.append({*it, nullptr, newId, std::nullopt});
        if (row.shown) {
            for (auto it = row.shown->crbegin(); it != row.shown->crend(); ++it)
                pending.append({it->id, &it->children, newId, it->storedParent});
        }
        return true;
    };

    // Sources are moved one after another; `seen` is shared, so a row already reached from an
    // earlier source is skipped.
    for (const TCopySource &source : sources) {
        QList<Pending> pending{{source.id, &source.children, targetId, std::nullopt}};
        while (!pending.isEmpty()) {
            if (!reKey(pending.takeLast(), pending))
                return std::nullopt;
        }
    }
    if (!transaction.commit()) {
        why = transaction.lastError();
        return std::nullopt;
    }
    // An empty source list still commits, marks the store modified and returns an empty map.
    Modified = true;
    return moved;
}

// Adds the region column, INTEGER with default 0, to the template tree table when it is missing,
// so existing rows read as 0. True when the column was already there or has been added; `error` is
// written only on failure.
bool TNodeServer::EnsureRegionColumn(QString *error)
{
    if (!TemplateFileConn.isOpen()) {
        if (error)
            *error = kNotConnected;
        return false;
    }
    if (TemplateFileConn.columnExists(tbl::D_TreeStandard, col::hasAre))
        return true;
    if (!TemplateFileConn.exec(QStringLiteral("alter table %1  add %2 INTEGER DEFAULT 0")
                                   .arg(tbl::D_TreeStandard, col::hasAre))) {
        if (error)
            *error = TemplateFileConn.lastError();
        return false;
    }
    return true;
}

// Sets the region flag of the given template nodes in one transaction, adding the column first if
// needed; on is stored as -1 and off as 0, the column's default. The first failed update returns
// false before the commit; an ID that matches no row is not an error.
bool TNodeServer::SetRegionFlag(const QList<int> &ids, bool on, QString *error)
{
    QString ignored;
    QString &why = error ? *error : ignored;
    why.clear();
    if (!EnsureRegionColumn(&why))
        return false;
    db::Transaction transaction(TemplateFileConn);
    if (!transaction.isActive()) {
        why = transaction.lastError();
        return false;
    }
    for (int id : ids) {
        if (!TemplateFileConn.exec(QStringLiteral("Update  %1 set %2 = :flag Where %3= :id")
                                       .arg(tbl::D_TreeStandard, col::hasAre, col::ID),
                                   {{"flag", on ? -1 : 0}, {"id", id}})) {
            why = TemplateFileConn.lastError();
            return false;
        }
    }
    if (!transaction.commit()) {
        why = transaction.lastError();
        return false;
    }
    return true;
}

} // namespace lumora
