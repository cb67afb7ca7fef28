#pragma once

#include "platform/db/ServerAddress.h"
#include "platform/db/Statement.h"

#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3;

namespace lumora::db {

class ServerSession;

// The cipher page size of every keyed file the program makes or opens. Files written with one
// page size cannot be read with another, so this is fixed once for all our databases.
inline constexpr int kCipherPageSize = 4096;

// The longest text or blob a connection reads or writes (SQLITE_LIMIT_LENGTH). Our largest
// stored values are compressed documents: the engine's documents may inflate to 512 MiB
// (TStreamZip::kMaxDocumentSize) and compress at least 4 : 1, so 128 MiB leaves room for any
// document the engine accepts; real documents are a few kilobytes to a few megabytes.
inline constexpr int kMaxValueBytes = 128 * 1024 * 1024;
// The engine's heap for the whole process (sqlite3_hard_heap_limit64): one largest value, the
// copy a save makes of it, and the page caches.
inline constexpr qint64 kEngineHeapLimit = 3LL * kMaxValueBytes;
// How long one step of a statement may run before it is stopped (SQLITE_INTERRUPT). Saving and
// checking a whole file get more time in proportion to its size.
inline constexpr qint64 kStepBudgetMs = 5000;

// The message a file that is not one of ours gets when it is opened; the reason follows on
// the next line.
inline const QString kNotOurFile = QStringLiteral("打开的文件不是V4.0版本生成的文件!");

// One connection to a database file, encrypted with a key (SQLCipher 3 scheme, FORMAT.md) or
// plain when the key is empty.
//
// Opening checks the key at once by reading the schema: a wrong key, a plain file opened with a
// key, a damaged or foreign file all fail at open with a clear error, and the connection stays
// closed. Every file we read may come from someone else, so every connection is set up for
// untrusted input before the file is read: defensive mode (the schema cannot be written
// through), untrusted schema (functions with side effects never run from it), triggers and
// views off, cell sizes checked on every read, limits on value and statement length, columns
// and expression depth (applyLimits in the .cpp), a heap limit for the engine, and a step
// budget: a statement step running longer than kStepBudgetMs is stopped. Then the schema gate
// (SchemaGate) refuses a file holding any object we never make; such a file is "not ours"
// (isForeign(), kNotOurFile).
//
// Every error text (lastError()) is Chinese; the engine's own English words, when they help,
// follow on a second line.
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

    Connection();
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
    // True when the last open() refused the file as not one of ours (the schema gate).
    bool isForeign() const { return mForeign; }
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

    // Writes a compact copy of the whole database into a new file `targetPath` (VACUUM INTO),
    // encrypted with `targetKey` (plain when empty) in the program's scheme. The target must
    // not exist; a partly written target is removed on failure. Not allowed inside a
    // transaction. The source is only read, also from a read-only connection.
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

    // --- Team projects on a PostgreSQL server ---
    //
    // A connection talks either to a database file (everything above) or to a PostgreSQL
    // server (libpq), chosen by how it is opened. The same SQL runs on both: parameters, names,
    // types, upsert, LIMIT, blobs, rowid and the last insert ID are translated here, so nothing
    // above this layer learns which engine it talks to. File-only operations (exportTo,
    // quickCheck, handle()) fail or return null on a server connection.

    // Connects to `server` and works in the schema `schema` (one project) when given, else in
    // the database's public schema (the layout of the whole database). Runs the server schema
    // gate on the project schema. False with lastError() naming the server and the reason
    // (unreachable, password refused, ...) when it fails; the connection stays closed.
    bool openServer(const ServerAddress &server, const QString &schema = QString(),
                    OpenMode mode = OpenMode::ReadWrite);
    bool isServer() const;
    // The server and the project schema of a server connection (empty otherwise).
    ServerAddress server() const;
    QString schema() const;

    // Server notifications (LISTEN/NOTIFY). listen() subscribes this session to a channel;
    // notificationSocket() is the socket to watch (-1 when none) and takeNotifications()
    // returns, and forgets, what has arrived (it reads the socket without blocking).
    struct Notification {
        QString channel;
        QString payload;
        int senderPid = 0;
    };
    bool listen(const QString &channel);
    int notificationSocket() const;
    QList<Notification> takeNotifications();
    // The server's process ID of this session (0 when not a server connection): notifications
    // sent by this session carry it.
    int serverSessionId() const;

    // True when the last failure was the loss of the server connection (the server stopped,
    // the network went away). reconnect() connects again with the remembered address and
    // schema; statements prepared before become invalid.
    bool connectionLost() const;
    bool reconnect();

    // The time one step may run (kStepBudgetMs when 0 or less): a long but legitimate single
    // step, such as compacting a large file, gets more.
    void setStepBudget(qint64 milliseconds);

    // A message from an engine result code: `context`, the Chinese meaning of `code`, and the
    // engine's `detail` on a second line.
    static QString engineErrorText(const QString &context, int code, const QString &detail);

private:
    friend class Statement;
    friend class Transaction;

    void setError(const QString &context, int code, const QString &sql = QString());
    void setErrorText(const QString &text, int code);
    void clearError();
    void registerStatement(Statement *statement) { mStatements.insert(statement); }
    void unregisterStatement(Statement *statement) { mStatements.remove(statement); }
    bool execPlain(const char *sql);
    int nextSavepointNumber() { return ++mSavepointCounter; }
    bool failOpen(const QString &text, int code);
    // Called before every step of a statement: the step budget counts from here.
    void startStep();
    static int progressCallback(void *self);
    qint64 budgetForWholeFile() const;

    sqlite3 *mDb = nullptr;
    QString mPath;
    QString mKey;
    bool mReadOnly = false;
    QString mLastError;
    int mLastErrorCode = 0;
    QSet<Statement *> mStatements;
    int mSavepointCounter = 0;
    bool mForeign = false;
    QElapsedTimer mStepTimer;
    qint64 mStepBudgetMs = kStepBudgetMs;
    // The server session of a server connection; null for a file.
    std::unique_ptr<ServerSession> mServer;
};

} // namespace lumora::db
