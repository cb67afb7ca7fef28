#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ServerAddress.h"

#include "PgTestServer.h"

#include <QString>

namespace lumora::test {

// A fresh test database prepared for our projects (the setup statements run), an empty
// project schema in it, and a connection working in that schema as the superuser.
class ServerProject
{
public:
    // False with `error` set when any step fails.
    bool make(QString *error, const QString &schema = QStringLiteral("proj"));

    PgTestDatabase database;
    db::ServerAddress address;
    QString schema;
    db::Connection connection;
};

} // namespace lumora::test
