#include "store/server/ServerLogin.h"

#include "platform/db/Connection.h"

#include <sqlite3.h>

namespace lumora::store::server {

bool ServerLogin::wantsPassword(const db::Connection &connection)
{
    // The engine reports a missing or refused password as an authorization failure; libpq's
    // own words ("no password supplied", "password authentication failed") or the engine's
    // ("密码") say the same where the code does not.
    if (connection.lastErrorCode() == SQLITE_AUTH)
        return true;
    const QString text = connection.lastError();
    return text.contains(QLatin1String("password"), Qt::CaseInsensitive)
           || text.contains(QStringLiteral("密码"));
}

bool ServerLogin::open(db::Connection &connection, db::ServerAddress &address, const QString &schema,
                       const AskPassword &ask, QString *error, bool *passwordWanted)
{
    if (passwordWanted)
        *passwordWanted = false;
    bool retry = !address.password.isEmpty();
    for (;;) {
        if (connection.openServer(address, schema))
            return true;
        const bool wanted = wantsPassword(connection);
        if (passwordWanted)
            *passwordWanted = wanted;
        if (error)
            *error = connection.lastError();
        QString entry;
        if (!wanted || !ask || !ask(address.displayName(), retry, &entry))
            return false;
        address.password = entry;
        retry = true;
    }
}

} // namespace lumora::store::server
