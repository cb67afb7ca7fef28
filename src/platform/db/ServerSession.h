#pragma once

#include "platform/db/ServerAddress.h"

#include <QByteArray>
#include <QList>
#include <QString>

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

    // Around one statement (its preparation or its run) inside an explicit transaction:
    // beginStatement makes the statement's savepoint (`guarded` says whether it did; false with
    // `error` when it could not), endStatement releases it, or after a failure rolls the
    // statement back to it so that the transaction goes on. endStatement is false, with
    // `error`, when the savepoint could not be released (the statement then counts as failed).
    bool beginStatement(bool *guarded, QString *error, int *code);
    bool endStatement(bool failed, QString *error, int *code);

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
