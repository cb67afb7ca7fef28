/*
 * Wraps one prepared statement, which is either a SQLite handle or a ServerStatement from a server
 * connection. Each public method checks which handle is set and forwards to it. Both kinds share
 * the same state flags: mStepped, mHasRow and mDone. The normal order is bind, then exec or a
 * next() loop reading fields, then reset or rebind to run again. Every statement registers with
 * its Connection when made and unregisters on finalize or move, so closing the connection can
 * detach the statements that are still alive.
 */
#include "platform/db/Statement.h"

#include "platform/db/BoundValue.h"

#include "platform/db/Connection.h"
#include "platform/db/pg/ServerStatement.h"

#include <sqlite3.h>

#include <QDate>
#include <QDateTime>

namespace lumora::db {

// Second precision, with no milliseconds or time zone; hh without AP is the 24-hour clock.
QString dateTimeText(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

Statement::Statement(Connection *connection, sqlite3_stmt *stmt)
    : mConnection(connection), mStmt(stmt)
{
    mConnection->registerStatement(this);
    // Column names are read once, here. A missing name is stored as an empty string so that list
    // positions still match column indexes.
    const int count = sqlite3_column_count(mStmt);
    for (int i = 0; i < count; ++i) {
        const char *name = sqlite3_column_name(mStmt, i);
        mColumns << (name ? QString::fromUtf8(name) : QString());
    }
}

Statement::Statement(Connection *connection, ServerStatement *server)
    : mConnection(connection), mServer(server)
{
    mConnection->registerStatement(this);
    mColumns = mServer->columns();
}

Statement::~Statement()
{
    finalize();
}

Statement::Statement(Statement &&other) noexcept
{
    *this = std::move(other);
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this == &other)
        return *this;
    // The statement being overwritten is finalized first, so its handle is not leaked.
    finalize();
    mConnection = other.mConnection;
    mStmt = other.mStmt;
    mColumns = std::move(other.mColumns);
    mHasRow = other.mHasRow;
    mDone = other.mDone;
    mStepped = other.mStepped;
    mFailed = other.mFailed;
    mLastError = std::move(other.mLastError);
    mKeepAlive = std::move(other.mKeepAlive);
    mServer = other.mServer;
    other.mServer = nullptr;
    // The connection tracks statements by address, so the moved-to object must take the old one's
    // place in that list.
    if (mConnection && (mStmt || mServer)) {
        mConnection->unregisterStatement(&other);
        mConnection->registerStatement(this);
    }
    other.mConnection = nullptr;
    other.mStmt = nullptr;
    other.mHasRow = false;
    return *this;
}

QString Statement::sql() const
{
    if (mServer)
        return mServer->sql();
    return mStmt ? QString::fromUtf8(sqlite3_sql(mStmt)) : QString();
}

void Statement::finalize()
{
    if (mStmt) {
        sqlite3_finalize(mStmt);
        mStmt = nullptr;
    }
    delete mServer;
    mServer = nullptr;
    if (mConnection) {
        mConnection->unregisterStatement(this);
        mConnection = nullptr;
    }
    mHasRow = false;
    mKeepAlive.clear();
}

void Statement::detach()
{
    // Called by the connection while it closes; it forgets its statements itself.
    if (mStmt)
        sqlite3_finalize(mStmt);
    mStmt = nullptr;
    delete mServer;
    mServer = nullptr;
    mConnection = nullptr;
    mHasRow = false;
    mKeepAlive.clear();
}

// Always returns false, so callers can write return fail(...). Pass withEngineMessage false when
// the context is already the full message, as server errors are.
bool Statement::fail(const QString &context, int code, bool withEngineMessage)
{
    mFailed = true;
    if (mConnection) {
        if (withEngineMessage)
            mConnection->setError(context, code, sql());
        else
            mConnection->setErrorText(context, code);
        mLastError = mConnection->lastError();
    } else {
        mLastError = context;
    }
    return false;
}

int Statement::parameterCount() const
{
    if (mServer)
        return mServer->parameterCount();
    return mStmt ? sqlite3_bind_parameter_count(mStmt) : 0;
}

QString Statement::parameterName(int index) const
{
    if (mServer)
        return mServer->parameterName(index);
    const char *name = mStmt ? sqlite3_bind_parameter_name(mStmt, index) : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

QList<int> Statement::parameterIndexes(const QString &name) const
{
    // Parameter names are matched without regard to case (":OLE" and ":ole" are the same), and
    // the name may be given with or without its ':'.
    QString wanted = name;
    // A name without a ':', '@' or '$' prefix gets ':' added. Example: "ole" becomes ":ole". Every
    // parameter matching it case-insensitively is returned, so with ":OLE" at 1 and ":ole" at 2
    // the result is [1, 2].
    if (!wanted.startsWith(QLatin1Char(':')) && !wanted.startsWith(QLatin1Char('@'))
        && !wanted.startsWith(QLatin1Char('$')))
        wanted.prepend(QLatin1Char(':'));
    QList<int> indexes;
    const int count = parameterCount();
    for (int i = 1; i <= count; ++i) {
        if (parameterName(i).compare(wanted, Qt::CaseInsensitive) == 0)
            indexes << i;
    }
    return indexes;
}

bool Statement::bind(const QString &name, const QVariant &value)
{
    if (!mStmt && !mServer)
        return fail(QStringLiteral("数据库命令无效，不能设置参数 %1").arg(name),
                    SQLITE_MISUSE, false);
    // SQLite refuses to bind to a statement that has been stepped and not reset. The reset here
    // keeps the other bindings.
    if (mStepped) {
        if (mServer)
            mServer->reset();
        else
            sqlite3_reset(mStmt);
        mStepped = false;
        mHasRow = false;
        mDone = false;
    }
    return bindResolved(name, value);
}

bool Statement::bindResolved(const QString &name, const QVariant &value)
{
    const QList<int> indexes = parameterIndexes(name);
    if (indexes.isEmpty())
        return fail(QStringLiteral("数据库命令没有参数 %1").arg(name),
                    SQLITE_RANGE, false);

    for (int index : indexes) {
        if (mServer) {
            QString error;
            int code = 0;
            if (!mServer->bind(index, value, &error, &code))
                return fail(error, code, false);
            continue;
        }
        int rc = SQLITE_OK;
        switch (boundKind(value)) {
        case BoundKind::Null:
            rc = sqlite3_bind_null(mStmt, index);
            break;
        case BoundKind::Blob: {
            // SQLITE_STATIC means SQLite does not copy the bytes, so they are kept in mKeepAlive
            // under their index until they are rebound or the statement is finalized.
            const QByteArray &bytes = *mKeepAlive.insert(index, value.toByteArray());
            // An empty blob is still a blob, not NULL.
            static const char empty = 0;
            // A null data pointer would make SQLite bind NULL, so an empty value points at a
            // static byte instead.
            const char *data = bytes.isEmpty() ? &empty : bytes.constData();
            rc = sqlite3_bind_blob64(mStmt, index, data, sqlite3_uint64(bytes.size()), SQLITE_STATIC);
            break;
        }
        case BoundKind::Integer:
            rc = sqlite3_bind_int64(mStmt, index, boundInteger(value));
            break;
        case BoundKind::Real:
            rc = sqlite3_bind_double(mStmt, index, value.toDouble());
            break;
        case BoundKind::Text: {
            const QByteArray &utf8 = *mKeepAlive.insert(index, boundText(value).toUtf8());
            static const char empty = 0;
            // The same as for blobs: an empty text stays an empty text rather than NULL.
            const char *data = utf8.isEmpty() ? &empty : utf8.constData();
            rc = sqlite3_bind_text64(mStmt, index, data, sqlite3_uint64(utf8.size()), SQLITE_STATIC,
                                     SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK)
            return fail(QStringLiteral("不能设置参数 %1").arg(name), rc);
    }
    return true;
}

bool Statement::bindText(const QString &name, const QString &value)
{
    return bind(name, QVariant(value));
}

bool Statement::bindInt(const QString &name, qint64 value)
{
    return bind(name, QVariant(value));
}

bool Statement::bindDouble(const QString &name, double value)
{
    return bind(name, QVariant(value));
}

bool Statement::bindBlob(const QString &name, const QByteArray &value)
{
    return bind(name, QVariant(value));
}

bool Statement::bindNull(const QString &name)
{
    return bind(name, QVariant());
}

bool Statement::bindAll(const Bindings &values)
{
    for (const Binding &b : values) {
        if (!bind(b.name, b.value))
            return false;
    }
    return true;
}

bool Statement::exec()
{
    if (mServer) {
        QString error;
        int code = 0;
        mHasRow = false;
        mStepped = false;
        mDone = false;
        const bool ran = mServer->execute(&error, &code);
        // The server statement is reset whether or not it ran, so it can run again with new
        // bindings.
        mServer->reset();
        if (!ran)
            return fail(error, code, false);
        mFailed = false;
        if (mConnection)
            mConnection->clearError();
        return true;
    }
    if (!mStmt)
        return fail(QStringLiteral("数据库命令无效，不能执行"), SQLITE_MISUSE, false);
    if (mStepped)
        sqlite3_reset(mStmt);
    mHasRow = false;
    int rc;
    // Rows of a query are stepped through and thrown away. startStep is called before every step,
    // including each skipped row.
    do {
        if (mConnection)
            mConnection->startStep();
    } while ((rc = sqlite3_step(mStmt)) == SQLITE_ROW);
    // Leave the statement ready to run again with new bindings.
    sqlite3_reset(mStmt);
    mStepped = false;
    mDone = false;
    if (rc != SQLITE_DONE)
        return fail(QStringLiteral("不能执行数据库命令"), rc);
    mFailed = false;
    if (mConnection)
        mConnection->clearError();
    return true;
}

bool Statement::next()
{
    if (!mStmt && !mServer) {
        fail(QStringLiteral("数据库命令无效，不能读取"), SQLITE_MISUSE, false);
        return false;
    }
    // After the end, no further step is made. A SQLite step after SQLITE_DONE would start the
    // statement over.
    if (mDone)
        return false;
    if (mServer) {
        // For a server statement, the first next() runs the command. Each later call then only
        // moves through the result it holds. A failed run sets mDone, so later calls return false
        // without running again.
        if (!mStepped) {
            QString error;
            int code = 0;
            mStepped = true;
            if (!mServer->execute(&error, &code)) {
                mHasRow = false;
                mDone = true;
                fail(error, code, false);
                return false;
            }
        }
        mHasRow = mServer->step();
        mDone = !mHasRow;
        return mHasRow;
    }
    mStepped = true;
    if (mConnection)
        mConnection->startStep();
    const int rc = sqlite3_step(mStmt);
    if (rc == SQLITE_ROW) {
        mHasRow = true;
        return true;
    }
    mHasRow = false;
    mDone = true;
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("读取数据时发生错误"), rc);
    return false;
}

// Bindings stay in place. The error flag is cleared so that a rerun starts fresh.
bool Statement::reset()
{
    if (!mStmt && !mServer)
        return false;
    if (mServer)
        mServer->reset();
    else
        sqlite3_reset(mStmt);
    mStepped = false;
    mHasRow = false;
    mDone = false;
    mFailed = false;
    return true;
}

int Statement::columnIndex(const QString &name) const
{
    // The first match wins, so for two columns both named "id", index 0 is returned.
    for (int i = 0; i < mColumns.size(); ++i) {
        if (mColumns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool Statement::validField(int index) const
{
    // A field can only be read while on a row: before the first next(), after the end, or with a
    // bad index, every reader returns its default.
    return (mStmt || mServer) && mHasRow && index >= 0 && index < mColumns.size();
}

Statement::FieldType Statement::type(int index) const
{
    if (!validField(index))
        return FieldType::Null;
    if (mServer)
        return mServer->type(index);
    switch (sqlite3_column_type(mStmt, index)) {
    case SQLITE_INTEGER:
        return FieldType::Integer;
    case SQLITE_FLOAT:
        return FieldType::Real;
    case SQLITE_TEXT:
        return FieldType::Text;
    case SQLITE_BLOB:
        return FieldType::Blob;
    default:
        return FieldType::Null;
    }
}

bool Statement::isNull(int index) const
{
    return type(index) == FieldType::Null;
}

QVariant Statement::value(int index) const
{
    if (mServer)
        return validField(index) ? mServer->value(index) : QVariant();
    switch (type(index)) {
    case FieldType::Integer:
        return QVariant(qint64(sqlite3_column_int64(mStmt, index)));
    case FieldType::Real:
        return QVariant(sqlite3_column_double(mStmt, index));
    case FieldType::Text:
        return QVariant(text(index));
    case FieldType::Blob:
        return QVariant(blob(index));
    case FieldType::Null:
        break;
    }
    return QVariant();
}

QString Statement::text(int index) const
{
    if (!validField(index))
        return QString();
    if (mServer)
        return mServer->text(index);
    // sqlite3_column_bytes is called after sqlite3_column_text so that the size is the length of
    // the UTF-8 form. SQL NULL gives a null pointer and so an empty string.
    const unsigned char *data = sqlite3_column_text(mStmt, index);
    const int size = sqlite3_column_bytes(mStmt, index);
    if (!data)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char *>(data), size);
}

qint64 Statement::integer(int index) const
{
    if (mServer)
        return validField(index) ? mServer->integer(index) : 0;
    return validField(index) ? qint64(sqlite3_column_int64(mStmt, index)) : 0;
}

double Statement::real(int index) const
{
    if (mServer)
        return validField(index) ? mServer->real(index) : 0.0;
    return validField(index) ? sqlite3_column_double(mStmt, index) : 0.0;
}

QByteArray Statement::blob(int index) const
{
    const QByteArrayView view = blobView(index);
    // An empty blob and a NULL both come back as an empty QByteArray; type() tells them apart.
    return QByteArray(view.data(), view.size());
}

QByteArrayView Statement::blobView(int index) const
{
    if (!validField(index))
        return {};
    if (mServer)
        return mServer->blobView(index);
    const void *data = sqlite3_column_blob(mStmt, index);
    const int size = sqlite3_column_bytes(mStmt, index);
    // A null pointer or a size of zero gives an empty view.
    if (!data || size <= 0)
        return {};
    return QByteArrayView(static_cast<const char *>(data), size);
}

int Statement::fieldIndex(const QString &column) const
{
    const int index = columnIndex(column);
    // The -1 makes each reader return its default (null, empty, 0). Only mLastError records the
    // missing name, which is why it is mutable.
    if (index < 0)
        mLastError = QStringLiteral("查询结果中没有字段 %1").arg(column);
    return index;
}

bool Statement::isNull(const QString &column) const
{
    return isNull(fieldIndex(column));
}

QVariant Statement::value(const QString &column) const
{
    return value(fieldIndex(column));
}

QString Statement::text(const QString &column) const
{
    return text(fieldIndex(column));
}

qint64 Statement::integer(const QString &column) const
{
    return integer(fieldIndex(column));
}

double Statement::real(const QString &column) const
{
    return real(fieldIndex(column));
}

QByteArray Statement::blob(const QString &column) const
{
    return blob(fieldIndex(column));
}

} // namespace lumora::db
