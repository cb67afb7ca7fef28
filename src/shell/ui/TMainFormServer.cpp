// The main window's commands for team projects on a server: opening a server project and
// publishing the open project file to a server.
#include "shell/ui/TMainForm.h"

#include "base/AppInfo.h"
#include "base/ProjectFileService.h"
#include "base/TAppIni.h"
#include "base/TextHelpers.h"
#include "platform/MessageService.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/ServerAddress.h"
#include "store/server/ProjectPublisher.h"
#include "store/server/ServerProjectEntry.h"
#include "store/ui/TServerProjectForm.h"

#include <QFileInfo>
#include <QTimer>

#include <limits>

namespace lumora {

db::ServerAddress TMainForm::lastServer() const
{
    // A damaged or hostile setting gives an empty form, never a half-read address.
    db::ServerAddress server = db::ServerAddress::fromConninfo(mIni->LastServer);
    server.password.clear();
    return server.isValid() ? server : db::ServerAddress{};
}

void TMainForm::rememberServer(const db::ServerAddress &server)
{
    mIni->LastServer = server.conninfo(false);
}

bool TMainForm::stoppableTransfer(qint64 done, qint64 total)
{
    if (total <= 0)
        return stoppableProgress(0, 0);
    // The bar counts in ints: a count beyond them is shown in steps.
    const qint64 scale = total > std::numeric_limits<int>::max() ? total / 1000000 + 1 : 1;
    return stoppableProgress(int(qMin(done, total) / scale), int(total / scale));
}

bool TMainForm::OpenServerProject(const db::ServerAddress &server, const QString &projectId)
{
    if (!storeAvailable())
        return false;
    const QString shown = store::server::ServerProjectEntry{server, projectId, QString()}.caption();
    // A server that cannot give the project leaves the project that was open as it was.
    return openAndShow(
        shown, [this, &server, &projectId] { return mProjects->OpenServerProject(server, projectId); }, true);
}

void TMainForm::File_OpenServerProject()
{
    if (!storeAvailable())
        return;
    TServerProjectForm form(TServerProjectForm::Mode::Open, lastServer(), this);
    if (form.exec() != QDialog::Accepted)
        return;
    // The list came from this server: it is the one to offer next time.
    rememberServer(form.address());
    const QString projectId = form.chosenProjectId();
    form.connection().close();
    if (!commitPendingEdit() || !mProjects->File_SaveProject(true, false))
        return;
    OpenServerProject(form.address(), projectId);
}

void TMainForm::File_PublishToServer()
{
    if (!projectOpen() || mProjects->isServerProject())
        return;
    // What goes up is what the clerk sees: the open project is stored first, as a save would.
    if (!commitPendingEdit())
        return;
    if (mProjects->isNewFile() || mProjects->hasUnsavedChanges()) {
        File_SaveProject();
        if (!projectOpen() || mProjects->isNewFile() || mProjects->hasUnsavedChanges())
            return;
    }
    // A protected project leaves the machine only for someone who knows its password.
    if (!mProjects->confirmProjectPassword())
        return;
    const QString file = mProjects->projectFileName();
    TServerProjectForm form(TServerProjectForm::Mode::Publish, lastServer(), this);
    form.setProjectName(QFileInfo(file).completeBaseName());
    if (form.exec() != QDialog::Accepted)
        return;
    rememberServer(form.address());
    const db::ServerAddress server = form.address();
    const QString failed = QStringLiteral("发布到服务器 %1 时发生错误").arg(server.displayName());

    store::server::ServerProjectInfo created;
    QString why;
    bool published = false;
    {
        // No backup starts while the bar holds the window.
        mBackupTimer->stop();
        setStatusText(0, QStringLiteral("正在发布到服务器..."));
        const auto progress = [this](qint64 done, qint64 total) { return stoppableTransfer(done, total); };
        published = store::server::ProjectPublisher::publish(file, db::kDatabasePassword, form.connection(),
                                                             form.chosenProjectName(), progress, &created, &why);
        stoppableProgress(0, 0);
        setStatusText(0, QString());
        resumeBackupTimer();
    }
    form.connection().close();
    if (!published) {
        // Nothing is left on the server; the project file was only read.
        Msg::error(withDetail(failed, why));
        return;
    }
    const MsgButton answer = Msg::question(
        kTitleHint, QStringLiteral("工程已发布到服务器 %1, 名称: %2\n是否现在打开服务器上的这个工程?")
                        .arg(server.displayName(), created.name.isEmpty() ? form.chosenProjectName() : created.name));
    if (answer == MsgButton::Yes && commitPendingEdit() && mProjects->File_SaveProject(true, false))
        OpenServerProject(server, created.id);
}

} // namespace lumora
