#include "platform/db/NodeIdLock.h"

#include "platform/db/Connection.h"

namespace lumora::db {

bool lockNodeIds(Connection &project, QString *error)
{
    if (!project.isServer())
        return true;
    // The single 64-bit key space of advisory locks, apart from the two-key one of table locks.
    if (project.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(:key, 0))"),
                     {{"key", QStringLiteral("lumora-node-ids:") + project.schema()}}))
        return true;
    if (error)
        *error = project.lastError();
    return false;
}

} // namespace lumora::db
