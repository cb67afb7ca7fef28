#include "store/server/ProjectPresence.h"

#include "platform/db/Connection.h"

namespace lumora::store::server {

QString ProjectPresence::goneText(const QString &server)
{
    return QStringLiteral("服务器 %1: 工程不存在或已被删除").arg(server);
}

QString ProjectPresence::goneMessage(db::Connection &project)
{
    if (!project.isServer() || project.schema().isEmpty() || project.inTransaction())
        return {};
    // A session that ended, or could not be made again, cannot be asked: a session of its own
    // in the same database is. A server that cannot be reached is the caller's to tell.
    db::Connection probe;
    db::Connection *asked = &project;
    if (!project.isOpen() || project.connectionLost()) {
        if (!probe.openServer(project.server()))
            return {};
        asked = &probe;
    }
    bool ok = false;
    const qint64 schemas = asked->queryInt(
        QStringLiteral("SELECT count(*) FROM pg_catalog.pg_namespace WHERE nspname = :schema"),
        {{"schema", project.schema()}}, 0, &ok);
    if (ok && schemas == 0)
        return goneText(project.server().displayName());
    return {};
}

} // namespace lumora::store::server
