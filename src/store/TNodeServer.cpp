/*
 * Reads and writes node documents and tree rows on two connections: TemplateFileConn for the
 * template library and PJFileConn for the open project. The connection is chosen from the node's
 * type through isTemplateSide or NodeTypeClass. Document loads record values they could not read
 * in mUnreadable, keyed by connection path, table and ID. Saves consult that set, or the stored
 * size, before overwriting. Renames, re-sorts, project document saves and subtree deletes set
 * Modified only once rows really changed; a subtree delete runs inside one transaction.
 */
#include "store/TNodeServer.h"

#include "platform/MessageService.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Transaction.h"
#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"
#include "store/StoredValue.h"

#include <QDateTime>
#include <QSet>

#include <limits>

namespace lumora {

using namespace store;

namespace {

// A column name read from a file, as a quoted identifier: the file decides the name, never the
// statement around it.
QString quotedName(const QString &name)
{
    // Doubling each embedded quote keeps the name a single identifier: a column named a"b becomes
    // "a""b".
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

const QString TNodeServer::kTableInsertError =
    QStringLiteral("生成表时发生错误:没有生成数据OLE表,此错误可能与系统时间格式设置有关.");

TNodeServer::TNodeServer(TDirServer &dirs, PasswordPrompt *prompt) : TFileServer(dirs, prompt)
{
}

TNodeServer::~TNodeServer() = default;

// Template-side types go to the library connection; every other type goes to the project
// connection.
db::Connection &TNodeServer::connectionFor(int NodeType)
{
    return isTemplateSide(NodeType) ? TemplateFileConn : PJFileConn;
}

// --- Documents ------------------------------------------------------------------------------

QString TNodeServer::storedKey(const db::Connection &query, const QString &table, int ID)
{
    // Path, table and ID are joined by newlines, so the same ID in the library and in the project
    // gives different keys.
    return query.path() + QLatin1Char('\n') + table + QLatin1Char('\n') + QString::number(ID);
}

bool TNodeServer::storeRefused(db::Connection &query, const QString &table, int ID) const
{
    // A document that a load already found unreadable is never overwritten until a later load of
    // it succeeds.
    if (mUnreadable.contains(storedKey(query, table, ID)))
        return true;
    // A document no load has looked at yet: its size alone tells whether it can be read.
    qint64 size = -1;
    // Failing to learn the size refuses the save as well; size starts at -1, so only a size
    // actually reported can pass the limit.
    return !StoredValue::size(query, table, ID, &size, nullptr) || size > db::kMaxValueBytes;
}

bool TNodeServer::LoadOLEFromTable(int ID, QByteArray *stream, db::Connection &query,
                                   const QString &table, QString *unreadable)
{
    // Outputs are cleared first, so every false return leaves an empty stream and, except for an
    // unreadable value, an empty reason.
    stream->clear();
    if (unreadable)
        unreadable->clear();
    if (!query.isOpen())
        return false;
    QString error;
    const StoredValue::Outcome outcome = StoredValue::read(query, table, ID, stream, &error);
    // Only the Unreadable outcome is remembered; any other outcome clears an earlier mark, so
    // saves to that ID are allowed again.
    if (outcome == StoredValue::Outcome::Unreadable) {
        mUnreadable.insert(storedKey(query, table, ID));
        if (unreadable)
            *unreadable = error;
        return false;
    }
    mUnreadable.remove(storedKey(query, table, ID));
    // Outcomes other than Read and Unreadable give false without a reason.
    return outcome == StoredValue::Outcome::Read;
}

bool TNodeServer::SaveOLEtoTable(int ID, const QByteArray &stream, db::Connection &query,
                                 const QString &table)
{
    // Unlike SaveOLEtoDataResourcesTable, this save leaves Modified unchanged.
    if (!query.isOpen() || storeRefused(query, table, ID))
        return false;
    if (!query.exec(QStringLiteral("Update %1 set %2 = :ole where %3 = :id").arg(table, col::OLE, col::ID),
                    {{"ole", stream}, {"id", ID}}))
        return false;
    // An update that found no row stored nothing: the caller must not believe it did.
    return query.changes() > 0;
}

bool TNodeServer::LoadOLEFromCoreTreeStandardTable(int ID, QByteArray *stream)
{
    return LoadOLEFromTable(ID, stream, TemplateFileConn, tbl::D_TreeStandard);
}

bool TNodeServer::LoadOLEFromDataResources(int ID, QByteArray *stream)
{
    return LoadOLEFromTable(ID, stream, PJFileConn, tbl::D_DataResources);
}

bool TNodeServer::LoadOLEFromT_ExampleTable(int ID, QByteArray *stream)
{
    return LoadOLEFromTable(ID, stream, TemplateFileConn, tbl::T_Example);
}

bool TNodeServer::SaveOLEtoCoreTreeStandardTable(int ID, const QByteArray &stream)
{
    return SaveOLEtoTable(ID, stream, TemplateFileConn, tbl::D_TreeStandard);
}

bool TNodeServer::SaveOLEtoT_ExampleTable(int ID, const QByteArray &stream)
{
    return SaveOLEtoTable(ID, stream, TemplateFileConn, tbl::T_Example);
}

bool TNodeServer::SaveOLEtoDataResourcesTable(int ID, const QByteArray &stream)
{
    // The project's document save also stamps modifytime with the current local time, and marks
    // the project modified only after a row changed.
    if (!PJFileConn.isOpen() || storeRefused(PJFileConn, tbl::D_DataResources, ID))
        return false;
    if (!PJFileConn.exec(QStringLiteral("Update %1 set %2 = :ole, %3 = :modifytime where %4 = :id")
                             .arg(tbl::D_DataResources, col::OLE, col::modifytime, col::ID),
                         {{"ole", stream},
                          {"modifytime", QDateTime::currentDateTime()},
                          {"id", ID}}))
        return false;
    if (PJFileConn.changes() < 1)
        return false;
    Modified = true;
    return true;
}

bool TNodeServer::LoadNodeDocument(int ID, int NodeType, QByteArray *stream, QString *unreadable)
{
    // The storage class picks the table: template documents come from the library's tree table,
    // project documents and Other from D_DataResources, examples from T_Example; any other class
    // loads nothing.
    switch (NodeTypeClass(NodeType)) {
    case StorageClass::TemplateDocument:
        return LoadOLEFromTable(ID, stream, TemplateFileConn, tbl::D_TreeStandard, unreadable);
    case StorageClass::ProjectDocument:
    case StorageClass::Other:
        return LoadOLEFromTable(ID, stream, PJFileConn, tbl::D_DataResources, unreadable);
    case StorageClass::Example:
        return LoadOLEFromTable(ID, stream, TemplateFileConn, tbl::T_Example, unreadable);
    default:
        stream->clear();
        if (unreadable)
            unreadable->clear();
        return false;
    }
}

bool TNodeServer::SaveNodeDocument(int ID, int NodeType, const QByteArray &stream,
                                   bool templateAdministrator)
{
    // Library-side documents are written only in template-administrator mode; without it the save
    // is not attempted and false is returned.
    switch (NodeTypeClass(NodeType)) {
    case StorageClass::TemplateDocument:
        return templateAdministrator && SaveOLEtoCoreTreeStandardTable(ID, stream);
    case StorageClass::ProjectDocument:
    case StorageClass::Other:
        return SaveOLEtoDataResourcesTable(ID, stream);
    case StorageClass::Example:
        return templateAdministrator && SaveOLEtoT_ExampleTable(ID, stream);
    default:
        return false;
    }
}

// --- IDs, sort numbers and look-ups ----------------------------------------------------------

int TNodeServer::reportedInt(const QString &sql, db::Connection &query, const db::Bindings &values,
                             const QString &errorText, int fallback)
{
    return db::queryIntOrReport(sql, &query, values, errorText, fallback);
}

int TNodeServer::getMaxID(const QString &sql, db::Connection &query, const db::Bindings &values)
{
    return reportedInt(sql, query, values, QStringLiteral("Error in  getMaxid"), 0);
}

int TNodeServer::getMaxSortNo(const QString &sql, db::Connection &query, const db::Bindings &values)
{
    return reportedInt(sql, query, values, QStringLiteral("Error in  getMaxSortNo"), 0);
}

int TNodeServer::UserTreeNodeMinID()
{
    const int smallest = reportedInt(
        QStringLiteral("select Min( %1 ) from %2").arg(col::ID, tbl::D_TreeStandard), PJFileConn,
        {}, QStringLiteral("Error in  getMinId"), -1000);
    // Results of -999 and above become -1000: a table whose smallest ID is 5 gives -1000, while
    // one holding -1250 gives -1250.
    return smallest >= -999 ? -1000 : smallest;
}

int TNodeServer::CoreTreeNodeMaxID()
{
    return reportedInt(QStringLiteral("select MAX( %1 ) from %2").arg(col::ID, tbl::D_TreeStandard),
                       TemplateFileConn, {}, QStringLiteral("Error in  CoreTreeNodeMaxID"), 0);
}

bool TNodeServer::GetModelIdandTid(int ID, int NodeType, int *ModelID)
{
    // A library node is its own template, so its ID is returned as the template ID without a
    // query.
    if (isTemplateSide(NodeType)) {
        *ModelID = ID;
        return true;
    }
    if (!PJFileConn.isOpen())
        return false;
    db::Statement q = PJFileConn.prepare(
        QStringLiteral("Select %1 from %2 where %3 = :id").arg(col::ModelID, tbl::D_TreeStandard, col::ID));
    if (!q.isValid() || !q.bind(QStringLiteral("id"), ID) || !q.next())
        return false;
    const qint64 value = q.integer(0);
    // A stored value outside int range gives false and leaves *ModelID untouched.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;
    *ModelID = int(value);
    return true;
}

void TNodeServer::getVUid(int ID, int &Vid_sg, int &Vid_jl, int &Vid_js, int &Vid_da)
{
    // Any failure returns without touching the four out-parameters, so callers keep the values
    // they passed in.
    if (!PJFileConn.isOpen())
        return;
    db::Statement q = PJFileConn.prepare(QStringLiteral("Select %1, %2, %3, %4 from %5 where %6 = :id")
                                             .arg(col::Uid1, col::Uid2, col::Uid3, col::Uid4,
                                                  tbl::D_TreeStandard, col::ID));
    if (!q.isValid() || !q.bind(QStringLiteral("id"), ID) || !q.next())
        return;
    Vid_sg = int(q.integer(0));
    Vid_jl = int(q.integer(1));
    Vid_js = int(q.integer(2));
    Vid_da = int(q.integer(3));
}

TVolumeMarks TNodeServer::getVolumes(int ID)
{
    TVolumeMarks marks;
    if (!TemplateFileConn.isOpen())
        return marks;
    // Selecting every column and testing hasColumn lets a library lacking a mark column still give
    // an empty mark for it.
    db::Statement q = TemplateFileConn.prepare(
        QStringLiteral("select * from %1 where %2 = :id").arg(tbl::D_TreeStandard, col::ID));
    if (!q.isValid() || !q.bind(QStringLiteral("id"), ID) || !q.next())
        return marks;
    const auto field = [&q](const QString &column) {
        return q.hasColumn(column) ? q.text(column) : QString();
    };
    marks.shigong_zj = field(col::shigong_zj);
    marks.jianli_zj = field(col::jianli_zj);
    marks.guanli_zj = field(col::guanli_zj);
    marks.danganguan_zj = field(col::danganguan_zj);
    marks.jianshe_zj = field(col::jianshe_zj);
    marks.shiji_zj = field(col::shiji_zj);
    return marks;
}

bool TNodeServer::GetModelFenBUTid(int ID, TFenBuLinks *links)
{
    *links = TFenBuLinks();
    if (!TemplateFileConn.isOpen())
        return false;
    db::Statement q = TemplateFileConn.prepare(
        QStringLiteral("select * from %1 where %2 = :id").arg(tbl::D_TreeStandard, col::ID));
    if (!q.isValid() || !q.bind(QStringLiteral("id"), ID) || !q.next())
        return false;
    // A missing column, or text that is not an integer after trimming, gives the fallback: " 12 "
    // gives 12, "abc" gives the fallback.
    const auto number = [&q](const char *column, int fallback) {
        const QString name = QString::fromLatin1(column);
        if (!q.hasColumn(name))
            return fallback;
        bool ok = false;
        const int value = q.text(name).trimmed().toInt(&ok);
        return ok ? value : fallback;
    };
    const auto text = [&q](const char *column) {
        const QString name = QString::fromLatin1(column);
        return q.hasColumn(name) ? q.text(name) : QString();
    };
    links->SubSectionId = number("F_SUBSECTIONCELLID", 944);
    links->SubSectionName = text("F_SUBSECTIONCELLNAME");
    links->ChildSubSectionId = number("F_CHILDSUBSECTIONCELLID", 944);
    links->ChildSubSectionName = text("F_CHILDSUBSECTIONNAME");
    links->SubEntryId = number("F_SUBENTRYCELLID", 943);
    links->SubEntryName = text("F_SUBENTRYNAME");
    return true;
}

void TNodeServer::GetLinkTableID(int ID, QList<int> *ids, QStringList *names)
{
    ids->clear();
    names->clear();
    TFenBuLinks links;
    if (!GetModelFenBUTid(ID, &links))
        return;
    // Only the section and child-section links are listed, each only with a non-zero ID and a name
    // that is not blank; the sub-entry link never is.
    if (links.SubSectionId != 0 && !links.SubSectionName.trimmed().isEmpty()) {
        ids->append(links.SubSectionId);
        names->append(links.SubSectionName);
    }
    if (links.ChildSubSectionId != 0 && !links.ChildSubSectionName.trimmed().isEmpty()) {
        ids->append(links.ChildSubSectionId);
        names->append(links.ChildSubSectionName);
    }
}

QString TNodeServer::GetTemplateModelSign()
{
    // A library without D_ModelInfo, or with no row in it, gives an empty sign; with several rows
    // the first row read is used.
    if (!TemplateFileConn.isOpen() || !TemplateFileConn.tableExists(tbl::D_ModelInfo))
        return QString();
    db::Statement q = TemplateFileConn.prepare(
        QStringLiteral("select %1 from %2").arg(col::ModelSign, tbl::D_ModelInfo));
    return q.isValid() && q.next() ? q.text(0) : QString();
}

// --- Rename and re-sort ----------------------------------------------------------------------

bool TNodeServer::EditedNodeName(const TNodeData &data, const QString &name)
{
    // The node's kind says where it lives: the nodes that came with the project template have
    // IDs of 0 and above and live in the project like the user's own.
    db::Connection &connection = connectionFor(data.NodeType);
    if (!connection.isOpen())
        return false;
    // A rename that matched no row returns false and leaves Modified as it was.
    if (!connection.exec(QStringLiteral("Update %1 set %2 = :name where %3 = :id")
                             .arg(tbl::D_TreeStandard, col::NodeName, col::ID),
                         {{"name", name}, {"id", data.id}})
        || connection.changes() < 1)
        return false;
    Modified = true;
    return true;
}

bool TNodeServer::UpdateNodeSortNo(int value, int ID, int NodeType)
{
    db::Connection &connection = connectionFor(NodeType);
    // Unlike the rename, an unopened connection is opened here before the update.
    if (!connection.isOpen() && !connection.open())
        return false;
    if (!connection.exec(QStringLiteral("Update %1 set %2 = :sortno where %3 = :id")
                             .arg(tbl::D_TreeStandard, col::SortNo, col::ID),
                         {{"sortno", value}, {"id", ID}}))
        return false;
    if (connection.changes() < 1)
        return false;
    Modified = true;
    return true;
}

// --- Copy helpers ----------------------------------------------------------------------------

QString TNodeServer::SetNameSuffix(const QString &name, int n)
{
    QString base = name;
    // Worked cases: "Beam(2)" with n 3 gives "Beam(3)", "Beam" gives "Beam(3)", and "a(b)c)" loses
    // everything from its last "(" and gives "a(3)".
    if (base.endsWith(QLatin1Char(')'))) {
        // Only a "(…)" at the end is an old suffix; a name merely ending in ")" is kept whole.
        const qsizetype open = base.lastIndexOf(QLatin1Char('('));
        if (open >= 0)
            base.truncate(open);
    }
    return base + QLatin1Char('(') + QString::number(n) + QLatin1Char(')');
}

bool TNodeServer::CopyRowToNewId(int oldID, int newID, db::Connection &query,
                                 const QString &targetTable, const QString &sourceTable)
{
    if (!query.isOpen())
        return false;
    db::Statement source = query.prepare(
        QStringLiteral("Select * from %1 where %2 = :id").arg(sourceTable, col::ID));
    // A missing source row fails before anything is written.
    if (!source.isValid() || !source.bind(QStringLiteral("id"), oldID) || !source.next())
        return false;
    QStringList names;
    QStringList parameters;
    db::Bindings values;
    bool hasId = false;
    // Each column is bound as p0, p1, … under its quoted source name. The ID column, matched
    // case-insensitively, is bound to newID instead. A source without an ID column, or with a read
    // error, copies nothing.
    for (int i = 0; i < source.columnCount(); ++i) {
        const QString name = source.columnName(i);
        const QString parameter = QStringLiteral("p%1").arg(i);
        names << quotedName(name);
        parameters << QLatin1Char(':') + parameter;
        if (name.compare(col::ID, Qt::CaseInsensitive) == 0) {
            values.append({parameter, newID});
            hasId = true;
        } else {
            values.append({parameter, source.value(i)});
        }
    }
    if (!hasId || source.hasError())
        return false;
    // The source statement is finished before the insert runs on the same connection.
    source.finalize();
    return query.exec(QStringLiteral("Insert Into %1 ( %2 ) Values( %3 )")
                          .arg(targetTable, names.join(QStringLiteral(", ")),
                               parameters.join(QStringLiteral(", "))),
                      values);
}

// An entry is "ID,NodeType,caption", and the caption keeps any further commas: "12,3,a,b" gives
// 12, 3 and "a,b". Fewer than two commas, or a non-numeric ID or type, fails.
bool TNodeServer::parseClipEntry(const QString &entry, int *ID, int *NodeType, QString *caption)
{
    const qsizetype first = entry.indexOf(QLatin1Char(','));
    const qsizetype second = first < 0 ? -1 : entry.indexOf(QLatin1Char(','), first + 1);
    if (second < 0)
        return false;
    bool okId = false;
    bool okType = false;
    *ID = entry.left(first).toInt(&okId);
    *NodeType = entry.mid(first + 1, second - first - 1).toInt(&okType);
    *caption = entry.mid(second + 1);
    return okId && okType;
}

// --- Delete ----------------------------------------------------------------------------------

bool TNodeServer::DeleteSubtreeRows(int ID, int NodeType, QString *error)
{
    QString ignored;
    // why refers to the caller's error or a local, so every path below can set it without a null
    // check.
    QString &why = error ? *error : ignored;
    why.clear();
    // Examples live in the examples table of the library; their IDs are not project IDs.
    if (NodeTypeClass(NodeType) == StorageClass::Example)
        return true;
    const bool templateSide = isTemplateSide(NodeType);
    db::Connection &connection = templateSide ? TemplateFileConn : PJFileConn;
    if (!connection.isOpen()) {
        why = QStringLiteral("数据库没有连接");
        return false;
    }
    // All rows go in this one transaction, which is committed only after every delete has
    // succeeded.
    db::Transaction transaction(connection);
    if (!transaction.isActive()) {
        why = transaction.lastError();
        return false;
    }
    const auto fail = [&why, &connection]() {
        why = connection.lastError();
        return false;
    };

    // Every row below the node, shown or hidden, parents before children. A damaged file may
    // hold a loop; each row is visited once.
    struct Row {
        int id;
        int type;
        qint64 project;
    };
    // Library trees, and project trees without a PJID column, select the literal 0 instead, so
    // every row's project is 0 and no information items are deleted.
    const bool hasProject = !templateSide && connection.columnExists(tbl::D_TreeStandard, col::PJID);
    const QString projectColumn = hasProject ? col::PJID : QStringLiteral("0");
    QList<Row> rows{{ID, NodeType, 0}};
    {
        db::Statement self = connection.prepare(QStringLiteral("select %1 from %2 where %3 = :id")
                                                    .arg(projectColumn, tbl::D_TreeStandard, col::ID));
        if (!self.isValid() || !self.bind(QStringLiteral("id"), ID))
            return fail();
        // A node whose own row is missing keeps project 0; its children are still looked for.
        if (self.next())
            rows.first().project = self.integer(0);
        if (self.hasError())
            return fail();
    }
    QSet<int> seen{ID};
    db::Statement children = connection.prepare(
        QStringLiteral("select %1, %2, %3 from %4 where %5 = :parent")
            .arg(col::ID, col::NodeType, projectColumn, tbl::D_TreeStandard, col::UID));
    if (!children.isValid())
        return fail();
    // rows grows while it is walked, breadth-first: a start node with children 5 and 6 gives rows
    // start, 5, 6, followed by their children.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int parent = rows.at(i).id;
        // The one prepared child query is reset and rebound for each parent instead of being
        // prepared anew.
        if (!children.reset() || !children.bind(QStringLiteral("parent"), parent))
            return fail();
        while (children.next()) {
            const qint64 child = children.integer(0);
            // IDs outside int range, and IDs already met, are skipped; a loop back to the start
            // node ends there.
            if (child < std::numeric_limits<int>::min() || child > std::numeric_limits<int>::max()
                || seen.contains(int(child)))
                continue;
            seen.insert(int(child));
            rows.append({int(child), int(children.integer(1)), children.integer(2)});
        }
        if (children.hasError())
            return fail();
    }
    children.finalize();

    const auto deleteById = [&connection](const QString &table, int id) {
        return connection.exec(QStringLiteral("Delete from %1 where %2 = :id").arg(table, col::ID),
                               {{"id", id}});
    };
    // Library nodes have only a tree row to remove; project nodes lose their document row, tree
    // row and D_FenBuNode row under the same ID.
    for (const Row &row : rows) {
        if (templateSide) {
            if (!deleteById(tbl::D_TreeStandard, row.id))
                return fail();
            continue;
        }
        // Every project row goes, whatever the node's kind: a row left behind would meet the
        // next node that takes this ID.
        if (!deleteById(tbl::D_DataResources, row.id) || !deleteById(tbl::D_TreeStandard, row.id)
            || !deleteById(tbl::D_FenBuNode, row.id))
            return fail();
        // A project folder owns the information items of its project: only a folder whose
        // project is itself. PJID 0 marks the default items, which stay.
        if (row.type == NodeType::ProjectFolder && row.project != 0 && row.project == row.id) {
            // A project lacking any of these tables skips that table.
            for (const QString &table : {tbl::D_ItemInfo, tbl::D_ItemInfoSub, tbl::D_ItemInfoGZ}) {
                if (!connection.tableExists(table))
                    continue;
                // Every item row whose PJID equals the folder's own ID is removed from each table.
                const QString sql = QStringLiteral("Delete from %1 where %2 = :project").arg(table, col::PJID);
                if (!connection.exec(sql, {{"project", row.project}}))
                    return fail();
            }
        }
    }
    if (!transaction.commit()) {
        why = transaction.lastError();
        return false;
    }
    // Modified is set only after the commit, and never for example nodes.
    Modified = true;
    return true;
}

} // namespace lumora
