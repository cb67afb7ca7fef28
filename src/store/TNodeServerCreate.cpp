// Node creation: tables, clones, sub-division tables, linked files, folders, sub-division
// folders, project folders and template-library nodes. Each creation places the node, takes a
// new ID, writes its record and every extra row in one transaction, and returns what it wrote;
// the tree window adds the tree node only for a result.

#include "store/TNodeServer.h"

#include "base/TextHelpers.h"
#include "platform/MessageService.h"
#include "platform/db/Transaction.h"
#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"
#include "store/TLM_CoreFileNodeDate.h"
#include "store/TLM_CoreFolderNodeDate.h"
#include "store/TLM_FileNodeDate.h"
#include "store/TreeRules.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace lumora {

using namespace store;

namespace {

// Prefix of every creation error message in this file.
const QString kCreateError = QStringLiteral("生成节点时发生错误: ");

// Copies the six volume marks onto the record. The source's `shiji_zj` goes to the record's
// `Shiji_zj`.
void applyMarks(TLM_CustomNodeDate &record, const TVolumeMarks &marks)
{
    record.shigong_zj = marks.shigong_zj;
    record.jianli_zj = marks.jianli_zj;
    record.guanli_zj = marks.guanli_zj;
    record.danganguan_zj = marks.danganguan_zj;
    record.jianshe_zj = marks.jianshe_zj;
    record.Shiji_zj = marks.shiji_zj;
}

// Builds the tree window's view of a written record. The model ID and sign are passed separately
// because callers can store a different model than the one they were asked for.
TNewNode newNodeOf(const TLM_CustomNodeDate &record, int modelId, const QString &sign)
{
    TNewNode node;
    node.id = record.FID;
    node.UID = record.FUID;
    node.SortNo = record.FSortNo;
    node.PJid = record.FPJID;
    node.ModelID = modelId;
    node.NodeType = record.FNodeType;
    node.NodeName = record.FNodeName;
    node.ModelSign = sign;
    return node;
}

// The current time to the second, as it is stored.
QDateTime now()
{
    QDateTime t = QDateTime::currentDateTime();
    // Drops the milliseconds, so 10:15:30.250 becomes 10:15:30.000.
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

} // namespace

// Decides the parent, sort number and project of a new table. At a document node, the table goes
// beside it, under the document's parent: right after it unless addtoend is set, otherwise at the
// end. At a folder, it goes at the end inside the folder. Without a target, it is appended under
// Placement's default parent in project 0.
std::optional<TNodeServer::Placement> TNodeServer::placeTable(const TNodeTarget *T, bool addtoend,
                                                              QString *error)
{
    Placement place;
    if (T && isDocumentNode(T->NodeType)) {
        place.parent = T->parentId;
        if (!addtoend) {
            bool ok = false;
            // Reads the target document's own sort number by its ID.
            const qint64 s = PJFileConn.queryInt(QStringLiteral("select MAX( %1 ) from %2 where %3= :id")
                                                     .arg(col::SortNo, tbl::D_TreeStandard, col::ID),
                                                 {{"id", T->id}}, 0, &ok);
            // Refuses a failed query, and any sort number that is negative or within 3 of the int
            // maximum, before narrowing it to int.
            if (!ok || s < 0 || s > std::numeric_limits<int>::max() - 3) {
                *error = ok ? QStringLiteral("排序号超出范围") : PJFileConn.lastError();
                return std::nullopt;
            }
            // insertAfterSortNo returns the sort number taken right after s among the parent's
            // children, within the caller's transaction.
            const auto taken = TreeRules::insertAfterSortNo(PJFileConn, tbl::D_TreeStandard,
                                                            place.parent, int(s), error);
            if (!taken)
                return std::nullopt;
            place.SortNo = *taken;
            // afterTarget tells the caller that the node belongs right after the target rather
            // than at the end.
            place.afterTarget = true;
            place.project = T->PJid;
            return place;
        }
    } else if (T) {
        place.parent = T->id;
    }
    const auto sortNo = TreeRules::appendSortNo(PJFileConn, tbl::D_TreeStandard, place.parent, error);
    if (!sortNo)
        return std::nullopt;
    place.SortNo = *sortNo;
    place.project = T ? T->PJid : 0;
    return place;
}

// Completes a table record with the name, type, sign, the ".CLL" postfix, the same creation and
// modification time, the table file type and the volume marks of marksModelId. It then inserts the
// record and commits the caller's transaction, so it must be the caller's last database step. On
// failure, `error` is set and nothing is committed.
bool TNodeServer::storeTableRecord(TLM_FileNodeDate &record, const QString &name, int nodeType,
                                   const QString &sign, int marksModelId,
                                   db::Transaction &transaction, QString *error)
{
    record.FNodeName = name;
    record.FNodeType = nodeType;
    record.FModelSign = sign;
    record.postfix = QStringLiteral(".CLL");
    record.createtime = record.modifytime = now();
    record.FileType = FileType::Table;
    applyMarks(record, getVolumes(marksModelId));
    if (!record.insertToTable()) {
        *error = record.lastError();
        return false;
    }
    if (!transaction.commit()) {
        *error = transaction.lastError();
        return false;
    }
    return true;
}

// Shared by addCellFileNode2 and CloningCellFileNode. The two differ only in keepTargetModel: a
// clone stores the target's model, while its marks still come from AModelID.
std::optional<TNewNode> TNodeServer::insertTableNode(const TNodeTarget *T, bool IsFromTemplate,
                                                     bool addtoend, int AExampleCellID,
                                                     const QString &ANodeName, int AModelID,
                                                     int ANodeType, bool keepTargetModel)
{
    QString error;
    const auto fail = [&error]() -> std::optional<TNewNode> {
        Msg::error(kTableInsertError + (error.isEmpty() ? QString() : QStringLiteral("\n") + error));
        return std::nullopt;
    };
    if (!PJFileConn.isOpen()) {
        error = QStringLiteral("没有打开的工程");
        return fail();
    }
    db::Transaction transaction(PJFileConn);
    if (!transaction.isActive()) {
        error = transaction.lastError();
        return fail();
    }
    // Placement runs inside the transaction, so the sort numbers that insertAfterSortNo moves are
    // rolled back together with a failed insert.
    const auto place = placeTable(T, addtoend, &error);
    if (!place)
        return fail();

    TLM_FileNodeDate record(&PJFileConn, tbl::D_DataResources, tbl::D_TreeStandard);
    // Chooses where the document comes from. When AExampleCellID is not -1, it comes from the
    // example table; when IsFromTemplate is set, from the template tree; otherwise from AModelID's
    // data resource, which also supplies the record's four Vid values.
    if (AExampleCellID != -1) {
        LoadOLEFromT_ExampleTable(AExampleCellID, &record.Stream);
    } else if (IsFromTemplate) {
        LoadOLEFromCoreTreeStandardTable(AModelID, &record.Stream);
    } else {
        getVUid(AModelID, record.Vid_SG, record.Vid_JL, record.Vid_JS, record.Vid_DA);
        LoadOLEFromDataResources(AModelID, &record.Stream);
    }
    const auto id = TreeRules::nextProjectNodeId(PJFileConn, &error);
    if (!id)
        return fail();
    // For example, when cloning with a target whose ModelID is 12 and AModelID 30, the record
    // stores 12, while the marks and the document still come from 30.
    const int modelId = keepTargetModel && T ? T->ModelID : AModelID;
    const QString sign = GetTemplateModelSign();
    record.FID = *id;
    record.FUID = place->parent;
    record.FPJID = place->project;
    record.FSortNo = place->SortNo;
    record.FModelID = modelId;
    if (!storeTableRecord(record, ANodeName, ANodeType, sign, AModelID, transaction, &error))
        return fail();
    Modified = true;
    TNewNode node = newNodeOf(record, modelId, sign);
    // Passed on from the placement so that the caller can place the tree node after the target.
    node.afterTarget = place->afterTarget;
    return node;
}

std::optional<TNewNode> TNodeServer::addCellFileNode2(const TNodeTarget *T, bool IsFromTemplate,
                                                      bool addtoend, int AExampleCellID,
                                                      const QString &ANodeName, int AModelID,
                                                      int ANodeType)
{
    // Stores AModelID as the table's model.
    return insertTableNode(T, IsFromTemplate, addtoend, AExampleCellID, ANodeName, AModelID,
                           ANodeType, false);
}

std::optional<TNewNode> TNodeServer::CloningCellFileNode(const TNodeTarget *T, bool isFromTemplate,
                                                         bool addtoend, int AExampleCellID,
                                                         const QString &ANodeName, int AModelID,
                                                         int ANodeType)
{
    // Stores the target's model when there is a target, otherwise AModelID.
    return insertTableNode(T, isFromTemplate, addtoend, AExampleCellID, ANodeName, AModelID,
                           ANodeType, true);
}

// Makes a table at the end of `folder`, in the folder's project, from AModelID's template
// document. It returns nullopt without a message when there is no template document or no open
// project. Database failures after that are shown with the insert error prefix.
std::optional<TNewNode> TNodeServer::insertFenBuFileNode(const TNodeTarget &folder,
                                                         const QString &ANodeName, int ANodeType,
                                                         int AModelID)
{
    TLM_FileNodeDate record(&PJFileConn, tbl::D_DataResources, tbl::D_TreeStandard);
    // Without a template document there is nothing to make.
    if (!LoadOLEFromCoreTreeStandardTable(AModelID, &record.Stream) || record.Stream.isEmpty())
        return std::nullopt;
    QString error;
    const auto fail = [&error]() -> std::optional<TNewNode> {
        Msg::error(kTableInsertError + QStringLiteral("\n") + error);
        return std::nullopt;
    };
    if (!PJFileConn.isOpen())
        return std::nullopt;
    db::Transaction transaction(PJFileConn);
    if (!transaction.isActive()) {
        error = transaction.lastError();
        return fail();
    }
    const auto sortNo = TreeRules::appendSortNo(PJFileConn, tbl::D_TreeStandard, folder.id, &error);
    // An ID is requested only after a sort number was found. A failed sort number also ends in
    // fail, with its error already set by appendSortNo.
    const auto id = sortNo ? TreeRules::nextProjectNodeId(PJFileConn, &error) : std::nullopt;
    if (!id)
        return fail();
    const QString sign = GetTemplateModelSign();
    record.FID = *id;
    record.FUID = folder.id;
    record.FPJID = folder.PJid;
    record.FSortNo = *sortNo;
    record.FModelID = AModelID;
    if (!storeTableRecord(record, ANodeName, ANodeType, sign, AModelID, transaction, &error))
        return fail();
    Modified = true;
    return newNodeOf(record, AModelID, sign);
}

std::optional<TNewNode> TNodeServer::addUserFenBUFileNode(const TNodeTarget &folder,
                                                          const QString &ANodeName, int ANodeType,
                                                          int AModelID)
{
    // Same creation as addUserFenxiangFileNode.
    return insertFenBuFileNode(folder, ANodeName, ANodeType, AModelID);
}

std::optional<TNewNode> TNodeServer::addUserFenxiangFileNode(const TNodeTarget &folder,
                                                             const QString &ANodeName,
                                                             int ANodeType, int AModelID)
{
    return insertFenBuFileNode(folder, ANodeName, ANodeType, AModelID);
}

// Adds a node holding a copy of a file from disk. A missing target or a closed project returns
// nullopt silently. A missing file, a failed model lookup or an unreadable file also stops the
// creation, before any transaction starts; the first and last of these show a message. The node
// goes beside a document target or inside a folder target, and takes the target's model and
// project.
std::optional<TNewNode> TNodeServer::addLinkFileNode(const TNodeTarget *T, const QString &AFileName,
                                                     const QString &ANodeName, int ANodeType)
{
    if (!T || !PJFileConn.isOpen())
        return std::nullopt;
    const int parent = isDocumentNode(T->NodeType) ? T->parentId : T->id;
    if (!QFileInfo(AFileName).isFile()) {
        Msg::error(QStringLiteral("没找到文件:  \r\r") + AFileName);
        return std::nullopt;
    }
    int modelId = 0;
    if (!GetModelIdandTid(T->id, T->NodeType, &modelId))
        return std::nullopt;
    TLM_FileNodeDate record(&PJFileConn, tbl::D_DataResources, tbl::D_TreeStandard);
    QString error;
    // Every linked file keeps its bytes, pictures included: the project must show it again
    // wherever it is opened.
    if (!TLM_CustomNodeDate::readDocumentFile(AFileName, &record.Stream, &error)) {
        Msg::error(error);
        return std::nullopt;
    }
    // The extension is upper-cased with its dot, so "report.pdf" gives ".PDF". The file type is
    // chosen from it.
    const QString extension = QLatin1Char('.') + QFileInfo(AFileName).suffix().toUpper();
    const auto fail = [&error]() -> std::optional<TNewNode> {
        Msg::error(withDetail(kCreateError, error));
        return std::nullopt;
    };
    db::Transaction transaction(PJFileConn);
    if (!transaction.isActive()) {
        error = transaction.lastError();
        return fail();
    }
    const auto sortNo = TreeRules::appendSortNo(PJFileConn, tbl::D_TreeStandard, parent, &error);
    const auto id = sortNo ? TreeRules::nextProjectNodeId(PJFileConn, &error) : std::nullopt;
    if (!id)
        return fail();
    const QString sign = GetTemplateModelSign();
    record.FID = *id;
    record.FUID = parent;
    record.FPJID = T->PJid;
    record.FNodeName = ANodeName;
    record.FNodeType = ANodeType;
    record.FSortNo = *sortNo;
    record.FModelID = modelId;
    record.FModelSign = sign;
    record.postfix = extension;
    record.createtime = record.modifytime = now();
    record.FileType = fileTypeForExtension(extension);
    applyMarks(record, getVolumes(modelId));
    if (!record.insertToTable()) {
        error = record.lastError();
        return fail();
    }
    if (!transaction.commit()) {
        error = transaction.lastError();
        return fail();
    }
    Modified = true;
    return newNodeOf(record, modelId, sign);
}

// Writes a folder row at the end of `parent`'s children. It opens no transaction, so every caller
// wraps it in one. It returns nullopt with `error` set on failure.
std::optional<TNewNode> TNodeServer::insertFolder(int parent, int project, int modelId,
                                                  const QString &ANodeName, int ANodeType,
                                                  QString *error)
{
    const auto sortNo = TreeRules::appendSortNo(PJFileConn, tbl::D_TreeStandard, parent, error);
    const auto id = sortNo ? TreeRules::nextProjectNodeId(PJFileConn, error) : std::nullopt;
    if (!id)
        return std::nullopt;
    const QString sign = GetTemplateModelSign();
    TLM_NotFileNodeDate record(&PJFileConn, tbl::D_TreeStandard);
    record.FID = *id;
    record.FUID = parent;
    record.FPJID = project;
    record.FNodeName = ANodeName;
    record.FNodeType = ANodeType;
    record.FSortNo = *sortNo;
    record.FModelID = modelId;
    record.FModelSign = sign;
    // A folder's four Vid values are all set to its parent's ID.
    record.Vid_SG = record.Vid_JL = record.Vid_JS = record.Vid_DA = parent;
    if (!record.insertToTable()) {
        *error = record.lastError();
        return std::nullopt;
    }
    return newNodeOf(record, modelId, sign);
}

void TNodeServer::folderPlacement(const TNodeTarget *T, int *parent, int *modelId)
{
    // A folder made at a table goes beside it; made at a folder, inside it. Without a target it
    // is a top-level folder of no template.
    *parent = -1;
    *modelId = 0;
    if (!T)
        return;
    *parent = isDocumentNode(T->NodeType) ? T->parentId : T->id;
    // A failed model lookup leaves the folder without a template (0) instead of stopping the
    // creation.
    if (!GetModelIdandTid(T->id, T->NodeType, modelId))
        *modelId = 0;
}

std::optional<TNewNode> TNodeServer::addFolderNode(const TNodeTarget *T, const QString &ANodeName,
                                                   int ANodeType)
{
    if (!PJFileConn.isOpen())
        return std::nullopt;
    int parent = -1;
    int modelId = 0;
    folderPlacement(T, &parent, &modelId);
    QString error;
    db::Transaction transaction(PJFileConn);
    // When the transaction could not start, `error` stays empty, and the message falls back to the
    // transaction's error.
    auto node = transaction.isActive()
                    ? insertFolder(parent, T ? T->PJid : 0, modelId, ANodeName, ANodeType, &error)
                    : std::nullopt;
    if (!node || !transaction.commit()) {
        Msg::error(withDetail(kCreateError, (error.isEmpty() ? transaction.lastError() : error)));
        return std::nullopt;
    }
    Modified = true;
    return node;
}

// Differs from addFolderNode in two ways. It checks only five table types when deciding to go
// beside the target, and it stores the caller's AModelID without looking up the target's model.
std::optional<TNewNode> TNodeServer::addFolderNode2(const TNodeTarget *AToParentNode,
                                                    const QString &ANodeName, int ANodeType,
                                                    int AModelID)
{
    if (!PJFileConn.isOpen())
        return std::nullopt;
    int parent = -1;
    if (AToParentNode) {
        const int t = AToParentNode->NodeType;
        const bool table = t == NodeType::Table || t == NodeType::SubItemTable
                           || t == NodeType::SubDivisionTable || t == NodeType::DivisionTable
                           || t == NodeType::InspectionLotTable;
        parent = table ? AToParentNode->parentId : AToParentNode->id;
    }
    QString error;
    db::Transaction transaction(PJFileConn);
    auto node = transaction.isActive()
                    ? insertFolder(parent, AToParentNode ? AToParentNode->PJid : 0, AModelID,
                                   ANodeName, ANodeType, &error)
                    : std::nullopt;
    if (!node || !transaction.commit()) {
        Msg::error(withDetail(kCreateError, (error.isEmpty() ? transaction.lastError() : error)));
        return std::nullopt;
    }
    Modified = true;
    return node;
}

std::optional<TNewNode> TNodeServer::addFenBuFolderNode(const TNodeTarget *T, int ishide, int AVid,
                                                        int AFenBu, const QString &ANodeName,
                                                        int ANodeType)
{
    if (!PJFileConn.isOpen())
        return std::nullopt;
    int parent = -1;
    int modelId = 0;
    folderPlacement(T, &parent, &modelId);
    QString error;
    db::Transaction transaction(PJFileConn);
    auto node = transaction.isActive()
                    ? insertFolder(parent, T ? T->PJid : 0, modelId, ANodeName, ANodeType, &error)
                    : std::nullopt;
    // The folder and its sub-division row exist together or not at all.
    bool ok = node.has_value();
    if (ok)
        ok = PJFileConn.exec(QStringLiteral("Insert Into %1 (%2,%3,%4,%5) Values (:ID,:LeibieID,:VID,"
                                            ":NodeName)")
                                 .arg(tbl::D_FenBuNode, col::ID, col::LeibieID, col::VID, col::NodeName),
                             {{"ID", node->id},
                              {"LeibieID", AFenBu},
                              {"VID", AVid},
                              {"NodeName", ANodeName}});
    if (ok) {
        const QString mark = QStringLiteral("●");
        // Sets the folder's four Uid columns to AVid and its hide flag to ishide, and puts the
        // mark "●" in all six volume columns.
        ok = PJFileConn.exec(
            QStringLiteral("Update %1 set %2 = :vid, %3 = :vid, %4 = :vid, %5 = :vid, %6 = :ishide, "
                           "%7 = :m, %8 = :m, %9 = :m, %10 = :m, %11 = :m, %12 = :m where %13 = :ID")
                .arg(tbl::D_TreeStandard, col::Uid1, col::Uid2, col::Uid3, col::Uid4, col::ishide,
                     col::shigong_zj, col::jianli_zj, col::guanli_zj)
                .arg(col::danganguan_zj, col::jianshe_zj, col::shiji_zj, col::ID),
            {{"vid", AVid}, {"ishide", ishide}, {"m", mark}, {"ID", node->id}});
    }
    // The connection's error is taken only for the two statements here. When insertFolder failed,
    // it has already set `error`.
    if (node && !ok)
        error = PJFileConn.lastError();
    if (!ok || !transaction.commit()) {
        Msg::error(withDetail(kCreateError, (error.isEmpty() ? transaction.lastError() : error)));
        return std::nullopt;
    }
    Modified = true;
    return node;
}

// Copies project S's D_ItemInfo rows into project newPJID, shifting every ID by one offset. It
// opens no transaction of its own. Top-level rows (UID -1) keep -1, and the other rows have their
// UID shifted by the same offset, so each copy hangs under the copy of its parent.
bool TNodeServer::copyProjectItems(int S, int newPJID, QString *error)
{
    bool ok = false;
    const qint64 largest = PJFileConn.queryInt(
        QStringLiteral("select MAX( %1 ) from %2").arg(col::ID, tbl::D_ItemInfo), {}, 0, &ok);
    if (!ok) {
        *error = PJFileConn.lastError();
        return false;
    }
    // The offset is the largest ID plus 400, and at least 1001. For example, a largest ID of 700
    // gives 1100, so row 5 under row 3 becomes 1105 under 1103, and a largest ID of 100 gives
    // 1001. Any non-negative ID therefore lands above every existing ID.
    const qint64 offset = std::max<qint64>(largest + 400, 1001);
    // The columns are named: an insert from a select maps them by position otherwise.
    const QString columns = QStringLiteral("%1, %2, %3, %4, %5, %6, %7, %8")
                                .arg(col::ID, col::UID, col::NodeType, col::NodeName, col::Value,
                                     col::F_FILTER, col::SortNo, col::PJID);
    // Copies the top-level rows and gives them the new project in place of their own PJID.
    const QString top = QStringLiteral("insert into %1 (%2) select %3 + :offset, -1, %4, %5, %6, %7, "
                                       "%8, :project from %1 where (%9 = :source) and (%10 = -1)")
                            .arg(tbl::D_ItemInfo, columns, col::ID, col::NodeType, col::NodeName,
                                 col::Value, col::F_FILTER, col::SortNo, col::PJID)
                            .arg(col::UID);
    const QString below = QStringLiteral("insert into %1 (%2) select %3 + :offset, %4 + :offset, %5, "
                                         "%6, %7, %8, %9, :project from %1 where (%10 = :source) and "
                                         "(%4 <> -1)")
                              .arg(tbl::D_ItemInfo, columns, col::ID, col::UID, col::NodeType,
                                   col::NodeName, col::Value, col::F_FILTER, col::SortNo)
                              .arg(col::PJID);
    const db::Bindings values{{"offset", offset}, {"project", newPJID}, {"source", S}};
    // Both inserts share the bindings. The top-level rows are copied first.
    if (!PJFileConn.exec(top, values) || !PJFileConn.exec(below, values)) {
        *error = PJFileConn.lastError();
        return false;
    }
    return true;
}

// Runs copyProjectItems in a transaction of its own. It returns false without a message when the
// project is closed or any step fails.
bool TNodeServer::CopyProjectItems(int S, int newPJID)
{
    if (!PJFileConn.isOpen())
        return false;
    db::Transaction transaction(PJFileConn);
    QString error;
    if (!transaction.isActive() || !copyProjectItems(S, newPJID, &error) || !transaction.commit())
        return false;
    Modified = true;
    return true;
}

std::optional<TNewNode> TNodeServer::addPJFolderNode(const TNodeTarget *T, const QString &ANodeName,
                                                     int ANodeType)
{
    if (!PJFileConn.isOpen())
        return std::nullopt;
    // The new project copies its items from the target's project only when the target is a project
    // folder. Otherwise it copies from project 0.
    const int source = T && T->NodeType == NodeType::ProjectFolder ? T->PJid : 0;
    QString error;
    db::Transaction transaction(PJFileConn);
    auto node = transaction.isActive() ? insertFolder(-1, 0, 0, ANodeName, ANodeType, &error)
                                       : std::nullopt;
    bool ok = node.has_value();
    if (ok) {
        // A project folder is its own project.
        node->PJid = node->id;
        ok = PJFileConn.exec(QStringLiteral("Update %1 set %2 = :id where %3 = :id")
                                 .arg(tbl::D_TreeStandard, col::PJID, col::ID),
                             {{"id", node->id}});
        if (!ok)
            error = PJFileConn.lastError();
    }
    if (ok)
        ok = copyProjectItems(source, node->id, &error);
    if (!ok || !transaction.commit()) {
        Msg::error(withDetail(kCreateError, (error.isEmpty() ? transaction.lastError() : error)));
        return std::nullopt;
    }
    Modified = true;
    return node;
}

// Adds a node to the template database, below the target itself or at the top level without one. A
// file record is made when AFileName is given, and a folder record otherwise. Template nodes
// belong to no project (PJID -1), and the result reports model 0.
std::optional<TNewNode> TNodeServer::insertCoreNode(const TNodeTarget *T, const QString *AFileName,
                                                    const QString &ANodeName, int ANodeType)
{
    if (!TemplateFileConn.isOpen())
        return std::nullopt;
    const int parent = T ? T->id : -1;
    QString error;
    db::Transaction transaction(TemplateFileConn);
    const auto sortNo = transaction.isActive()
                            ? TreeRules::appendSortNo(TemplateFileConn, tbl::D_TreeStandard, parent, &error)
                            : std::nullopt;
    // A transaction that could not start leaves sortNo empty, so no ID is requested and its error
    // is shown.
    const auto id = sortNo ? TreeRules::nextTemplateNodeId(TemplateFileConn, &error) : std::nullopt;
    if (!id) {
        Msg::error(withDetail(kCreateError, (error.isEmpty() ? transaction.lastError() : error)));
        return std::nullopt;
    }
    std::unique_ptr<TLM_CustomNodeDate> record;
    if (AFileName) {
        auto file = std::make_unique<TLM_CoreFileNodeDate>(&TemplateFileConn, tbl::D_TreeStandard);
        file->FFileName = *AFileName;
        record = std::move(file);
    } else {
        record = std::make_unique<TLM_CoreFolderNodeDate>(&TemplateFileConn, tbl::D_TreeStandard);
    }
    record->FID = *id;
    record->FUID = parent;
    record->FNodeType = ANodeType;
    record->FSortNo = *sortNo;
    record->FNodeName = ANodeName;
    record->FPJID = -1;
    if (!record->insertToTable()) {
        // A missing file has been reported by the record itself.
        if (!AFileName || QFileInfo(*AFileName).isFile())
            Msg::error(withDetail(kCreateError, record->lastError()));
        return std::nullopt;
    }
    if (!transaction.commit()) {
        Msg::error(withDetail(kCreateError, transaction.lastError()));
        return std::nullopt;
    }
    Modified = true;
    return newNodeOf(*record, 0, GetTemplateModelSign());
}

std::optional<TNewNode> TNodeServer::addCoreFileNode(const TNodeTarget *T, const QString &AFileName,
                                                     const QString &ANodeName, int ANodeType)
{
    // Passes the file name on, so a file record is made.
    return insertCoreNode(T, &AFileName, ANodeName, ANodeType);
}

std::optional<TNewNode> TNodeServer::addCoreFOlderNode(const TNodeTarget *T,
                                                       const QString &ANodeName, int ANodeType)
{
    // No file name is passed, so a folder record is made.
    return insertCoreNode(T, nullptr, ANodeName, ANodeType);
}

} // namespace lumora
