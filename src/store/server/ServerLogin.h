#pragma once

#include "platform/db/ServerAddress.h"

#include <QString>

#include <functional>

namespace lumora::db {
class Connection;
}

namespace lumora::store::server {

// Logging in to a team server. libpq first tries what it finds itself (~/.pgpass, the
// environment); only when the server then wants a password, or refuses the one given, is the
// user asked. The password lives in the address for the length of the command that asked for
// it and is never written anywhere.
class ServerLogin
{
public:
    // Asks the user for the password of the server named `serverName` ("host/database");
    // `retry` after the server refused one. False when the user gave up.
    using AskPassword = std::function<bool(const QString &serverName, bool retry, QString *password)>;

    // Opens `connection` on `address` in `schema` (the public schema when empty). When the
    // server wants a password, `ask` (may be empty) is asked for one, again after each refusal,
    // and a password that worked stays in `address.password`. False with `error` set to the
    // engine's message naming the server and the reason; `passwordWanted`, when given, says
    // whether the failure was the server asking for a password (or refusing it).
    static bool open(db::Connection &connection, db::ServerAddress &address, const QString &schema,
                     const AskPassword &ask, QString *error, bool *passwordWanted = nullptr);

    // True when the last failure of `connection` was the server wanting a password or
    // refusing the one given.
    static bool wantsPassword(const db::Connection &connection);
};

} // namespace lumora::store::server
