#include "app/assembly/ProgramWindow.h"

#include "shell/ui/TMainForm.h"
#include "store/TNodeServer.h"
#include "store/server/ProjectChangeWatcher.h"
#include "store/server/TableLocks.h"
#include "tree/ui/TTreeView1Form.h"

namespace lumora {

// While a server project is open this program's session holds the locks of the tables it
// edits, and the tree window follows what the other programs change. A file project gets
// neither: its tables are always the user's own.
void ProgramWindow::wireServerProject()
{
    TMainForm *window = mMainForm.get();
    TTreeView1Form *tree = mTree;
    mTree->tableLocks = [this] { return mTableLocks.get(); };
    QObject::connect(window, &TMainForm::projectOpened, window, [this, tree, window] {
        mChangeWatcher.reset();
        mTableLocks.reset();
        db::Connection &project = mFiles->PJFileConn;
        if (!project.isServer())
            return;
        mTableLocks = store::server::makeServerTableLocks(project);
        mChangeWatcher = std::make_unique<store::server::ProjectChangeWatcher>(project);
        QObject::connect(mChangeWatcher.get(), &store::server::ProjectChangeWatcher::changed, tree,
                         &TTreeView1Form::applyServerChanges);
        QObject::connect(mChangeWatcher.get(), &store::server::ProjectChangeWatcher::overflowed, tree,
                         &TTreeView1Form::reloadServerTree);
        QString error;
        if (!mChangeWatcher->start(&error))
            window->setStatusText(0, QStringLiteral("不能接收其他用户的修改: %1").arg(error));
    });
    // The tree window lets go of the open table's lock first (it is connected earlier).
    QObject::connect(window, &TMainForm::projectClosed, window, [this] {
        mChangeWatcher.reset();
        mTableLocks.reset();
    });
}

} // namespace lumora
