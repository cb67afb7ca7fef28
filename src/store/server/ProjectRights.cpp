#include "store/server/ProjectRights.h"

namespace lumora::store::server {

// Placeholder until rights are built: everything is allowed, no roles are made.
ProjectRights ProjectRights::query(db::Connection &, QString *) { return {true, true, true}; }

bool ProjectRights::createRoles(db::Connection &, const QString &, QString *error)
{
    if (error)
        *error = QStringLiteral("本程序还不能使用服务器工程");
    return false;
}

QString ProjectRights::roleName(const QString &schema, const QString &kind)
{
    return schema + QLatin1Char('_') + kind;
}

} // namespace lumora::store::server
