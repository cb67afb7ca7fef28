/*
 * WorkingCopyState.cpp keeps a working copy's record of itself as Name/Value text rows in
 * L_WorkingCopy. It also computes the digests that tie the copy to a project file. Every mark*
 * call goes through write, which applies its entries in one transaction and deletes a name whose
 * value is a null QString. A save is expected to call markSaving before the project file is
 * replaced, then markSaved or dropPending afterwards; markSaved relies on the pending digest being
 * there. contentDigest hashes the schema and the rows of every other table; fileDigest and
 * FileDigest hash raw file bytes with the same algorithm, so their results can be compared.
 */
#include "store/WorkingCopyState.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>

#include <cstring>

namespace lumora {

// contentDigest leaves this table out, and dropFrom removes it.
const QString WorkingCopyState::kTable = QStringLiteral("L_WorkingCopy");

namespace {

// Names of the record's rows; digests are stored as hex text.
const QString kState = QStringLiteral("State");
const QString kProjectFile = QStringLiteral("ProjectFile");
const QString kProject = QStringLiteral("ProjectDigest");
const QString kPendingProject = QStringLiteral("PendingProjectDigest");
const QString kIdentity = QStringLiteral("ProjectIdentity");
// read treats any State value other than this one as not open.
const QString kOpen = QStringLiteral("open");
const QString kClosed = QStringLiteral("closed");

// BLAKE2b: a cryptographic digest, and among Qt's the fastest (several times SHA-256 here),
// which matters because the project file and the working copy are read whole at every open
// and save.
constexpr QCryptographicHash::Algorithm kAlgorithm = QCryptographicHash::Blake2b_256;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Doubles the inner quotes to make an SQL identifier, so a"b becomes "a""b".
QString quoted(QString name)
{
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Sets (a null value: removes) the given entries in one transaction, creating the table when
// the copy has none yet.
bool write(db::Connection &connection, const QList<QPair<QString, QString>> &entries, QString *error)
{
    if (!connection.isOpen()) {
        setError(error, QStringLiteral("数据库没有打开"));
        return false;
    }
    db::Transaction transaction(connection);
    if (!transaction.isActive()) {
        setError(error, transaction.lastError());
        return false;
    }
    // The table is created inside the same transaction as the entries, so a first write on a new
    // copy needs no separate step.
    if (!connection.exec(QStringLiteral("create table if not exists %1 (Name text primary key, Value text)")
                             .arg(WorkingCopyState::kTable))) {
        setError(error, connection.lastError());
        return false;
    }
    for (const auto &[name, value] : entries) {
        // A null QString deletes the row, but an empty non-null string is stored as an empty
        // value.
        const bool ok = value.isNull()
                            ? connection.exec(QStringLiteral("delete from %1 where Name = :name")
                                                  .arg(WorkingCopyState::kTable),
                                              {{"name", name}})
                            : connection.exec(QStringLiteral("insert or replace into %1 (Name, Value) "
                                                             "values (:name, :value)")
                                                  .arg(WorkingCopyState::kTable),
                                              {{"name", name}, {"value", value}});
        if (!ok) {
            setError(error, connection.lastError());
            return false;
        }
    }
    if (!transaction.commit()) {
        setError(error, transaction.lastError());
        return false;
    }
    return true;
}

QString hex(const QByteArray &digest)
{
    return QString::fromLatin1(digest.toHex());
}

// Hashes the 8 bytes of n in the machine's byte order.
void addNumber(QCryptographicHash &hash, qint64 n)
{
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(&n), sizeof n));
}

// The length prefix keeps the boundaries in the digest, so the pieces ("ab", "c") and ("a", "bc")
// hash differently.
void addBytes(QCryptographicHash &hash, QByteArrayView bytes)
{
    addNumber(hash, bytes.size());
    hash.addData(bytes);
}

} // namespace

WorkingCopyState::Record WorkingCopyState::read(db::Connection &connection)
{
    Record record;
    // A closed connection, a missing table or a failed prepare all give present = false with every
    // other field at its default.
    if (!connection.isOpen() || !connection.tableExists(kTable))
        return record;
    db::Statement q = connection.prepare(QStringLiteral("select Name, Value from %1").arg(kTable));
    if (!q.isValid())
        return record;
    record.present = true;
    while (q.next()) {
        const QString name = q.text(0);
        const QString value = q.text(1);
        // The value is decoded as hex for every row, but the result is used only for the two
        // digest names; names this code does not know are skipped.
        const QByteArray digest = QByteArray::fromHex(value.toLatin1());
        if (name == kState)
            record.open = value == kOpen;
        else if (name == kProjectFile)
            record.projectFile = value;
        else if (name == kProject)
            record.projectDigest = digest;
        else if (name == kPendingProject)
            record.pendingProjectDigest = digest;
        else if (name == kIdentity)
            record.projectIdentity = FileIdentity::fromText(value);
    }
    // An error while stepping makes the whole record absent, even though some fields may already
    // be filled.
    if (q.hasError())
        record.present = false;
    return record;
}

bool WorkingCopyState::markOpened(db::Connection &connection, const QString &projectFile,
                                  const QByteArray &projectDigest, QString *error,
                                  const FileIdentity &identity)
{
    // The path is stored in absolute form because trustedDigestOf compares against the absolute
    // form. Clearing the pending digest here drops a save that never finished. An invalid identity
    // removes any stored identity.
    return write(connection,
                 {{kState, kOpen},
                  {kProjectFile, QFileInfo(projectFile).absoluteFilePath()},
                  {kProject, hex(projectDigest)},
                  {kPendingProject, QString()},
                  {kIdentity, identity.isValid() ? identity.toText() : QString()}},
                 error);
}

bool WorkingCopyState::markSaving(db::Connection &connection, const QByteArray &projectDigest,
                                  QString *error)
{
    return write(connection, {{kPendingProject, hex(projectDigest)}}, error);
}

bool WorkingCopyState::markSaved(db::Connection &connection, QString *error, const FileIdentity &identity)
{
    // The pending digest must already be recorded by markSaving. Without it nothing is written and
    // false is returned.
    const Record record = read(connection);
    if (record.pendingProjectDigest.isEmpty()) {
        setError(error, QStringLiteral("没有待完成的保存"));
        return false;
    }
    return write(connection,
                 {{kProject, hex(record.pendingProjectDigest)},
                  {kPendingProject, QString()},
                  {kIdentity, identity.isValid() ? identity.toText() : QString()}},
                 error);
}

bool WorkingCopyState::dropPending(db::Connection &connection, QString *error)
{
    return write(connection, {{kPendingProject, QString()}}, error);
}

bool WorkingCopyState::markReopened(db::Connection &connection, QString *error)
{
    return write(connection, {{kState, kOpen}}, error);
}

bool WorkingCopyState::markClosed(db::Connection &connection, QString *error)
{
    return write(connection, {{kState, kClosed}}, error);
}

bool WorkingCopyState::dropFrom(db::Connection &connection, QString *error)
{
    // This runs as a single statement, outside write and its transaction.
    if (!connection.exec(QStringLiteral("drop table if exists %1").arg(kTable))) {
        setError(error, connection.lastError());
        return false;
    }
    return true;
}

QByteArray WorkingCopyState::contentDigest(db::Connection &connection, QString *error)
{
    if (!connection.isOpen()) {
        setError(error, QStringLiteral("数据库没有打开"));
        return {};
    }
    QCryptographicHash hash(kAlgorithm);
    // The schema first: every object but the record's own table and its index.
    QStringList tables;
    {
        // Ordering by type and name makes the digest independent of the order in which objects
        // were created. Filtering on tbl_name also leaves out the index belonging to the record's
        // own table.
        db::Statement schema = connection.prepare(QStringLiteral(
            "select type, name, tbl_name, sql from sqlite_master where tbl_name <> :own "
            "order by type, name"));
        if (!schema.isValid() || !schema.bind(QStringLiteral("own"), kTable)) {
            setError(error, connection.lastError());
            return {};
        }
        while (schema.next()) {
            for (int i = 0; i < 4; ++i)
                addBytes(hash, schema.text(i).toUtf8());
            // Internal sqlite_ tables count only through their schema row; their rows are not
            // hashed.
            if (schema.text(0) == QStringLiteral("table")
                && !schema.text(1).startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive))
                tables << schema.text(1);
        }
        if (schema.hasError()) {
            setError(error, schema.lastError());
            return {};
        }
    }
    for (const QString &table : std::as_const(tables)) {
        // The table name goes in before its rows, so a row cannot count as belonging to the
        // neighbouring table.
        addBytes(hash, table.toUtf8());
        db::Statement rows = connection.prepare(
            QStringLiteral("select * from %1 order by rowid").arg(quoted(table)));
        // A table without rowids (we never make one) is read in its key's order.
        if (!rows.isValid())
            rows = connection.prepare(QStringLiteral("select * from %1").arg(quoted(table)));
        if (!rows.isValid()) {
            setError(error, connection.lastError());
            return {};
        }
        while (rows.next()) {
            // Hashing the column count first keeps rows of different widths apart.
            addNumber(hash, rows.columnCount());
            for (int i = 0; i < rows.columnCount(); ++i) {
                const auto type = rows.type(i);
                // The type tag goes in before the value, so the integer 1 and the text "1" give
                // different digests.
                addNumber(hash, qint64(type));
                switch (type) {
                case db::Statement::FieldType::Null:
                    break;
                case db::Statement::FieldType::Integer:
                    addNumber(hash, rows.integer(i));
                    break;
                case db::Statement::FieldType::Real: {
                    const double value = rows.real(i);
                    // A real is hashed by its bit pattern, so 0.0 and -0.0 differ and no rounding
                    // happens.
                    qint64 bits = 0;
                    std::memcpy(&bits, &value, sizeof bits);
                    addNumber(hash, bits);
                    break;
                }
                case db::Statement::FieldType::Text:
                case db::Statement::FieldType::Blob:
                    // Text and blobs are both hashed as raw bytes; the type tag added above keeps
                    // them apart.
                    addBytes(hash, rows.blobView(i));
                    break;
                }
            }
        }
        if (rows.hasError()) {
            setError(error, rows.lastError());
            return {};
        }
    }
    return hash.result();
}

QByteArray WorkingCopyState::Record::trustedDigestOf(const QString &projectFile) const
{
    // Returns the recorded digest only when the record is present, holds both a digest and a valid
    // identity, and names this same absolute path. In every other case an empty result tells the
    // caller to hash the file.
    if (!present || projectDigest.isEmpty() || !projectIdentity.isValid()
        || this->projectFile != QFileInfo(projectFile).absoluteFilePath())
        return {};
    // The identity is taken from the file now and compared to the recorded one; any difference
    // means the file must be read again.
    return FileIdentity::of(projectFile) == projectIdentity ? projectDigest : QByteArray();
}

// Uses the same algorithm as fileDigest, so a digest built while writing can be compared with one
// read from disk.
WorkingCopyState::FileDigest::FileDigest() : mHash(kAlgorithm) {}

QByteArray WorkingCopyState::fileDigest(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return {};
    }
    QCryptographicHash hash(kAlgorithm);
    // addData reads the device to its end and returns false on a read error.
    if (!hash.addData(&file)) {
        setError(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return {};
    }
    return hash.result();
}

} // namespace lumora
