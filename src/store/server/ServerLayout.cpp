#include "store/server/ServerLayout.h"

namespace lumora::store::server {

// Placeholder until the server layout is built: every call fails with a message.
namespace {
const QString kNotBuilt = QStringLiteral("本程序还不能使用服务器工程");

bool notBuilt(QString *error)
{
    if (error)
        *error = kNotBuilt;
    return false;
}
} // namespace

bool ServerLayout::init(db::Connection &, QString *error) { return notBuilt(error); }
bool ServerLayout::check(db::Connection &, QString *error) { return notBuilt(error); }
bool ServerLayout::checkProject(db::Connection &, QString *error) { return notBuilt(error); }
QString ServerLayout::schemaName(const QString &projectId) { return QStringLiteral("lumora_p_") + projectId; }
QList<ServerProjectInfo> ServerLayout::projects(db::Connection &, bool *ok, QString *error)
{
    const bool done = notBuilt(error);
    if (ok)
        *ok = done;
    return {};
}

} // namespace lumora::store::server
