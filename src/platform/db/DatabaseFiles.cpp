#include "platform/db/DatabaseFiles.h"

#include "platform/FileOps.h"
#include "platform/db/Connection.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

namespace lumora::db::DatabaseFiles {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QStringList companionNames(const QString &databasePath)
{
    return {databasePath + QStringLiteral("-journal"), databasePath + QStringLiteral("-wal"),
            databasePath + QStringLiteral("-shm")};
}

QStringList existingCompanions(const QString &databasePath)
{
    QStringList found;
    for (const QString &name : companionNames(databasePath)) {
        // A dangling link counts too: it still stands where SQLite would look.
        if (QFileInfo::exists(name) || QFileInfo(name).isSymLink())
            found << name;
    }
    return found;
}

bool removeCompanions(const QString &databasePath, QString *error)
{
    bool ok = true;
    for (const QString &name : existingCompanions(databasePath)) {
        QFile file(name);
        if (!file.remove()) {
            setError(error, QStringLiteral("%1: %2").arg(name, file.errorString()));
            ok = false;
        }
    }
    return ok;
}

void removeWithCompanions(const QString &databasePath)
{
    QFile::remove(databasePath);
    removeCompanions(databasePath);
}

bool backupTo(Connection &source, const QString &targetPath, const QString &targetKey,
              QString *error, bool *sourceDamaged)
{
    if (sourceDamaged)
        *sourceDamaged = false;
    if (!source.isOpen()) {
        setError(error, QStringLiteral("不能备份: 数据库没有打开"));
        return false;
    }
    if (source.inTransaction()) {
        setError(error, QStringLiteral("不能备份: 数据库正在修改中"));
        return false;
    }
    if (QFileInfo::exists(targetPath) || !existingCompanions(targetPath).isEmpty()) {
        setError(error, QStringLiteral("不能备份: 目标文件 \"%1\" 已经存在").arg(targetPath));
        return false;
    }
    const QString context = QStringLiteral("不能备份到 \"%1\"").arg(targetPath);
    Connection target;
    if (!target.open(targetPath, targetKey, Connection::OpenMode::Create)) {
        setError(error, context + QLatin1Char('\n') + target.lastError());
        target.close();
        removeWithCompanions(targetPath);
        return false;
    }
    sqlite3_backup *backup = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
    if (!backup) {
        setError(error, Connection::engineErrorText(context, sqlite3_errcode(target.handle()),
                                                    QString::fromUtf8(sqlite3_errmsg(target.handle()))));
        target.close();
        removeWithCompanions(targetPath);
        return false;
    }
    // All pages in one step: the source is read inside a single read transaction, so the copy
    // is one committed state. A writer of another process holding the file is waited for
    // a little, as any statement would.
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt < 20; ++attempt) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        sqlite3_sleep(100);
    }
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        // The target is new and empty: a page that cannot be read is the source's damage.
        const int code = rc != SQLITE_DONE ? rc : finished;
        const bool damaged = (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
        if (sourceDamaged)
            *sourceDamaged = damaged;
        setError(error, Connection::engineErrorText(
                            damaged ? QStringLiteral("不能备份 \"%1\"").arg(source.path()) : context, code,
                            QString::fromUtf8(sqlite3_errmsg(target.handle()))));
        target.close();
        removeWithCompanions(targetPath);
        return false;
    }
    target.close();
    // SQLite synced the copy when it committed it; the file is forced out once more in case
    // the connection was set to sync less.
    FileOps::syncFile(targetPath);
    return true;
}

} // namespace lumora::db::DatabaseFiles
