/*
 * Runs the server-init command. It parses the connection string into an address, opens a server
 * connection and notes whether a current layout was already there. It then lets ServerLayout::init
 * create whatever is missing and prints which of the two cases happened. Each failure writes one
 * message to err and returns 1.
 */
#include "store/server/ServerInitCommand.h"

#include "platform/db/Connection.h"
#include "platform/db/ServerAddress.h"
#include "store/server/ServerLayout.h"

#include <QTextStream>

namespace lumora::store::server {

int ServerInitCommand::run(const QString &conninfo, QTextStream &out, QTextStream &err)
{
    QString error;
    const db::ServerAddress address = db::ServerAddress::fromConninfo(conninfo, &error);
    if (!address.isValid()) {
        err << QStringLiteral("连接字符串不能使用: %1").arg(error.isEmpty() ? conninfo : error) << Qt::endl;
        return 1;
    }
    db::Connection server;
    if (!server.openServer(address)) {
        err << server.lastError() << Qt::endl;
        return 1;
    }
    // check runs before init with no error sink, only to choose the final wording. init itself
    // accepts both a missing and a current layout.
    const bool existed = ServerLayout::check(server, nullptr);
    if (!ServerLayout::init(server, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    out << (existed ? QStringLiteral("服务器 %1 上已有工程布局 (版本 %2), 没有改动.")
                    : QStringLiteral("已在服务器 %1 上建立工程布局 (版本 %2)."))
                   .arg(address.displayName())
                   .arg(kServerLayoutVersion)
        << Qt::endl;
    return 0;
}

} // namespace lumora::store::server
