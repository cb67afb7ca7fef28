#include "base/TDirServer.h"

#include "platform/FileOps.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace lumora {

namespace {

TDirServer *gInstance = nullptr;

// Splits at the last "/": the folder part (without that "/" unless it is the root) and the
// file-name part.
void splitName(const QString &fileName, QString &dir, QString &name)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        dir.clear();
        name = fileName;
        return;
    }
    dir = slash == 0 ? QStringLiteral("/") : fileName.left(slash);
    name = fileName.mid(slash + 1);
}

QString joinName(const QString &dir, const QString &name)
{
    if (dir.isEmpty())
        return name;
    if (dir.endsWith(QLatin1Char('/')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

} // namespace

TDirServer::TDirServer()
{
    init(QCoreApplication::applicationDirPath());
}

TDirServer::TDirServer(const QString &programDir)
{
    init(programDir);
}

void TDirServer::init(const QString &programDir)
{
    mRoot = installationRoot(QDir::fromNativeSeparators(programDir));
    mTempPath = writableFolder(QStringLiteral("TEMP"));
    mUserPath = writableFolder(QStringLiteral("User"));
    mXLGCellLib = writableFolder(QStringLiteral("XLGCellLib"));
    mPJcelPath = writableFolder(QStringLiteral("PJcelPath"));
}

QString TDirServer::installationRoot(const QString &programDir)
{
    QString dir = programDir;
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    const qsizetype slash = dir.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return dir;
    return dir.left(slash);
}

QString TDirServer::writableFolder(const QString &name) const
{
    const QString installed = mRoot + QLatin1Char('/') + name;
    if (FileOps::isWritableDir(installed))
        return installed;
    // The user's data folder by the program's own name, not by the application's name: that
    // one is set only after this service exists and would follow the name the program was
    // started under.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString fallback = base + QStringLiteral("/Lumora/") + name;
    const bool made = !QDir(fallback).exists() && QDir().mkpath(fallback);
    // A user's own folder of projects starts with the projects the installation ships (the
    // sample project), which cannot be opened where they lie: opening works on a copy beside
    // the file. Only a folder made just now gets them, so a deleted one stays deleted.
    if (made && name == QStringLiteral("User")) {
        const QDir shipped(installed);
        const QStringList projects =
            shipped.entryList({QStringLiteral("*.PST")}, QDir::Files | QDir::Readable);
        for (const QString &project : projects)
            FileOps::copyFileReplacing(shipped.filePath(project),
                                       fallback + QLatin1Char('/') + project);
    }
    return fallback;
}

QString TDirServer::AddCacheNameLogo(const QString &fileName)
{
    QString dir, name;
    splitName(fileName, dir, name);
    if (name.startsWith(QLatin1Char('~')))
        return fileName;
    return joinName(dir, QLatin1Char('~') + name);
}

QString TDirServer::ReMoveCacheNameLogo(const QString &fileName)
{
    QString dir, name;
    splitName(fileName, dir, name);
    if (!name.startsWith(QLatin1Char('~')))
        return fileName;
    return joinName(dir, name.mid(1));
}

bool TDirServer::FileInUse(const QString &fileName)
{
    return FileLock::isInUse(fileName);
}

TDirServer *TDirServer::instance()
{
    return gInstance;
}

void TDirServer::setInstance(TDirServer *dirs)
{
    gInstance = dirs;
}

} // namespace lumora
