/*
 * Wraps one of two tables chosen by mode. reader and writer pick the connection: the shared
 * database for terms, with a separate write connection, or the project connection. readRows maps
 * both tables to the same nine InfoRow columns in rowid order, and readValue and writeValue
 * address one row by rowid. addRow and applyChanges run inside a db::Transaction and return before
 * commit on any failure. applyChanges uses InfoTree::subtree on a snapshot of the rows to find
 * what each deletion removes.
 */
#include "info/PJMessageTable.h"

#include "info/InfoTree.h"
#include "info/TConfigConn.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "store/ProjectSchema.h"

#include <limits>

namespace lumora {

namespace {

const QString kUpdateError = QStringLiteral("Error in update");
const QString kMaxIdError = QStringLiteral("Error in PJmessageUnit getMaxid");
const QString kSortError = QStringLiteral("Error in PjmessageUnit UpdateSortNo");
const QString kAddError = QStringLiteral("Error in PjmessageUnit addNode");

QString withReason(const QString &text, const QString &reason)
{
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

// Stored integers are 64-bit; out-of-range values stick at the int limits instead of wrapping,
// e.g. 5000000000 becomes 2147483647.
int clampedInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

PJMessageTable::PJMessageTable(TConfigConn &connections, int mode, int pjid)
    : mConnections(connections), mMode(mode == CommonTerms ? CommonTerms : ProjectInformation), mPjid(pjid)
{
}

QString PJMessageTable::tableName() const
{
    return mMode == CommonTerms ? store::tbl::D_EXPERTREMARK : store::tbl::D_ItemInfo;
}

db::Connection *PJMessageTable::reader(QString *error)
{
    // For terms the connection getter fills `error` itself; the project branch sets its own
    // message when no project is open.
    if (mMode == CommonTerms)
        return mConnections.publicFileConn(error);
    db::Connection *connection = mConnections.PJFileConn();
    if (!connection)
        *error = QStringLiteral("没有打开的工程");
    return connection;
}

db::Connection *PJMessageTable::writer(QString *error)
{
    if (mMode == CommonTerms)
        return mConnections.publicFileConnForWriting(error);
    db::Connection *connection = mConnections.PJFileConn();
    if (!connection)
        *error = QStringLiteral("没有打开的工程");
    return connection;
}

bool PJMessageTable::readRows(QList<InfoRow> *rows, QString *error)
{
    rows->clear();
    QString reason;
    db::Connection *connection = reader(&reason);
    if (!connection) {
        *error = reason;
        return false;
    }
    // The terms query supplies 0 for PJID and '' for F_FILTER so that both modes give the same
    // nine columns. `Uid IS NULL` keeps rows with no Uid, since `NULL <> -2` is not true.
    const QString sql = mMode == CommonTerms
        ? QStringLiteral("SELECT rowid, Id, Uid, 0, NodeType, SortNo, NodeName, Value, '' FROM %1 "
                         "WHERE Uid IS NULL OR Uid <> -2 ORDER BY rowid")
              .arg(tableName())
        : QStringLiteral("SELECT rowid, ID, UID, PJID, NodeType, SortNo, NodeName, Value, F_FILTER FROM %1 "
                         "WHERE %2 ORDER BY rowid")
              .arg(tableName(), mPjid == 0 ? QStringLiteral("(PJID = :pjid OR PJID IS NULL)")
                                           : QStringLiteral("PJID = :pjid"));
    db::Statement s = connection->prepare(sql);
    // Only the project query contains :pjid, so only it is bound.
    if (!s.isValid() || (mMode == ProjectInformation && !s.bindInt(QStringLiteral(":pjid"), mPjid))) {
        *error = connection->lastError();
        return false;
    }
    while (s.next()) {
        InfoRow row;
        row.rowId = s.integer(0);
        row.ID = clampedInt(s.integer(1));
        // A NULL UID becomes -1 so the row is shown at the top level.
        row.UID = s.isNull(2) ? -1 : clampedInt(s.integer(2));
        row.PJID = clampedInt(s.integer(3));
        row.NodeType = clampedInt(s.integer(4));
        row.SortNo = clampedInt(s.integer(5));
        row.NodeName = s.text(6);
        row.Value = s.text(7);
        row.F_FILTER = s.text(8);
        rows->append(row);
    }
    if (s.hasError()) {
        *error = s.lastError();
        // A partly read list is discarded, so the caller never gets half the rows.
        rows->clear();
        return false;
    }
    return true;
}

std::optional<QString> PJMessageTable::readValue(qint64 rowId)
{
    QString error;
    db::Connection *connection = reader(&error);
    if (!connection)
        return std::nullopt;
    db::Statement s = connection->prepare(QStringLiteral("SELECT Value FROM %1 WHERE rowid = :row").arg(tableName()));
    // A rowid that no longer exists gives no row, and so nothing.
    if (!s.isValid() || !s.bindInt(QStringLiteral(":row"), rowId) || !s.next())
        return std::nullopt;
    return s.text(0);
}

bool PJMessageTable::writeValue(qint64 rowId, const QString &value, QString *error)
{
    QString reason;
    db::Connection *connection = writer(&reason);
    if (!connection) {
        *error = withReason(kUpdateError, reason);
        return false;
    }
    if (!connection->exec(QStringLiteral("UPDATE %1 SET Value = :value WHERE rowid = :row").arg(tableName()),
                          {{"value", value}, {"row", rowId}})) {
        *error = withReason(kUpdateError, connection->lastError());
        return false;
    }
    return true;
}

std::optional<InfoRow> PJMessageTable::addRow(int parentId, qint64 previousSibling, QString *error)
{
    // The project information mode gets the bare add error with no reason.
    if (mMode != CommonTerms) {
        *error = kAddError;
        return std::nullopt;
    }
    QString reason;
    db::Connection *connection = writer(&reason);
    if (!connection) {
        *error = withReason(kAddError, reason);
        return std::nullopt;
    }
    const QString table = tableName();
    db::Transaction transaction(*connection);
    if (!transaction.isActive()) {
        *error = withReason(kAddError, transaction.lastError());
        return std::nullopt;
    }
    bool ok = false;
    // Reading the largest Id, shifting siblings and inserting happen in one transaction, so they
    // are committed together or not at all.
    const qint64 greatest = connection->queryInt(QStringLiteral("SELECT MAX(Id) FROM %1").arg(table), {}, 0, &ok);
    // The new ID is this value plus one, which must still fit in an int.
    if (!ok || greatest >= std::numeric_limits<int>::max()) {
        *error = withReason(kMaxIdError, connection->lastError());
        return std::nullopt;
    }
    int position = 0;
    if (previousSibling != 0) {
        const qint64 before = connection->queryInt(
            QStringLiteral("SELECT SortNo FROM %1 WHERE rowid = :row").arg(table), {{"row", previousSibling}}, 0, &ok);
        if (!ok) {
            *error = withReason(kSortError, connection->lastError());
            return std::nullopt;
        }
        // Place right after the previous sibling: a sibling with SortNo 4 puts the new row at 5,
        // and the siblings at 5 or more then move to 6 or more.
        position = clampedInt(before + 1);
    }
    // The siblings at or after the new row's place move down by one.
    if (!connection->exec(QStringLiteral("UPDATE %1 SET SortNo = SortNo + 1 WHERE Uid = :parent AND SortNo >= :n")
                              .arg(table),
                          {{"parent", parentId}, {"n", position}})) {
        *error = withReason(kSortError, connection->lastError());
        return std::nullopt;
    }
    // The shift above matches on Uid alone, which fits because only the terms table, which has no
    // PJID, reaches it.
    InfoRow row;
    // Zero or a negative greatest Id gives 1; a greatest Id of 7 gives 8.
    row.ID = int(std::max<qint64>(greatest, 0) + 1);
    row.UID = parentId;
    row.NodeType = 1;
    row.SortNo = position;
    row.NodeName = QStringLiteral("New");
    if (!connection->exec(QStringLiteral("INSERT INTO %1 (Uid, Id, NodeName, SortNo, NodeType) "
                                         "VALUES (:uid, :id, :name, :sort, 1)")
                              .arg(table),
                          {{"uid", parentId}, {"id", row.ID}, {"name", row.NodeName}, {"sort", position}})) {
        *error = withReason(kAddError, connection->lastError());
        return std::nullopt;
    }
    // The rowid is taken before commit, on the same connection that inserted it.
    row.rowId = connection->lastInsertRowId();
    if (!transaction.commit()) {
        *error = withReason(kAddError, transaction.lastError());
        return std::nullopt;
    }
    return row;
}

bool PJMessageTable::applyChanges(const QList<Change> &changes, QString *error)
{
    bool any = false;
    // When every change is MTNone, the call returns true without opening a connection or
    // transaction.
    for (const Change &change : changes)
        any = any || change.type != TModiftType::MTNone;
    if (!any)
        return true;
    QString reason;
    db::Connection *connection = writer(&reason);
    if (!connection) {
        *error = withReason(kUpdateError, reason);
        return false;
    }
    QList<InfoRow> rows;
    // The snapshot is taken before any change, so its SortNo and existence can be stale after
    // earlier deletions; that is why each deletion re-reads its row's place.
    if (!readRows(&rows, &reason)) {
        *error = withReason(kUpdateError, reason);
        return false;
    }
    const QString table = tableName();
    // The two tables spell the parent column differently.
    const QString parentColumn = mMode == CommonTerms ? QStringLiteral("Uid") : QStringLiteral("UID");
    // Top-level rows of every project item share the parent -1: only this item's move.
    const QString itemCondition = mMode == CommonTerms ? QString()
        : mPjid == 0 ? QStringLiteral(" AND (PJID = :pjid OR PJID IS NULL)")
                     : QStringLiteral(" AND PJID = :pjid");
    db::Transaction transaction(*connection);
    if (!transaction.isActive()) {
        *error = withReason(kUpdateError, transaction.lastError());
        return false;
    }
    const auto fail = [&] {
        *error = withReason(kUpdateError, connection->lastError());
        return false;
    };
    for (const Change &change : changes) {
        if (change.type == TModiftType::MTNew || change.type == TModiftType::MTChanged) {
            // MTNew and MTChanged both only rename by rowid: a new row already exists, added by
            // addRow.
            if (!connection->exec(QStringLiteral("UPDATE %1 SET NodeName = :name WHERE rowid = :row").arg(table),
                                  {{"name", change.name}, {"row", change.rowId}}))
                return fail();
            continue;
        }
        if (change.type != TModiftType::MTDelete)
            continue;
        int root = -1;
        // rowIds are unique, so at most one index matches.
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).rowId == change.rowId)
                root = i;
        }
        // A row not in the snapshot is skipped without error.
        if (root < 0)
            continue;
        const InfoRow &gone = rows.at(root);
        // The row's place as it is now: an earlier deletion may have moved it, or taken it
        // away with its parent.
        db::Statement place = connection->prepare(
            QStringLiteral("SELECT SortNo FROM %1 WHERE rowid = :row").arg(table));
        if (!place.isValid() || !place.bindInt(QStringLiteral(":row"), gone.rowId))
            return fail();
        // No row now means an earlier deletion already took it with its parent; its siblings are
        // not shifted again.
        if (!place.next()) {
            if (place.hasError())
                return fail();
            continue;
        }
        const qint64 sortNo = place.integer(0);
        place.reset();
        // Siblings with SortNo 0, 1, 2 and 3: deleting the one at 1 turns 2 and 3 into 1 and 2.
        // The parent comes from the snapshot.
        db::Bindings bindings{{"parent", gone.UID}, {"n", sortNo}};
        // :pjid is bound only when the condition text contains it.
        if (!itemCondition.isEmpty())
            bindings.append({"pjid", mPjid});
        if (!connection->exec(QStringLiteral("UPDATE %1 SET SortNo = SortNo - 1 WHERE %2 = :parent AND SortNo > :n%3")
                                  .arg(table, parentColumn, itemCondition),
                              bindings))
            return fail();
        // The subtree follows InfoTree's links, root first; a row already deleted by an earlier
        // change now matches no rowid.
        for (int index : InfoTree::subtree(rows, root)) {
            if (!connection->exec(QStringLiteral("DELETE FROM %1 WHERE rowid = :row").arg(table),
                                  {{"row", rows.at(index).rowId}}))
                return fail();
        }
    }
    // Nothing before this point is committed, so any earlier failure writes none of the changes.
    if (!transaction.commit()) {
        *error = withReason(kUpdateError, transaction.lastError());
        return false;
    }
    return true;
}

} // namespace lumora
