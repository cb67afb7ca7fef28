/*
 * Turns rows of the tree table into TreeRow values and orders them for display. A project tree is
 * read in two queries over visible rows, IDs from 0 up first, then negative ones. A template tree
 * is read whole after the schema check. readAll refuses any row whose ID, parent, node type or
 * sort number is stored as something other than an integer or null, and rowOf gives each field a
 * default when its column is missing. displayOrder then walks the rows depth-first from a root by
 * their parent IDs.
 */
#include "store/TreeReader.h"

#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "store/ProjectSchema.h"
#include "store/ProjectSchemaGate.h"

#include <QHash>
#include <QSet>

#include <limits>

namespace lumora::store {

namespace {

// A field as a node value: missing columns keep the default; values beyond 32 bits (only a
// foreign file holds them) are clamped rather than wrapped into some other node's ID.
int intField(const db::Statement &s, const QString &column, int fallback)
{
    const int index = s.columnIndex(column);
    if (index < 0 || s.isNull(index))
        return fallback;
    const qint64 v = s.integer(index);
    // A stored 5,000,000,000 becomes 2147483647, not a wrapped value.
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return int(v);
}

QString textField(const db::Statement &s, const QString &column)
{
    const int index = s.columnIndex(column);
    return index < 0 ? QString() : s.text(index);
}

// Reads the statement to its end, appending to `rows`. The first refused row or step error returns
// false, and the rows read so far stay in the list.
bool readAll(db::Statement statement, QList<TreeRow> *rows, db::Connection &connection,
             QString *error)
{
    if (!statement.isValid()) {
        if (error)
            *error = connection.lastError();
        return false;
    }
    while (statement.next()) {
        // An ID, parent, node type or sort number stored as text or a real number is no node
        // of ours: it is refused, never read as 0 (which would make it some other node).
        for (const QString &column : {col::ID, col::UID, col::NodeType, col::SortNo}) {
            const int index = statement.columnIndex(column);
            const auto type = statement.type(index);
            if (index >= 0 && type != db::Statement::FieldType::Integer
                && type != db::Statement::FieldType::Null) {
                if (error)
                    *error = QStringLiteral("节点的%1不是整数: %2")
                                 .arg(column, statement.text(index).left(40));
                return false;
            }
        }
        rows->append(TreeReader::rowOf(statement));
    }
    if (statement.hasError()) {
        if (error)
            *error = statement.lastError();
        return false;
    }
    return true;
}

} // namespace

db::Statement TreeReader::projectPass(db::Connection &project, int pass)
{
    // Pass 0 takes visible rows with IDs from 0 up, ordered by parent and then sort number. Pass 1
    // takes visible rows with negative IDs, ordered by parent descending and then sort number.
    // Rows with ishide other than 0 are in neither pass.
    const QString sql =
        pass == 0 ? QStringLiteral("SELECT * FROM %1 WHERE ((%2 > :above) AND (%3 = :shown)) "
                                   "ORDER BY %4, %5")
                  : QStringLiteral("SELECT * FROM %1 WHERE ((%2 < :below) AND (%3 = :shown)) "
                                   "ORDER BY %4 DESC, %5");
    db::Statement statement = project.prepare(
        sql.arg(tbl::D_TreeStandard, col::ID, col::ishide, col::UID, col::SortNo));
    if (!statement.isValid())
        return statement;
    const bool bound = pass == 0 ? statement.bindInt(QStringLiteral("above"), -1)
                                 : statement.bindInt(QStringLiteral("below"), 0);
    // A bind failure returns an empty Statement rather than a half-bound one.
    if (!bound || !statement.bindInt(QStringLiteral("shown"), 0))
        return db::Statement();
    return statement;
}

db::Statement TreeReader::templatePass(db::Connection &library)
{
    return library.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY %2, %3")
                               .arg(tbl::D_TreeStandard, col::UID, col::SortNo));
}

bool TreeReader::readProjectTree(db::Connection &project, QList<TreeRow> *rows, QString *error)
{
    rows->clear();
    // The second pass runs only when the first succeeded. Both append to the same list, so rows
    // with IDs from 0 up come before negative ones.
    return readAll(projectPass(project, 0), rows, project, error)
           && readAll(projectPass(project, 1), rows, project, error);
}

bool TreeReader::readTemplateTree(db::Connection &library, QList<TreeRow> *rows, QString *error)
{
    rows->clear();
    // Template rows are not filtered by visibility. They come in one pass, ordered by parent and
    // then sort number.
    return ProjectSchemaGate::check(library, ProjectSchema::Kind::TemplateLibrary, error)
           && readAll(templatePass(library), rows, library, error);
}

TreeRow TreeReader::rowOf(const db::Statement &s)
{
    TreeRow row;
    row.ID = intField(s, col::ID, 0);
    // Defaults for missing columns are parent -1 and -2 for the four Uid fields; everything else
    // is 0 or empty text.
    row.UID = intField(s, col::UID, -1);
    row.NodeType = intField(s, col::NodeType, 0);
    row.SortNo = intField(s, col::SortNo, 0);
    row.ModelID = intField(s, col::ModelID, 0);
    row.NodeName = textField(s, col::NodeName);
    row.ModelSign = textField(s, col::ModelSign);
    row.ishide = intField(s, col::ishide, 0);
    row.PJID = intField(s, col::PJID, 0);
    row.Uid1 = intField(s, col::Uid1, -2);
    row.Uid2 = intField(s, col::Uid2, -2);
    row.Uid3 = intField(s, col::Uid3, -2);
    row.Uid4 = intField(s, col::Uid4, -2);
    return row;
}

// Returns indices into `rows`, not IDs, in depth-first pre-order, starting with the children of
// `rootId`. Siblings keep their order in `rows`. Rows 0 (ID 1, parent 0), 1 (ID 2, parent 1) and 2
// (ID 3, parent 0) with root 0 give 0, 1, 2. Rows not reachable from the root are left out.
QList<int> TreeReader::displayOrder(const QList<TreeRow> &rows, int rootId)
{
    QHash<int, QList<int>> children;
    for (int i = 0; i < rows.size(); ++i)
        children[rows.at(i).UID].append(i);
    QList<int> order;
    QList<int> stack;
    const QList<int> top = children.value(rootId);
    for (auto it = top.crbegin(); it != top.crend(); ++it)
        stack.append(*it);
    QSet<int> shown;
    while (!stack.isEmpty()) {
        const int index = stack.takeLast();
        const TreeRow &row = rows.at(index);
        // An ID met again, from a duplicate row or a loop in the parent links, is skipped with its
        // subtree, so the walk always ends.
        if (shown.contains(row.ID))
            continue;
        shown.insert(row.ID);
        order.append(index);
        const QList<int> below = children.value(row.ID);
        for (auto it = below.crbegin(); it != below.crend(); ++it)
            stack.append(*it);
    }
    return order;
}

} // namespace lumora::store
