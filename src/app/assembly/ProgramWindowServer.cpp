// ProgramWindow: what a project kept on a PostgreSQL server adds to the window.
#include "app/assembly/ProgramWindow.h"

#include "platform/MessageService.h"
#include "shell/ui/TMainForm.h"
#include "store/TNodeServer.h"
#include "store/server/ProjectChangeWatcher.h"
#include "store/server/ProjectRights.h"
#include "tree/ui/TTreeView1Form.h"

#include <QAction>
#include <QMenu>

namespace lumora {

// While a server project is open the tree window takes the table locks of the file service
// (this program's session) and follows what the other programs change. A file project has
// neither: its tables are always the user's own.
void ProgramWindow::wireServerProject()
{
    TMainForm *window = mMainForm.get();
    TTreeView1Form *tree = mTree;
    TNodeServer *files = mFiles.get();
    mTree->tableLocks = [files] { return files->tableLocks(); };
    QObject::connect(window, &TMainForm::projectOpened, window, [this, tree, window] {
        mChangeWatcher.reset();
        db::Connection &project = mFiles->PJFileConn;
        if (!project.isServer())
            return;
        mChangeWatcher = std::make_unique<store::server::ProjectChangeWatcher>(project);
        QObject::connect(mChangeWatcher.get(), &store::server::ProjectChangeWatcher::changed, tree,
                         &TTreeView1Form::applyServerChanges);
        QObject::connect(mChangeWatcher.get(), &store::server::ProjectChangeWatcher::overflowed, tree,
                         &TTreeView1Form::reloadServerTree);
        QString error;
        if (!mChangeWatcher->start(&error))
            window->setStatusText(0, QStringLiteral("不能接收其他用户的修改: %1").arg(error));
    });
    QObject::connect(window, &TMainForm::projectClosed, window, [this] { mChangeWatcher.reset(); });
}

void ProgramWindow::wireServerCommands()
{
    TMainForm *window = mMainForm.get();
    TNodeServer *files = mFiles.get();
    TTreeView1Form *tree = mTree;

    // "重新连接" in the File menu, after "另存为...": offered while a server project is open.
    auto *reconnect = new QAction(QStringLiteral("重新连接"), window);
    reconnect->setObjectName(QStringLiteral("File_Reconnect"));
    reconnect->setEnabled(false);
    if (QMenu *file = window->menu(QStringLiteral("文件(&F)"))) {
        QAction *saveAs = window->action(QStringLiteral("File_SaveASProject"));
        const QList<QAction *> items = file->actions();
        const qsizetype at = items.indexOf(saveAs);
        file->insertAction(at >= 0 && at + 1 < items.size() ? items.at(at + 1) : nullptr, reconnect);
    }
    QObject::connect(reconnect, &QAction::triggered, tree, [tree] { tree->reconnectServer(); });

    // After an open: the clerk's rights decide whether the project may be changed, and tables
    // that never reached the server are offered back. A project file is always the user's.
    QObject::connect(window, &TMainForm::projectOpened, tree, [files, tree, reconnect] {
        const bool server = files->PJFileConn.isServer();
        reconnect->setEnabled(server);
        if (!server) {
            tree->setProjectReadOnly(false);
            return;
        }
        QString error;
        const store::server::ProjectRights rights = store::server::ProjectRights::query(files->PJFileConn, &error);
        if (!error.isEmpty())
            Msg::error(QStringLiteral("不能查询在服务器 %1 上的权限，工程只能查看：%2")
                           .arg(files->PJFileConn.server().displayName(), error));
        // A project opened read-only (an older one this clerk may not upgrade) is read-only too.
        const bool editable = rights.edit && !files->PJFileConn.isReadOnly();
        tree->setProjectReadOnly(!editable);
        if (editable)
            tree->offerUnsentTables();
    });
    QObject::connect(window, &TMainForm::projectClosed, tree, [tree, reconnect] {
        reconnect->setEnabled(false);
        tree->setProjectReadOnly(false);
    });
}

} // namespace lumora
