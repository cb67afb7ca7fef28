// The volume commands of the document tree window: the volume window on the project or on the
// template library, the table of contents it makes at a project node, and the volume position
// of inspection-lot templates.

#include "tree/ui/TTreeView1Form.h"

#include "base/TDirServer.h"
#include "cell/TCell.h"
#include "editor/ui/TGrid.h"
#include "output/VolumeContents.h"
#include "output/VolumePackage.h"
#include "output/VolumePositions.h"
#include "output/ui/TFRSelectFenXiangForm.h"
#include "platform/MessageService.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/NodeTypes.h"
#include "store/TNodeServer.h"
#include "store/WorkingCopyState.h"
#include "store/ui/TNodeTree.h"
#include "store/ui/TTreeNode.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace lumora {

using namespace store;

namespace {

const QString kContentsFormName = QStringLiteral("组卷目录表.cll");

// Path of the contents form in the volume folder; with no TDirServer the folder is empty and the
// name stays relative.
QString contentsFormPath()
{
    const TDirServer *dirs = TDirServer::instance();
    return QDir(dirs ? dirs->VolumePath() : QString()).filePath(kContentsFormName);
}

// The compacted copy of the project for the package: the current state of the working copy
// under the same key, without the working copy's own record.
bool copyProjectTo(db::Connection &project, const QString &target, QString *error)
{
    // Export, reopen and strip run in that order; the first failure stops the copy, and its
    // message goes to error when error is not null.
    if (!project.exportTo(target, db::kDatabasePassword)) {
        if (error)
            *error = project.lastError();
        return false;
    }
    db::Connection copy;
    if (!copy.open(target, db::kDatabasePassword)) {
        if (error)
            *error = copy.lastError();
        return false;
    }
    // dropFrom works on the exported file, so the open project keeps its own working-copy record.
    return WorkingCopyState::dropFrom(copy, error);
}

} // namespace

void TTreeView1Form::createVolumeCommands()
{
    // The commands are registered first, because the menu lines below fetch them by these same
    // names through action().
    addCommand("Tree_VolumeDirectory", QStringLiteral("生成卷内目录"), &TTreeView1Form::Tree_VolumeDirectory);
    addCommand("Tree_SetNodeFenXiang", QStringLiteral("选择检验批分项组卷位置"), &TTreeView1Form::Tree_SetNodeFenXiang);
    mProjectMenu->addSeparator();
    mProjectMenu->addAction(action(QStringLiteral("Tree_VolumeDirectory")));
    mTemplateAdminMenu2->addAction(action(QStringLiteral("Tree_SetNodeFenXiang")));
}

void TTreeView1Form::File_SaveAsVolume()
{
    showVolumes(TFRVolumes::Use::Package);
}

void TTreeView1Form::File_VolumeStep()
{
    showVolumes(TFRVolumes::Use::Library);
}

void TTreeView1Form::Tree_VolumeDirectory()
{
    showVolumes(TFRVolumes::Use::Directory);
}

void TTreeView1Form::showVolumes(TFRVolumes::Use use)
{
    if (!NodeServer.isProjectOpen()) {
        Msg::hint(QStringLiteral("请先打开一个工程文件。"));
        return;
    }
    // Only the library use reads the template database, with its own query ordered by Uid and
    // SortNo; every other use works on the project.
    const bool library = use == TFRVolumes::Use::Library;
    db::Connection &connection = library ? NodeServer.TemplateFileConn : NodeServer.PJFileConn;
    TFRVolumes window(connection, use, this->window());
    if (library)
        window.DBSQL = QStringLiteral("Select * from %s ORDER BY Uid, SortNo");
    const TDirServer *dirs = TDirServer::instance();
    window.contentsForm = contentsFormPath();
    window.userFolder = dirs ? dirs->UserPath() : QString();
    window.projectTitle = QFileInfo(NodeServer.projectFileName()).completeBaseName();
    // The window calls back into makeVolumeDirectory to make a table of contents, so the new node
    // is added through this form's tree.
    window.directoryMaker = [this](const QList<int> &selectedIds, const QList<TFRVolumes::Listed> &listed) {
        return makeVolumeDirectory(selectedIds, listed);
    };
    // A failed BuildTree ends the command without showing the window.
    if (!window.BuildTree())
        return;
    // runVolumes, when set, replaces the modal exec.
    if (runVolumes)
        runVolumes(window);
    else
        window.exec();
    // A package is written only when the window left a package folder set.
    if (!window.PackageFolder.isEmpty())
        writePackage(window.packageRequest());
}

void TTreeView1Form::writePackage(VolumePackageRequest request)
{
    // The package holds the project as stored: the open table goes in first.
    if (!FinishAndSaveEdit())
        return;
    db::Connection &project = NodeServer.PJFileConn;
    request.copyProject = [&project](const QString &target, QString *error) {
        return copyProjectTo(project, target, error);
    };
    // The progress callback passes index - 1 to the bar, so item 1 of 5 reaches it as 0 of 5. A
    // false return from the bar is handed back to the writer, and with no bar the callback always
    // returns true.
    const auto bar = stoppableProgress;
    request.progress = [bar](int index, int count, const QString &) { return !bar || bar(index - 1, count); };
    const VolumePackageResult result = writeVolumePackage(project, request);
    // bar(0, 0) is sent after writing in every outcome, before any message.
    if (bar)
        bar(0, 0);
    // A stopped run shows no message at all.
    if (result.stopped)
        return;
    if (!result.written) {
        Msg::error(QStringLiteral("组卷没有完成:%1\n%2").arg(QDir::toNativeSeparators(request.folder), result.error));
        return;
    }
    if (result.failures.isEmpty())
        Msg::hint(QStringLiteral("组卷完毕!"));
    else
        Msg::error(QStringLiteral("以下资料没有组卷成功:\n") + result.failures.join(QLatin1Char('\n')));
}

bool TTreeView1Form::makeVolumeDirectory(const QList<int> &selectedIds, const QList<TFRVolumes::Listed> &listed)
{
    // False means no contents were made; an empty selection or listing does nothing.
    if (selectedIds.isEmpty() || listed.isEmpty())
        return false;
    const QString form = contentsFormPath();
    if (!QFileInfo(form).isFile()) {
        Msg::hint(QStringLiteral("没有找到文件:") + QDir::toNativeSeparators(form));
        return false;
    }
    // The form is read and checked before anything is added to the project.
    cell::TCell contents;
    if (contents.OpenFile(form) <= 0) {
        Msg::error(QStringLiteral("读取目录表格式文件时发生错误:") + QDir::toNativeSeparators(form));
        return false;
    }
    QString error;
    if (!VolumeContents::checkForm(contents, &error)) {
        Msg::error(error);
        return false;
    }
    // Page data for the listed ids is gathered before the save and before the new node is added;
    // unreadable items go to failures and are reported at the end instead of stopping the run.
    QList<int> ids;
    ids.reserve(listed.size());
    for (const TFRVolumes::Listed &node : listed)
        ids.append(node.id);
    QStringList failures;
    const QList<VolumeContents::Entry> entries = volumeContentsEntries(NodeServer.PJFileConn, ids, &failures);
    // The open table is stored before the tree changes, because selecting the new node below
    // switches the editor to it.
    if (!FinishAndSaveEdit())
        return false;

    QTreeWidgetItem *place = nullptr;
    // The new node goes under the first item, in tree order, whose id equals the first selected
    // id.
    for (QTreeWidgetItemIterator it(TV3); *it && !place; ++it)
        if (const TNodeData *data = TTreeNode::dataOf(*it); data && data->id == selectedIds.first())
            place = *it;
    if (!place) {
        Msg::error(QStringLiteral("没有找到生成目录的节点。"));
        return false;
    }
    QTreeWidgetItem *node = mNodeTree->addLinkFileNode(TV3, place, form, kContentsFormName, NodeType::LinkedFile);
    if (!node)
        return false; // the node store told the user
    const TNodeData *added = TTreeNode::dataOf(node);
    // Selecting the node is what opens it in FGrid_Frame; the check after it confirms that the
    // editor shows the added node before filling.
    setCurTV(TV3);
    TV3->clearSelection();
    TV3->setCurrentItem(node);
    node->setSelected(true);
    cell::TCell *table = FGrid_Frame->GetCell();
    if (!table || !added || FGrid_Frame->ID() != added->id) {
        Msg::error(QStringLiteral("目录表没有打开,不能生成目录。"));
        return false;
    }
    // One undo step of the editor; the table is stored with the editor's next save.
    table->BeginUndoGroup(QStringLiteral("生成目录"));
    const bool filled = VolumeContents::fill(*table, entries, &error);
    table->EndUndoGroup();
    if (!filled) {
        Msg::error(error);
        return false;
    }
    // Marks the editor changed, so the filled table is stored with the next save.
    FGrid_Frame->setModified(true);
    if (!failures.isEmpty())
        Msg::error(QStringLiteral("以下资料不能读取,没有计算页次:\n") + failures.join(QLatin1Char('\n')));
    return true;
}

void TTreeView1Form::Tree_SetNodeFenXiang()
{
    // Only the template administrator can run this; a current node without data also ends it.
    if (!templateAdministrator())
        return;
    const TNodeData *data = TTreeNode::dataOf(CurNode());
    if (!data)
        return;
    const int nodeId = data->id;
    TFRSelectFenXiangForm chooser(this->window());
    if (!chooser.BuildTree(NodeServer.TemplateFileConn))
        return;
    const bool chosen = runFenXiangChooser ? runFenXiangChooser(chooser) : chooser.exec() == QDialog::Accepted;
    // A dialog accepted while OK is disabled counts as no choice.
    if (!chosen || !chooser.BtnOk->isEnabled())
        return;
    VolumePositions::Result result;
    QString error;
    // The position is stored in the template database against the current node's id.
    if (!VolumePositions::assign(NodeServer.TemplateFileConn, nodeId, chooser.positionId(), &result, &error)) {
        Msg::error(QStringLiteral("组卷位置没有保存成功:") + error);
        return;
    }
    Msg::hint(QStringLiteral("设置为:") + chooser.positionName());
}

} // namespace lumora
