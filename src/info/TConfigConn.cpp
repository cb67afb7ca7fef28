/*
 * Hands out database connections from one process-wide instance. The project and template
 * connections come from replaceable source callbacks and are returned only while open, so callers
 * test only for null. The public database is opened on demand and cached in mPublic, and
 * mPublicWritable records whether it was opened for writing. Reading prefers the user's copy over
 * the installed file. Writing always uses the user's copy, first creating it from the installed
 * file. setPublicFiles closes the cache so the next call opens the new paths.
 */
#include "info/TConfigConn.h"

#include "base/TDirServer.h"
#include "base/WindowMessages.h"
#include "platform/FileOps.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace lumora {

namespace {

const QString kPublicName = QStringLiteral("public.mdb");

// The per-user data folder, where the writable folders fall back to when the installation
// cannot be written.
QString userDataFolder()
{
    // Empty when Qt cannot determine a location.
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share/Lumora");
    return base;
}

} // namespace

TConfigConn::TConfigConn() = default;
TConfigConn::~TConfigConn() = default;

TConfigConn &TConfigConn::instance()
{
    // Built on the first call.
    static TConfigConn connections;
    return connections;
}

db::Connection *TConfigConn::PJFileConn() const
{
    // Without a source set, the connection comes from GetProjectConnection; a closed connection
    // gives null.
    db::Connection *connection = mProjectSource ? mProjectSource() : GetProjectConnection();
    return connection && connection->isOpen() ? connection : nullptr;
}

void TConfigConn::setProjectConnectionSource(ConnectionSource source)
{
    mProjectSource = std::move(source);
}

db::Connection *TConfigConn::TemplateFileConn() const
{
    // Templates have no fallback: the result is null until a source is set.
    db::Connection *connection = mTemplateSource ? mTemplateSource() : nullptr;
    return connection && connection->isOpen() ? connection : nullptr;
}

void TConfigConn::setTemplateConnectionSource(ConnectionSource source)
{
    mTemplateSource = std::move(source);
}

QString TConfigConn::installedPublicFile() const
{
    // Paths from setPublicFiles take precedence; without a TDirServer instance the result is
    // empty.
    if (!mInstalledPublic.isEmpty())
        return mInstalledPublic;
    const TDirServer *dirs = TDirServer::instance();
    return dirs ? dirs->AppPath() + QLatin1Char('/') + kPublicName : QString();
}

QString TConfigConn::userPublicFile() const
{
    if (!mUserPublic.isEmpty())
        return mUserPublic;
    return userDataFolder() + QLatin1Char('/') + kPublicName;
}

void TConfigConn::setPublicFiles(const QString &installed, const QString &userCopy)
{
    // Closing the cached connection makes the next call open the new paths.
    closePublic();
    mInstalledPublic = installed;
    mUserPublic = userCopy;
}

void TConfigConn::closePublic()
{
    mPublic.reset();
    mPublicWritable = false;
}

db::Connection *TConfigConn::publicFileConn(QString *error)
{
    // A cached connection is returned whether it was opened read-only or for writing.
    if (mPublic && mPublic->isOpen())
        return mPublic.get();
    // The user's copy, once made, holds the user's changes.
    const QString userCopy = userPublicFile();
    const QString path = QFileInfo(userCopy).isFile() ? userCopy : installedPublicFile();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("没找到文件:  ") + path;
        return nullptr;
    }
    auto connection = std::make_unique<db::Connection>();
    // Opened read-only even when this is the user's copy; writing goes through
    // publicFileConnForWriting.
    if (!connection->open(path, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly)) {
        if (error)
            *error = connection->lastError();
        return nullptr;
    }
    mPublic = std::move(connection);
    mPublicWritable = false;
    return mPublic.get();
}

db::Connection *TConfigConn::publicFileConnForWriting(QString *error)
{
    // A read-only cached connection is not reused here; it is closed and reopened for writing.
    if (mPublic && mPublic->isOpen() && mPublicWritable)
        return mPublic.get();
    const QString installed = installedPublicFile();
    const QString path = userPublicFile();
    // The first write copies the installed file into the user folder, and later calls open that
    // copy.
    if (!QFileInfo(path).isFile()) {
        if (installed.isEmpty() || !QFileInfo(installed).isFile()) {
            if (error)
                *error = QStringLiteral("没找到文件:  ") + installed;
            return nullptr;
        }
        QString copyError;
        if (!QDir().mkpath(QFileInfo(path).absolutePath())
            || !FileOps::copyFileReplacing(installed, path, &copyError)) {
            if (error)
                *error = copyError.isEmpty() ? QStringLiteral("无法写入: ") + path : copyError;
            return nullptr;
        }
        // The copy is set to owner read and write, whatever permissions it carried over.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // If opening fails after this, mPublic stays empty and the next call reopens from scratch.
    closePublic();
    auto connection = std::make_unique<db::Connection>();
    if (!connection->open(path, db::kDatabasePassword, db::Connection::OpenMode::ReadWrite)) {
        if (error)
            *error = connection->lastError();
        return nullptr;
    }
    mPublic = std::move(connection);
    mPublicWritable = true;
    return mPublic.get();
}

} // namespace lumora
