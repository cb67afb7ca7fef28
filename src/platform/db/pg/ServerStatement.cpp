/*
 * Runs one statement of a server connection. `prepare` translates the SQL and either keeps a query
 * the connection answers itself or prepares it on the server in one round trip; when the statement
 * returns rows it also records which server columns are visible. `bind` stores each parameter as
 * text, or as raw bytes for blobs. `execute` sends those values under the prepared name, updates
 * the session's change counts and last rowid, and keeps the result. `step` walks the rows, and the
 * typed readers turn the server's text forms into the file engine's kinds, so calls go prepare,
 * bind, execute, step, then read.
 */
#include "platform/db/pg/ServerStatement.h"

#include "platform/db/BoundValue.h"
#include "platform/db/Connection.h"
#include "platform/db/ServerSession.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QDate>
#include <QDateTime>

#include <cctype>
#include <cmath>
#include <memory>

namespace lumora::db {

namespace {

// Type OIDs of the server's built-in types.
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;

// Gives 0–15 for a hex digit and -1 for anything else; decodeHex treats -1 as a reason to reject
// the whole value.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// bytea in the server's hex output ("\x0a1b..."); an empty array for anything else.
QByteArray decodeHex(const char *data, int size)
{
    // The data must start with "\x" and have an even total size so that the digits pair up;
    // "\x0a1b" (size 6) gives the two bytes 0x0a 0x1b. An odd size or any non-hex digit gives an
    // empty array, the same as an empty bytea.
    if (size < 2 || data[0] != '\\' || data[1] != 'x' || size % 2 != 0)
        return {};
    QByteArray out(qsizetype((size - 2) / 2), Qt::Uninitialized);
    char *to = out.data();
    for (int i = 2; i < size; i += 2) {
        const int high = hexDigit(data[i]);
        const int low = hexDigit(data[i + 1]);
        if (high < 0 || low < 0)
            return {};
        *to++ = char(high << 4 | low);
    }
    return out;
}

// The leading number of a text, as the file engine reads a text as an integer ("12ab" → 12).
qint64 leadingInteger(const QByteArray &text)
{
    // Three tries in order: a whole integer; then a finite double truncated toward zero ("3.9" →
    // 3, "1e3" → 1000); then the sign and digits at the front ("12ab" → 12). Text with no digits,
    // such as "abc", parses an empty prefix and gives 0.
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    // Checking for a finite value sends "inf" and "nan" on to the prefix scan instead of
    // converting them.
    const double number = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(number))
        return qint64(number);
    qsizetype end = 0;
    const QByteArray t = text.trimmed();
    if (end < t.size() && (t.at(end) == '-' || t.at(end) == '+'))
        ++end;
    while (end < t.size() && t.at(end) >= '0' && t.at(end) <= '9')
        ++end;
    return t.left(end).toLongLong();
}

// Statements that begin, end or set up a transaction run unguarded: a savepoint around
// COMMIT or ROLLBACK would outlive the transaction it belonged to, and SET TRANSACTION must
// come first in its transaction and never in a savepoint.
bool controlsTransaction(const QByteArray &text)
{
    // Sixteen characters are enough to hold "SET TRANSACTION". The check after the match requires
    // a word boundary, so "END;" matches but "ENDING" does not.
    const QByteArray t = text.trimmed().left(16).toUpper();
    static const char *const words[] = {"BEGIN", "START", "COMMIT", "END", "ROLLBACK", "ABORT",
                                        "SAVEPOINT", "RELEASE", "PREPARE", "SET TRANSACTION"};
    for (const char *word : words) {
        const QByteArray w(word);
        if (t.startsWith(w) && (t.size() == w.size() || !std::isalnum(static_cast<unsigned char>(t.at(w.size())))))
            return true;
    }
    return false;
}

} // namespace

// Every parameter starts as a null in text format until bind gives it a value.
ServerStatement::ServerStatement(ServerSession *session, QString sql, pg::TranslatedSql translated)
    : mSession(session), mSql(std::move(sql)), mTranslated(std::move(translated))
{
    const int count = int(mTranslated.parameters.size());
    mValues.resize(count);
    mIsNull.fill(true, count);
    mIsBinary.fill(false, count);
}

// Only a statement prepared on the server has a name; locally answered statements have an empty
// one and release nothing.
ServerStatement::~ServerStatement()
{
    PQclear(mResult);
    if (!mName.isEmpty())
        mSession->releaseStatement(mName);
}

ServerStatement *ServerStatement::prepare(ServerSession *session, const QString &sql,
                                          QString *error, int *code)
{
    pg::TranslatedSql translated = pg::translateSql(sql);
    if (!translated.localQuery.isEmpty()) {
        static const QStringList answered = {QStringLiteral("pragma data_version"),
                                             QStringLiteral("pragma schema_version"),
                                             QStringLiteral("total_changes")};
        if (!answered.contains(translated.localQuery)) {
            *code = SQLITE_ERROR;
            *error = QStringLiteral("服务器工程不支持这个数据库命令（服务器 %1）\n%2")
                         .arg(session->address.displayName(), sql);
            return nullptr;
        }
        auto *statement = new ServerStatement(session, sql, translated);
        statement->mColumnNames << translated.localQuery.section(QLatin1Char(' '), -1);
        statement->mVisible << 0;
        return statement;
    }
    if (!session->conn) {
        *code = SQLITE_MISUSE;
        *error = QStringLiteral("数据库没有打开");
        return nullptr;
    }
    // The file engine tells the rowid of the last row inserted; the server says it when asked.
    bool returningRowid = false;
    // After trailing semicolons are stripped, "INSERT INTO t VALUES (1);" becomes "INSERT INTO t
    // VALUES (1) RETURNING rowid". Because returnsRows stays false, no rows are described, and
    // execute reads the rowid instead of exposing it as a result.
    if (translated.isInsert && !translated.returnsRows) {
        QByteArray text = translated.text.trimmed();
        while (text.endsWith(';'))
            text.chop(1);
        translated.text = text + " RETURNING rowid";
        returningRowid = true;
    }
    // Prepared and described in one round trip; a statement the server refuses to prepare
    // fails alone inside a transaction, as on a file.
    const QByteArray name = session->newStatementName();
    // runStatement expects two results when describing and one otherwise; results.at(1) is then
    // the description.
    const bool describe = translated.returnsRows;
    QList<pg_result *> results;
    const bool prepared = session->runStatement(
        describe ? 2 : 1,
        [&](pg_conn *conn) {
            return PQsendPrepare(conn, name.constData(), translated.text.constData(), 0, nullptr) == 1
                   && (!describe || PQsendDescribePrepared(conn, name.constData()) == 1);
        },
        controlsTransaction(translated.text), sql, &results, error, code);
    if (!prepared)
        return nullptr;
    auto statement = std::unique_ptr<ServerStatement>(new ServerStatement(session, sql, translated));
    statement->mName = name;
    statement->mReturningRowid = returningRowid;
    if (describe) {
        const pg_result *described = results.at(1);
        const int fields = PQnfields(described);
        // For example, server fields (a, rowid, b) without an explicit rowid give the names [a, b]
        // and mVisible [0, 2].
        for (int i = 0; i < fields; ++i) {
            const QString column = QString::fromUtf8(PQfname(described, i));
            // The file engine's "*" never includes rowid; ours is a real column.
            if (!translated.namesRowid && column == QLatin1String("rowid"))
                continue;
            statement->mColumnNames << column;
            statement->mVisible << i;
        }
    }
    // The names have already been copied, so every result of the round trip can be freed. The
    // caller owns the returned statement.
    for (pg_result *result : std::as_const(results))
        PQclear(result);
    return statement.release();
}

QStringList ServerStatement::columns() const
{
    return mColumnNames;
}

bool ServerStatement::bind(int index, const QVariant &value, QString *error, int *code)
{
    // Indexes run from 1 to the parameter count.
    if (index < 1 || index > mValues.size()) {
        *code = SQLITE_RANGE;
        *error = QStringLiteral("数据库命令没有第 %1 个参数").arg(index);
        return false;
    }
    const int i = index - 1;
    // Both flags are cleared before the switch, so rebinding a blob slot with text drops the
    // binary format.
    mIsBinary[i] = false;
    mIsNull[i] = false;
    switch (boundKind(value)) {
    case BoundKind::Null:
        mIsNull[i] = true;
        mValues[i].clear();
        return true;
    case BoundKind::Blob:
        mValues[i] = value.toByteArray();
        mIsBinary[i] = true;
        break;
    case BoundKind::Integer:
        mValues[i] = QByteArray::number(boundInteger(value));
        break;
    case BoundKind::Real:
        // Seventeen significant digits let the double read back exactly on the server.
        mValues[i] = QByteArray::number(value.toDouble(), 'g', 17);
        break;
    case BoundKind::Text:
        mValues[i] = boundText(value).toUtf8();
        break;
    }
    // A value that is too large is refused, and the slot is left null so a later execute cannot
    // send it.
    if (mValues[i].size() > kMaxValueBytes) {
        mValues[i].clear();
        mIsNull[i] = true;
        *code = SQLITE_TOOBIG;
        *error = QStringLiteral("不能设置参数 %1：数据超出本程序的长度限制")
                     .arg(parameterName(index));
        return false;
    }
    return true;
}

bool ServerStatement::answerLocally(QString *error, int *code)
{
    Q_UNUSED(error);
    Q_UNUSED(code);
    const QString &q = mTranslated.localQuery;
    qint64 answer = 0;
    if (q == QLatin1String("pragma data_version")) {
        // Other clients change the project at any time and nothing tells this session: the
        // data counts as changed whenever asked, so no cache keeps what another client changed.
        answer = ++mSession->dataVersion;
    } else if (q == QLatin1String("total_changes")) {
        answer = mSession->totalChanges;
    }
    mLocalRows = {{QVariant(answer)}};
    mRowCount = 1;
    return true;
}

bool ServerStatement::execute(QString *error, int *code)
{
    // Rows from the previous run are dropped first, so a failed run never leaves stale rows to
    // read.
    reset();
    if (!mTranslated.localQuery.isEmpty())
        return answerLocally(error, code);
    if (!mSession->conn) {
        *code = SQLITE_MISUSE;
        *error = QStringLiteral("数据库没有打开");
        return false;
    }
    const int count = int(mValues.size());
    QList<const char *> values(count);
    QList<int> lengths(count);
    QList<int> formats(count);
    for (int i = 0; i < count; ++i) {
        // libpq reads a null pointer as SQL NULL, so an empty but non-null value points at a
        // static zero byte instead.
        static const char empty = 0;
        values[i] = mIsNull.at(i) ? nullptr
                                   : (mValues.at(i).isEmpty() ? &empty : mValues.at(i).constData());
        lengths[i] = int(mValues.at(i).size());
        // Format 1 sends blob bytes raw; libpq uses the lengths only for these binary values.
        formats[i] = mIsBinary.at(i) ? 1 : 0;
    }
    // Inside a transaction the statement runs under a savepoint: when it fails, it alone is
    // undone and the transaction goes on, as on a file.
    QList<pg_result *> results;
    if (!mSession->runStatement(
            1,
            [&](pg_conn *conn) {
                return PQsendQueryPrepared(conn, mName.constData(), count, values.constData(),
                                           lengths.constData(), formats.constData(), 0) == 1;
            },
            controlsTransaction(mTranslated.text), mSql, &results, error, code))
        return false;
    pg_result *result = results.first();
    mSession->lost = false;
    const QByteArray command = PQcmdStatus(result);
    // PQcmdTuples gives the row count as text, for example "3" for "INSERT 0 3". Only these three
    // commands change the counters.
    if (command.startsWith("INSERT") || command.startsWith("UPDATE") || command.startsWith("DELETE")) {
        mSession->changes = QByteArray(PQcmdTuples(result)).toInt();
        mSession->totalChanges += mSession->changes;
    }
    // Nothing from the RETURNING result is kept, so step returns false at once, as it does after
    // an insert on a file.
    if (mReturningRowid) {
        // The last row's rowid, as the file engine tells it; unchanged when nothing was inserted.
        const int rows = PQntuples(result);
        if (rows > 0 && !PQgetisnull(result, rows - 1, 0))
            mSession->lastInsertRowId = QByteArray(PQgetvalue(result, rows - 1, 0)).toLongLong();
        PQclear(result);
        return true;
    }
    // A value longer than the file engine would read is refused here as there.
    const int rows = PQntuples(result);
    const int fields = PQnfields(result);
    for (int f = 0; f < fields; ++f) {
        // Text-form bytea is "\x" plus two hex digits per byte, so 2·max+2 characters decode to at
        // most the byte limit.
        const qint64 limit = PQftype(result, f) == kBytea ? 2LL * kMaxValueBytes + 2 : kMaxValueBytes;
        for (int r = 0; r < rows; ++r) {
            if (PQgetlength(result, r, f) > limit) {
                PQclear(result);
                *code = SQLITE_TOOBIG;
                *error = QStringLiteral("读取数据时发生错误：数据超出本程序的长度限制（服务器 %1）\n%2")
                             .arg(mSession->address.displayName(), mSql);
                return false;
            }
        }
    }
    // The statement owns the result until reset, the next execute or the destructor.
    mResult = result;
    mRowCount = rows;
    return true;
}

bool ServerStatement::step()
{
    // mRow starts at -1, so the first step moves it to row 0. It stops at mRowCount, so every step
    // after the end keeps returning false. The blob cache is keyed only by column, which is why it
    // is cleared on each row.
    mDecoded.clear();
    if (mRow < mRowCount)
        ++mRow;
    return mRow < mRowCount;
}

void ServerStatement::reset()
{
    PQclear(mResult);
    mResult = nullptr;
    mLocalRows.clear();
    mRow = -1;
    mRowCount = 0;
    mDecoded.clear();
}

bool ServerStatement::hasRow() const
{
    return mRow >= 0 && mRow < mRowCount;
}

bool ServerStatement::fieldNull(int column) const
{
    // A column outside the visible range, or reading with no current row, counts as null, so every
    // reader then gives empty or zero.
    if (!hasRow() || column < 0 || column >= mVisible.size())
        return true;
    // In local rows, an invalid QVariant stands for null.
    if (!mLocalRows.isEmpty())
        return !mLocalRows.at(mRow).value(column).isValid();
    return PQgetisnull(mResult, mRow, serverColumn(column)) != 0;
}

QByteArray ServerStatement::rawField(int column) const
{
    if (fieldNull(column))
        return {};
    if (!mLocalRows.isEmpty())
        return mLocalRows.at(mRow).value(column).toString().toUtf8();
    const int f = serverColumn(column);
    // The view does not copy; its bytes belong to mResult and stay valid only until reset or the
    // next execute.
    return QByteArray::fromRawData(PQgetvalue(mResult, mRow, f), PQgetlength(mResult, mRow, f));
}

Statement::FieldType ServerStatement::type(int column) const
{
    if (fieldNull(column))
        return Statement::FieldType::Null;
    // Every local answer is an integer.
    if (!mLocalRows.isEmpty())
        return Statement::FieldType::Integer;
    switch (PQftype(mResult, serverColumn(column))) {
    case kBool:
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return Statement::FieldType::Integer;
    case kFloat4:
    case kFloat8:
        return Statement::FieldType::Real;
    // "10" reads as an integer, while "2.5" and "NaN" read as reals.
    case kNumeric: {
        // sum() and avg() of integers are numeric: a whole number stays an integer.
        const QByteArray text = rawField(column);
        return text.contains('.') || text.contains('e') || text.contains('N')
                   ? Statement::FieldType::Real
                   : Statement::FieldType::Integer;
    }
    case kBytea:
        return Statement::FieldType::Blob;
    default:
        return Statement::FieldType::Text;
    }
}

QString ServerStatement::text(int column) const
{
    switch (type(column)) {
    case Statement::FieldType::Null:
        return QString();
    case Statement::FieldType::Blob: {
        // The decoded bytes are read as UTF-8.
        const QByteArrayView bytes = blobView(column);
        return QString::fromUtf8(bytes.data(), bytes.size());
    }
    case Statement::FieldType::Integer:
        return QString::number(integer(column));
    default:
        return QString::fromUtf8(rawField(column));
    }
}

qint64 ServerStatement::integer(int column) const
{
    const QByteArray raw = rawField(column);
    // Both null and an empty text give 0.
    if (raw.isEmpty())
        return 0;
    if (!mLocalRows.isEmpty())
        return mLocalRows.at(mRow).value(column).toLongLong();
    const Oid oid = PQftype(mResult, serverColumn(column));
    // The server's text form of a boolean is "t" or "f".
    if (oid == kBool)
        return raw == "t" ? 1 : 0;
    // A blob uses the leading number of its decoded bytes, so the bytes "42x" give 42.
    if (oid == kBytea) {
        const QByteArrayView bytes = blobView(column);
        return leadingInteger(QByteArray(bytes.data(), bytes.size()));
    }
    return leadingInteger(raw);
}

double ServerStatement::real(int column) const
{
    const QByteArray raw = rawField(column);
    if (raw.isEmpty())
        return 0.0;
    // Booleans go through integer, so "t" gives 1.0 and not the result of parsing the letter.
    if (!mLocalRows.isEmpty() || PQftype(mResult, serverColumn(column)) == kBool)
        return double(integer(column));
    bool ok = false;
    const double number = raw.trimmed().toDouble(&ok);
    // Text that is not a whole number falls back to its prefix: "12abc" gives 12.0.
    return ok ? number : double(leadingInteger(raw));
}

QByteArrayView ServerStatement::blobView(int column) const
{
    if (fieldNull(column))
        return {};
    // A non-bytea column hands out its text bytes as they are; a local row gives an empty view.
    if (!mLocalRows.isEmpty() || PQftype(mResult, serverColumn(column)) != kBytea) {
        // A text or number read as a blob: its bytes, as the file engine gives them.
        const int f = serverColumn(column);
        if (!mLocalRows.isEmpty())
            return {};
        return QByteArrayView(PQgetvalue(mResult, mRow, f), PQgetlength(mResult, mRow, f));
    }
    // Each bytea is decoded only once per row. The view points into the cached array, which stays
    // alive until step, reset or execute clears the cache.
    auto found = mDecoded.constFind(column);
    if (found == mDecoded.constEnd()) {
        const int f = serverColumn(column);
        found = mDecoded.insert(column, decodeHex(PQgetvalue(mResult, mRow, f),
                                                  PQgetlength(mResult, mRow, f)));
    }
    return QByteArrayView(found->constData(), found->size());
}

QVariant ServerStatement::value(int column) const
{
    switch (type(column)) {
    case Statement::FieldType::Integer:
        return QVariant(integer(column));
    case Statement::FieldType::Real:
        return QVariant(real(column));
    case Statement::FieldType::Text:
        return QVariant(text(column));
    case Statement::FieldType::Blob: {
        const QByteArrayView bytes = blobView(column);
        return QVariant(QByteArray(bytes.data(), bytes.size()));
    }
    case Statement::FieldType::Null:
        break;
    }
    // Null, and any column that is out of range, gives an invalid QVariant.
    return QVariant();
}

} // namespace lumora::db
