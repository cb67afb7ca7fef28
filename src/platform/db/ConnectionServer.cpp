#include "platform/db/Connection.h"

#include "platform/db/ServerSession.h"

namespace lumora::db {

// Server connections. This build has no server engine yet: every attempt fails with a message.

bool Connection::openServer(const ServerAddress &server, const QString &schema, OpenMode mode)
{
    Q_UNUSED(schema);
    Q_UNUSED(mode);
    close();
    setErrorText(QStringLiteral("不能连接服务器 %1: 本程序还不能连接服务器").arg(server.displayName()), 1);
    return false;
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
    Q_UNUSED(channel);
    return false;
}

int Connection::notificationSocket() const
{
    return -1;
}

QList<Connection::Notification> Connection::takeNotifications()
{
    return {};
}

int Connection::serverSessionId() const
{
    return 0;
}

bool Connection::connectionLost() const
{
    return false;
}

bool Connection::reconnect()
{
    return false;
}

} // namespace lumora::db
