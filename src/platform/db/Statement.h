#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QDateTime;

struct sqlite3_stmt;

namespace lumora::db {

class Connection;
class ServerStatement;

// One named value for a statement parameter. The name is given with or without the leading ':'
// and is matched without regard to case.
//
// Values map to SQLite types as follows: QString → text (a null QString is an empty text),
// integers → integer, bool → integer -1 / 0 (the yes/no convention of our tables), double →
// real, QByteArray → blob, QDateTime → text "yyyy-MM-dd hh:mm:ss", QDate → text "yyyy-MM-dd",
// an invalid QVariant (or std::nullptr_t) → NULL.
struct Binding {
    Binding(const char *name, QVariant value)
        : name(QString::fromLatin1(name)), value(std::move(value)) {}
    Binding(QString name, QVariant value) : name(std::move(name)), value(std::move(value)) {}
    QString name;
    QVariant value;
};
using Bindings = QList<Binding>;

// The text form in which date-times are stored.
QString dateTimeText(const QDateTime &when);

// One prepared statement on a Connection.
//
// Parameters are bound by name (text, integer, double, blob, NULL). exec() runs a statement to
// its end; next() steps through the rows of a query, after which the fields of the current row
// are read by index or by column name (without regard to case, as our tables were always
// addressed). Reading a field that does not exist gives a null value and sets an error; reading
// never fails otherwise, whatever a file holds.
//
// A statement is tied to its connection: closing the connection finalizes it, after which it is
// invalid. Movable, not copyable.
class Statement
{
public:
    enum class FieldType { Null, Integer, Real, Text, Blob };

    Statement() = default;
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isValid() const { return mStmt != nullptr || mServer != nullptr; }
    QString sql() const;

    // Binding: false when the statement has no parameter of that name (or binding failed).
    bool bind(const QString &name, const QVariant &value);
    bool bindText(const QString &name, const QString &value);
    bool bindInt(const QString &name, qint64 value);
    bool bindDouble(const QString &name, double value);
    bool bindBlob(const QString &name, const QByteArray &value);
    bool bindNull(const QString &name);
    bool bindAll(const Bindings &values);
    // Number of parameters and the name of parameter `index` (1-based, with its ':').
    int parameterCount() const;
    QString parameterName(int index) const;

    // Runs the statement to its end (for INSERT, UPDATE, DELETE, DDL). A query's rows are
    // skipped. False on failure.
    bool exec();
    // Steps to the next row: true when there is one; false at the end or on failure (then
    // hasError() is true).
    bool next();
    // Goes back to before the first row, keeping the bindings.
    bool reset();
    bool hasError() const { return mFailed; }
    QString lastError() const { return mLastError; }

    // Columns of the result.
    int columnCount() const { return int(mColumns.size()); }
    QString columnName(int index) const { return mColumns.value(index); }
    const QStringList &columnNames() const { return mColumns; }
    // Index of a column by name (case-insensitive); -1 when there is none.
    int columnIndex(const QString &name) const;
    bool hasColumn(const QString &name) const { return columnIndex(name) >= 0; }

    // Fields of the current row.
    FieldType type(int index) const;
    bool isNull(int index) const;
    QVariant value(int index) const;
    QString text(int index) const;
    qint64 integer(int index) const;
    double real(int index) const;
    QByteArray blob(int index) const;
    // The blob without a copy; valid until the next step, reset or finalization.
    QByteArrayView blobView(int index) const;

    bool isNull(const QString &column) const;
    QVariant value(const QString &column) const;
    QString text(const QString &column) const;
    qint64 integer(const QString &column) const;
    double real(const QString &column) const;
    QByteArray blob(const QString &column) const;

    // Finalizes the statement; it becomes invalid.
    void finalize();

private:
    friend class Connection;
    Statement(Connection *connection, sqlite3_stmt *stmt);
    // A statement of a server connection; takes ownership of `server`.
    Statement(Connection *connection, ServerStatement *server);
    void detach();
    bool fail(const QString &context, int code, bool withEngineMessage = true);
    int fieldIndex(const QString &column) const;
    bool validField(int index) const;
    QList<int> parameterIndexes(const QString &name) const;
    bool bindResolved(const QString &name, const QVariant &value);

    Connection *mConnection = nullptr;
    sqlite3_stmt *mStmt = nullptr;
    QStringList mColumns;
    bool mHasRow = false;
    bool mStepped = false; // stepped since the last reset
    bool mDone = false;    // the last step reached the end
    bool mFailed = false;
    mutable QString mLastError;
    // Bound blobs and texts are kept here so that SQLite can read them without a copy.
    QHash<int, QByteArray> mKeepAlive;
    // The statement of a server connection (owned; null for a file): the translated SQL, its
    // parameters and the current result.
    ServerStatement *mServer = nullptr;
};

} // namespace lumora::db
