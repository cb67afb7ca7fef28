// The batch commands of the document tree window: find and replace across tables
// (FindtextbyGrid, F3), renaming many nodes, renumbering a folder's tables, refreshing the
// project information of filled tables and the page setup of many tables. The jobs run on the
// stored documents through the batch runner; this file gives them the window's side: the node
// lists of the current tree, the open table, the progress bar and the command states.
#include "tree/ui/TTreeView1Form.h"

#include "batch/BatchScope.h"
#include "batch/PageSetupJob.h"
#include "batch/TableRenumber.h"
#include "batch/ui/BatchHost.h"
#include "batch/ui/TFRFindetextinGridNode.h"
#include "batch/ui/TFRRenameAll.h"
#include "batch/ui/TFRSheetSetup.h"
#include "batch/ui/TFRTableNO.h"
#include "batch/ui/TFRresBase.h"
#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/ui/TGrid.h"
#include "info/TConfigConn.h"
#include "info/TInfoServer.h"
#include "platform/MessageService.h"
#include "store/TNodeServer.h"
#include "store/ui/TNodeTree.h"
#include "store/ui/TTreeNode.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace lumora {

using batch::BatchHost;

namespace {

// Null-tolerant wrapper: a null item, such as the result of `currentItem()` on an empty tree,
// gives nullptr instead of reaching `TTreeNode::dataOf`.
const TNodeData *dataOf(QTreeWidgetItem *item)
{
    return item ? TTreeNode::dataOf(item) : nullptr;
}

// The nodes of `tree` in `scope`, in the order the tree shows them.
QList<int> scopeIds(QTreeWidget *tree, BatchHost::Scope scope, const std::function<bool(int)> &filter)
{
    // The result is empty when there is no tree in front. Each id appears at most once, in the
    // order it is first met.
    QList<int> ids;
    if (!tree)
        return ids;
    // An item is skipped if it has no node data, if its NodeType fails `filter`, if it is a pseudo
    // node, or if its id was already taken.
    const auto take = [&](QTreeWidgetItem *item) {
        const TNodeData *d = dataOf(item);
        if (d && filter(d->NodeType) && !TNodeTree::isPseudoNode(item) && !ids.contains(d->id))
            ids << d->id;
    };
    // This may be null. `Focused` then yields an empty list, and the `Siblings` branch takes
    // nothing.
    QTreeWidgetItem *current = tree->currentItem();
    switch (scope) {
    case BatchHost::Scope::Focused:
        take(current);
        break;
    // Only checked items without children count. A ticked folder adds nothing by itself; only its
    // ticked leaves do.
    case BatchHost::Scope::TickedLeaves:
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->checkState(0) == Qt::Checked && (*it)->childCount() == 0)
                take(*it);
        break;
    case BatchHost::Scope::All:
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            take(*it);
        break;
    // All children of the current item's parent, including the current item itself. If the current
    // item is top-level, all top-level items are taken.
    case BatchHost::Scope::Siblings:
        if (current) {
            QTreeWidgetItem *parent = current->parent();
            const int n = parent ? parent->childCount() : tree->topLevelItemCount();
            for (int i = 0; i < n; ++i)
                take(parent ? parent->child(i) : tree->topLevelItem(i));
        }
        break;
    case BatchHost::Scope::Selected:
        // Each upper-most selected item is taken, then its whole subtree.
        for (QTreeWidgetItem *root : TNodeTree::upperMostSelected(tree)) {
            take(root);
            // An iterator started at `root` does not stop at the end of root's subtree; it
            // continues to the items that follow in the tree.
            for (QTreeWidgetItemIterator it(root); *it; ++it) {
                QTreeWidgetItem *up = *it;
                // Walking up the parents shows whether the item still lies under `root`. The first
                // item that does not ends this root's walk.
                while (up && up != root)
                    up = up->parent();
                if (!up)
                    break; // past the root's subtree
                take(*it);
            }
        }
        break;
    case BatchHost::Scope::FollowingDown:
    case BatchHost::Scope::FollowingUp: {
        // The whole tree is flattened in iterator order (parents before their children) so that
        // "before" and "after" the current item can be indexed.
        QList<QTreeWidgetItem *> order;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            order << *it;
        // `at` is -1 when there is no current item or it is not in the tree. `FollowingDown` then
        // takes every item from index 0. Example with 5 items and the current item at 2: down
        // takes 3 and 4, up takes 1 and 0.
        const qsizetype at = order.indexOf(current);
        if (scope == BatchHost::Scope::FollowingDown) {
            for (qsizetype i = at + 1; i < order.size(); ++i)
                take(order.at(i));
        } else {
            // With `at` = -1, the upward walk starts at the last item, so every item is taken in
            // reverse order.
            for (qsizetype i = (at < 0 ? order.size() : at) - 1; i >= 0; --i)
                take(order.at(i));
        }
        break;
    }
    }
    return ids;
}

} // namespace

// Built on first use and kept for the window's lifetime. Every callback captures `this`, which
// ties the runner to this window's trees, open table, progress bar and command states.
batch::BatchHost &TTreeView1Form::batchHost()
{
    if (mBatchHost)
        return *mBatchHost;
    mBatchHost = std::make_unique<BatchHost>();
    BatchHost &host = *mBatchHost;
    host.nodes = &NodeServer;
    host.ids = [this](BatchHost::Scope scope, const std::function<bool(int)> &filter) {
        // Node lists always come from the tree in front. If `mCurTV` is null, `scopeIds` returns
        // an empty list.
        return scopeIds(mCurTV, scope, filter);
    };
    host.focusedId = [this] {
        const TNodeData *d = mCurTV ? dataOf(mCurTV->currentItem()) : nullptr;
        // 0 means no focused node.
        return d ? d->id : 0;
    };
    host.saveOpenTable = [this] { return FinishAndSaveEdit(); };
    host.tableLocks = [this] { return serverLocks(); };
    // The frame marks "no table" with -1, while the host sees 0. A frame that has an ID but no
    // cell also reports 0.
    host.openTableId = [this] { return FGrid_Frame->GetCell() && FGrid_Frame->ID() != -1 ? FGrid_Frame->ID() : 0; };
    host.openTable = [this] { return FGrid_Frame->GetCell(); };
    // Switches to the sheet, moves the cursor, and collapses the selection to that single cell.
    // The viewport is repainted so the jump shows during a run.
    host.moveCursor = [this](const batch::CellPos &p) {
        cell::TCell *c = FGrid_Frame->GetCell();
        if (!c)
            return;
        c->SetCurSheet(p.sheet);
        c->MoveToCell(p.col, p.row);
        c->SetSelectRange(p.col, p.row, p.col, p.row);
        if (cell::CellView *view = FGrid_Frame->GetCellView())
            view->viewport()->update();
    };
    // If another table is open, the node with `id` is looked up in the tree in front, or in the
    // project tree when no tree is in front. It is then selected, scrolled into view and opened.
    // The result is false if the node is missing or cannot be opened.
    host.showCell = [this](int id, const batch::CellPos &p) {
        if (FGrid_Frame->ID() != id) {
            QTreeWidget *tree = mCurTV ? mCurTV : TV3;
            QTreeWidgetItem *item = nullptr;
            for (QTreeWidgetItemIterator it(tree); *it && !item; ++it)
                if (const TNodeData *d = dataOf(*it); d && d->id == id)
                    item = *it;
            if (!item)
                return false;
            tree->clearSelection();
            tree->setCurrentItem(item);
            item->setSelected(true);
            tree->scrollToItem(item);
            // The ID is checked again after the selection change, which may already have opened
            // the table, so it is not opened twice.
            if (FGrid_Frame->ID() != id && !CreateXLGChild(*dataOf(item)))
                return false;
        }
        mBatchHost->moveCursor(p);
        return true;
    };
    host.findNodeName = [this](const QString &text, bool down) { return SelectTvNodeByName(mCurTV, text, down); };
    // If a stoppable progress callback is set, its return value decides whether the run goes on.
    // Otherwise the plain progress is shown and the run always continues.
    host.progress = [this](int index, int count) {
        if (stoppableProgress)
            return stoppableProgress(index, count);
        if (progress)
            progress(index, count);
        // User input is excluded, so the window repaints and the bar moves but clicks and keys do
        // not reach it mid-run.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    };
    host.status = [this](const QString &text) { showStatus(0, text); };
    host.setRunning = [this](bool running) {
        // Tree and project commands stay off while the run goes on; the window keeps painting.
        holdCommandsForBatch(running);
        if (batchRunning)
            batchRunning(running);
    };
    host.admitDuringRun = [this](const QList<QWidget *> &widgets) {
        if (holdExceptions)
            holdExceptions(widgets);
    };
    // Every item in the tree with this id is renamed, both its data caption and its shown text.
    // The open frame's name is updated too if that table is open.
    host.captionChanged = [this](int id, const QString &name) {
        QTreeWidget *tree = mCurTV ? mCurTV : TV3;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (auto *node = dynamic_cast<TTreeNode *>(*it); node && node->data().id == id) {
                node->data().Caption[0] = name;
                node->setText(0, name);
            }
        if (FGrid_Frame->ID() == id)
            FGrid_Frame->nodeName = name;
    };
    // Only the open table matters here; `reloadOpenTable` ignores lists that do not contain it.
    host.afterRun = [this](const QList<int> &changed) { reloadOpenTable(changed); };
    return host;
}

batch::TFRFindetextinGridNode *TTreeView1Form::findForm() const
{
    return mFindForm.data();
}

batch::TFRRenameAll *TTreeView1Form::renameForm() const
{
    return mRenameForm.data();
}

// Calling this twice with the same value does nothing. On start it records each action's enabled
// state in `mBatchHeld`. While held, `applyStates` writes into `mBatchHeld` instead of the
// actions, so the states restored at the end are the latest ones computed.
void TTreeView1Form::holdCommandsForBatch(bool running)
{
    if (running == mBatchHold)
        return;
    // The whole window is disabled for the run, not just the actions.
    setEnabled(!running);
    if (running) {
        mBatchHeld.clear();
        for (QAction *a : std::as_const(mActions)) {
            mBatchHeld.insert(a, a->isEnabled());
            a->setEnabled(false);
        }
        mBatchHold = true;
        return;
    }
    mBatchHold = false;
    for (auto it = mBatchHeld.cbegin(); it != mBatchHeld.cend(); ++it)
        it.key()->setEnabled(it.value());
    mBatchHeld.clear();
    // The run may have changed names and the open table: the states follow the tree now.
    UpdataButtonTV1();
    UpdataButtonTV3();
    updateCurrentTreeCommands();
}

// Runs only when a table is open and its id is among the changed ones. The table is reopened from
// storage, and the cursor returns to its previous sheet and cell.
void TTreeView1Form::reloadOpenTable(const QList<int> &changed)
{
    const int open = FGrid_Frame->ID();
    if (open == -1 || !changed.contains(open))
        return;
    QTreeWidget *tree = mCurTV ? mCurTV : TV3;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (const TNodeData *d = dataOf(*it); d && d->id == open) {
            const cell::TCell *c = FGrid_Frame->GetCell();
            // Without a cell the cursor goes to sheet 0, column 1, row 1. Values below 1 are
            // raised to 1 when moving the cursor.
            const int sheet = c ? c->GetCurSheet() : 0;
            const int col = c ? c->GetCurrentCol() : 1, row = c ? c->GetCurrentRow() : 1;
            // The table is marked unmodified before reopening, because the stored document now
            // holds the batch's changes.
            FGrid_Frame->setModified(false);
            if (CreateXLGChild(*d) && FGrid_Frame->GetCell())
                mBatchHost->moveCursor(batch::CellPos{sheet, qMax(1, col), qMax(1, row)});
            return;
        }
}

void TTreeView1Form::createBatchCommands()
{
    addCommand("FindtextbyGrid", QStringLiteral("批量替换及查找(&F)..."), &TTreeView1Form::FindtextbyGrid,
               QKeySequence(Qt::Key_F3));
    addCommand("RenameALLNodeName", QStringLiteral("批量修改名称"), &TTreeView1Form::RenameALLNodeName);
    addCommand("Tree_UpdataNodeNO", QStringLiteral("重排目录下子表格序号"), &TTreeView1Form::Tree_UpdataNodeNO);
    QAction *setup = addCommand("ALLSheetSetup", QStringLiteral("批量设置页面..."), &TTreeView1Form::ALLSheetSetup);
    setup->setStatusTip(QStringLiteral("设置所选节点下所有表格页面"));
    addCommand("File_Updata_ProjectBaseMessage", QStringLiteral("刷新已填表格工程基本信息"),
               &TTreeView1Form::File_Updata_ProjectBaseMessage, QKeySequence(QStringLiteral("Ctrl+G")));
    // F3 and Ctrl+G are the main window's keys: they work wherever the focus is in it.
    for (const char *name : {"FindtextbyGrid", "File_Updata_ProjectBaseMessage"}) {
        QAction *a = action(QString::fromLatin1(name));
        // `addCommand` attached these actions to the three trees with a widget-only context. They
        // are detached there and attached to this widget with window context, so each key is bound
        // in one place only.
        for (QTreeWidget *tree : {TV1, TV2, TV3})
            tree->removeAction(a);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    // All five batch commands go to the project tree's menu. Only renaming also appears in the
    // template menu.
    mProjectMenu->addSeparator();
    for (const char *name : {"FindtextbyGrid", "RenameALLNodeName", "Tree_UpdataNodeNO", "ALLSheetSetup",
                             "File_Updata_ProjectBaseMessage"})
        mProjectMenu->addAction(action(QString::fromLatin1(name)));
    // Renaming in the template tree is for administrators; prepareMenu shows it there.
    mTemplateMenu->addAction(action(QStringLiteral("RenameALLNodeName")));
}

// Refuses silently while a run is going, and with a hint when no project is open. The host's
// administrator flag and its "template tree in front" flag are refreshed on each call, since both
// can change between commands.
bool TTreeView1Form::batchAllowed()
{
    if (mBatchHost && mBatchHost->running())
        return false;
    if (!NodeServer.isProjectOpen()) {
        Msg::hint(batch::BatchRunner::kNoNodes);
        return false;
    }
    BatchHost &host = batchHost();
    host.templateAdministrator = templateAdministrator();
    host.templateTree = mCurTV == TV1;
    return true;
}

void TTreeView1Form::FindtextbyGrid()
{
    if (!batchAllowed())
        return;
    // The same modeless form is reused on later calls. It is raised and activated each time so it
    // comes to the front.
    if (!mFindForm) {
        // Made once, a window of the main window; this window frees it when it goes.
        mFindForm = new batch::TFRFindetextinGridNode(batchHost(), window());
    }
    mFindForm->show();
    mFindForm->raise();
    mFindForm->activateWindow();
}

void TTreeView1Form::RenameALLNodeName()
{
    if (!batchAllowed())
        return;
    // In the template tree, a user who is not an administrator gets no rename form, and no message
    // either.
    if (mCurTV == TV1 && !templateAdministrator())
        return;
    if (!mRenameForm) {
        mRenameForm = new batch::TFRRenameAll(batchHost(), window());
    }
    mRenameForm->show();
    mRenameForm->raise();
}

void TTreeView1Form::Tree_UpdataNodeNO()
{
    if (!batchAllowed())
        return;
    // Only the project tree counts here. Its current node must have children; otherwise the "no
    // children" hint is shown.
    const TNodeData *folder = mCurTV == TV3 ? dataOf(TV3->currentItem()) : nullptr;
    if (!folder || TV3->currentItem()->childCount() == 0) {
        Msg::hint(batch::TableRenumber::kNoChildren);
        return;
    }
    // The open table may hold unsaved edits: stored first, reloaded after.
    if (!FinishAndSaveEdit())
        return;
    QString prefix, error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto rows = batch::TableRenumber::read(NodeServer, folder->id, &prefix, &error);
    QApplication::restoreOverrideCursor();
    if (!rows) {
        Msg::hint(error);
        return;
    }
    batch::TFRTableNO dialog(*rows, prefix, this);
    // When the `askTableNumbers` hook is set, it replaces the modal dialog; returning false
    // cancels.
    if (askTableNumbers ? !askTableNumbers(dialog) : dialog.exec() != QDialog::Accepted)
        return;
    const QList<batch::TableRenumber::Row> chosen = dialog.rows();
    // All or nothing: on a server project no one else may be editing a table renumbered.
    QList<qint64> ids;
    QHash<qint64, QString> names;
    for (const batch::TableRenumber::Row &r : chosen) {
        ids << r.tableId;
        // Lock messages use the tree's current caption when the node is found, and fall back to
        // the row's name otherwise.
        const TNodeData *table = dataOf(TNodeTree::findNode(TV3, r.tableId, r.NodeType));
        names.insert(r.tableId, table ? table->Caption[0] : r.name);
    }
    QList<qint64> locked;
    if (!lockTables(ids, names, QStringLiteral("重新编号"), &locked))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto changed = batch::TableRenumber::write(NodeServer, chosen, &error);
    QApplication::restoreOverrideCursor();
    // Locks are released before the result is checked, so a failed write frees them too.
    releaseLocks(locked);
    if (!changed) {
        Msg::error(error);
        return;
    }
    // A successful write marks the project modified.
    NodeServer.Modified = true;
    BatchHost &host = batchHost();
    // Only rows with a non-blank name whose table the write reported as changed are renamed in the
    // tree.
    for (const batch::TableRenumber::Row &r : chosen)
        if (!r.name.trimmed().isEmpty() && changed->contains(r.tableId))
            host.captionChanged(r.tableId, r.name.trimmed());
    reloadOpenTable(*changed);
    Msg::hint(batch::TableRenumber::kDone);
}

void TTreeView1Form::ALLSheetSetup()
{
    if (!batchAllowed())
        return;
    batch::TFRSheetSetup dialog(this);
    if (askSheetSetup ? !askSheetSetup(dialog) : dialog.exec() != QDialog::Accepted)
        return;
    // The margins and orientation are only filled when `values` accepts the dialog's input;
    // otherwise nothing runs.
    batch::PageSetupJob::Margins margins;
    int orientation = 0;
    if (!dialog.values(&margins, &orientation))
        return;
    batch::PageSetupJob job(margins, orientation);
    BatchHost &host = batchHost();
    // The job covers the page tables among the selected subtrees of the tree in front. A refused
    // run shows its failure text instead of the summary.
    const batch::BatchSummary summary = host.run(host.ids(BatchHost::Scope::Selected, batch::BatchScope::isPageTable), job);
    Msg::hint(summary.refused ? summary.failure : summary.text());
}

void TTreeView1Form::File_Updata_ProjectBaseMessage()
{
    if (!batchAllowed())
        return;
    TConfigConn connections;
    TNodeServer *server = &NodeServer;
    // The info server sees the project file connection only while it is open, and gets null
    // otherwise. `connections` and `info` are local, so they live only for the dialog's run.
    connections.setProjectConnectionSource([server]() -> db::Connection * {
        return server->PJFileConn.isOpen() ? &server->PJFileConn : nullptr;
    });
    TInfoServer info(connections);
    batch::TFRresBase dialog(batchHost(), info, this);
    // When the `askRefresh` hook is set, it replaces the modal `exec()`.
    if (askRefresh)
        askRefresh(dialog);
    else
        dialog.exec();
}

} // namespace lumora
