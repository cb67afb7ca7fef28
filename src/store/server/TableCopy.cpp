/*
 * Moves project table rows from one connection to another in two steps. plan() lists the project
 * tables the source has, keeps only the columns it actually holds and sums their row counts.
 * copy() uses that plan to read each table in rowid order and insert each row through one prepared
 * statement per table. Progress counts rows over the whole transfer, so the total from plan() is
 * the denominator for every callback.
 */
#include "store/server/TableCopy.h"

#include "platform/db/Connection.h"

namespace lumora::store::server {

namespace {

// Rows copied between two questions to the progress callback.
constexpr qint64 kProgressStep = 200;

// `error` may be null, in which case the failure is reported only by the return value.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool TableCopy::plan(db::Connection &source, QList<Item> *items, qint64 *totalRows, QString *error)
{
    // Both outputs are reset first, so a failed plan never leaves a partial count added to an old
    // one.
    items->clear();
    *totalRows = 0;
    for (const ProjectSchema::Table &table : ProjectSchema::tables(ProjectSchema::Kind::Project)) {
        if (!source.tableExists(table.name))
            continue;
        const QStringList present = source.columnNames(table.name);
        Item item;
        item.table = table;
        for (const ProjectSchema::Column &column : table.columns) {
            for (const QString &name : present) {
                // The match ignores case but keeps our own spelling, so a source column "NAME" is
                // selected as "name".
                if (name.compare(column.name, Qt::CaseInsensitive) == 0) {
                    item.columns << column.name;
                    break;
                }
            }
        }
        // A table with none of our columns is skipped, so it adds nothing to the plan or the
        // total.
        if (item.columns.isEmpty())
            continue;
        bool ok = false;
        item.rows = source.queryInt(QStringLiteral("SELECT count(*) FROM %1").arg(table.name), {}, 0, &ok);
        if (!ok)
            return fail(error, QStringLiteral("无法读取数据表 %1:\n%2").arg(table.name, source.lastError()));
        *totalRows += item.rows;
        items->append(item);
    }
    return true;
}

TableCopy::Result TableCopy::copy(db::Connection &source, db::Connection &target,
                                  const QList<Item> &items, qint64 totalRows,
                                  const TransferProgress &progress, QString *error)
{
    qint64 done = 0;
    // The first call comes before any row is written, so the caller can stop with nothing copied.
    if (progress && !progress(done, totalRows))
        return Result::Stopped;
    for (const Item &item : items) {
        // Placeholders are numbered by column position: three columns give ":v0, :v1, :v2".
        QStringList parameters;
        for (int i = 0; i < item.columns.size(); ++i)
            parameters << QStringLiteral(":v%1").arg(i);
        const QString columns = item.columns.join(QStringLiteral(", "));
        db::Statement read = source.prepare(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns, item.table.name));
        if (!read.isValid()) {
            fail(error, QStringLiteral("无法读取数据表 %1:\n%2").arg(item.table.name, source.lastError()));
            return Result::Failed;
        }
        db::Statement write = target.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                 .arg(item.table.name, columns,
                                                      parameters.join(QStringLiteral(", "))));
        if (!write.isValid()) {
            fail(error, QStringLiteral("无法写入数据表 %1:\n%2").arg(item.table.name, target.lastError()));
            return Result::Failed;
        }
        while (read.next()) {
            for (int i = 0; i < item.columns.size(); ++i) {
                // The bind name has no colon, and "v0" binds the ":v0" placeholder; each value is
                // bound as it was read.
                if (!write.bind(QStringLiteral("v%1").arg(i), read.value(i))) {
                    fail(error, QStringLiteral("无法写入数据表 %1 的字段 %2:\n%3")
                                    .arg(item.table.name, item.columns.at(i), write.lastError()));
                    return Result::Failed;
                }
            }
            if (!write.exec()) {
                fail(error, QStringLiteral("无法写入数据表 %1:\n%2").arg(item.table.name, write.lastError()));
                return Result::Failed;
            }
            ++done;
            // `done` runs over all items, so with 450 rows in total the callback sees 0, 200, 400
            // and, at the end, 450.
            if (progress && done % kProgressStep == 0 && !progress(done, totalRows))
                return Result::Stopped;
        }
        // next() also returns false on a read error, so the loop's end alone does not mean the
        // table was read in full.
        if (read.hasError()) {
            fail(error, QStringLiteral("无法读取数据表 %1:\n%2").arg(item.table.name, read.lastError()));
            return Result::Failed;
        }
    }
    // The final call comes even when `done` is a multiple of the step, so 400 of 400 is reported
    // twice.
    if (progress && !progress(done, totalRows))
        return Result::Stopped;
    return Result::Done;
}

} // namespace lumora::store::server
