// The commands that make tables: a numbered table from a template (the new-table dialog), many
// copies of a table by position (the acceptance-position dialog), the construction log, examples,
// a template updated from a project table, and template folders imported from a text outline.
#include "tree/ui/TTreeView1Form.h"

#include "base/TAppIni.h"
#include "base/TDirServer.h"
#include "base/TextHelpers.h"
#include "cell/TCell.h"
#include "editor/CellDefinitions.h"
#include "editor/ui/TGrid.h"
#include "info/TConfigConn.h"
#include "info/TInfoServer.h"
#include "lots/LotNumbering.h"
#include "numbering/ui/PositionTreeCommands.h"
#include "numbering/ui/TFROnlyFileGetSerialNumber.h"
#include "numbering/ui/TFRSerialNumber.h"
#include "numbering/ui/TFR_SeleceDateFrom.h"
#include "platform/MessageService.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"
#include "store/TNodeServer.h"
#include "store/TStreamZip.h"
#include "store/TTemplateFileInfo.h"
#include "store/ui/TNodeTree.h"
#include "store/ui/TTreeNode.h"
#include "tree/OutlineReader.h"

#include <QAction>
#include <QDate>
#include <QFileInfo>
#include <QMenu>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace lumora {

using namespace store;

namespace {

const QString kDefault = QStringLiteral("Default");
const QString kLibraryMismatchFast = QStringLiteral(
    "当前模板库与所选表格库不一致，不能新建表格，在菜单栏->模板库->选择与表格对应的模板库再试");
const QString kLogLibrary = QStringLiteral("施工日志[全国]");

// Any type whose value lies between NumberedC1C7Template and NumberedABC0Template2009 inclusive
// counts as numbered, so the order of the NodeType values decides membership. addTableFromTemplate
// also requires the template to have a parent before it treats it as numbered.
bool numberedTemplate(int type)
{
    return type >= NodeType::NumberedC1C7Template && type <= NodeType::NumberedABC0Template2009;
}

// Tables multiplied by position: plain, summary and inspection-lot tables.
bool multipliable(int type)
{
    // Only these kinds enable the F2 command in prepareTableCommands and pass the type check in
    // Tree_FastAddFileNodeByFile.
    return type == NodeType::Table || (type >= 107 && type <= 109) || type == NodeType::InspectionLotTable;
}

// Returns an empty string when no TDirServer instance exists, so Tree_RiZHI then builds the log
// template path from "/" alone.
QString appFolder()
{
    const TDirServer *dirs = TDirServer::instance();
    return dirs ? dirs->AppPath() : QString();
}

// The information lookups on the project the node store has open.
struct ProjectInfo {
    // The lambda reads PJFileConn each time it is called, so it yields null whenever the project
    // file is closed at that moment. It holds the server by reference, so a ProjectInfo must not
    // outlive it; both fills build one on the stack for a single call.
    explicit ProjectInfo(TNodeServer &server)
    {
        connections.setProjectConnectionSource([&server]() -> db::Connection * {
            return server.PJFileConn.isOpen() ? &server.PJFileConn : nullptr;
        });
    }
    // info is constructed from connections, which works only because members are initialised in
    // declaration order and connections is declared first.
    TConfigConn connections;
    TInfoServer info{connections};
};

// Numbers for `count` new lots of template `templateId`, continuing the project's lots (those
// in `except`, the new tables themselves, not counted). Without a prefix from `carried` or from
// the template's 分项 code the lots get no number, and the clerk is told.
QStringList newLotNumbers(TNodeServer &server, int templateId, const QString &carried, const QList<int> &except,
                          int count)
{
    QStringList numbers;
    // An empty start means no prefix was found. Otherwise the numbers are taken as number(0),
    // number(1), … in turn, so the list order is the order in which the caller hands them out.
    const auto start = lots::LotNumbering::start(server, templateId, carried, except);
    if (!start) {
        Msg::hint(lots::LotNumbering::kNoCode);
        // The list still holds count entries, all empty, so callers reading by position get an
        // empty number rather than running past the end.
        for (int i = 0; i < count; ++i)
            numbers << QString();
        return numbers;
    }
    for (int i = 0; i < count; ++i)
        numbers << start->number(i);
    return numbers;
}

// Looks only at the direct children of parent, or at the top-level items when parent is null.
// Returns the first non-pseudo item whose column-0 text equals caption exactly, or null when there
// is none.
QTreeWidgetItem *childCaptioned(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &caption)
{
    const int n = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem *item = parent ? parent->child(i) : tree->topLevelItem(i);
        if (!TNodeTree::isPseudoNode(item) && item->text(0) == caption)
            return item;
    }
    return nullptr;
}

// Does nothing when either item is null, when the two items have different parents, or when they
// are the same item.
void moveBefore(QTreeWidget *tree, QTreeWidgetItem *item, QTreeWidgetItem *before)
{
    if (!item || !before || item->parent() != before->parent() || item == before)
        return;
    QTreeWidgetItem *parent = item->parent();
    // The expanded state is saved before the take and set again after the insert, so the move does
    // not leave the item collapsed.
    const bool expanded = item->isExpanded();
    if (parent) {
        parent->takeChild(parent->indexOfChild(item));
        // The index of before is read after the take. Removing an item that sat earlier shifts
        // before down by one: with item at 2 and before at 5, before is at 4 after the take, and
        // inserting at 4 puts item just ahead of it.
        parent->insertChild(parent->indexOfChild(before), item);
    } else {
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(item));
        tree->insertTopLevelItem(tree->indexOfTopLevelItem(before), item);
    }
    item->setExpanded(expanded);
}

} // namespace

// --- Commands and menus ------------------------------------------------------------------------

void TTreeView1Form::createTableActions()
{
    // Each action is registered under a string name. addTableMenus and prepareTableCommands find
    // it again by that same string, so renaming an action means changing all three places.
    addCommand("Tree_FastAddFileNodeByFile", QStringLiteral("快速增加(克隆多个)"),
               &TTreeView1Form::Tree_FastAddFileNodeByFile, QKeySequence(Qt::Key_F2))
        ->setStatusTip(QStringLiteral("按照当前表格表快速增加,新生成表格排列在当前表格后边"));
    addCommand("insertTreeNodeFromTxtfile", QStringLiteral("从文本结构导入目录树(*.txt)"),
               &TTreeView1Form::insertTreeNodeFromTxtfile);
    addCommand("Tree_SaveToTemplateByCurNode", QStringLiteral("保存为模板范例表格(&S)..."),
               &TTreeView1Form::Tree_SaveToTemplateByCurNode);
    addCommand("Example_AddNullNode", QStringLiteral("增加范例(空表)"), &TTreeView1Form::Example_AddNullNode,
               QKeySequence(QStringLiteral("Ctrl+T")));
    addCommand("Tree_UpdateFileByCurNode", QStringLiteral("基于此表更新模板(&U)"),
               &TTreeView1Form::Tree_UpdateFileByCurNode);
    addCommand("Tree_RiZHI", QStringLiteral("写施工日志"), &TTreeView1Form::Tree_RiZHI)
        ->setStatusTip(QStringLiteral("写今天的施工日志"));
}

void TTreeView1Form::addTableMenus()
{
    mTemplateMenu->addSeparator();
    mTemplateMenu->addAction(action(QStringLiteral("Tree_RiZHI")));
    mTemplateMenu->addAction(action(QStringLiteral("Example_AddNullNode")));
    mTemplateAdminMenu2->addAction(action(QStringLiteral("insertTreeNodeFromTxtfile")));

    // The fast-add command goes just before Tree_Cloning; Qt appends it instead when that action
    // is not in the menu. Tree_RiZHI and Tree_SaveToTemplateByCurNode are placed in more than one
    // menu as the same QAction, so they share one enabled state.
    QAction *cloning = action(QStringLiteral("Tree_Cloning"));
    mProjectMenu->insertAction(cloning, action(QStringLiteral("Tree_FastAddFileNodeByFile")));
    mProjectMenu->addSeparator();
    mProjectMenu->addAction(action(QStringLiteral("Tree_SaveToTemplateByCurNode")));
    mProjectMenu->addAction(action(QStringLiteral("Tree_UpdateFileByCurNode")));
    mProjectMenu->addAction(action(QStringLiteral("Tree_RiZHI")));

    mExampleMenu->addAction(action(QStringLiteral("Tree_SaveToTemplateByCurNode")));
}

void TTreeView1Form::prepareTableCommands()
{
    // The empty-example command is shown only to template administrators, and it is enabled only
    // when there is also a current node.
    const bool admin = templateAdministrator();
    action(QStringLiteral("Example_AddNullNode"))->setVisible(admin);
    action(QStringLiteral("Example_AddNullNode"))->setEnabled(admin && CurNode() != nullptr);
    action(QStringLiteral("insertTreeNodeFromTxtfile"))->setEnabled(admin);
    // The log command needs an open project and needs kLogLibrary among the open template file's
    // captions.
    action(QStringLiteral("Tree_RiZHI"))->setEnabled(NodeServer.isProjectOpen() && logLibraryIndex() >= 0);
    // Multiplying a folder would multiply the folder: tables only.
    const TNodeData *focused = TTreeNode::dataOf(TV3->currentItem());
    // Requires exactly one selected item. The type that is tested belongs to the current item,
    // which is the one the command copies.
    const bool one = TV3->selectedItems().size() == 1;
    action(QStringLiteral("Tree_FastAddFileNodeByFile"))
        ->setEnabled(NodeServer.isProjectOpen() && one && focused && multipliable(focused->NodeType));
}

// Returns the first index in CaptionS whose caption equals kLogLibrary, or -1. Tree_RiZHI passes
// this index to setWorkingTemplate.
int TTreeView1Form::logLibraryIndex() const
{
    const QStringList &captions = NodeServer.TemplateFileInfo().CaptionS;
    for (int i = 0; i < captions.size(); ++i) {
        if (captions.at(i) == kLogLibrary)
            return i;
    }
    return -1;
}

bool TTreeView1Form::libraryMatches(const TNodeData &data, const QString &message)
{
    // The check passes when the table's sign equals the open library's sign or is kDefault.
    // Otherwise message is shown and the caller stops.
    if (data.ModelSign == NodeServer.GetTemplateModelSign() || data.ModelSign == kDefault)
        return true;
    Msg::box(kTitleHint, message, MsgIcon::Information);
    return false;
}

// Returns the NodeName of the D_TreeStandard row with this ID. Falls back to 新建 when the library
// is closed, the query fails or no row exists, so the name dialogs always get a default.
QString TTreeView1Form::templateCaptionFor(int templateId) const
{
    db::Connection &library = NodeServer.TemplateFileConn;
    if (!library.isOpen())
        return QStringLiteral("新建");
    db::Statement q = library.prepare(
        QStringLiteral("Select %1 from %2 Where %3 = :id").arg(col::NodeName, tbl::D_TreeStandard, col::ID));
    if (q.isValid() && q.bind(QStringLiteral("id"), templateId) && q.next())
        return q.text(0);
    return QStringLiteral("新建");
}

// --- Fills -----------------------------------------------------------------------------------

bool TTreeView1Form::fillOpenTable(const QString *number, const QString *position, bool info, const QDate &day)
{
    // Works on the table the grid frame is showing. Returns false only when there is none or it is
    // unreadable, and true even when nothing changed. A null number or position skips that fill. A
    // pointer to an empty string still passes the empty text on, which is how addTableFromTemplate
    // drops an example's number and position.
    cell::TCell *table = FGrid_Frame->GetCell();
    if (!table || FGrid_Frame->Unreadable())
        return false;
    // changed adds up the counts each fill returns. The frame is flagged as modified only when
    // some fill reports a change, so an untouched table is not marked as edited.
    int changed = 0;
    if (number)
        changed += CellDefinitions::BianHao(*table, *number);
    if (position)
        changed += CellDefinitions::BuWei(*table, *position);
    if (info) {
        ProjectInfo lookups(NodeServer);
        changed += CellDefinitions::UpdataEngineeringInfo(*table, lookups.info, TNodeTree::currentProject(), day,
                                                          false);
    }
    if (changed > 0)
        FGrid_Frame->setModified(true);
    return true;
}

// Works on a table that is not open. It loads the stored compressed document into a temporary cell
// and always writes position; number is written only when given. The cell is recompressed and
// saved back only when some fill changed it. Returns false if loading, parsing or saving fails;
// project info is dated today.
bool TTreeView1Form::fillStoredTable(int id, int nodeType, const QString &position, bool info, const QString *number)
{
    QByteArray stored;
    if (!NodeServer.LoadNodeDocument(id, nodeType, &stored))
        return false;
    cell::TCell table;
    if (!TGrid::LoadCLLFromCompressStreamToCell(&table, stored))
        return false;
    int changed = CellDefinitions::BuWei(table, position);
    if (number)
        changed += CellDefinitions::BianHao(table, *number);
    if (info) {
        ProjectInfo lookups(NodeServer);
        changed += CellDefinitions::UpdataEngineeringInfo(table, lookups.info, TNodeTree::currentProject(),
                                                          QDate::currentDate(), false);
    }
    if (changed == 0)
        return true;
    return NodeServer.SaveOLEtoDataResourcesTable(id, TStreamZip::CompressStream(table.SaveToBuffer()));
}

// --- A table from a template -------------------------------------------------------------------

QTreeWidgetItem *TTreeView1Form::subDivisionFolders(QTreeWidgetItem *templateNode, int templateId,
                                                    int subPartVolume, const QString &subPart,
                                                    const QString &work)
{
    // Mirrors the template's parent into the project, then finds or makes a DivisionFolder under
    // it, named after the sub-part volume. Inside that it finds or makes a MirrorFolder for the
    // template, and returns it. Returns null if any step fails.
    QTreeWidgetItem *parentTemplate = templateNode->parent();
    const TNodeData *parentData = TTreeNode::dataOf(parentTemplate);
    if (!parentData)
        return nullptr;
    QTreeWidgetItem *mirror = Tree_addParnetNode(parentTemplate);
    if (!mirror)
        return nullptr;
    QString volume;
    db::Connection &library = NodeServer.TemplateFileConn;
    // The volume name is read from T_Volume by subPartVolume only when that table exists in the
    // open library.
    if (library.isOpen() && library.tableExists(tbl::T_Volume)) {
        db::Statement q = library.prepare(
            QStringLiteral("Select %1 from %2 Where %3 = :id").arg(col::NodeName, tbl::T_Volume, col::ID));
        if (q.isValid() && q.bind(QStringLiteral("id"), subPartVolume) && q.next())
            volume = q.text(0).trimmed();
    }
    // A nameless volume row: the sub-part's text, then the work's; never an empty folder name.
    if (volume.isEmpty())
        volume = subPart.trimmed();
    // For example, a volume row with an empty name, a sub-part of spaces and a work of " 主体 "
    // gives a folder named 主体.
    if (volume.isEmpty())
        volume = work.trimmed();
    if (volume.isEmpty())
        volume = QStringLiteral("分部工程");
    const int project = TNodeTree::currentProject();
    const QString sign = NodeServer.GetTemplateModelSign();
    QTreeWidgetItem *division = nullptr;
    // The iterator walks every item of TV3, not only the mirror's children. A matching division
    // folder anywhere in the project tree is therefore reused, and the first one in tree order
    // wins.
    for (QTreeWidgetItemIterator it(TV3); *it && !division; ++it) {
        const TNodeData *d = TTreeNode::dataOf(*it);
        if (d && d->NodeType == NodeType::DivisionFolder && d->Caption[0] == volume && d->ModelID == parentData->id
            && d->PJid == project && d->ModelSign == sign)
            division = *it;
    }
    if (!division)
        division = mNodeTree->addFolderNode2(TV3, mirror, false, volume, NodeType::DivisionFolder, parentData->id);
    if (!division)
        return nullptr;
    // The template's own folder inside it, found again by the template's ID next time.
    const QString caption = TTreeNode::dataOf(templateNode)->Caption[0];
    for (int i = 0; i < division->childCount(); ++i) {
        const TNodeData *d = TTreeNode::dataOf(division->child(i));
        if (d && d->NodeType == NodeType::MirrorFolder && d->ModelID == templateId && d->Caption[0] == caption
            && d->PJid == project && d->ModelSign == sign)
            return division->child(i);
    }
    // The folder is created with ModelID templateId, so the loop above finds it again on the next
    // call for the same template.
    return mNodeTree->addFolderNode2(TV3, division, false, caption, NodeType::MirrorFolder, templateId);
}

// Makes one project table from the current template node. It asks for a name, an example and, for
// numbered kinds, a number. The table goes under mirrored folders (withFolders) or at TV3's
// current node, is opened, and gets its number, position and project info. All of this runs inside
// one transaction on the project file.
void TTreeView1Form::addTableFromTemplate(bool withFolders)
{
    // Without a project there is nowhere to put the table: say so rather than do nothing.
    if (!NodeServer.isProjectOpen()) {
        Msg::hint(QStringLiteral("请先打开一个工程文件。"));
        return;
    }
    QTreeWidgetItem *templateNode = CurNode();
    const TNodeData *source = TTreeNode::dataOf(templateNode);
    if (!source || !FinishAndSaveEdit())
        return;
    // A project deleted on the server would fail halfway through the batch below.
    if (tellIfProjectGone())
        return;
    int templateId = 0;
    // Failure to map the node to a template ID ends the command without a message.
    if (!NodeServer.GetModelIdandTid(source->id, source->NodeType, &templateId))
        return;
    const int templateType = source->NodeType;
    const bool numbered = numberedTemplate(templateType) && templateNode->parent() != nullptr;

    TFROnlyFileGetSerialNumber dialog(this);
    dialog.setNodecaption(templateCaptionFor(templateId));
    // The examples of this template are listed as (name, ID) pairs in ID order.
    QList<QPair<QString, int>> examples;
    db::Connection &library = NodeServer.TemplateFileConn;
    if (library.isOpen()) {
        db::Statement q = library.prepare(QStringLiteral("select %1, %2 from %3 where %4 = :model order by %1")
                                              .arg(col::ID, col::NodeName, tbl::T_Example, col::ModelID));
        if (q.isValid() && q.bind(QStringLiteral("model"), templateId)) {
            while (q.next())
                examples.append({q.text(1), int(q.integer(0))});
        }
    }
    dialog.setExamples(examples);
    dialog.hideNumberGroupBox(numbered);
    if (numbered) {
        // Types up to NumberedABC0Template use one root value and the later numbered kinds use the
        // other. The dialog builds its number tree from the parent's caption, trimmed and
        // upper-cased.
        const int root = templateType <= NodeType::NumberedABC0Template ? -300 : -400;
        dialog.Bulid(library, templateNode->parent()->text(0).trimmed().toUpper(), root);
    }
    // When the askNewTable hook is set, it decides instead of the modal exec().
    const bool confirmed = askNewTable ? askNewTable(dialog) : dialog.exec() == QDialog::Accepted;
    if (!confirmed)
        return;
    const QString name = dialog.Nodecaption();
    const int exampleId = dialog.GetSelectFileID();
    // When the template is not numbered, the result is default-constructed. Its fields are read
    // only on the C1C7 path, and that path also requires numbered.
    const TBianHaoResult number = numbered ? dialog.GetBianHao() : TBianHaoResult();

    const int type = projectTypeFromTemplate(templateType);
    // The folders, the table and its fills are synchronised to the file once (the store's own
    // transactions become savepoints of this one).
    db::Transaction batch(NodeServer.PJFileConn);
    // Does nothing when no transaction is active or the commit succeeds. A failed commit leaves
    // nothing of the batch in the file, so the grid is detached (ID -1, not modified), the table
    // lock is released and the project tree is reloaded from the file. Every exit after the batch
    // opens goes through this lambda, so failure paths still keep what was made.
    const auto commit = [&] {
        if (!batch.isActive() || batch.commit())
            return;
        Msg::error(withDetail(QStringLiteral("生成表时发生错误:") + name, batch.lastError()));
        FGrid_Frame->setModified(false);
        FGrid_Frame->setID(-1);
        releaseTableLock();
        loadProjectTree();
    };
    QTreeWidgetItem *place = nullptr;
    {
        // TV3 emits no signals while the folders are made, so the intermediate changes of current
        // item reach none of the form's handlers.
        QSignalBlocker block(TV3);
        if (withFolders) {
            if (type == NodeType::InspectionLotTable)
                addLinkedSummaryTables(templateId);
            // Only numbered C1C7 templates get the division and mirror folder pair; every other
            // kind mirrors just the template's parent.
            place = numbered && templateType == NodeType::NumberedC1C7Template
                        ? subDivisionFolders(templateNode, templateId, number.ZiVid, number.ZiFenBu, number.FenBu)
                        : Tree_addParnetNode(templateNode);
            if (!place)
                return commit();
        } else {
            place = Tv3CurNode();
        }
    }
    // exampleId is -1 when no example was chosen in the dialog.
    QTreeWidgetItem *made =
        mNodeTree->addCellFileNode2(TV3, place, true, true, exampleId, name, templateId, type);
    if (!made) {
        Msg::error(QStringLiteral("生成表时发生错误:") + name);
        return commit();
    }
    // The new table is selected alone and focused, which opens it.
    TV3->clearSelection();
    made->setSelected(true);
    setCurTV(TV3);
    // If made is already the current item, setCurrentItem would change nothing, so the table is
    // opened directly.
    if (TV3->currentItem() == made)
        openNode(TV3, made, nullptr);
    else
        TV3->setCurrentItem(made);
    const TNodeData *madeData = TTreeNode::dataOf(made);
    // The fills below run only when the grid really shows the new table. If opening failed, the
    // table stays as it was made and the batch is still committed.
    if (!madeData || FGrid_Frame->ID() != madeData->id)
        return commit();
    // Numbered kinds take the dialog's number. An inspection lot continues the numbers of its
    // 分项 (or of its example's number); another table made from an example keeps neither the
    // example's number nor its position.
    const QString empty;
    QString lotNumber;
    if (templateType == NodeType::InspectionLotTemplate) {
        const cell::TCell *shown = FGrid_Frame->GetCell();
        // The carried number is read from the new table as shown, which was copied from its
        // example or template. The new table's own ID is excluded, so it is not counted among the
        // existing lots.
        lotNumber = newLotNumbers(NodeServer, templateId, shown ? lots::LotNumbering::numberIn(*shown) : QString(),
                                  {madeData->id}, 1)
                        .value(0);
    }
    // A numbered template gets the dialog's number and a lot gets its lot number. A table made
    // from an example gets the empty text, which overwrites the example's number. A plain template
    // with no example gets null, so its number is left as it is.
    const QString *numberText = numbered                                         ? &number.BianHao
                                : templateType == NodeType::InspectionLotTemplate ? &lotNumber
                                : exampleId != -1                                 ? &empty
                                                                                  : nullptr;
    const QString *position = exampleId != -1 ? &empty : nullptr;
    if (templateHasRegionFlag(templateId))
        FGrid_Frame->UpdataPageFoot();
    FGrid_Frame->UpdataDefaultPrintMargin();
    const TAppIni *ini = TAppIni::instance();
    // Project info is filled unless an ini exists and has UpdataCelHand turned off.
    fillOpenTable(numberText, position, !ini || ini->UpdataCelHand, QDate::currentDate());
    // Everything put on the new table is stored before the command ends.
    FinishAndSaveEdit();
    commit();
    TV3->viewport()->update();
}

// --- Many tables by position -------------------------------------------------------------------

void TTreeView1Form::Tree_FastAddFileNodeByFile()
{
    // Copies the current table once for each leaf of the position tree chosen in TFRSerialNumber.
    // Items with children become folders, and the results are kept in dialog order between the
    // source and the item that followed it.
    QTreeWidgetItem *node = Tv3CurNode();
    const TNodeData *data = TTreeNode::dataOf(node);
    if (!data || TNodeTree::isPseudoNode(node) || !NodeServer.isProjectOpen() || !FinishAndSaveEdit())
        return;
    if (!libraryMatches(*data, kLibraryMismatchFast))
        return;
    if (!multipliable(data->NodeType) || !node->parent())
        return;
    const int sourceId = data->id;
    const int sourceType = data->NodeType;
    int templateId = 0;
    const QString caption = NodeServer.GetModelIdandTid(sourceId, sourceType, &templateId)
                                ? templateCaptionFor(templateId)
                                : QStringLiteral("新建");

    TFRSerialNumber dialog(NodeServer.PJFileConn, this);
    dialog.hideNumberGroupBox(false);
    dialog.setNodecaption(caption);
    if (dialog.exec() != QDialog::Accepted)
        return;

    QTreeWidgetItem *parent = node->parent();
    // next is taken before anything is created. It is null when the source is its parent's last
    // child, and then nothing is moved.
    const int at = parent->indexOfChild(node);
    QTreeWidgetItem *next = at + 1 < parent->childCount() ? parent->child(at + 1) : nullptr;
    const TAppIni *ini = TAppIni::instance();
    const bool info = !ini || ini->UpdataCelHand;

    int total = 0;
    // Each childless item of the dialog tree counts as one table. The total drives progress and
    // the number of lot numbers asked for.
    for (QTreeWidgetItemIterator it(dialog.TV1); *it; ++it)
        total += (*it)->childCount() == 0 ? 1 : 0;
    // Copies of a lot are numbered on from the source's number (or its 分项 code), in order.
    QStringList numbers;
    if (sourceType == NodeType::InspectionLotTable) {
        QByteArray stored;
        cell::TCell source;
        const QString carried = NodeServer.LoadNodeDocument(sourceId, sourceType, &stored)
                                        && TGrid::LoadCLLFromCompressStreamToCell(&source, stored)
                                    ? lots::LotNumbering::numberIn(source)
                                    : QString();
        // except is empty because none of the copies exists yet.
        numbers = newLotNumbers(NodeServer, templateId, carried, {}, total);
    }
    int done = 0;
    QTreeWidgetItem *firstTable = nullptr;
    using C = PositionTreeCommands;
    // Creates position node `p` (of the dialog) at project node `q`; the node made, if any.
    std::function<QTreeWidgetItem *(QTreeWidgetItem *, QTreeWidgetItem *, const QStringList &)> create =
        [&](QTreeWidgetItem *p, QTreeWidgetItem *q, const QStringList &path) -> QTreeWidgetItem * {
        // Types 1 and 2 add their text to the path handed to their children. A type-3 leaf uses
        // its own text alone as position.
        const int ptype = C::typeOf(p);
        QStringList own = path;
        if (ptype >= 1 && ptype < 3)
            own << p->text(0);
        // Items with children, or of type 0, become folders. When q is a document node, the folder
        // kind is decided by q's parent instead of by q. Children are created recursively with the
        // extended path, and the folder is returned even if some of its children failed.
        if (p->childCount() > 0 || ptype == 0) {
            const TNodeData *qd = TTreeNode::dataOf(q);
            int folderType = NodeType::UserFolder;
            if (qd && isDocumentNode(qd->NodeType) && q->parent()) {
                const TNodeData *pd = TTreeNode::dataOf(q->parent());
                folderType = pd && (pd->NodeType == NodeType::InspectionLotTemplate
                                    || pd->NodeType == NodeType::InspectionLotFolder)
                                 ? NodeType::InspectionLotFolder
                                 : NodeType::UserFolder;
            } else if (qd && (qd->NodeType == NodeType::InspectionLotFolder
                              || qd->NodeType == NodeType::InspectionLotTemplate)) {
                folderType = NodeType::InspectionLotFolder;
            }
            QTreeWidgetItem *folder = mNodeTree->addFolderNode(TV3, q, p->text(0), folderType);
            if (!folder) {
                Msg::error(QStringLiteral("生成新节点失败"));
                return nullptr;
            }
            for (int i = 0; i < p->childCount(); ++i)
                create(p->child(i), folder, own);
            return folder;
        }
        // A position: a copy of the source table. A floor or zone without children takes its
        // whole path as position, as components do.
        const QString position = ptype == 3 ? p->text(0) : (path + QStringList{p->text(0)}).join(QString());
        const QString table = p->data(0, C::TableRole).toString();
        // The copy's caption is the position followed by the leaf's table text in brackets, or the
        // template caption when that text is empty: "1#楼2层[钢筋]".
        QTreeWidgetItem *copy = mNodeTree->CloningCellFileNode(
            TV3, q, false, true, -1, position + QLatin1Char('[') + (table.isEmpty() ? caption : table) + QLatin1Char(']'),
            sourceId, sourceType);
        // done counts attempts, failures included, so lot number done-1 follows leaf order and a
        // failed copy uses up its number.
        ++done;
        if (progress)
            progress(done, total);
        if (!copy) {
            Msg::box(kTitleError, QStringLiteral("\n没有生成表格\n"), MsgIcon::Error);
            return nullptr;
        }
        const TNodeData *cd = TTreeNode::dataOf(copy);
        // numbers is empty for anything but lot tables, so the pointer is null and the copy keeps
        // its number.
        const QString *lotNumber = done - 1 < numbers.size() ? &numbers.at(done - 1) : nullptr;
        if (cd && !fillStoredTable(cd->id, cd->NodeType, position, info, lotNumber))
            Msg::error(QStringLiteral("表格的部位没有写入: ") + cd->Caption[0]);
        if (!firstTable)
            firstTable = copy;
        return copy;
    };
    // One outer transaction: each copy is still written whole or not at all (the store's own
    // transactions become savepoints), and the file is synchronised once instead of once per
    // copy. What was made before a failure stays, as the command promises.
    db::Transaction batch(NodeServer.PJFileConn);
    {
        QSignalBlocker block(TV3);
        setCursor(Qt::WaitCursor);
        for (int i = 0; i < dialog.TV1->topLevelItemCount(); ++i) {
            // Each top-level result is moved just before next, behind the ones moved earlier. With
            // the source at 2 and next at 3, A lands at 3 and then B at 4, so dialog order is
            // kept. The move happens only when the result and next share a parent.
            QTreeWidgetItem *made = create(dialog.TV1->topLevelItem(i), node, {});
            if (made && next)
                moveBefore(TV3, made, next);
        }
        unsetCursor();
    }
    if (progress)
        progress(0, 0);
    QString error;
    // The sort order of the source's siblings is stored after the moves. A failure is reported,
    // but the batch is still committed.
    if (!mNodeTree->RenumberChildren(TV3, parent, &error))
        Msg::error(withDetail(QStringLiteral("表格排序号没有保存成功。"), error));
    if (batch.isActive() && !batch.commit()) {
        // Nothing of the batch is stored: show the tree as the file holds it.
        Msg::error(withDetail(QStringLiteral("\n没有生成表格\n"), batch.lastError()));
        loadProjectTree();
        return;
    }
    // The first copy made is revealed and selected, with all its ancestors expanded.
    if (firstTable) {
        for (QTreeWidgetItem *p = firstTable->parent(); p; p = p->parent())
            p->setExpanded(true);
        TV3->clearSelection();
        firstTable->setSelected(true);
        setCurTV(TV3);
        TV3->setCurrentItem(firstTable);
        TV3->scrollToItem(firstTable);
    }
}

// --- Template folders from a text outline --------------------------------------------------------

void TTreeView1Form::insertTreeNodeFromTxtfile()
{
    // Adds every outline line as a D_TreeStandard row in one transaction on the template library.
    // Any failure reports that the library is unchanged and stops.
    if (!templateAdministrator())
        return;
    const QString file = Msg::openFile(QStringLiteral("选择*.txt"), QString(), QStringLiteral("文本文件|*.txt|所有格式|*.*"));
    if (file.isEmpty())
        return;
    QList<OutlineLine> lines;
    QString error;
    if (!OutlineReader::readFile(file, &lines, &error)) {
        Msg::error(error);
        return;
    }
    db::Connection &library = NodeServer.TemplateFileConn;
    const auto failed = [&](const QString &why) {
        Msg::error(withDetail(QStringLiteral("目录树没有导入,模板库没有改变。"), why));
    };
    if (!library.isOpen() || library.isReadOnly())
        return failed(QStringLiteral("模板库不能写入"));
    db::Transaction transaction(library);
    if (!transaction.isActive())
        return failed(library.lastError());
    bool ok = false;
    const qint64 maxId = library.queryInt(QStringLiteral("select max(%1) From %2").arg(col::ID, tbl::D_TreeStandard),
                                          {}, 0, &ok);
    if (!ok)
        return failed(library.lastError());
    const qint64 base = maxId + 100;
    db::Statement insert = library.prepare(QStringLiteral("Insert into %1 (%2, %3, %4, %5, %6) values (:id, :uid, :name, :sort, 1)")
                                               .arg(tbl::D_TreeStandard, col::ID, col::UID, col::NodeName, col::SortNo,
                                                    col::NodeType));
    if (!insert.isValid())
        return failed(library.lastError());
    for (int k = 0; k < lines.size(); ++k) {
        // The one prepared statement is reused for every row, so it is reset before each new set
        // of bindings.
        insert.reset();
        // The library's top-level key is -1.
        const qint64 uid = lines.at(k).parent < 0 ? -1 : base + lines.at(k).parent;
        // Every row gets NodeType 1, and its sort number equals its ID, which keeps the file's
        // line order.
        if (!insert.bindAll({{QStringLiteral("id"), base + k},
                             {QStringLiteral("uid"), uid},
                             {QStringLiteral("name"), lines.at(k).text},
                             {QStringLiteral("sort"), base + k}})
            || !insert.exec())
            return failed(insert.lastError());
    }
    if (!transaction.commit())
        return failed(library.lastError());
    loadTemplateTree();
}

// --- Examples and templates from project tables --------------------------------------------------

void TTreeView1Form::Tree_SaveToTemplateByCurNode()
{
    // Works on the focused tree, falling back to TV3. Stores the table's document, still
    // compressed as kept in the project, as a new T_Example row of the template library, but only
    // when that template's row exists.
    QTreeWidget *tree = mCurTV ? mCurTV : TV3;
    QTreeWidgetItem *node = tree->currentItem();
    const TNodeData *data = TTreeNode::dataOf(node);
    if (!data || TNodeTree::isPseudoNode(node))
        return;
    if (!libraryMatches(*data, kLibraryMismatchFast))
        return;
    int templateId = 0;
    if (!NodeServer.GetModelIdandTid(data->id, data->NodeType, &templateId))
        return;
    db::Connection &library = NodeServer.TemplateFileConn;
    if (!library.isOpen()
        || library.queryInt(QStringLiteral("select count(*) from %1 where %2 = :id").arg(tbl::D_TreeStandard, col::ID),
                            {{"id", templateId}}, 0)
               < 1)
        return;
    // Pending edits are saved first, so the stored document that is copied includes them.
    if (!FinishAndSaveEdit())
        return;
    QByteArray stored;
    if (!NodeServer.LoadNodeDocument(data->id, data->NodeType, &stored)) {
        Msg::error(QStringLiteral("没有读到表格内容: ") + data->Caption[0]);
        return;
    }
    // The new example takes the ID after the largest one in T_Example.
    const qint64 id = library.queryInt(QStringLiteral("select MAX(%1) from %2").arg(col::ID, tbl::T_Example), {}, 0) + 1;
    if (!library.exec(QStringLiteral("Insert Into %1 (%2, %3, %4, %5, %6, %7) Values (:id, -1, 202, :model, :name, :ole)")
                          .arg(tbl::T_Example, col::ID, col::UID, col::NodeType, col::ModelID, col::NodeName, col::OLE),
                      {{"id", id}, {"model", templateId}, {"name", data->Caption[0]}, {"ole", stored}})) {
        Msg::error(withDetail(QStringLiteral("范例没有保存成功。"), library.lastError()));
        return;
    }
    Msg::hint(QStringLiteral("已保存范例: ") + data->Caption[0]);
    loadExampleTree(templateId);
}

// Template administrators only. Adds an example row with no document, named after the current
// node's caption, under that node's template.
void TTreeView1Form::Example_AddNullNode()
{
    QTreeWidgetItem *node = CurNode();
    const TNodeData *data = TTreeNode::dataOf(node);
    if (!templateAdministrator() || !data)
        return;
    int templateId = 0;
    if (!NodeServer.GetModelIdandTid(data->id, data->NodeType, &templateId))
        return;
    db::Connection &library = NodeServer.TemplateFileConn;
    const qint64 id = library.queryInt(QStringLiteral("select MAX(%1) from %2").arg(col::ID, tbl::T_Example), {}, 0) + 1;
    if (!library.exec(QStringLiteral("Insert Into %1 (%2, %3, %4, %5, %6) Values (:id, -1, 202, :model, :name)")
                          .arg(tbl::T_Example, col::ID, col::UID, col::NodeType, col::ModelID, col::NodeName),
                      {{"id", id}, {"model", templateId}, {"name", data->Caption[0]}})) {
        Msg::error(withDetail(QStringLiteral("范例没有保存成功。"), library.lastError()));
        return;
    }
    Msg::hint(QStringLiteral("已保存范例: ") + data->Caption[0]);
    loadExampleTree(templateId);
}

void TTreeView1Form::Tree_UpdateFileByCurNode()
{
    // Overwrites the template with the data->ModelID row with this table's stored document, after
    // asking for confirmation. A ModelID with no row in the open library ends the command with an
    // error.
    QTreeWidget *tree = mCurTV ? mCurTV : TV3;
    QTreeWidgetItem *node = tree->currentItem();
    const TNodeData *data = TTreeNode::dataOf(node);
    if (!data || TNodeTree::isPseudoNode(node) || !NodeServer.isProjectOpen())
        return;
    // A table of another library must not overwrite an unrelated template of this one.
    if (!libraryMatches(*data, kLibraryMismatchFast))
        return;
    db::Connection &library = NodeServer.TemplateFileConn;
    QString templateName;
    bool found = false;
    if (library.isOpen()) {
        db::Statement q = library.prepare(
            QStringLiteral("select %1 from %2 where %3 = :id").arg(col::NodeName, tbl::D_TreeStandard, col::ID));
        found = q.isValid() && q.bind(QStringLiteral("id"), data->ModelID) && q.next();
        if (found)
            templateName = q.text(0);
    }
    if (!found) {
        Msg::box(kTitleError,
                 QStringLiteral("没有成功更新模板,当前表格与模板表格属性不一致,\n\n表格可能是从其它模板下拷贝过来的。"),
                 MsgIcon::Error);
        return;
    }
    if (Msg::question(kTitleHint, QStringLiteral("是否将当前表格: \"%1\"\n\n更新为模板ID=%2的: \"%3\"")
                                      .arg(data->Caption[0])
                                      .arg(data->ModelID)
                                      .arg(templateName))
        != MsgButton::Yes)
        return;
    // The table is saved before its document is read, so the template gets the current contents.
    if (!FinishAndSaveEdit())
        return;
    QByteArray stored;
    if (!NodeServer.LoadOLEFromDataResources(data->id, &stored)
        || !NodeServer.SaveOLEtoCoreTreeStandardTable(data->ModelID, stored)) {
        Msg::error(withDetail(QStringLiteral("模板没有更新。"), library.lastError()));
        return;
    }
    Msg::hint(QLatin1Char('"') + templateName + QStringLiteral("\"模板已更新"));
}

// --- The construction log ------------------------------------------------------------------------

void TTreeView1Form::Tree_RiZHI()
{
    // Opens today's or a chosen day's log under the folder chain 施工日志 / year / month. It is made
    // from the application's log template file when the day has none yet.
    if (!NodeServer.isProjectOpen()) {
        Msg::error(QStringLiteral("请先新建或打开一个工程文件!"));
        return;
    }
    const int library = logLibraryIndex();
    if (library < 0)
        return;
    QDate day = QDate::currentDate();
    // The dialog may change day; cancelling it ends the command.
    if (!TFR_SeleceDateFrom::Execute(this, day))
        return;
    const QString file = appFolder() + QStringLiteral("/施工日记模板.CLT");
    if (!QFileInfo::exists(file)) {
        Msg::error(QStringLiteral("没有找到文件:") + file);
        return;
    }
    if (!FinishAndSaveEdit())
        return;
    // The working template is switched to the log library when another one is active.
    if (library != FWorkingTemplate)
        setWorkingTemplate(library);
    // QDate numbers Monday 1 to Sunday 7, and % 7 maps Sunday to 0, the first character. A
    // Wednesday (3) gives the fourth character. dayText then reads like "05日 星期三".
    static const QString weekdays = QStringLiteral("日一二三四五六");
    const QString year = day.toString(QStringLiteral("yyyy年"));
    const QString month = day.toString(QStringLiteral("MM月"));
    const QString dayText = QStringLiteral("%1 星期%2")
                                .arg(day.toString(QStringLiteral("dd日")))
                                .arg(weekdays.at(day.dayOfWeek() % 7));
    // Each level is looked up inside the one above it: 03月 of another year is another folder.
    QTreeWidgetItem *place = nullptr;
    {
        QSignalBlocker block(TV3);
        // place starts null, so the chain begins at TV3's top level. Each missing level is made as
        // a MirrorFolder with ModelID 0.
        for (const QString &caption : {QStringLiteral("施工日志"), year, month}) {
            QTreeWidgetItem *found = childCaptioned(TV3, place, caption);
            if (!found)
                found = mNodeTree->addFolderNode2(TV3, place, false, caption, NodeType::MirrorFolder, 0);
            if (!found) {
                Msg::error(QStringLiteral("生成新节点失败"));
                return;
            }
            place = found;
        }
    }
    // A day that already has a log reopens it instead of adding a second one; made records whether
    // it is new.
    QTreeWidgetItem *log = childCaptioned(TV3, place, dayText);
    const bool made = log == nullptr;
    if (made) {
        QSignalBlocker block(TV3);
        // The new log is a Table node linked to the template file found above.
        log = mNodeTree->addLinkFileNode(TV3, place, file, dayText, NodeType::Table);
        if (!log)
            return;
    }
    for (QTreeWidgetItem *p = log->parent(); p; p = p->parent())
        p->setExpanded(true);
    TV3->clearSelection();
    log->setSelected(true);
    setCurTV(TV3);
    if (TV3->currentItem() == log)
        openNode(TV3, log, nullptr);
    else
        TV3->setCurrentItem(log);
    TV3->scrollToItem(log);
    const TNodeData *data = TTreeNode::dataOf(log);
    // Only a newly made log that the grid is really showing gets filled, so reopening an existing
    // day leaves its contents alone.
    if (!made || !data || FGrid_Frame->ID() != data->id)
        return;
    FGrid_Frame->UpdataDefaultPrintMargin();
    // The log's 日期 and 星期 are those of the chosen day.
    fillOpenTable(nullptr, nullptr, true, day);
    FinishAndSaveEdit();
}

} // namespace lumora
