#pragma once

#include "platform/db/ServerAddress.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

struct pg_conn;
struct pg_result;

namespace lumora::db {

// The PostgreSQL side of a server connection: the libpq session, its address and project
// schema. Only Connection and Statement use it (implemented in db/pg).
class ServerSession
{
public:
    ServerSession() = default;
    ~ServerSession();
    ServerSession(const ServerSession &) = delete;
    ServerSession &operator=(const ServerSession &) = delete;

    ServerAddress address;
    QString schema;
    bool readOnly = false;
    pg_conn *conn = nullptr;
    // The last failure was the loss of the connection.
    bool lost = false;
    // The last failure came from the schema gate (objects we never make in the schema).
    bool foreign = false;
    // Counters the file engine keeps and callers read.
    qint64 lastInsertRowId = 0;
    int changes = 0;
    qint64 totalChanges = 0;
    qint64 dataVersion = 0;
    // The savepoint that began the outermost transaction: the server has no savepoint outside
    // a transaction, so it is BEGIN, its release COMMIT and its rollback ROLLBACK.
    QByteArray outerSavepoint;
    // Each statement of an explicit transaction runs under a savepoint of its own, so that a
    // failed one has no effect and the transaction goes on, as on a file. Off while a
    // transaction that is given up as a whole runs (Transaction::Failure::WholeTransaction).
    bool statementSavepoints = true;

    // Connects with `address` (and its password), sets the session up for `schema` and runs
    // the server schema gate on it. False with `error` and `code` set on failure.
    bool connect(QString *error, int *code);
    void disconnect();
    // True while a transaction is open on the server (also one a failed command aborted).
    bool inTransaction() const;
    // How long one statement may run on the server (the connection's step budget).
    void setStatementTimeout(qint64 milliseconds);
    // Runs one command without parameters (the savepoints of Transaction among them).
    bool execPlain(const QByteArray &sql, QString *error, int *code);
    // Runs `sql` as one simple query; the result when it succeeded, else null with `error`.
    pg_result *query(const QByteArray &sql, const QString &context, QString *error, int *code);

    // Runs one step of a statement (its preparation, or a run): the `count` commands `send`
    // queues with libpq's PQsend... functions, in one round trip (pipeline mode), and hands
    // back each command's result in `results` (the caller clears them). Inside an explicit
    // transaction, unless `unguarded`, they run under the statement's own savepoint
    // (SAVEPOINT before, RELEASE after, in the same round trip); when one fails, the
    // transaction is rolled back to the savepoint and goes on, as on a file. False, with
    // `error` and `code` for the first command that failed (`sql` named in it), when any
    // failed; `results` is then empty.
    bool runStatement(int count, const std::function<bool(pg_conn *)> &send, bool unguarded,
                      const QString &sql, QList<pg_result *> *results, QString *error, int *code);

    // A Chinese message for a failed command: `context`, the server's name, the reason and the
    // server's own words on a second line; `code` gets the file engine's code of the same
    // meaning (busy for a conflict the caller may retry, constraint, interrupt, ...).
    // `result` may be null (a failure of the connection).
    QString failure(const QString &context, const pg_result *result, int *code,
                    const QString &sql = QString());

    // A name for a new prepared statement, and the names of statements no longer used (their
    // removal on the server waits for a moment when the session is not in a failed transaction).
    QByteArray newStatementName();
    void releaseStatement(const QByteArray &name);
    void flushReleased();

private:
    qint64 mStatementCounter = 0;
    QList<QByteArray> mReleased;
};

} // namespace lumora::db
