/*
 * Keeps, retries and takes up table edits that could not be stored on the project server. When a
 * save fails, keepUnsentTable writes the table's stored document to the user's recovery folder,
 * and forgetUnsentTable later removes that entry by server display name, schema and node id.
 * offerUnsentTables finds the entries for the open project and stores each again under a fresh
 * lock. retryLostConnection and reconnectServer re-open a lost session and take the shown table's
 * lock again. When the project itself is gone, setProjectReadOnly disables project-changing
 * commands and remembers their earlier enabled state, so leaving read-only restores it.
 */
#include "tree/ui/TTreeView1Form.h"

#include "base/TDirServer.h"
#include "editor/ui/TGrid.h"
#include "platform/MessageService.h"
#include "store/NodeTypes.h"
#include "store/StaleWorkingCopy.h"
#include "store/TNodeServer.h"
#include "store/server/ProjectPresence.h"
#include "store/server/TableLocks.h"
#include "store/server/UnsentTables.h"

#include <QAction>
#include <QDateTime>
#include <QDir>

namespace lumora {

using namespace store;
using store::server::UnsentTables;

namespace {

const QString kConnectionLost = QStringLiteral("服务器连接中断，表格没有保存：");
const QString kNotStored = QStringLiteral("表格没有保存：");
const QString kOnlyReading = QStringLiteral("\n工程只能查看，修改不能再保存到服务器。");

// The recovery folder of the user running the program.
QString recoveryFolder()
{
    // Falls back to the home folder as the user path when no TDirServer instance exists.
    const TDirServer *dirs = TDirServer::instance();
    return UnsentTables::folder(dirs ? dirs->UserPath() : QDir::homePath());
}

// Takes table `id` for this session (a file project has no locks); false with who holds it, or
// why it could not be asked, in `why`.
bool takeLock(store::server::TableLocks *locks, int id, QString *why)
{
    // A null lock table counts as taken, so callers handle file projects and server projects the
    // same way.
    if (!locks)
        return true;
    store::server::TableLocks::Holder holder;
    QString error;
    if (locks->acquire(id, &holder, &error))
        return true;
    *why = error.isEmpty() ? store::server::lockedByText(holder) : error;
    return false;
}

} // namespace

// Records the table under the current server display name and schema, so offerUnsentTables and
// forgetUnsentTable find it for the same project. The result is the text to show the user. A
// non-empty `gone` means the project can no longer be reached at all, and it also switches the
// project to read-only.
QString TTreeView1Form::keepUnsentTable(int id, int nodeType, const QByteArray &stored, const QString &gone)
{
    db::Connection &project = NodeServer.PJFileConn;
    UnsentTables::Table table;
    table.server = project.server().displayName();
    table.schema = project.schema();
    table.nodeId = id;
    table.nodeType = nodeType;
    table.nodeName = FGrid_Frame->nodeName;
    table.kept = QDateTime::currentDateTime();
    table.document = stored;
    QString why;
    // keep returns the written file's path, or an empty path with the reason in why; each outcome
    // still yields a message.
    const QString path = UnsentTables::keep(recoveryFolder(), table, &why);
    if (!gone.isEmpty()) {
        // Nothing can be stored any more: what was typed stays in the file and on the screen.
        setProjectReadOnly(true);
        QString text = kNotStored + gone;
        if (!path.isEmpty())
            text += QStringLiteral("\n表格\"%1\"的修改已暂存在文件 %2。").arg(table.nodeName, path);
        else
            text += QStringLiteral("\n表格\"%1\"的修改仍在表格中，也不能暂存到恢复文件夹: %2").arg(table.nodeName, why);
        return text + kOnlyReading;
    }
    // Otherwise only the connection was lost, so the message tells how the table is stored later:
    // by leaving it or by reconnecting.
    QString text = kConnectionLost + project.lastError()
                   + QStringLiteral("\n表格\"%1\"仍然打开，修改都保留在表格中。").arg(table.nodeName);
    if (!path.isEmpty())
        text += QStringLiteral("\n表格已暂存在文件 %1；连接恢复后离开表格或选择\"重新连接\"即保存到服务器。").arg(path);
    else
        text += QStringLiteral("\n也不能暂存到恢复文件夹: %1").arg(why);
    return text;
}

bool TTreeView1Form::tellIfProjectGone()
{
    // goneMessage is empty while the project still exists; any text is shown with the read-only
    // note, and further edits are blocked.
    const QString gone = store::server::ProjectPresence::goneMessage(NodeServer.PJFileConn);
    if (gone.isEmpty())
        return false;
    Msg::error(gone + kOnlyReading);
    setProjectReadOnly(true);
    return true;
}

void TTreeView1Form::forgetUnsentTable(int id)
{
    const db::Connection &project = NodeServer.PJFileConn;
    // Uses the same server name and schema as keepUnsentTable, so only this project's entry for id
    // is removed.
    UnsentTables::forget(recoveryFolder(), project.server().displayName(), project.schema(), id);
}

void TTreeView1Form::setProjectReadOnly(bool readOnly)
{
    // Repeating the current state returns early; otherwise a second true would overwrite
    // mReadOnlyHeld with the already-disabled states.
    if (mProjectReadOnly == readOnly)
        return;
    mProjectReadOnly = readOnly;
    // Commands no state computation touches get back what they had before.
    for (const QString &name : projectChangingCommands()) {
        QAction *a = action(name);
        if (!a)
            continue;
        if (readOnly) {
            // The state before disabling is saved per action; on the way back, an action with no
            // saved state keeps its current one.
            mReadOnlyHeld.insert(a, a->isEnabled());
            a->setEnabled(false);
        } else {
            a->setEnabled(mReadOnlyHeld.value(a, a->isEnabled()));
        }
    }
    // Cleared only after restoring, so the next switch to read-only records fresh states.
    if (!readOnly)
        mReadOnlyHeld.clear();
    // The shown project table follows at once; template-side tables keep their own rule.
    const int storage = NodeTypeClass(FGrid_Frame->NodeType());
    // An ID of -1 is skipped, as it is in reconnectServer; template-document, example and
    // unreadable tables are not switched here.
    if (FGrid_Frame->ID() != -1 && storage != StorageClass::TemplateDocument
        && storage != StorageClass::Example && !FGrid_Frame->Unreadable()) {
        FGrid_Frame->setReadOnly(readOnly);
        showStatus(4, readOnly ? QStringLiteral("只读") : QString());
    }
    // Button and tree command states are recomputed after the flag changes, so they see the new
    // mProjectReadOnly.
    UpdataButtonTV3();
    updateCurrentTreeCommands();
}

bool TTreeView1Form::retryLostConnection(int id, QString *refusal)
{
    db::Connection &project = NodeServer.PJFileConn;
    // True lets the normal save go ahead: for file projects, live connections and failed
    // reconnects alike. False comes only when reconnecting worked but the table's lock is held
    // elsewhere, with the reason in refusal.
    if (!project.isServer() || !project.connectionLost() || !project.reconnect())
        return true;
    showStatus(0, QStringLiteral("已重新连接服务器 %1").arg(project.server().displayName()));
    QString why;
    if (takeLock(serverLocks(), id, &why))
        return true;
    *refusal = QStringLiteral("表格\"%1\"没有保存：%2").arg(FGrid_Frame->nodeName, why);
    return false;
}

bool TTreeView1Form::reconnectServer()
{
    db::Connection &project = NodeServer.PJFileConn;
    if (!project.isServer())
        return false;
    if (!project.reconnect()) {
        // The session is made in the project's schema: a deleted project refuses it.
        if (tellIfProjectGone())
            return false;
        Msg::error(QStringLiteral("不能重新连接服务器 %1：%2")
                       .arg(project.server().displayName(), project.lastError()));
        return false;
    }
    showStatus(0, QStringLiteral("已重新连接服务器 %1").arg(project.server().displayName()));
    const int id = FGrid_Frame->ID();
    // With no shown table, or a read-only sheet, there is nothing to store after reconnecting.
    if (id == -1 || FGrid_Frame->SheetReadOnly())
        return true;
    // The old session's locks ended with it: the shown table is taken again before it is stored.
    QString why;
    if (!takeLock(serverLocks(), id, &why)) {
        Msg::error(QStringLiteral("表格\"%1\"没有保存：%2").arg(FGrid_Frame->nodeName, why));
        return false;
    }
    // The result tells whether the shown table was stored.
    return FinishAndSaveEdit();
}

void TTreeView1Form::offerUnsentTables()
{
    db::Connection &project = NodeServer.PJFileConn;
    if (!project.isServer())
        return;
    const QString folder = recoveryFolder();
    QStringList problems;
    // Only entries for this server name and schema are found; unreadable files come back as
    // problems, are reported, and do not stop the rest.
    const QList<UnsentTables::Table> tables =
        UnsentTables::find(folder, project.server().displayName(), project.schema(), &problems);
    if (!problems.isEmpty())
        Msg::error(QStringLiteral("恢复文件夹中有不能读的文件，没有使用：\n") + problems.join(QLatin1Char('\n')));
    if (tables.isEmpty())
        return;
    // Declining sets every entry aside and tells where each went; an empty result from setAside
    // means the file stays at its own path.
    if (Msg::question(kTitleHint, StaleWorkingCopy::recoverQuestion()) != MsgButton::Yes) {
        QStringList kept;
        for (const UnsentTables::Table &table : tables) {
            const QString name = UnsentTables::setAside(table);
            kept << (name.isEmpty() ? table.path : name);
        }
        Msg::hint(QStringLiteral("没有恢复的修改保存在文件: ") + kept.join(QLatin1Char('\n')));
        return;
    }
    QStringList failed;
    for (const UnsentTables::Table &table : tables) {
        // Each entry is locked, stored and forgotten in turn; a failure leaves that entry's file
        // in place and moves on to the next.
        const int id = int(table.nodeId);
        QString why;
        if (!takeLock(serverLocks(), id, &why)) {
            failed << QStringLiteral("\"%1\": %2 (%3)").arg(table.nodeName, why, table.path);
            continue;
        }
        if (!NodeServer.SaveNodeDocument(id, table.nodeType, table.document, templateAdministrator())) {
            failed << QStringLiteral("\"%1\": %2 (%3)").arg(table.nodeName, project.lastError(), table.path);
            // The lock is kept when the table is the one shown, since the editor still works on
            // it.
            if (serverLocks() && FGrid_Frame->ID() != id)
                serverLocks()->release(id);
            continue;
        }
        UnsentTables::forget(table);
        if (serverLocks() && FGrid_Frame->ID() != id)
            serverLocks()->release(id);
        // A table shown meanwhile shows what was taken up.
        if (FGrid_Frame->ID() == id && !FGrid_Frame->Modified())
            FGrid_Frame->LoadStoredTable(table.document, table.nodeName);
    }
    if (!failed.isEmpty())
        Msg::error(QStringLiteral("以下表格没有恢复，仍保存在恢复文件夹中：\n") + failed.join(QLatin1Char('\n')));
}

} // namespace lumora
