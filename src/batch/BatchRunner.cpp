/*
 * Runs a BatchJob over a list of node IDs: each table's stored stream is loaded and decoded into a
 * cell::TCell, handed to the job, and stored back when the job reports a change. run() drives the
 * loop and fills a BatchSummary. store() writes one table inside a transaction and, for checked
 * stores, calls storedAsWritten() before it commits. With groupMillis above zero, several stores
 * share one transaction, committed when its clock runs out or the run ends. Table locks taken for
 * writing jobs are released only once the stores they cover have committed.
 */
#include "batch/BatchRunner.h"

#include "cell/TCell.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"
#include "store/TNodeServer.h"
#include "store/TStreamZip.h"
#include "store/TreeReader.h"
#include "store/server/TableLocks.h"

#include <QElapsedTimer>

#include <memory>

namespace lumora::batch {

const QString BatchRunner::kNoNodes = QStringLiteral("没有可操作节点!");

namespace {

// Builds the "name: why" line kept in BatchSummary::skipped; ImageCleanupJob::report splits these
// lines back apart at the first ": ".
QString skippedText(const QString &name, const QString &why)
{
    return QStringLiteral("%1: %2").arg(name, why);
}

} // namespace

// Lines are added in a fixed order: the changed count (left out when a find stopped at a table,
// foundId nonzero), then the stop, the failure, the skipped count with each skipped line, and the
// job's notes, all joined by newlines.
QString BatchSummary::text() const
{
    QStringList lines;
    if (foundId == 0)
        lines << QStringLiteral("共修改%1个表格。").arg(changed.size());
    if (stopped)
        lines << QStringLiteral("操作已停止,未完成的表格保持原样。");
    if (!failure.isEmpty())
        lines << failure;
    if (!skipped.isEmpty()) {
        lines << QStringLiteral("跳过%1个表格:").arg(skipped.size());
        lines << skipped;
    }
    if (!notes.isEmpty())
        lines << notes;
    return lines.join(QLatin1Char('\n'));
}

BatchRunner::BatchRunner(TNodeServer &nodes, bool templateAdministrator, Tree tree)
    : mNodes(nodes), mTemplateAdministrator(templateAdministrator), mTree(tree)
{
}

QString BatchRunner::progressText(int index, int count)
{
    return QStringLiteral("正在操作共[第%1个共%2个]").arg(index).arg(count);
}

// Steps run in this order: size check, transaction, compression, document save, optional rename,
// optional read-back check, commit. Any failure returns false with `*error` set. Only a commit
// that succeeds marks the node server modified.
bool BatchRunner::store(const BatchTable &table, const QByteArray &document, const QString &name, QString *error,
                        qint64 *storedSize, bool *notAsWritten)
{
    // The template connection is used only for Tree::Template; every other run writes to the
    // project file.
    db::Connection &connection = mTree == Tree::Template ? mNodes.TemplateFileConn : mNodes.PJFileConn;
    // The uncompressed document is checked against the limit before any transaction opens. In
    // run() this failure does not set notAsWritten, so it stops the whole run.
    if (quint64(document.size()) > TStreamZip::kMaxDocumentSize) {
        *error = QStringLiteral("表格大于%1").arg(TStreamZip::sizeText(TStreamZip::kMaxDocumentSize));
        return false;
    }
    db::Transaction transaction(connection);
    if (!transaction.isActive()) {
        *error = transaction.lastError();
        return false;
    }
    const QByteArray stream = TStreamZip::CompressStream(document);
    // The compressed stream is what gets saved, so `*storedSize` below is the compressed byte
    // count that becomes StoredSize::after.
    if (!mNodes.SaveNodeDocument(table.id, table.NodeType, stream, mTemplateAdministrator)) {
        *error = connection.lastError();
        return false;
    }
    if (storedSize)
        *storedSize = stream.size();
    // An empty name, or one equal to the current name, leaves the node name untouched.
    if (!name.isEmpty() && name != table.name) {
        TNodeData data;
        data.id = table.id;
        data.NodeType = table.NodeType;
        if (!mNodes.EditedNodeName(data, name)) {
            *error = connection.lastError();
            return false;
        }
    }
    // The hook runs only in checked stores, between the write and the read-back inside the same
    // transaction.
    if (verifyStores && afterWrite)
        afterWrite(table.id);
    // This is the only path that rolls back explicitly and sets notAsWritten, which run() treats
    // as "skip and go on" instead of "stop".
    if (verifyStores && !storedAsWritten(table, document, error)) {
        transaction.rollback();
        if (notAsWritten)
            *notAsWritten = true;
        return false;
    }
    if (!transaction.commit()) {
        *error = transaction.lastError();
        return false;
    }
    mNodes.Modified = true;
    return true;
}

// Four checks are chained with short-circuit evaluation: reload the stream, decode it, compare the
// bytes with what was written, and parse it with a TCell that must return a positive result. A
// loader or decoder reason in `why` is appended to the error.
bool BatchRunner::storedAsWritten(const BatchTable &table, const QByteArray &document, QString *error)
{
    QByteArray stored, back;
    QString why;
    cell::TCell check;
    if (!mNodes.LoadNodeDocument(table.id, table.NodeType, &stored, &why)
        || !TStreamZip::storedDocument(stored, &back, &why) || back != document
        || check.ReadFromBuffer(back) <= 0) {
        *error = QStringLiteral("写入后读回的表格与写入的不一致%1").arg(why.isEmpty() ? QString() : QStringLiteral(": ") + why);
        return false;
    }
    return true;
}

// Returns a refused summary without touching any table when the ID list is empty or the open table
// cannot be saved. Otherwise each ID is looked up, gated, decoded, visited and possibly stored, in
// list order.
BatchSummary BatchRunner::run(const QList<int> &ids, BatchJob &job)
{
    BatchSummary summary;
    if (ids.isEmpty()) {
        summary.refused = true;
        summary.failure = kNoNodes;
        return summary;
    }
    if (saveOpenTable && !saveOpenTable()) {
        summary.refused = true;
        summary.failure = QStringLiteral("当前表格不能保存,操作没有进行。");
        return summary;
    }
    db::Connection &connection = mTree == Tree::Template ? mNodes.TemplateFileConn : mNodes.PJFileConn;
    // The open group of stores (groupMillis > 0) and the tables it holds until it commits.
    std::unique_ptr<db::Transaction> group;
    QElapsedTimer groupClock;
    QList<int> pending;
    // Locks this run took and holds until the stores of their tables are committed.
    QList<qint64> locked;
    // Releases only the locks this run acquired and recorded in `locked`; callers check `locks`
    // first, because this dereferences it.
    const auto releaseLocks = [&] {
        for (const qint64 id : std::as_const(locked))
            locks->release(id);
        locked.clear();
    };
    // With no group open there is nothing to commit, so only the locks go. After a commit, the
    // pending IDs move to `changed` on success; on failure their sizes are dropped, so no size is
    // reported for a store that did not land. Locks are released either way.
    const auto commitGroup = [&] {
        if (!group) {
            if (locks)
                releaseLocks();
            return true;
        }
        const bool ok = group->commit();
        if (ok) {
            summary.changed << pending;
        } else {
            for (int id : std::as_const(pending))
                summary.sizes.remove(id);
            // An earlier failure message is kept, so the summary names the first cause.
            if (summary.failure.isEmpty())
                summary.failure = QStringLiteral("表格不能保存,操作已停止。%1").arg(group->lastError());
        }
        pending.clear();
        group.reset();
        if (locks)
            releaseLocks();
        return ok;
    };
    const int count = int(ids.size());
    for (int i = 0; i < count; ++i) {
        // With groupMillis 500, tables are stored into the same transaction until the clock
        // reaches 500 ms. That group is then committed here, before the next table is looked up. A
        // failed commit ends the loop.
        if (group && groupClock.elapsed() >= groupMillis && !commitGroup())
            break;
        // Without an open group the last table's store is committed: its lock can go.
        if (locks && !group)
            releaseLocks();
        const int id = ids.at(i);
        // The node is looked up now: the tree may have changed since the list was made.
        store::TreeRow row;
        bool found = false;
        {
            // This reads the live tree table, so a node deleted since the ID list was made yields
            // no row.
            db::Statement q = connection.prepare(
                QStringLiteral("SELECT * FROM %1 WHERE %2 = :id").arg(store::tbl::D_TreeStandard, store::col::ID));
            if (q.isValid() && q.bindInt(QStringLiteral("id"), id) && q.next()) {
                row = store::TreeReader::rowOf(q);
                found = true;
            }
        }
        // Progress may let window messages run: never while a group is open.
        if (!group && progress && !progress(i + 1, count, found ? row.NodeName : QString())) {
            summary.stopped = true;
            break;
        }
        // The ID stands in for the name because the node no longer exists to name it.
        if (!found) {
            summary.skipped << skippedText(QString::number(id), QStringLiteral("节点已不存在"));
            continue;
        }
        BatchTable table{row.ID, row.NodeType, row.PJID, row.NodeName, i, count, false};
        table.readOnly = !store::isEditableClass(store::NodeTypeClass(row.NodeType), mTemplateAdministrator);
        // Read-only tables are left out before loading only for writing jobs; jobs that only read
        // still visit them.
        if (table.readOnly && job.writes()) {
            summary.skipped << skippedText(row.NodeName, QStringLiteral("只读表格"));
            continue;
        }
        // Locks are taken only for writing jobs on a project tree. A lock the caller already holds
        // is neither taken nor recorded, so this run never releases it.
        if (locks && job.writes() && mTree == Tree::Project && !locks->holds(row.ID)) {
            store::server::TableLocks::Holder holder;
            QString why;
            if (!locks->acquire(row.ID, &holder, &why)) {
                summary.skipped << skippedText(row.NodeName,
                                               why.isEmpty() ? store::server::lockedByText(holder) : why);
                continue;
            }
            locked << row.ID;
        }
        QByteArray stored, document;
        QString why;
        // Load, stream decode and TCell parse each skip the table on failure, so a document that
        // does not decode is never handed to the job or rewritten.
        if (!mNodes.LoadNodeDocument(row.ID, row.NodeType, &stored, &why)) {
            summary.skipped << skippedText(row.NodeName, why.isEmpty() ? QStringLiteral("没有表格内容") : why);
            continue;
        }
        cell::TCell cell;
        if (!TStreamZip::storedDocument(stored, &document, &why)) {
            summary.skipped << skippedText(row.NodeName, why);
            continue;
        }
        if (cell.ReadFromBuffer(document) <= 0) {
            summary.skipped << skippedText(row.NodeName, QStringLiteral("表格不能读取"));
            continue;
        }
        cell.EnableUndo(false); // a document in memory only: no undo to keep
        // Counts only tables that decoded and reached the job.
        ++summary.visited;
        const BatchJob::Verdict verdict = job.visit(table, cell);
        // A find stops the run at once; foundId nonzero then drops the changed count from the
        // summary text.
        if (verdict == BatchJob::Verdict::Found) {
            summary.foundId = row.ID;
            break;
        }
        if (verdict == BatchJob::Verdict::Abandon) {
            summary.stopped = true;
            break;
        }
        // Unchanged verdicts and jobs that do not write never reach store().
        if (verdict != BatchJob::Verdict::Changed || !job.writes())
            continue;
        if (table.readOnly) {
            summary.skipped << skippedText(row.NodeName, QStringLiteral("只读表格"));
            continue;
        }
        // The group transaction opens lazily at the first store, and its clock starts then, so
        // time spent visiting unchanged tables before it does not count.
        if (groupMillis > 0 && !group) {
            group = std::make_unique<db::Transaction>(connection);
            if (!group->isActive()) {
                summary.failure = QStringLiteral("表格“%1”不能保存,操作已停止。%2").arg(row.NodeName, group->lastError());
                group.reset();
                break;
            }
            groupClock.start();
        }
        QString error;
        qint64 after = 0;
        bool notAsWritten = false;
        // The job may supply a new name, which store() writes in the same transaction as the
        // document.
        if (!store(table, cell.SaveToBuffer(), job.newName(table), &error, &after, &notAsWritten)) {
            // The old document stays; the run goes on with the next table.
            if (notAsWritten) {
                summary.skipped << skippedText(row.NodeName, error);
                continue;
            }
            summary.failure = QStringLiteral("表格“%1”不能保存,操作已停止。%2").arg(row.NodeName, error);
            break;
        }
        // "before" is the compressed stream as it was loaded; "after" is the compressed stream
        // just written.
        summary.sizes.insert(row.ID, {qint64(stored.size()), after});
        // Inside a group the table counts as changed only once commitGroup succeeds.
        if (group)
            pending << row.ID;
        else
            summary.changed << row.ID;
    }
    // Commits whatever group is still open after a break or the last table; a commit failure is
    // already recorded in the summary.
    commitGroup();
    if (locks)
        releaseLocks();
    summary.notes = job.notes();
    return summary;
}

} // namespace lumora::batch
