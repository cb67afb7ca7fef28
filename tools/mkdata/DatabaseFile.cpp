#include "DatabaseFile.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lumora::mkdata {

bool replaceFile(const QString &temp, const QString &target, QString *error)
{
    QFile::remove(target);
    if (!QFile::rename(temp, target)) {
        *error = QStringLiteral("cannot replace %1").arg(target);
        QFile::remove(temp);
        return false;
    }
    return true;
}

bool writeDatabaseFile(const QString &target, store::ProjectSchema::Kind kind,
                       const std::function<bool(db::Connection &)> &write, QString *error)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString temp = target + QStringLiteral(".new");
    QFile::remove(temp);
    if (!store::ProjectSchema::createFile(temp, kind, error))
        return false;
    bool ok = false;
    {
        db::Connection c;
        if (!c.open(temp, db::kDatabasePassword)) {
            *error = c.lastError();
        } else {
            db::Transaction tx(c);
            ok = write(c);
            if (ok && !tx.commit()) {
                *error = c.lastError();
                ok = false;
            }
        }
    }
    if (!ok) {
        QFile::remove(temp);
        return false;
    }
    return replaceFile(temp, target, error);
}

} // namespace lumora::mkdata
