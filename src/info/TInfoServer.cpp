/*
 * Reads and writes the project information rows (D_ItemInfo), the project tree, the subcontractor
 * table and the shared terms and clauses database. Every method asks TConfigConn for the project
 * connection at each call, so a newly opened project is used without notice. Single-row lookups go
 * through findRow and a per-connection cache of prepared statements, while whole-item reads go
 * through readRows; both select kRowColumns and turn each result row into an InfoRow with rowFrom.
 * Changes address rows by rowid, take fresh IDs from newIds inside a transaction, and report
 * failures as a heading line followed by the connection's last error.
 */
#include "info/TInfoServer.h"

#include "base/TAppIni.h"
#include "info/InfoTree.h"
#include "info/ItemValueCache.h"
#include "info/ParticipantKey.h"
#include "info/TConfigConn.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"
#include "store/TStreamZip.h"

#include <QRegularExpression>

#include <limits>

namespace lumora {

using store::col::F_FILTER;
using store::col::ID;
using store::col::NodeName;
using store::col::NodeType;
using store::col::PJID;
using store::col::SortNo;
using store::col::UID;
using store::col::Value;
using store::tbl::D_ItemInfo;

namespace {

// Written into F_FILTER of every row this service inserts, and bound as the filter when only
// project rows are read.
const QString kProject = QStringLiteral("Project");
// Starts every newIds failure message, both when the greatest-ID query fails and when the ID range
// runs out.
const QString kMaxIdError = QStringLiteral("Error in PJmessageUnit getMaxid");

// The rows of one item: a NULL PJID belongs to the default set 0.
QString itemCondition(int pjid)
{
    // Both forms carry :pjid, so every caller binds the item the same way whichever form it gets.
    return pjid == 0 ? QStringLiteral("(PJID = :pjid OR PJID IS NULL)") : QStringLiteral("PJID = :pjid");
}

// rowFrom reads these columns by position, so their order here and the indices there must change
// together; rowid is the row identity every change goes through.
const QString kRowColumns = QStringLiteral("rowid, ID, UID, PJID, NodeType, SortNo, NodeName, Value, F_FILTER");

int clampedInt(qint64 value)
{
    // Saturates instead of wrapping: 3000000000 becomes 2147483647, and anything below the int
    // range becomes its minimum.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

InfoRow rowFrom(const db::Statement &s)
{
    InfoRow row;
    row.rowId = s.integer(0);
    row.ID = clampedInt(s.integer(1));
    // A NULL UID reads as -1, the same marker addRow and learnValue use for a top-level row.
    row.UID = s.isNull(2) ? -1 : clampedInt(s.integer(2));
    row.PJID = clampedInt(s.integer(3));
    row.NodeType = clampedInt(s.integer(4));
    row.SortNo = clampedInt(s.integer(5));
    row.NodeName = s.text(6);
    row.Value = s.text(7);
    row.F_FILTER = s.text(8);
    return row;
}

QStringList splitLines(const QString &text)
{
    // Compiled once; the alternation tries "\r\n" first, so "a\r\nb" splits into ["a","b"] with no
    // empty line between the two characters.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineBreak);
}

// The text up to its first line break.
QString firstLine(const QString &text)
{
    // Stops at either \n or \r, so "abc\r\ndef" gives "abc", and text with no break comes back
    // whole.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return text.left(i);
    }
    return text;
}

bool isBlank(const QString &text)
{
    // Whitespace-only text counts as blank, so a first line of spaces is treated as "not found".
    return text.trimmed().isEmpty();
}

QString withError(const QString &text, const db::Connection *connection)
{
    // A null connection or an empty last error gives the heading alone; otherwise the reason
    // follows on a second line.
    const QString reason = connection ? connection->lastError() : QString();
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

} // namespace

const QString TInfoServer::kBadExchangeFile = QStringLiteral("导入的文件不是有效的工程基本信息文件: ");

const QStringList &TInfoServer::readableColumns()
{
    // GetVar matches a column here by exact, case-sensitive name, so a column spelt in another
    // case is refused.
    static const QStringList columns{Value, NodeName, F_FILTER, NodeType, SortNo, ID, UID, PJID};
    return columns;
}

// The connections object is held by reference and must outlive this server.
TInfoServer::TInfoServer(TConfigConn &connections) : mConnections(connections) {}

TInfoServer::TInfoServer() : mConnections(TConfigConn::instance()) {}

TInfoServer::~TInfoServer() = default;

db::Statement *TInfoServer::cachedStatement(db::Connection *connection, const QString &sql)
{
    // Prepared statements belong to one connection, so the whole cache is dropped when project()
    // hands out a different one, for example after another project opens.
    if (connection != mCachedFor) {
        mStatements.clear();
        mCachedFor = connection;
    }
    // Keyed by SQL text; the first use creates an empty slot, and a statement that is not valid is
    // prepared again on the next call instead of being reused.
    std::unique_ptr<db::Statement> &slot = mStatements[sql];
    if (!slot || !slot->isValid()) {
        slot = std::make_unique<db::Statement>(connection->prepare(sql));
        if (!slot->isValid())
            return nullptr;
    }
    // Reset so a statement an earlier caller left on a row starts again from the first row before
    // new values are bound.
    slot->reset();
    return slot.get();
}

int TInfoServer::currentItem()
{
    // With no settings object the default set 0 is used.
    const TAppIni *ini = TAppIni::instance();
    return ini ? ini->CURPJID : 0;
}

db::Connection *TInfoServer::project() const
{
    // Not stored: the source is asked at each call.
    return mConnections.PJFileConn();
}

bool TInfoServer::findRow(db::Connection *connection, const QString &name, int pjid, InfoRow *row,
                          bool *failed)
{
    // `failed` separates a query error (true) from a plain absence of the row (false); SetVar and
    // learnValue decide between an error and "not found" by it.
    if (failed)
        *failed = false;
    if (!connection) {
        if (failed)
            *failed = true;
        return false;
    }
    db::Statement *s = cachedStatement(
        connection, QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND NodeName = :name COLLATE NOCASE "
                                   "ORDER BY rowid LIMIT 1")
                        .arg(kRowColumns, D_ItemInfo, itemCondition(pjid)));
    if (!s || !s->bindInt(QStringLiteral(":pjid"), pjid) || !s->bindText(QStringLiteral(":name"), name)) {
        if (failed)
            *failed = true;
        return false;
    }
    // Only one row is stepped; ORDER BY rowid LIMIT 1 makes it the earliest stored row when
    // several rows share the name.
    const bool found = s->next();
    if (found)
        *row = rowFrom(*s);
    else if (failed)
        *failed = s->hasError();
    // A statement left on a row would keep a read open on the file.
    s->reset();
    return found;
}

bool TInfoServer::ProjectItemValue(const QString &name, int pjid, QString *value)
{
    db::Connection *connection = project();
    if (!connection || name.isEmpty())
        return false;
    bool ok = false;
    // Reads through mValues keyed by connection, item and name; `ok` false marks a failed read and
    // an empty optional a missing row, and both give false here.
    const std::optional<QString> stored = mValues.value(connection, pjid, name, &ok);
    if (!ok || !stored)
        return false;
    // E.g. a stored "North\nEast" gives "North", while "\nEast" gives false because its first line
    // is blank.
    const QString first = firstLine(*stored);
    if (isBlank(first))
        return false;
    *value = first;
    return true;
}

bool TInfoServer::FindInfoValue(const QString &kind, const QString &name, int pjid,
                                QStringList *lines, QByteArray *document)
{
    lines->clear();
    if (document)
        document->clear();
    if (name.isEmpty())
        return false;
    QString text;
    QByteArray stored;
    // Only kind "0" goes through the project statement cache; the shared-database kinds prepare
    // their own statement, so the cache is not dropped by switching connections.
    if (kind == QLatin1String("0")) {
        InfoRow row;
        if (!findRow(project(), name, pjid, &row))
            return false;
        text = row.Value;
    } else if (kind == QLatin1String("2") || kind == QLatin1String("3")) {
        db::Connection *shared = mConnections.publicFileConn();
        if (!shared)
            return false;
        // Kind "3" reads the clause table together with its OLE column; kind "2" reads only Value
        // from the terms table.
        const bool clause = kind == QLatin1String("3");
        db::Statement s = shared->prepare(
            QStringLiteral("SELECT Value%1 FROM %2 WHERE NodeName = :name COLLATE NOCASE "
                           "ORDER BY rowid LIMIT 1")
                .arg(clause ? QStringLiteral(", OLE") : QString(),
                     clause ? store::tbl::D_ARTICLE : store::tbl::D_EXPERTREMARK));
        // A missing entry and a failing query both give false, with `lines` already cleared.
        if (!s.isValid() || !s.bindText(QStringLiteral(":name"), name) || !s.next())
            return false;
        text = s.text(0);
        if (clause)
            stored = s.blob(1);
    } else {
        return false;
    }
    // E.g. "A\r\n\r\n  \nB" gives ["A","B"]: empty and whitespace-only lines are dropped.
    for (const QString &line : splitLines(text)) {
        if (!isBlank(line))
            lines->append(line);
    }
    bool hasDocument = false;
    // Nothing is decoded when the caller passed no `document` or the clause has no stored bytes.
    if (!stored.isEmpty() && document) {
        // A damaged stored table is left out; the clause's text still counts.
        if (TStreamZip::storedDocument(stored, document))
            hasDocument = !document->isEmpty();
        else
            document->clear();
    }
    return !lines->isEmpty() || hasDocument;
}

bool TInfoServer::DefaultSubcontractorValue(const QString &key, int pjid, QString *value)
{
    // Keys without the subcontractor marker are refused before any parsing or query.
    if (!ParticipantKey::isSubcontractorKey(key))
        return false;
    const ParticipantKey parsed = ParticipantKey::parse(key, ParticipantKey::Kind::Subcontractor);
    // A column name cannot be a bound parameter, so it comes from subcontractorColumn's mapping of
    // the label; an empty result means the label has no field and ends the lookup.
    const QString column = ParticipantKey::subcontractorColumn(parsed.label);
    db::Connection *connection = project();
    if (column.isEmpty() || !connection)
        return false;
    // The last marked row counts; ordered by ID so that "last" does not depend on the engine.
    db::Statement s = connection->prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE ZYMC = :discipline COLLATE NOCASE AND "
                       "QX = :yes COLLATE NOCASE AND %3 ORDER BY ID DESC, rowid DESC LIMIT 1")
            .arg(column, store::tbl::D_ItemInfoSub, itemCondition(pjid)));
    if (!s.isValid() || !s.bindText(QStringLiteral(":discipline"), parsed.discipline)
        || !s.bindText(QStringLiteral(":yes"), QStringLiteral("yes"))
        || !s.bindInt(QStringLiteral(":pjid"), pjid) || !s.next())
        return false;
    // A blank field gives false so the caller's next lookup runs.
    const QString text = s.text(0);
    if (isBlank(text))
        return false;
    *value = text;
    return true;
}

std::optional<QString> TInfoServer::GetVar(const QString &varName, const QString &column, int pjid)
{
    // The position only proves membership; the matching list entry is then compared column by
    // column below.
    const qsizetype index = readableColumns().indexOf(column, 0);
    if (index < 0)
        return std::nullopt;
    InfoRow row;
    if (!findRow(project(), varName, pjid, &row))
        return std::nullopt;
    const QString &name = readableColumns().at(index);
    if (name == Value)
        return row.Value;
    if (name == NodeName)
        return row.NodeName;
    if (name == F_FILTER)
        return row.F_FILTER;
    if (name == NodeType)
        return QString::number(row.NodeType);
    if (name == SortNo)
        return QString::number(row.SortNo);
    if (name == ID)
        return QString::number(row.ID);
    // Prints "-1" both for top-level rows and for rows whose UID is NULL, since rowFrom maps NULL
    // to -1.
    if (name == UID)
        return QString::number(row.UID);
    // PJID is the only column left once the other seven are ruled out.
    return QString::number(row.PJID);
}

bool TInfoServer::SetVar(const QString &varName, const QString &column, const QString &value,
                         int pjid, QString *error)
{
    error->clear();
    db::Connection *connection = project();
    if (!connection) {
        *error = QStringLiteral("Error in SetVar\n没有打开的工程");
        return false;
    }
    // Only these two columns may be written, and the check comes before the column name is placed
    // into the SQL text.
    if (column != Value && column != NodeName) {
        *error = QStringLiteral("Error in SetVar\n") + column;
        return false;
    }
    bool failed = false;
    InfoRow row;
    // A missing row returns false with `error` left empty, which SetVars reads as "skip this
    // name"; only a failed query sets `error`.
    if (!findRow(connection, varName, pjid, &row, &failed)) {
        if (failed)
            *error = withError(QStringLiteral("Error in SetVar"), connection);
        return false;
    }
    // Updated through the found row's rowid, so a file holding the same ID twice still changes
    // exactly that row.
    if (!connection->exec(QStringLiteral("UPDATE %1 SET %2 = :value WHERE rowid = :row").arg(D_ItemInfo, column),
                          {{"value", value}, {"row", row.rowId}})) {
        *error = withError(QStringLiteral("Error in SetVar"), connection);
        return false;
    }
    return true;
}

bool TInfoServer::SetVars(int pjid, const QList<QPair<QString, QString>> &values, QString *error,
                          QStringList *missing)
{
    error->clear();
    if (missing)
        missing->clear();
    db::Connection *connection = project();
    if (!connection) {
        *error = QStringLiteral("Error in SetVar\n没有打开的工程");
        return false;
    }
    // Opened before any row is written; every SetVar below runs inside it, so an early return
    // leaves it uncommitted and nothing is kept.
    db::Transaction transaction(*connection);
    if (!transaction.isActive()) {
        *error = QStringLiteral("Error in SetVar\n") + transaction.lastError();
        return false;
    }
    QStringList skipped;
    for (const auto &[name, value] : values) {
        QString rowError;
        // An empty rowError means the name has no row and is skipped; a set one means the database
        // failed and ends the whole batch.
        if (!SetVar(name, Value, value, pjid, &rowError)) {
            if (!rowError.isEmpty()) {
                *error = rowError;
                return false; // the transaction rolls back
            }
            skipped << name;
        }
    }
    if (!transaction.commit()) {
        *error = QStringLiteral("Error in SetVar\n") + transaction.lastError();
        return false;
    }
    // Filled only after a successful commit, so after a failure `missing` stays cleared.
    if (missing)
        *missing = skipped;
    return true;
}

TInfoServer::Learned TInfoServer::learnValue(const QString &name, const QString &typed, int pjid,
                                             QString *error)
{
    error->clear();
    // A blank name or blank typed text is not learned and is not an error.
    if (isBlank(name) || isBlank(typed))
        return Learned::Nothing;
    db::Connection *connection = project();
    if (!connection)
        return Learned::Nothing;
    bool failed = false;
    InfoRow row;
    if (findRow(connection, name, pjid, &row, &failed)) {
        // E.g. a Value of "\nB\nC" has a blank first line, so typing "A" stores "A\nB\nC"; a Value
        // of "X\nB" already has a value and stays as it is.
        const QString first = firstLine(row.Value);
        if (!isBlank(first))
            return Learned::Nothing;
        // The alternatives after the first line stay as they were.
        if (!setRowValue(row.rowId, typed + row.Value.mid(first.size()), error))
            return Learned::Failed;
        return Learned::FilledBlank;
    }
    // Reached only when no row was found: a query error fails, a true absence goes on to insert a
    // new row.
    if (failed) {
        *error = withError(QStringLiteral("Error in learn"), connection);
        return Learned::Failed;
    }
    // Covers the greatest-ID read, the SortNo read and the insert so they commit together; an
    // early return leaves it uncommitted.
    db::Transaction transaction(*connection);
    const std::optional<int> id = newIds(connection, pjid, 1, error);
    if (!id)
        return Learned::Failed;
    bool ok = false;
    // Only rows with UID -1 are counted, so older rows stored with UID 0 do not move the new row's
    // place; e.g. a last top-level SortNo of 7 gives 8.
    const qint64 lastSort = connection->queryInt(
        QStringLiteral("SELECT MAX(SortNo) FROM %1 WHERE %2 AND UID = -1").arg(D_ItemInfo, itemCondition(pjid)),
        {{"pjid", pjid}}, 0, &ok);
    // A failure in any of the three steps gives the same heading with the connection's last error.
    if (!ok
        || !connection->exec(QStringLiteral("INSERT INTO %1 (ID, UID, PJID, NodeType, NodeName, Value, F_FILTER, SortNo) "
                                            "VALUES (:id, -1, :pjid, 1, :name, :value, :filter, :sort)")
                                 .arg(D_ItemInfo),
                             {{"id", *id},
                              {"pjid", pjid},
                              {"name", name},
                              {"value", typed},
                              {"filter", kProject},
                              {"sort", clampedInt(lastSort + 1)}})
        || !transaction.commit()) {
        *error = withError(QStringLiteral("Error in learn"), connection);
        return Learned::Failed;
    }
    return Learned::NewRow;
}

bool TInfoServer::readRows(db::Connection *connection, const QString &where, int pjid,
                           QList<InfoRow> *rows, QString *error)
{
    rows->clear();
    if (!connection) {
        *error = QStringLiteral("没有打开的工程");
        return false;
    }
    db::Statement s = connection->prepare(
        QStringLiteral("SELECT %1 FROM %2%3 ORDER BY rowid").arg(kRowColumns, D_ItemInfo, where));
    // Each placeholder is bound only when `where` contains it, so the empty clause from
    // readAllRows binds nothing.
    if (!s.isValid() || (where.contains(QLatin1String(":pjid")) && !s.bindInt(QStringLiteral(":pjid"), pjid))
        || (where.contains(QLatin1String(":filter")) && !s.bindText(QStringLiteral(":filter"), kProject))) {
        *error = connection->lastError();
        return false;
    }
    while (s.next())
        rows->append(rowFrom(s));
    // A step error after some rows discards what was read, so the caller never gets a partial
    // list.
    if (s.hasError()) {
        *error = s.lastError();
        rows->clear();
        return false;
    }
    return true;
}

bool TInfoServer::projectItems(QList<QPair<int, QString>> *items, QString *error)
{
    items->clear();
    db::Connection *connection = project();
    if (!connection) {
        *error = QStringLiteral("没有打开的工程");
        return false;
    }
    // Folders of the project-folder type; PJID 0, the default set, is left out.
    db::Statement s = connection->prepare(
        QStringLiteral("SELECT PJID, NodeName FROM %1 WHERE NodeType = :type AND PJID <> 0 ORDER BY PJID, SortNo, UID")
            .arg(store::tbl::D_TreeStandard));
    if (!s.isValid() || !s.bindInt(QStringLiteral(":type"), store::NodeType::ProjectFolder)) {
        *error = connection->lastError();
        return false;
    }
    while (s.next())
        items->append({clampedInt(s.integer(0)), s.text(1)});
    if (s.hasError()) {
        *error = s.lastError();
        items->clear();
        return false;
    }
    return true;
}

int TInfoServer::firstProjectItem()
{
    db::Connection *connection = project();
    if (!connection)
        return 0;
    bool ok = false;
    // The top-level node (UID -1) with the lowest SortNo, ties broken by ID; no such node or a
    // failed query gives 0.
    const qint64 pjid = connection->queryInt(
        QStringLiteral("SELECT PJID FROM %1 WHERE UID = -1 ORDER BY SortNo, ID LIMIT 1").arg(store::tbl::D_TreeStandard),
        {}, 0, &ok);
    return ok ? clampedInt(pjid) : 0;
}

bool TInfoServer::readItemRows(int pjid, QList<InfoRow> *rows, QString *error, bool projectOnly)
{
    // Starts with a space because readRows appends it directly after the table name.
    QString where = QStringLiteral(" WHERE ") + itemCondition(pjid);
    if (projectOnly)
        where += QStringLiteral(" AND F_FILTER = :filter");
    return readRows(project(), where, pjid, rows, error);
}

bool TInfoServer::readAllRows(QList<InfoRow> *rows, QString *error)
{
    return readRows(project(), QString(), 0, rows, error);
}

std::optional<int> TInfoServer::newIds(db::Connection *connection, int pjid, int count, QString *error,
                                       const QString &table)
{
    bool ok = false;
    // An empty table name means D_ItemInfo; other names arrive only through the check in
    // newItemIds.
    const QString from = table.isEmpty() ? D_ItemInfo : table;
    // With no connection `ok` stays false, so the method fails with the heading alone.
    const qint64 greatest = connection
        ? connection->queryInt(QStringLiteral("SELECT MAX(ID) FROM %1").arg(from), {}, 0, &ok)
        : 0;
    if (!ok) {
        *error = withError(kMaxIdError, connection);
        return std::nullopt;
    }
    // E.g. greatest 250 and pjid 3 gives 251, raised to 1001; greatest 1500 gives 1501 for any
    // item; pjid 0 with greatest 250 gives 251. A negative greatest counts as 0.
    qint64 first = std::max<qint64>(greatest, 0) + 1;
    if (pjid != 0)
        first = std::max<qint64>(first, 1001);
    // The whole block must fit in int: a count of 3 starting at INT_MAX-1 would end past INT_MAX
    // and is refused, as is any count below 1.
    if (count < 1 || first + count - 1 > std::numeric_limits<int>::max()) {
        *error = kMaxIdError + QStringLiteral("\nID 已超出范围");
        return std::nullopt;
    }
    return int(first);
}

std::optional<int> TInfoServer::newItemIds(int pjid, int count, QString *error)
{
    return newIds(project(), pjid, count, error);
}

std::optional<int> TInfoServer::newItemIds(const QString &table, int pjid, int count, QString *error)
{
    // Table names cannot be bound, so only these three tables are accepted before the name enters
    // the SQL text.
    const bool known = table == D_ItemInfo || table == store::tbl::D_ItemInfoSub
                       || table == store::tbl::D_ItemInfoGZ;
    if (!known) {
        *error = kMaxIdError + QStringLiteral("\n") + table;
        return std::nullopt;
    }
    return newIds(project(), pjid, count, error, table);
}

std::optional<InfoRow> TInfoServer::addRow(int pjid, int parentId, const QString &shortName,
                                           const QString &value, QString *error)
{
    db::Connection *connection = project();
    QList<InfoRow> rows;
    // readItemRows fails when no project is open, so the connection is non-null from here on; the
    // item's rows serve both the parent lookup and the sibling scan.
    if (!readItemRows(pjid, &rows, error))
        return std::nullopt;
    QString parentName;
    int lastSort = 0;
    bool haveSibling = false;
    // parentId -1 means the top level: no parent is looked up and the name prefix stays empty.
    if (parentId != -1) {
        bool found = false;
        for (const InfoRow &row : std::as_const(rows)) {
            if (row.ID == parentId) {
                parentName = row.NodeName;
                found = true;
                break;
            }
        }
        if (!found) {
            *error = QStringLiteral("Error in PjmessageUnit addNode\n上级节点不存在");
            return std::nullopt;
        }
    }
    // Siblings are rows whose UID equals parentId; the largest SortNo wins whatever the stored
    // order, e.g. siblings 0, 2, 1 give 3, and no sibling gives 0.
    for (const InfoRow &row : std::as_const(rows)) {
        if (row.UID == parentId && (!haveSibling || row.SortNo > lastSort)) {
            lastSort = row.SortNo;
            haveSibling = true;
        }
    }
    // The ID read and the insert commit together; an early return leaves it uncommitted.
    db::Transaction transaction(*connection);
    const std::optional<int> id = newIds(connection, pjid, 1, error);
    if (!id)
        return std::nullopt;
    InfoRow row;
    row.ID = *id;
    row.UID = parentId;
    row.PJID = pjid;
    row.NodeType = 1;
    row.SortNo = haveSibling ? clampedInt(qint64(lastSort) + 1) : 0;
    // E.g. a parent "Site" and shortName "Area" give the full name "SiteArea".
    row.NodeName = parentName + shortName;
    row.Value = value;
    row.F_FILTER = kProject;
    if (!connection->exec(QStringLiteral("INSERT INTO %1 (ID, UID, PJID, NodeType, NodeName, Value, F_FILTER, SortNo) "
                                         "VALUES (:id, :uid, :pjid, 1, :name, :value, :filter, :sort)")
                              .arg(D_ItemInfo),
                          {{"id", row.ID},
                           {"uid", row.UID},
                           {"pjid", pjid},
                           {"name", row.NodeName},
                           {"value", row.Value},
                           {"filter", kProject},
                           {"sort", row.SortNo}})) {
        *error = withError(QStringLiteral("Error in PjmessageUnit addNode"), connection);
        return std::nullopt;
    }
    // Read before commit on the same connection, so it is the rowid of this insert.
    row.rowId = connection->lastInsertRowId();
    if (!transaction.commit()) {
        *error = QStringLiteral("Error in PjmessageUnit addNode\n") + transaction.lastError();
        return std::nullopt;
    }
    return row;
}

bool TInfoServer::setRowValue(qint64 rowId, const QString &value, QString *error)
{
    db::Connection *connection = project();
    // With no project open `error` gets the heading alone; an update that matches no row still
    // returns true.
    if (!connection
        || !connection->exec(QStringLiteral("UPDATE %1 SET Value = :value WHERE rowid = :row").arg(D_ItemInfo),
                             {{"value", value}, {"row", rowId}})) {
        *error = withError(QStringLiteral("Error in update"), connection);
        return false;
    }
    return true;
}

bool TInfoServer::setRowName(qint64 rowId, const QString &fullName, QString *error)
{
    db::Connection *connection = project();
    // Writes only the row's own name; rows below it keep their stored full names.
    if (!connection
        || !connection->exec(QStringLiteral("UPDATE %1 SET NodeName = :name WHERE rowid = :row").arg(D_ItemInfo),
                             {{"name", fullName}, {"row", rowId}})) {
        *error = withError(QStringLiteral("Error in update"), connection);
        return false;
    }
    return true;
}

bool TInfoServer::deleteRow(int pjid, qint64 rowId, QString *error)
{
    db::Connection *connection = project();
    QList<InfoRow> rows;
    // As in addRow, a failing readItemRows covers the no-project case before the connection is
    // used.
    if (!readItemRows(pjid, &rows, error))
        return false;
    int root = -1;
    // A rowId outside this item is not found, and that counts as success with nothing deleted.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).rowId == rowId)
            root = i;
    }
    if (root < 0)
        return true;
    db::Transaction transaction(*connection);
    // Each row InfoTree::subtree gives for root is deleted by rowid; a failing delete returns
    // before commit, so none of the deletes is kept.
    for (int index : InfoTree::subtree(rows, root)) {
        if (!connection->exec(QStringLiteral("DELETE FROM %1 WHERE rowid = :row").arg(D_ItemInfo),
                              {{"row", rows.at(index).rowId}})) {
            *error = withError(QStringLiteral("Error in delete"), connection);
            return false;
        }
    }
    if (!transaction.commit()) {
        *error = QStringLiteral("Error in delete\n") + transaction.lastError();
        return false;
    }
    return true;
}

} // namespace lumora
