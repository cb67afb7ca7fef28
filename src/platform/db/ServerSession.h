#pragma once

#include "platform/db/ServerAddress.h"

#include <QString>

namespace lumora::db {

// The PostgreSQL side of a server connection: the libpq session, its address and project
// schema. Only Connection and Statement use it.
class ServerSession
{
public:
    ServerAddress address;
    QString schema;
};

} // namespace lumora::db
