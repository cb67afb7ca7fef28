/*
 * Wraps connection setup and integer queries so that failures reach the user as a message instead
 * of a return code. The two connection-string functions check that the file exists, store the path
 * and key on the connection, and open it with the default read-write mode. Each failure is shown
 * through Msg and returns false. queryIntOrReport narrows a 64-bit query result to int; on failure
 * or overflow it shows errorText and returns fallback.
 */
#include "platform/db/DatabaseHelpers.h"

#include "platform/MessageService.h"
#include "platform/db/Connection.h"

#include <QFileInfo>

#include <limits>

namespace lumora::db {

namespace {

const QString kNotFound = QStringLiteral("没找到文件:  ");

} // namespace

bool SetADOConnectionString(Connection *connection, const QString &AmdbDataSource,
                            bool AConnected, const QString &AmdbPassword)
{
    // The file is checked before the connection pointer, so a missing file is reported even when
    // connection is null.
    if (!QFileInfo(AmdbDataSource).isFile()) {
        Msg::error(QStringLiteral("提示: ") + kNotFound + AmdbDataSource);
        return false;
    }
    if (!connection) {
        Msg::error(QStringLiteral("Error in SetADOConnectionString"));
        return false;
    }
    connection->setDatabase(AmdbDataSource, AmdbPassword);
    // When AConnected is false, only the path and key are stored, so a wrong key or foreign file
    // goes unnoticed until a later open().
    if (AConnected && !connection->open()) {
        // A file that is not one of ours says so, with the reason; the rest is a connection
        // failure, with the engine's reason below the message.
        if (connection->isForeign())
            Msg::error(connection->lastError());
        else
            Msg::infoWindow(QStringLiteral(
                "Error1002,连接数据库时发生错误,这个错误是由于通常mdac驱动错误引起的!!!")
                            + QLatin1Char('\n') + connection->lastError());
        return false;
    }
    return true;
}

bool SetADOConnectionString1(Connection *connection, const QString &path,
                             const QString &password, bool connected)
{
    if (!QFileInfo(path).isFile()) {
        Msg::box(kTitleHint, kNotFound + path, MsgIcon::Error);
        return false;
    }
    if (!connection) {
        Msg::error(QStringLiteral("Error in SetADOConnectionString1"));
        return false;
    }
    connection->setDatabase(path, password);
    // Unlike SetADOConnectionString, this always opens the file, so the key and schema gate are
    // tested even when connected is false; the connection is closed afterwards.
    if (!connection->open()) {
        if (connection->isForeign())
            Msg::error(connection->lastError());
        else
            Msg::infoWindow(QStringLiteral(
                "Error1003,连接数据库时发生错误,这个错误通常是由于mdac驱动错误引起的!!")
                            + QLatin1Char('\n') + connection->lastError());
        return false;
    }
    if (!connected)
        connection->close();
    return true;
}

bool TableExists(const QString &name, Connection *connection)
{
    return connection && connection->isOpen() && connection->tableExists(name);
}

int queryIntOrReport(const QString &sql, Connection *query, const Bindings &values,
                     const QString &errorText, int fallback)
{
    bool ok = false;
    qint64 result = 0;
    // With a null query, ok stays false, so errorText is shown and fallback is returned.
    if (query)
        result = query->queryInt(sql, values, 0, &ok);
    // Node IDs and sort numbers are 32-bit; a file holding larger values is not ours.
    if (ok && (result < std::numeric_limits<int>::min()
               || result > std::numeric_limits<int>::max()))
        ok = false;
    // For example, a result of 3000000000 exceeds INT_MAX and takes this path, while no row gives
    // 0 with ok true and no message.
    if (!ok) {
        Msg::error(errorText);
        return fallback;
    }
    return int(result);
}

int GetMaxId(const QString &sql, Connection *query, const Bindings &values)
{
    return queryIntOrReport(sql, query, values, QStringLiteral("Error in  getMaxid"), 0);
}

} // namespace lumora::db
