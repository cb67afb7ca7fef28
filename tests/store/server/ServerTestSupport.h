#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ServerAddress.h"

#include "PgTestServer.h"

#include <QString>

#include <gtest/gtest.h>

namespace lumora::test {

// The address of a test database (the superuser over the Unix socket).
inline db::ServerAddress serverAddressOf(const PgTestDatabase &database)
{
    return db::ServerAddress::fromConninfo(database.conninfo());
}

// The installed sample project, as the build stages it.
inline QString sampleProjectFile()
{
    return QStringLiteral(LUMORA_STAGE_DIR "/User/示例工程.PST");
}

} // namespace lumora::test
