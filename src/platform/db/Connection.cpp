#include "platform/db/Connection.h"

#include "platform/db/DigestingFileLayer.h"
#include "platform/db/SchemaGate.h"
#include "platform/db/ServerSession.h"
#include "platform/db/pg/ServerStatement.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace lumora::db {

namespace {

// SQLite reads a leading "file:" as a URI when URIs are enabled; an absolute path never starts
// that way, so every file name we hand over is made absolute first.
QByteArray nativeName(const QString &path)
{
    return QFileInfo(path).absoluteFilePath().toUtf8();
}

QString quoted(const QString &name)
{
    QString out = name;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// The engine's heap, for all connections of the process together: one largest value read
// whole, the copy a save makes of it, the page caches, and room to spare.
void limitEngineHeap()
{
    static const bool done = [] {
        sqlite3_hard_heap_limit64(kEngineHeapLimit);
        return true;
    }();
    Q_UNUSED(done);
}

// Limits fitted to our schema (widest table ~30 columns, statements of a few hundred bytes,
// no nesting to speak of), far above anything our own statements need and far below what a
// crafted file could otherwise make the engine build.
void applyLimits(sqlite3 *db)
{
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 1000000);
    sqlite3_limit(db, SQLITE_LIMIT_COLUMN, 200);
    sqlite3_limit(db, SQLITE_LIMIT_EXPR_DEPTH, 100);
    sqlite3_limit(db, SQLITE_LIMIT_COMPOUND_SELECT, 20);
    sqlite3_limit(db, SQLITE_LIMIT_VDBE_OP, 250000);
    sqlite3_limit(db, SQLITE_LIMIT_FUNCTION_ARG, 8);
    // VACUUM INTO (the save) attaches its target: one attached file is all we ever need.
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 1);
    sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 10000);
    sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, 1000);
    sqlite3_limit(db, SQLITE_LIMIT_TRIGGER_DEPTH, 1);
    sqlite3_limit(db, SQLITE_LIMIT_WORKER_THREADS, 0);
}

// SQLite's advice for files from elsewhere: the schema may not steer functions or rewrite
// itself, and triggers and views stored in a file never run.
void applyUntrustedSettings(sqlite3 *db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    applyLimits(db);
}

// A Chinese sentence for an engine result code; the engine's own English words follow on a
// second line wherever a message is made from it.
QString codeText(int code)
{
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return QStringLiteral("密码不对，或文件不是本程序的数据库");
    case SQLITE_CORRUPT:
        return QStringLiteral("数据库文件已损坏");
    case SQLITE_CANTOPEN:
        return QStringLiteral("不能打开数据库文件");
    case SQLITE_READONLY:
        return QStringLiteral("数据库文件是只读的");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库文件正被其他程序使用");
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满");
    case SQLITE_IOERR:
        return QStringLiteral("读写数据库文件时发生错误");
    case SQLITE_NOMEM:
        return QStringLiteral("数据库操作所需内存超出限制");
    case SQLITE_TOOBIG:
        return QStringLiteral("数据超出本程序的长度限制");
    case SQLITE_INTERRUPT:
        return QStringLiteral("数据库操作超时，已停止");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("数据违反约束");
    case SQLITE_RANGE:
    case SQLITE_MISUSE:
        return QStringLiteral("数据库命令使用错误");
    default:
        return QStringLiteral("数据库操作失败");
    }
}

} // namespace

QString Connection::engineErrorText(const QString &context, int code, const QString &detail)
{
    QString first = codeText(code);
    if (!context.isEmpty())
        first = context + QStringLiteral(": ") + first;
    return detail.isEmpty() ? first : first + QLatin1Char('\n') + detail;
}

int Connection::progressCallback(void *self)
{
    auto *connection = static_cast<Connection *>(self);
    return connection->mStepTimer.isValid()
                   && connection->mStepTimer.elapsed() > connection->mStepBudgetMs
               ? 1
               : 0;
}

void Connection::startStep()
{
    mStepTimer.start();
}

void Connection::setStepBudget(qint64 milliseconds)
{
    const qint64 budget = milliseconds > 0 ? milliseconds : kStepBudgetMs;
    if (mServer && budget != mStepBudgetMs)
        mServer->setStatementTimeout(budget);
    mStepBudgetMs = budget;
}

bool Connection::failOpen(const QString &text, int code)
{
    if (mDb) {
        sqlite3_close(mDb);
        mDb = nullptr;
    }
    setErrorText(text, code);
    return false;
}

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

void Connection::setDatabase(const QString &path, const QString &key)
{
    close();
    mPath = path;
    mKey = key;
}

bool Connection::open(const QString &path, const QString &key, OpenMode mode)
{
    setDatabase(path, key);
    return open(mode);
}

bool Connection::open(OpenMode mode)
{
    close();
    clearError();
    mForeign = false;
    if (mPath.isEmpty())
        return failOpen(QStringLiteral("没有指定数据库文件"), SQLITE_MISUSE);
    const QFileInfo info(mPath);
    if (mode != OpenMode::Create && !info.isFile())
        return failOpen(QStringLiteral("没找到数据库文件: %1").arg(mPath), SQLITE_CANTOPEN);
    if (info.exists() && !info.isFile())
        return failOpen(QStringLiteral("不是文件: %1").arg(mPath), SQLITE_CANTOPEN);

    limitEngineHeap();
    const bool readOnly = mode == OpenMode::ReadOnly || mode == OpenMode::Immutable;
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (mode == OpenMode::Create)
        flags |= SQLITE_OPEN_CREATE;
    QByteArray name = nativeName(mPath);
    if (mode == OpenMode::Immutable) {
        // Only a URI can say "immutable"; the absolute path goes in percent-encoded.
        name = "file:" + QUrl::toPercentEncoding(QString::fromUtf8(name), "/")
               + "?mode=ro&immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    sqlite3 *db = nullptr;
    // Through the digesting file layer: a file this connection writes (the compacted copy of a
    // save) can be digested as it is written. Files nobody watches pass straight through.
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, DigestingFileLayer::vfsName());
    if (rc != SQLITE_OK) {
        const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db))
                               : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        return failOpen(engineErrorText(QStringLiteral("不能打开数据库 %1").arg(mPath), rc, why),
                        rc);
    }
    mDb = db;
    mReadOnly = readOnly;
    sqlite3_busy_timeout(mDb, 2000);
    applyUntrustedSettings(mDb);
    // No statement runs for more than a few seconds (a crafted file can make one run for
    // hours): the handler is asked every few thousand engine steps.
    mStepBudgetMs = kStepBudgetMs;
    sqlite3_progress_handler(mDb, 4000, &Connection::progressCallback, this);

    if (!mKey.isEmpty()) {
        // The cipher scheme of every keyed file of ours (FORMAT.md beside this file): it is set
        // before the key, which the engine applies with the scheme in force at that moment.
        const QByteArray scheme = "PRAGMA cipher = 'sqlcipher'; PRAGMA legacy = 3; "
                                  "PRAGMA legacy_page_size = "
                                  + QByteArray::number(kCipherPageSize) + ";";
        const QByteArray key = mKey.toUtf8();
        if (!execPlain(scheme.constData()))
            return failOpen(mLastError, mLastErrorCode);
        const int keyed = sqlite3_key(mDb, key.constData(), int(key.size()));
        if (keyed != SQLITE_OK)
            return failOpen(engineErrorText(QStringLiteral("不能设置数据库密码"), keyed,
                                            QString::fromUtf8(sqlite3_errmsg(mDb))),
                            keyed);
    }
    if (!execPlain("PRAGMA cell_size_check = ON"))
        return failOpen(mLastError, mLastErrorCode);

    // The key is only tried when the first page is read: read the schema now, so that a wrong
    // key or a foreign file is refused here and not by some later statement. Then the gate:
    // nothing else reads a file whose schema holds objects we never make.
    sqlite3_stmt *check = nullptr;
    startStep();
    int step = sqlite3_prepare_v2(mDb, "SELECT count(*) FROM sqlite_schema", -1, &check, nullptr);
    if (step == SQLITE_OK)
        step = sqlite3_step(check);
    const int code = sqlite3_errcode(mDb);
    const QString engineWhy = QString::fromUtf8(sqlite3_errmsg(mDb));
    sqlite3_finalize(check);
    // A schema the engine cannot even read (a CREATE text it refuses) is a file we never made.
    const auto malformed = [](const QString &why) {
        return why.startsWith(QLatin1String("malformed database schema"));
    };
    QString detail;
    if (step != SQLITE_ROW) {
        if (!malformed(engineWhy))
            return failOpen(engineErrorText(QStringLiteral("不能读取数据库 %1").arg(mPath), code,
                                            engineWhy),
                            code);
        detail = QStringLiteral("数据库结构无法读取\n") + engineWhy;
    } else {
        int readError = SQLITE_OK;
        const QString foreign = SchemaGate::firstForeignObject(mDb, &readError);
        if (readError != SQLITE_OK) {
            const QString why = QString::fromUtf8(sqlite3_errmsg(mDb));
            if (!malformed(why))
                return failOpen(engineErrorText(QStringLiteral("不能读取数据库 %1").arg(mPath),
                                                readError, why),
                                readError);
            detail = QStringLiteral("数据库结构无法读取\n") + why;
        } else if (!foreign.isEmpty()) {
            detail = QStringLiteral("文件中有本程序从不建立的对象: ") + foreign;
        }
    }
    if (!detail.isEmpty()) {
        mForeign = true;
        return failOpen(kNotOurFile + QLatin1Char('\n') + detail, SQLITE_NOTADB);
    }
    return true;
}

void Connection::close()
{
    if (!mDb)
        return;
    const QSet<Statement *> statements = mStatements;
    for (Statement *statement : statements)
        statement->detach();
    mStatements.clear();
    sqlite3_close_v2(mDb);
    mDb = nullptr;
    mReadOnly = false;
    // After the statements: they hand their server names back to the session.
    mServer.reset();
}

Statement Connection::prepare(const QString &sql)
{
    if (!mDb) {
        setErrorText(QStringLiteral("数据库没有打开"), SQLITE_MISUSE);
        return {};
    }
    if (mServer) {
        QString error;
        int code = 0;
        ServerStatement *server = ServerStatement::prepare(mServer.get(), sql, &error, &code);
        if (!server) {
            setErrorText(error, code);
            return {};
        }
        clearError();
        return Statement(this, server);
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(mDb, text.constData(), int(text.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        setError(QStringLiteral("不能执行数据库命令"), rc, sql);
        sqlite3_finalize(stmt);
        return {};
    }
    if (!stmt) {
        setErrorText(QStringLiteral("数据库命令是空的"), SQLITE_MISUSE);
        return {};
    }
    // One statement at a time: whatever follows the first one is refused, not silently dropped.
    const QByteArray rest =
        tail ? QByteArray(tail, int(text.constData() + text.size() - tail)).trimmed()
             : QByteArray();
    if (!rest.isEmpty() && rest != ";") {
        sqlite3_finalize(stmt);
        setErrorText(QStringLiteral("一次只能执行一条数据库命令\n%1").arg(sql),
                     SQLITE_MISUSE);
        return {};
    }
    clearError();
    return Statement(this, stmt);
}

bool Connection::exec(const QString &sql, const Bindings &values)
{
    Statement statement = prepare(sql);
    if (!statement.isValid())
        return false;
    return statement.bindAll(values) && statement.exec();
}

qint64 Connection::queryInt(const QString &sql, const Bindings &values, qint64 fallback, bool *ok)
{
    if (ok)
        *ok = false;
    Statement statement = prepare(sql);
    if (!statement.isValid() || !statement.bindAll(values))
        return fallback;
    qint64 result = fallback;
    if (statement.next()) {
        if (statement.columnCount() > 0 && !statement.isNull(0))
            result = statement.integer(0);
    } else if (statement.hasError()) {
        return fallback;
    }
    if (ok)
        *ok = true;
    return result;
}

QStringList Connection::tableNames()
{
    QStringList names;
    if (mServer) {
        // The tables of the project schema (or of public), in the order they were made.
        Statement statement = prepare(QStringLiteral(
            "SELECT relname::text FROM pg_class WHERE relnamespace = current_schema()::regnamespace "
            "AND relkind IN ('r', 'p') ORDER BY oid"));
        while (statement.next())
            names << statement.text(0);
        return names;
    }
    Statement statement = prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
        "ESCAPE '\\' ORDER BY rowid"));
    while (statement.next())
        names << statement.text(0);
    return names;
}

bool Connection::tableExists(const QString &table)
{
    return tableNames().contains(table, Qt::CaseInsensitive);
}

QStringList Connection::columnNames(const QString &table)
{
    QStringList names;
    if (mServer) {
        // The rowid column every server table has is the file engine's hidden rowid: left out.
        Statement statement = prepare(QStringLiteral(
            "SELECT a.attname::text FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
            "WHERE c.relnamespace = current_schema()::regnamespace AND lower(c.relname) = "
            "lower(:table) AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> 'rowid' "
            "ORDER BY a.attnum"));
        statement.bindText(QStringLiteral("table"), table);
        while (statement.next())
            names << statement.text(0);
        return names;
    }
    Statement statement = prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    const int nameColumn = statement.columnIndex(QStringLiteral("name"));
    while (nameColumn >= 0 && statement.next())
        names << statement.text(nameColumn);
    return names;
}

bool Connection::columnExists(const QString &table, const QString &column)
{
    return columnNames(table).contains(column, Qt::CaseInsensitive);
}

bool Connection::exportTo(const QString &targetPath, const QString &targetKey)
{
    if (mServer) {
        setErrorText(QStringLiteral("服务器工程不能这样复制到文件（服务器 %1）")
                         .arg(mServer->address.displayName()),
                     SQLITE_MISUSE);
        return false;
    }
    if (!mDb) {
        setErrorText(QStringLiteral("数据库没有打开"), SQLITE_MISUSE);
        return false;
    }
    if (inTransaction()) {
        setErrorText(QStringLiteral("事务进行中不能压缩数据库"),
                     SQLITE_MISUSE);
        return false;
    }
    const QString target = QFileInfo(targetPath).absoluteFilePath();
    if (QFileInfo::exists(target)) {
        setErrorText(QStringLiteral("目标文件已存在: %1").arg(targetPath),
                     SQLITE_CANTOPEN);
        return false;
    }
    // VACUUM INTO writes a compact copy through this connection's own cipher scheme and key
    // (also from a read-only connection: it only reads the source). The target's path is a
    // value like any other and goes in as a parameter.
    setStepBudget(budgetForWholeFile());
    bool ok = exec(QStringLiteral("VACUUM INTO :path"), {{"path", target}});
    setStepBudget(kStepBudgetMs);
    QString error = mLastError;
    int code = mLastErrorCode;
    if (ok && targetKey != mKey) {
        // Another key (or none): the finished copy is re-encrypted in place. Nobody else knows
        // the new file yet, so it is safe to rewrite it.
        Connection copy;
        ok = copy.open(target, mKey, OpenMode::ReadWrite);
        if (ok) {
            copy.setStepBudget(copy.budgetForWholeFile());
            const QByteArray newKey = targetKey.toUtf8();
            const int rc = sqlite3_rekey(copy.mDb, newKey.constData(), int(newKey.size()));
            if (rc != SQLITE_OK) {
                copy.setError(QStringLiteral("不能更改数据库密码"), rc);
                ok = false;
            }
        }
        if (!ok) {
            error = copy.lastError();
            code = copy.lastErrorCode();
        }
    }
    if (!ok) {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        setErrorText(QStringLiteral("压缩数据库到 %1 时发生错误: %2").arg(targetPath, error),
                     code);
        return false;
    }
    clearError();
    return true;
}

bool Connection::quickCheck()
{
    if (mServer) {
        // The server keeps its own pages sound; there is no file here to read through.
        setErrorText(QStringLiteral("服务器工程没有可检查的数据库文件（服务器 %1）")
                         .arg(mServer->address.displayName()),
                     SQLITE_MISUSE);
        return false;
    }
    Statement statement = prepare(QStringLiteral("PRAGMA quick_check"));
    if (!statement.isValid())
        return false;
    setStepBudget(budgetForWholeFile());
    const bool stepped = statement.next();
    setStepBudget(kStepBudgetMs);
    if (!stepped)
        return false;
    const QString first = statement.text(0);
    if (first == QStringLiteral("ok"))
        return true;
    setErrorText(QStringLiteral("数据库文件已损坏: %1\n%2").arg(mPath, first),
                 SQLITE_CORRUPT);
    return false;
}

bool Connection::inTransaction() const
{
    if (mServer)
        return mServer->inTransaction();
    return mDb && !sqlite3_get_autocommit(mDb);
}

qint64 Connection::lastInsertRowId() const
{
    if (mServer)
        return mServer->lastInsertRowId;
    return mDb ? sqlite3_last_insert_rowid(mDb) : 0;
}

int Connection::changes() const
{
    if (mServer)
        return mServer->changes;
    return mDb ? sqlite3_changes(mDb) : 0;
}

void Connection::setError(const QString &context, int code, const QString &sql)
{
    QString why = mDb ? QString::fromUtf8(sqlite3_errmsg(mDb))
                      : QString::fromUtf8(sqlite3_errstr(code));
    if (!sql.isEmpty())
        why += QStringLiteral(" (") + sql + QLatin1Char(')');
    setErrorText(engineErrorText(context, code, why), code);
}

void Connection::setErrorText(const QString &text, int code)
{
    mLastError = text;
    mLastErrorCode = code & 0xff;
}

void Connection::clearError()
{
    mLastError.clear();
    mLastErrorCode = 0;
}

bool Connection::execPlain(const char *sql)
{
    if (mServer) {
        QString error;
        int code = 0;
        if (mServer->execPlain(QByteArray(sql), &error, &code))
            return true;
        setErrorText(error, code);
        return false;
    }
    char *message = nullptr;
    startStep();
    const int rc = sqlite3_exec(mDb, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK)
        return true;
    const QString why = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_free(message);
    setErrorText(engineErrorText(QStringLiteral("不能执行数据库命令"), rc,
                                 QStringLiteral("%1 (%2)").arg(why, QString::fromUtf8(sql))),
                 rc);
    return false;
}

qint64 Connection::budgetForWholeFile() const
{
    // Reading and writing a file runs at well over 20 MB a second on slow machines.
    return kStepBudgetMs + QFileInfo(mPath).size() / (20 * 1000);
}

} // namespace lumora::db
