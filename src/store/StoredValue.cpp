/*
 * Reads one row's stored value in two steps. size() asks octet_length for the column without
 * loading the value, and readKnownSize() uses that size to decide between Absent, too long or a
 * fetch, which it does with a select from prepareRead(). read() chains the steps for a single row,
 * while a walk over many rows prepares once and calls readKnownSize per row. Every engine failure
 * comes back as one Chinese text built by unreadableText.
 */
#include "store/StoredValue.h"

#include "platform/db/Connection.h"
#include "store/TStreamZip.h"

namespace lumora {

namespace {

void setError(QString *error, const QString &text)
{
    // A null `error` means the caller does not want the reason: the text is dropped, and the
    // outcome alone reports the failure.
    if (error)
        *error = text;
}

QString unreadableText(const QString &engineError)
{
    return QStringLiteral("表格数据不能读取, 工程文件可能已损坏: ") + engineError;
}

} // namespace

QString StoredValue::tooLongText(qint64 bytes)
{
    return QStringLiteral("表格数据超出本程序的长度限制: 存储的数据有 %1, 本程序最多读取 %2")
        .arg(TStreamZip::sizeText(quint64(bytes)), TStreamZip::sizeText(quint64(db::kMaxValueBytes)));
}

bool StoredValue::size(db::Connection &connection, const QString &table, int id, qint64 *bytes,
                       QString *error, const QString &column)
{
    *bytes = -1;
    // octet_length() of a value is taken from the record's header: the value itself is not
    // read, so it works for a value longer than the engine's limit.
    db::Statement q = connection.prepare(
        QStringLiteral("select octet_length(%1) from %2 where ID = :id").arg(column, table));
    if (!q.isValid()) {
        setError(error, unreadableText(connection.lastError()));
        return false;
    }
    q.bind(QStringLiteral("id"), id);
    // Both a missing row and a NULL value leave `*bytes` at -1 and still return true.
    if (q.next()) {
        if (!q.isNull(0))
            *bytes = q.integer(0);
        return true;
    }
    // next() failing without an error only means there is no such row, which is not a failure.
    if (q.hasError()) {
        setError(error, unreadableText(q.lastError()));
        return false;
    }
    return true;
}

StoredValue::Outcome StoredValue::read(db::Connection &connection, const QString &table, int id,
                                       QByteArray *bytes, QString *error, const QString &column)
{
    bytes->clear();
    qint64 length = -1;
    if (!size(connection, table, id, &length, error, column))
        return Outcome::Unreadable;
    // For -1 or an oversized value readKnownSize returns before it looks at the statement, so an
    // empty one does; a size of 0 goes on to a real read and gives Read with empty bytes.
    if (length < 0 || length > db::kMaxValueBytes) {
        db::Statement unused; // not read: the size alone decides
        return readKnownSize(unused, id, length, bytes, error);
    }
    db::Statement q = prepareRead(connection, table, column);
    if (!q.isValid()) {
        setError(error, unreadableText(connection.lastError()));
        return Outcome::Unreadable;
    }
    return readKnownSize(q, id, length, bytes, error);
}

db::Statement StoredValue::prepareRead(db::Connection &connection, const QString &table,
                                       const QString &column)
{
    return connection.prepare(QStringLiteral("select %1 from %2 where ID = :id").arg(column, table));
}

StoredValue::Outcome StoredValue::readKnownSize(db::Statement &q, int id, qint64 size,
                                                QByteArray *bytes, QString *error)
{
    bytes->clear();
    if (size < 0)
        return Outcome::Absent;
    if (size > db::kMaxValueBytes) {
        setError(error, tooLongText(size));
        return Outcome::Unreadable;
    }
    if (!q.isValid()) {
        setError(error, unreadableText(q.lastError()));
        return Outcome::Unreadable;
    }
    // The statement is reused: whatever row it stood on is let go before the next one.
    q.reset();
    q.bind(QStringLiteral("id"), id);
    if (!q.next()) {
        if (q.hasError()) {
            setError(error, unreadableText(q.lastError()));
            return Outcome::Unreadable;
        }
        return Outcome::Absent; // gone between the two reads
    }
    // The size was taken by an earlier query, so the value may have become NULL since.
    if (q.isNull(0))
        return Outcome::Absent;
    *bytes = q.blob(0);
    // Fetching the blob itself can fail on a damaged page; the bytes are cleared so that no
    // partial value reaches the caller.
    if (q.hasError()) {
        bytes->clear();
        setError(error, unreadableText(q.lastError()));
        return Outcome::Unreadable;
    }
    return Outcome::Read;
}

} // namespace lumora
