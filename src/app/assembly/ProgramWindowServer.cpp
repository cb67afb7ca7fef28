#include "app/assembly/ProgramWindow.h"

#include "shell/ui/TMainForm.h"
#include "store/TNodeServer.h"
#include "store/server/ProjectChangeWatcher.h"
#include "tree/ui/TTreeView1Form.h"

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

} // namespace lumora
