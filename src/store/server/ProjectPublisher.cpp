#include "store/server/ProjectPublisher.h"

namespace lumora::store::server {

// Placeholder until publishing is built: every call fails with a message.
namespace {
const QString kNotBuilt = QStringLiteral("本程序还不能使用服务器工程");

bool notBuilt(QString *error)
{
    if (error)
        *error = kNotBuilt;
    return false;
}
} // namespace

bool ProjectPublisher::publish(const QString &, const QString &, db::Connection &, const QString &,
                               const TransferProgress &, ServerProjectInfo *, QString *error)
{
    return notBuilt(error);
}

bool ProjectTakeHome::write(db::Connection &, const QString &, const QString &,
                            const TransferProgress &, QString *error)
{
    return notBuilt(error);
}

} // namespace lumora::store::server
