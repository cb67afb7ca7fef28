#include "platform/db/Connection.h"

#include "platform/db/ServerSession.h"

#include <libpq-fe.h>
#include <sqlite3.h>

namespace lumora::db {

// Server connections: the session lives in ServerSession (db/pg), statements in ServerStatement.
//
// A server connection also holds an empty in-memory database as its handle(): code written for
// files that asks the handle for a counter or sets a hook on it gets a harmless answer instead
// of a null pointer, and isOpen() means the same for both engines.

bool Connection::openServer(const ServerAddress &server, const QString &schema, OpenMode mode)
{
    close();
    clearError();
    mForeign = false;
    mPath.clear();
    mKey.clear();
    auto session = std::make_unique<ServerSession>();
    session->address = server;
    session->schema = schema;
    session->readOnly = mode == OpenMode::ReadOnly || mode == OpenMode::Immutable;
    QString error;
    int code = 0;
    if (!session->connect(&error, &code)) {
        mForeign = session->foreign;
        setErrorText(error, code);
        return false;
    }
    sqlite3 *placeholder = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &placeholder, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(placeholder);
        setErrorText(engineErrorText(QStringLiteral("不能打开服务器工程"), rc, QString()), rc);
        return false;
    }
    mDb = placeholder;
    mStepBudgetMs = kStepBudgetMs;
    mReadOnly = session->readOnly;
    mServer = std::move(session);
    return true;
}

bool Connection::isServer() const
{
    return mServer != nullptr;
}

ServerAddress Connection::server() const
{
    return mServer ? mServer->address : ServerAddress{};
}

QString Connection::schema() const
{
    return mServer ? mServer->schema : QString();
}

bool Connection::listen(const QString &channel)
{
    if (!mServer || !mServer->conn) {
        setErrorText(QStringLiteral("不能接收服务器通知：没有连接服务器"), SQLITE_MISUSE);
        return false;
    }
    char *name = PQescapeIdentifier(mServer->conn, channel.toUtf8().constData(),
                                    size_t(channel.toUtf8().size()));
    if (!name) {
        setErrorText(QStringLiteral("不能接收服务器通知：通道名 \"%1\" 无效").arg(channel),
                     SQLITE_MISUSE);
        return false;
    }
    const QByteArray sql = "LISTEN " + QByteArray(name);
    PQfreemem(name);
    return execPlain(sql.constData());
}

int Connection::notificationSocket() const
{
    return mServer && mServer->conn ? PQsocket(mServer->conn) : -1;
}

QList<Connection::Notification> Connection::takeNotifications()
{
    QList<Notification> arrived;
    if (!mServer || !mServer->conn)
        return arrived;
    // Reads whatever the socket holds without waiting; a broken connection shows at the next
    // command.
    if (!PQconsumeInput(mServer->conn) && PQstatus(mServer->conn) == CONNECTION_BAD)
        mServer->lost = true;
    while (PGnotify *notify = PQnotifies(mServer->conn)) {
        arrived.append({QString::fromUtf8(notify->relname), QString::fromUtf8(notify->extra),
                        notify->be_pid});
        PQfreemem(notify);
    }
    return arrived;
}

int Connection::serverSessionId() const
{
    return mServer && mServer->conn ? PQbackendPID(mServer->conn) : 0;
}

bool Connection::connectionLost() const
{
    return mServer && (mServer->lost || !mServer->conn || PQstatus(mServer->conn) == CONNECTION_BAD);
}

bool Connection::reconnect()
{
    if (!mServer) {
        setErrorText(QStringLiteral("不是服务器工程，不能重新连接"), SQLITE_MISUSE);
        return false;
    }
    // Statements prepared on the old session are gone with it: they become invalid.
    const QSet<Statement *> statements = mStatements;
    for (Statement *statement : statements)
        statement->detach();
    mStatements.clear();
    QString error;
    int code = 0;
    if (!mServer->connect(&error, &code)) {
        mServer->lost = true;
        setErrorText(error, code);
        return false;
    }
    if (mStepBudgetMs != kStepBudgetMs)
        mServer->setStatementTimeout(mStepBudgetMs);
    clearError();
    return true;
}

} // namespace lumora::db
