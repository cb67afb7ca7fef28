#include "platform/db/Connection.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cctype>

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

// The first two keywords of a CREATE statement as SQLite reads them: blanks and comments
// between them do not count, and keywords cannot be quoted.
QList<QByteArray> leadingKeywords(const QByteArray &sql, int count)
{
    QList<QByteArray> words;
    int i = 0;
    const int n = int(sql.size());
    while (i < n && words.size() < count) {
        const char ch = sql.at(i);
        if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f') {
            ++i;
        } else if (ch == '-' && i + 1 < n && sql.at(i + 1) == '-') {
            while (i < n && sql.at(i) != '\n')
                ++i;
        } else if (ch == '/' && i + 1 < n && sql.at(i + 1) == '*') {
            const int end = int(sql.indexOf("*/", i + 2));
            i = end < 0 ? n : end + 2;
        } else if (std::isalpha(static_cast<unsigned char>(ch)) || ch == '_') {
            const int start = i;
            while (i < n && (std::isalnum(static_cast<unsigned char>(sql.at(i))) || sql.at(i) == '_'))
                ++i;
            words << sql.mid(start, i - start).toUpper();
        } else {
            break;
        }
    }
    return words;
}

} // namespace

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
    if (mPath.isEmpty()) {
        setErrorText(QStringLiteral("No database file was given"), SQLITE_MISUSE);
        return false;
    }
    const QFileInfo info(mPath);
    if (mode != OpenMode::Create && !info.isFile()) {
        setErrorText(QStringLiteral("The database file \"%1\" does not exist").arg(mPath),
                     SQLITE_CANTOPEN);
        return false;
    }
    if (info.exists() && !info.isFile()) {
        setErrorText(QStringLiteral("\"%1\" is not a file").arg(mPath), SQLITE_CANTOPEN);
        return false;
    }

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
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db))
                               : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        setErrorText(QStringLiteral("Cannot open the database \"%1\": %2").arg(mPath, why), rc);
        return false;
    }
    mDb = db;
    mReadOnly = readOnly;
    sqlite3_busy_timeout(mDb, 2000);
    // A file may come from anyone: whatever triggers it carries never run in our connection.
    sqlite3_db_config(mDb, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(mDb, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);

    if (!mKey.isEmpty()) {
        const QByteArray key = mKey.toUtf8();
        if (sqlite3_key(mDb, key.constData(), int(key.size())) != SQLITE_OK) {
            setError(QStringLiteral("Cannot set the database password"), sqlite3_errcode(mDb));
            sqlite3_close(mDb);
            mDb = nullptr;
            return false;
        }
        const QByteArray pageSize =
            "PRAGMA cipher_page_size = " + QByteArray::number(kCipherPageSize);
        if (!execPlain(pageSize.constData())) {
            const QString error = mLastError;
            const int code = mLastErrorCode;
            sqlite3_close(mDb);
            mDb = nullptr;
            setErrorText(error, code);
            return false;
        }
    }
    if (!execPlain("PRAGMA cell_size_check = ON")) {
        const QString error = mLastError;
        const int code = mLastErrorCode;
        sqlite3_close(mDb);
        mDb = nullptr;
        setErrorText(error, code);
        return false;
    }

    // The key is only tried when the first page is read: read the schema now, so that a wrong
    // key or a foreign file is refused here and not by some later statement.
    sqlite3_stmt *check = nullptr;
    int step = sqlite3_prepare_v2(mDb, "SELECT count(*) FROM sqlite_master", -1, &check, nullptr);
    if (step == SQLITE_OK)
        step = sqlite3_step(check);
    if (step != SQLITE_ROW) {
        const int code = sqlite3_errcode(mDb);
        const QString why = QString::fromUtf8(sqlite3_errmsg(mDb));
        sqlite3_finalize(check);
        sqlite3_close(mDb);
        mDb = nullptr;
        QString text = QStringLiteral("Cannot read the database \"%1\": %2").arg(mPath, why);
        if (code == SQLITE_NOTADB)
            text += QStringLiteral(" (the password is wrong, or the file is not a database of "
                                   "this program)");
        setErrorText(text, code);
        return false;
    }
    sqlite3_finalize(check);

    // We never make views or virtual tables. A file that has them was made by someone else, and
    // reading through them would run code paths (virtual table modules, functions in views)
    // that a crafted file can aim at: refuse it before anything uses them.
    sqlite3_stmt *objects = nullptr;
    int scan = sqlite3_prepare_v2(mDb, "SELECT type, name, sql FROM sqlite_master", -1, &objects,
                                nullptr);
    QString foreign;
    while (scan == SQLITE_OK || scan == SQLITE_ROW) {
        scan = sqlite3_step(objects);
        if (scan != SQLITE_ROW)
            break;
        const auto column = [objects](int i) {
            return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(objects, i)),
                              sqlite3_column_bytes(objects, i));
        };
        // "CREATE [TEMP] VIEW" and "CREATE VIRTUAL TABLE", whatever the type column claims.
        QList<QByteArray> words = leadingKeywords(column(2), 3);
        if (words.size() > 1 && (words.at(1) == "TEMP" || words.at(1) == "TEMPORARY"))
            words.removeAt(1);
        const QByteArray kind = words.value(1);
        if (column(0) == "view" || kind == "VIEW" || kind == "VIRTUAL") {
            foreign = QString::fromUtf8(column(1));
            break;
        }
    }
    const QString why = QString::fromUtf8(sqlite3_errmsg(mDb));
    sqlite3_finalize(objects);
    if (!foreign.isEmpty() || (scan != SQLITE_DONE && scan != SQLITE_ROW)) {
        sqlite3_close(mDb);
        mDb = nullptr;
        if (!foreign.isEmpty())
            setErrorText(QStringLiteral("The database \"%1\" holds an object this program "
                                        "never makes (\"%2\"); it is not opened")
                             .arg(mPath, foreign),
                         SQLITE_NOTADB);
        else
            setErrorText(QStringLiteral("Cannot read the database \"%1\": %2").arg(mPath, why),
                         scan);
        return false;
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
}

Statement Connection::prepare(const QString &sql)
{
    if (!mDb) {
        setErrorText(QStringLiteral("The database is not open"), SQLITE_MISUSE);
        return {};
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(mDb, text.constData(), int(text.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        setError(QStringLiteral("Cannot prepare \"%1\"").arg(sql), rc);
        sqlite3_finalize(stmt);
        return {};
    }
    if (!stmt) {
        setErrorText(QStringLiteral("The statement is empty"), SQLITE_MISUSE);
        return {};
    }
    // One statement at a time: whatever follows the first one is refused, not silently dropped.
    const QByteArray rest =
        tail ? QByteArray(tail, int(text.constData() + text.size() - tail)).trimmed()
             : QByteArray();
    if (!rest.isEmpty() && rest != ";") {
        sqlite3_finalize(stmt);
        setErrorText(QStringLiteral("Only one statement may be prepared at a time: \"%1\"")
                         .arg(sql),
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
    if (!mDb) {
        setErrorText(QStringLiteral("The database is not open"), SQLITE_MISUSE);
        return false;
    }
    if (inTransaction()) {
        setErrorText(QStringLiteral("A database cannot be compacted inside a transaction"),
                     SQLITE_MISUSE);
        return false;
    }
    const QString target = QFileInfo(targetPath).absoluteFilePath();
    if (QFileInfo::exists(target)) {
        setErrorText(QStringLiteral("The target \"%1\" exists already").arg(targetPath),
                     SQLITE_CANTOPEN);
        return false;
    }
    if (mReadOnly) {
        // An attached file takes its connection's flags, so a read-only connection cannot
        // write the copy. A second connection does it; the export only reads its main file.
        Connection writer;
        const bool ok = writer.open(mPath, mKey, OpenMode::ReadWrite)
                        && writer.exportTo(targetPath, targetKey);
        if (ok)
            clearError();
        else
            setErrorText(writer.lastError(), writer.lastErrorCode());
        return ok;
    }

    // An attached file is opened with this connection's flags, which never include "create":
    // make the empty target here (an empty file is an empty database). Failing to make it new
    // means someone else made it meanwhile, and it is not ours to overwrite.
    {
        QFile empty(target);
        if (!empty.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            setErrorText(QStringLiteral("Cannot create \"%1\": %2")
                             .arg(targetPath, empty.errorString()),
                         SQLITE_CANTOPEN);
            return false;
        }
    }
    // The path and the key are values like any other and go in as parameters.
    if (!exec(QStringLiteral("ATTACH DATABASE :path AS lumora_export KEY :key"),
              {{"path", target}, {"key", targetKey}})) {
        const QString error = mLastError;
        const int code = mLastErrorCode;
        QFile::remove(target);
        setErrorText(error, code);
        return false;
    }
    bool ok = true;
    if (!targetKey.isEmpty()) {
        const QByteArray pageSize =
            "PRAGMA lumora_export.cipher_page_size = " + QByteArray::number(kCipherPageSize);
        ok = execPlain(pageSize.constData());
    }
    if (ok)
        ok = exec(QStringLiteral("SELECT sqlcipher_export('lumora_export')"));
    if (ok) {
        // The export copies tables and rows; the schema's version number goes over by hand.
        const qint64 version = queryInt(QStringLiteral("PRAGMA main.user_version"));
        ok = execPlain(QByteArray("PRAGMA lumora_export.user_version = "
                                  + QByteArray::number(version))
                           .constData());
    }
    const QString error = mLastError;
    const int code = mLastErrorCode;
    const bool detached = execPlain("DETACH DATABASE lumora_export");
    if (!ok || !detached) {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        if (!ok)
            setErrorText(QStringLiteral("Cannot compact into \"%1\": %2").arg(targetPath, error),
                         code);
        return false;
    }
    clearError();
    return true;
}

bool Connection::quickCheck()
{
    Statement statement = prepare(QStringLiteral("PRAGMA quick_check"));
    if (!statement.isValid())
        return false;
    if (!statement.next())
        return false;
    const QString first = statement.text(0);
    if (first == QStringLiteral("ok"))
        return true;
    setErrorText(QStringLiteral("The database \"%1\" is damaged: %2").arg(mPath, first),
                 SQLITE_CORRUPT);
    return false;
}

bool Connection::inTransaction() const
{
    return mDb && !sqlite3_get_autocommit(mDb);
}

qint64 Connection::lastInsertRowId() const
{
    return mDb ? sqlite3_last_insert_rowid(mDb) : 0;
}

int Connection::changes() const
{
    return mDb ? sqlite3_changes(mDb) : 0;
}

void Connection::setError(const QString &context, int code)
{
    const QString why = mDb ? QString::fromUtf8(sqlite3_errmsg(mDb))
                            : QString::fromUtf8(sqlite3_errstr(code));
    setErrorText(context + QStringLiteral(": ") + why, code);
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
    char *message = nullptr;
    const int rc = sqlite3_exec(mDb, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK)
        return true;
    const QString why = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_free(message);
    setErrorText(QStringLiteral("%1: %2").arg(QString::fromUtf8(sql), why), rc);
    return false;
}

} // namespace lumora::db
