/*
 * Lists a project's stored tables and cleans unused images from each one the runner hands over.
 * tables() builds the visit order from the database and the tree. visit() runs the clean-up,
 * records per-table counts and always returns Changed. report() combines those counts with the
 * runner's summary into report rows and a total.
 */
#include "batch/ImageCleanupJob.h"

#include "batch/BatchScope.h"
#include "cell/TCell.h"
#include "media/ImageCleanup.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"
#include "store/TNodeServer.h"

#include <QSet>

#include <algorithm>

namespace lumora::batch {

namespace {

bool isProjectTableType(int nodeType)
{
    // A project table is one that opens as a table, is not on the template side, and is not an
    // example.
    return store::opensAsTable(nodeType) && !store::isTemplateSide(nodeType)
           && nodeType != store::NodeType::Example;
}

} // namespace

QList<int> ImageCleanupJob::tables(TNodeServer &nodes)
{
    QList<int> ids;
    if (!nodes.PJFileConn.isOpen())
        return ids;
    QSet<int> stored;
    db::Statement q = nodes.PJFileConn.prepare(
        QStringLiteral("SELECT r.%1, t.%2 FROM %3 r JOIN %4 t ON t.%1 = r.%1 WHERE r.%5 IS NOT NULL AND r.%6 = :type")
            .arg(store::col::ID, store::col::NodeType, store::tbl::D_DataResources, store::tbl::D_TreeStandard,
                 store::col::OLE, store::col::oletype));
    // Without a valid query the result is empty, so nothing is visited.
    if (!q.isValid() || !q.bindInt(QStringLiteral("type"), store::FileType::Table))
        return ids;
    while (q.next())
        if (isProjectTableType(int(q.integer(1))))
            stored.insert(int(q.integer(0)));
    const BatchScope scope = BatchScope::project(nodes);
    // Stored tables the tree shows come first in display order, with each one removed from the set
    // as it is taken. With stored {4, 9, 12} and display order 12, 4, the list is 12, 4, and then
    // 9 is appended from the sorted rest.
    for (int id : scope.all(isProjectTableType))
        if (stored.remove(id))
            ids << id;
    QList<int> rest(stored.cbegin(), stored.cend());
    std::sort(rest.begin(), rest.end());
    return ids << rest;
}

BatchJob::Verdict ImageCleanupJob::visit(const BatchTable &table, cell::TCell &cell)
{
    if (showing)
        showing(table, cell);
    const media::ImageCleanup::Result result = media::ImageCleanup::RemoveRedundantImages(cell);
    mRemoved.insert(table.id, result.imagesDeleted);
    // The table counts as cleaned when the clean-up changed it or the cell reports itself
    // modified.
    mChanged.insert(table.id, result.changed() || cell.IsModified());
    mNames.insert(table.id, table.name);
    // Every table read is written back, changed or not: the run leaves each one freshly
    // compressed by this version.
    return Verdict::Changed;
}

QList<ImageCleanupJob::ReportRow> ImageCleanupJob::report(const BatchSummary &summary) const
{
    QList<ReportRow> rows;
    ReportRow total;
    total.total = true;
    int changedTables = 0;
    // Totals add up every written table, cleaned or not, while a row is added only for tables
    // marked changed.
    for (int id : summary.changed) {
        const BatchSummary::StoredSize size = summary.sizes.value(id);
        total.imagesRemoved += mRemoved.value(id);
        total.before += size.before;
        total.after += size.after;
        if (!mChanged.value(id))
            continue;
        ++changedTables;
        rows.append({mNames.value(id), mRemoved.value(id), size.before, size.after, QString(), false});
    }
    for (const QString &line : summary.skipped) {
        // Splits the "name: why" skipped line at the first ": "; a line without one becomes a name
        // with no reason.
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        rows.append({colon < 0 ? line : line.left(colon), 0, 0, 0,
                     colon < 0 ? QString() : line.mid(colon + 2), false});
    }
    total.name = QStringLiteral("合计: 写回%1个表格, 清理%2个表格").arg(summary.changed.size()).arg(changedTables);
    if (!summary.skipped.isEmpty())
        total.reason = QStringLiteral("跳过%1个").arg(summary.skipped.size());
    rows.append(total);
    return rows;
}

} // namespace lumora::batch
