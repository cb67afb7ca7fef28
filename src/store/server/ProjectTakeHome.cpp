/*
 * Writes a server project into a new local project file, leaving the target untouched until the
 * copy is complete. The server side is read in one read-only REPEATABLE READ transaction. The rows
 * go into a temporary file beside the target, which is created with the full project schema and
 * filled in its own write transaction. True is returned only after that commit, a sync to disk and
 * a move over the target. Each failure removes the temporary file and reports through one message
 * that names the server and the target.
 */
#include "store/server/ProjectPublisher.h"

#include "platform/FileOps.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "store/server/TableCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace lumora::store::server {

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// A name beside `target` that no file has: the project is written there and renamed over the
// target only when complete.
QString temporaryBeside(const QString &target)
{
    // Loops until a random 32-bit suffix in hex gives an unused name, e.g. ".plan.db.0a3f91c2.tmp"
    // for the target plan.db. Keeping it in the target's folder keeps it on the same file system
    // for the final move.
    const QFileInfo info(target);
    for (;;) {
        const QString name = QStringLiteral(".%1.%2.tmp")
                                 .arg(info.fileName())
                                 .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        const QString path = info.dir().filePath(name);
        if (!QFileInfo::exists(path))
            return path;
    }
}

} // namespace

bool ProjectTakeHome::write(db::Connection &project, const QString &targetFile,
                            const QString &fileKey, const TransferProgress &progress, QString *error)
{
    if (!project.isOpen() || !project.isServer())
        return fail(error, QStringLiteral("没有连接到服务器"));
    const QString serverName = project.server().displayName();
    // Each later failure is worded as saving the project as targetFile on this server, with the
    // reason on the last line.
    const auto failOn = [&](const QString &reason) {
        return fail(error, QStringLiteral("服务器 %1: 不能把工程另存为 %2\n%3").arg(serverName, targetFile, reason));
    };
    if (!ServerLayout::checkProject(project, error))
        return false;

    // One consistent picture of the project, whatever the others store meanwhile.
    db::Transaction reading(project, db::Transaction::Failure::WholeTransaction);
    // PostgreSQL accepts SET TRANSACTION only before the first query of a transaction, so it runs
    // ahead of the plan's queries.
    if (!reading.isActive()
        || !project.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY")))
        return failOn(project.lastError());
    QList<TableCopy::Item> items;
    qint64 totalRows = 0;
    // Planned inside the snapshot, so the row counts match the rows that are copied.
    if (!TableCopy::plan(project, &items, &totalRows, error))
        return false;

    const QString temp = temporaryBeside(targetFile);
    bool written = false;
    QString why;
    {
        // Scoped so the file connection is closed and destroyed before the temporary file is
        // synced, moved or removed.
        db::Connection file;
        if (!file.open(temp, fileKey, db::Connection::OpenMode::Create)
            || !ProjectSchema::create(file, ProjectSchema::Kind::Project)) {
            why = file.lastError();
        } else {
            db::Transaction writing(file);
            bool cleared = writing.isActive();
            // The new file's own version and password rows give way to the project's.
            for (const TableCopy::Item &item : std::as_const(items)) {
                // Only the tables being copied are emptied. Once a DELETE fails, the rest are
                // skipped and that error is reported.
                if (cleared && !file.exec(QStringLiteral("DELETE FROM %1").arg(item.table.name)))
                    cleared = false;
            }
            if (!cleared) {
                why = file.lastError();
            } else {
                switch (TableCopy::copy(project, file, items, totalRows, progress, &why)) {
                case TableCopy::Result::Done:
                    written = writing.commit();
                    if (!written)
                        why = writing.lastError();
                    break;
                case TableCopy::Result::Stopped:
                    why = QStringLiteral("已中止");
                    break;
                case TableCopy::Result::Failed:
                    // `why` already holds the copy's own message.
                    break;
                }
            }
        }
        file.close();
    }
    // Ends the read-only snapshot whatever the outcome; nothing was written on the server.
    reading.rollback();
    // Synced before the move, so the file that takes the target's name has its content on disk.
    if (written && !FileOps::syncFile(temp)) {
        written = false;
        why = QStringLiteral("无法把文件写到磁盘: %1").arg(temp);
    }
    if (written)
        written = FileOps::moveFile(temp, targetFile, true, &why);
    if (!written) {
        QFile::remove(temp);
        return failOn(why);
    }
    // Persists the folder entry of the moved file; its result is not checked.
    FileOps::syncFolderOf(targetFile);
    return true;
}

} // namespace lumora::store::server
