#pragma once

#include "platform/db/Statement.h"

#include <QSet>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace lumora::db {

// The cipher page size of every keyed file the program makes or opens. Files written with one
// page size cannot be read with another, so this is fixed once for all our databases.
inline constexpr int kCipherPageSize = 4096;

// One connection to a database file, encrypted with a key (SQLCipher) or plain when the key is
// empty.
//
// Opening checks the key at once by reading the schema: a wrong key, a plain file opened with a
// key, a damaged or foreign file all fail at open with a clear error, and the connection stays
// closed. Every file we read may come from someone else, so a connection runs only our own
// statements: cell sizes are checked on every read and triggers stored in a file never fire.
//
// Like an ADO connection, it can hold its file and key while closed (setDatabase) and be
// connected later (open()). Nothing here throws or shows a message: failures return false or an
// invalid statement, and lastError() says what went wrong.
class Connection
{
public:
    enum class OpenMode {
        ReadWrite, // the file must exist
        ReadOnly,  // the file must exist; nothing is ever written to it
        // Read-only, and the file is taken as unchanging while it is open: no lock is taken and
        // no journal is looked for or made beside it. For read-only commands, which read a
        // file where it lies instead of copying it first.
        Immutable,
        Create,    // the file is created when missing (a new empty database)
    };

    Connection() = default;
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Remembers the file and key for a later open(); closes the connection first.
    void setDatabase(const QString &path, const QString &key);
    QString path() const { return mPath; }
    QString key() const { return mKey; }

    // Opens the remembered file with the remembered key. True when the key was accepted and the
    // schema could be read; otherwise the connection is closed and lastError() says why.
    bool open(OpenMode mode = OpenMode::ReadWrite);
    // setDatabase(path, key) followed by open(mode).
    bool open(const QString &path, const QString &key, OpenMode mode = OpenMode::ReadWrite);
    // Finalizes every statement still prepared on this connection (they become invalid) and
    // closes the file. Harmless when closed.
    void close();
    bool isOpen() const { return mDb != nullptr; }
    bool isReadOnly() const { return mReadOnly; }

    // Prepares one statement. Table and column names may be formatted into `sql`; every value
    // goes through a named parameter (":name"). An invalid statement when preparing fails.
    Statement prepare(const QString &sql);
    // Prepares, binds and runs one statement to its end. False on any failure.
    bool exec(const QString &sql, const Bindings &values = {});
    // Runs a statement and returns the first field of its first row as an integer: `fallback`
    // when there is no row or the field is NULL. `ok` (when given) is false only on failure.
    qint64 queryInt(const QString &sql, const Bindings &values = {}, qint64 fallback = 0,
                    bool *ok = nullptr);

    // Names of the tables of the database (not views, not SQLite's own), in schema order.
    QStringList tableNames();
    // True when a table of that name exists, compared without regard to case.
    bool tableExists(const QString &table);
    // Column names of a table in order; empty when the table does not exist.
    QStringList columnNames(const QString &table);
    // True when the table has the column, compared without regard to case.
    bool columnExists(const QString &table, const QString &column);

    // Writes a compact copy of the whole database into a new file `targetPath`, encrypted with
    // `targetKey` (plain when empty) and the program's page size. The target must not exist;
    // a partly written target is removed on failure. Not allowed inside a transaction. The
    // source is only read; on a read-only connection the copy is written through a second,
    // private connection to the same file.
    bool exportTo(const QString &targetPath, const QString &targetKey);

    // Reads every page and checks the file's structure (a damaged page, a broken index). True
    // when the database is sound; otherwise lastError() holds the first problem found.
    bool quickCheck();

    // True while a transaction (or savepoint) is open.
    bool inTransaction() const;
    qint64 lastInsertRowId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;

    QString lastError() const { return mLastError; }
    // The SQLite result code of the last failure (0 when the last operation succeeded).
    int lastErrorCode() const { return mLastErrorCode; }

    sqlite3 *handle() const { return mDb; }

private:
    friend class Statement;
    friend class Transaction;

    void setError(const QString &context, int code);
    void setErrorText(const QString &text, int code);
    void clearError();
    void registerStatement(Statement *statement) { mStatements.insert(statement); }
    void unregisterStatement(Statement *statement) { mStatements.remove(statement); }
    bool execPlain(const char *sql);
    int nextSavepointNumber() { return ++mSavepointCounter; }

    sqlite3 *mDb = nullptr;
    QString mPath;
    QString mKey;
    bool mReadOnly = false;
    QString mLastError;
    int mLastErrorCode = 0;
    QSet<Statement *> mStatements;
    int mSavepointCounter = 0;
};

} // namespace lumora::db
