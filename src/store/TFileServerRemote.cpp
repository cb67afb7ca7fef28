// Team projects on a server: the lifecycle of a server project in TFileServer.
#include "store/TFileServer.h"

#include "base/TDirServer.h"
#include "base/TextHelpers.h"
#include "platform/FileOps.h"
#include "platform/MessageService.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectPassword.h"
#include "store/RecentTables.h"
#include "store/SchemaUpgrade.h"
#include "store/server/ProjectPresence.h"
#include "store/server/ProjectPublisher.h"
#include "store/server/ServerLayout.h"
#include "store/server/ServerLogin.h"
#include "store/server/ServerProjectEntry.h"
#include "store/server/ServerProjectUpgrade.h"
#include "store/server/TableLocks.h"

#include <QFileInfo>

namespace lumora {

using store::server::ProjectPresence;
using store::server::ServerLayout;
using store::server::ServerLogin;
using store::server::ServerProjectEntry;
using store::server::ServerProjectUpgrade;

namespace {

const QString kOpenFailed = QStringLiteral("打开服务器工程时发生错误: ");

// The user's password questions for a server, through the project's prompt.
ServerLogin::AskPassword serverPasswordAsker(PasswordPrompt *prompt)
{
    if (!prompt)
        return {};
    return [prompt](const QString &serverName, bool retry, QString *password) {
        QString entry;
        if (!prompt->askServerPassword(serverName, retry, entry))
            return false;
        *password = entry;
        return true;
    };
}

} // namespace

bool TFileServer::OpenServerProject(const db::ServerAddress &server, const QString &projectId)
{
    // The ID becomes a schema name: only the form we generate is let through.
    if (!server.isValid() || !ServerProjectEntry::isProjectId(projectId)) {
        Msg::error(kOpenFailed + server.displayName());
        return false;
    }
    db::ServerAddress address = server;
    const ServerLogin::AskPassword ask = serverPasswordAsker(mPrompt);
    QString why;
    // The database's own layout first, on a connection of its own: a server without our layout
    // (or with another version of it) is refused before the open project is closed.
    QString name;
    {
        db::Connection layout;
        if (!ServerLogin::open(layout, address, QString(), ask, &why)) {
            Msg::error(withDetail(kOpenFailed + address.displayName(), why));
            return false;
        }
        if (!ServerLayout::check(layout, &why)) {
            Msg::error(withDetail(kOpenFailed + address.displayName(), why));
            return false;
        }
        bool listed = false;
        const QList<store::server::ServerProjectInfo> projects = ServerLayout::projects(layout, &listed, &why);
        if (!listed) {
            Msg::error(withDetail(kOpenFailed + address.displayName(), why));
            return false;
        }
        int version = 0;
        for (const auto &project : projects) {
            if (project.id == projectId) {
                name = project.name;
                version = project.schemaVersion;
            }
        }
        if (name.isEmpty()) {
            Msg::error(withDetail(kOpenFailed + address.displayName(),
                                  ProjectPresence::goneText(address.displayName())));
            return false;
        }
        // A project a newer program has changed is refused while the open project stays.
        if (version > store::SchemaUpgrade::kVersion) {
            Msg::error(withDetail(kOpenFailed + address.displayName(),
                                  ServerProjectUpgrade::newerText(address.displayName(), version)));
            return false;
        }
    }

    closeProject();
    // `detail` null: the reason was told already.
    const auto fail = [this](const QString &detail) {
        if (!detail.isNull())
            Msg::error(withDetail(kOpenFailed + mServerProjectDisplay, detail));
        PJFileConn.close();
        mServerProjectDisplay.clear();
        return false;
    };
    mServerProjectDisplay = ServerProjectEntry{address, projectId, name}.caption();
    const QString schema = ServerLayout::schemaName(projectId);
    if (!ServerLogin::open(PJFileConn, address, schema, ask, &why))
        return fail(why);
    // An older project is upgraded first (the gate below wants every table and column); one
    // this clerk may not upgrade but can read opens read-only, said once it is open.
    QString readOnlyNote;
    switch (ServerProjectUpgrade::run(PJFileConn, projectId, &why)) {
    case ServerProjectUpgrade::Result::Refused:
        return fail(why);
    case ServerProjectUpgrade::Result::ReadOnly:
        readOnlyNote = why;
        if (!PJFileConn.openServer(address, schema, db::Connection::OpenMode::ReadOnly))
            return fail(PJFileConn.lastError());
        break;
    case ServerProjectUpgrade::Result::Current:
    case ServerProjectUpgrade::Result::Upgraded:
        break;
    }
    // The project's schema is untrusted input like a file: objects we never make refuse it.
    if (!ServerLayout::checkProject(PJFileConn, &why))
        return fail(why);
    if (!CheckVer(getCurrentUserFileVer(PJFileConn), 4))
        return fail(QString());

    address.password.clear();
    mServerProject = ServerProject{address, projectId, name};
    mTableLocks = store::server::makeServerTableLocks(PJFileConn);
    // The project's name stands where a file's path would: the project counts as open.
    mDirs.ProjectFileName = name;
    Modified = false;
    if (mRecent)
        mRecent->LoadNearGridList();
    mRowsOfClosedConnections = 0;
    mRowsAtSave = 0;
    mUnsavedWorkTakenUp = false;
    if (!readOnlyNote.isEmpty())
        Msg::hint(readOnlyNote);
    return true;
}

void TFileServer::closeServerProject()
{
    if (mTableLocks)
        mTableLocks->releaseAll();
    mTableLocks.reset();
    mServerProject.reset();
    mServerProjectDisplay.clear();
}

QString TFileServer::projectDisplayName() const
{
    if (!mServerProject)
        return projectFileName();
    return ServerProjectEntry{mServerProject->address, mServerProject->id, mServerProject->name}.caption();
}

QString TFileServer::recentEntry() const
{
    if (!mServerProject)
        return projectFileName();
    return ServerProjectEntry{mServerProject->address, mServerProject->id, mServerProject->name}.toText();
}

db::ServerAddress TFileServer::serverAddress() const
{
    return mServerProject ? mServerProject->address : db::ServerAddress{};
}

QString TFileServer::serverProjectId() const
{
    return mServerProject ? mServerProject->id : QString();
}

bool TFileServer::saveServerProject(bool ask, bool close)
{
    // Every change went to the server when it was made: there is nothing to write, and a
    // closing program or project has nothing to ask about.
    if (close) {
        closeProject();
        return true;
    }
    if (!ask)
        Msg::hint(QStringLiteral("本工程保存在服务器 %1 上, 每次修改都已存入服务器, 不需要另外保存。")
                      .arg(mServerProject->address.displayName()));
    return true;
}

bool TFileServer::saveServerProjectAs()
{
    const QString server = mServerProject->address.displayName();
    QString target = Msg::saveFile(QStringLiteral("工程另存为"), mDirs.UserPath(),
                                   QStringLiteral("工程资料 (*.PST)|*.PST"), mServerProject->name,
                                   QStringLiteral("PST"));
    if (target.isEmpty())
        return false;
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".PST");
    // Another instance working on that project would have its file replaced under it.
    if (FileLock::isInUse(workingCopyName(target))) {
        Msg::error(QStringLiteral("打开文件时发生错误,其他程序正在使用该文件: ") + target);
        return false;
    }
    const QString failed = QStringLiteral("从服务器 %1 另存工程时发生错误: %2").arg(server, target);
    // The consistent read is a transaction of its own on the project's connection.
    if (PJFileConn.inTransaction()) {
        Msg::error(failed);
        return false;
    }
    QString why;
    const bool written = store::server::ProjectTakeHome::write(PJFileConn, target, db::kDatabasePassword,
                                                               mTransferProgress, &why);
    if (mTransferProgress)
        mTransferProgress(0, 0);
    if (!written) {
        // Nothing was put in the target's place; the server project stays open.
        Msg::error(withDetail(failed, why));
        return false;
    }
    Msg::hint(QStringLiteral("工程已另存为文件: ") + target);
    return true;
}

} // namespace lumora
