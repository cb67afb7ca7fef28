// ProgramWindow: what a project kept on a PostgreSQL server adds to the window.
#include "app/assembly/ProgramWindow.h"

#include "platform/MessageService.h"
#include "shell/ui/TMainForm.h"
#include "store/TNodeServer.h"
#include "store/server/ProjectRights.h"
#include "store/server/TableLocks.h"
#include "tree/ui/TTreeView1Form.h"

#include <QAction>
#include <QMenu>

namespace lumora {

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
    // After a reconnect, and for tables offered back, the table is taken for this session first.
    tree->takeTableLock = [files](int nodeId, QString *why) {
        store::server::TableLocks *locks = files->tableLocks();
        if (!locks)
            return true;
        store::server::TableLocks::Holder holder;
        QString error;
        if (locks->acquire(nodeId, &holder, &error))
            return true;
        *why = error.isEmpty() ? store::server::lockedByText(holder) : error;
        return false;
    };
    tree->releaseTableLock = [files](int nodeId) {
        if (store::server::TableLocks *locks = files->tableLocks())
            locks->release(nodeId);
    };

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
        tree->setProjectReadOnly(!rights.edit);
        if (rights.edit)
            tree->offerUnsentTables();
    });
    QObject::connect(window, &TMainForm::projectClosed, tree, [tree, reconnect] {
        reconnect->setEnabled(false);
        tree->setProjectReadOnly(false);
    });
}

} // namespace lumora
