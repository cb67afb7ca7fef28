/*
 * Moves the positions tree between D_BuWeiInfo rows and an in-memory forest. load() reads the rows
 * in stored order and hands them to build(), which links each row to its parent by ID, repairs
 * missing parents, self-parents and loops, and attaches the nodes recursively. store() goes the
 * other way through rowsOf(), which renumbers the nodes depth-first, and replaces the whole table
 * in one transaction.
 */
#include "numbering/PositionTree.h"

#include "numbering/TAxisServer.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "store/ProjectSchema.h"

#include <QHash>

namespace lumora {

using namespace store;

namespace {

void attach(QList<PositionNode> &target, const QList<QList<int>> &children, const QList<PositionRow> &rows,
            int index, int depth)
{
    PositionNode node;
    node.name = rows.at(index).name;
    // Out-of-range kinds are clamped to 0…3, so a bad stored type becomes a root or component kind
    // rather than failing.
    node.type = qBound(0, rows.at(index).type, 3);
    // The parent links were made acyclic before; the depth bound only guards the stack.
    if (depth < 64) {
        for (const int child : children.at(index))
            attach(node.children, children, rows, child, depth + 1);
    }
    target.append(node);
}

void flatten(const QList<PositionNode> &nodes, int parent, QList<PositionRow> *rows)
{
    for (const PositionNode &node : nodes) {
        PositionRow row;
        // IDs are handed out in pre-order, so a parent's ID is below its children's. For example,
        // root 0, its child A 1, A's child 2, then root's second child 3.
        row.id = int(rows->size());
        row.uid = parent;
        row.name = node.name;
        row.type = qBound(0, node.type, 3);
        rows->append(row);
        flatten(node.children, row.id, rows);
    }
}

} // namespace

QList<PositionNode> PositionTree::build(const QList<PositionRow> &rows, QStringList *problems)
{
    const int n = int(rows.size());
    QHash<int, int> firstIndex;
    QList<int> parent(n, -1);
    for (int i = 0; i < n; ++i) {
        // Only the first row of an ID is indexed, so rows naming a duplicated ID as parent attach
        // to that first row. The duplicate itself still becomes a node.
        if (firstIndex.contains(rows.at(i).id)) {
            if (problems)
                problems->append(QStringLiteral("部位编号重复: %1").arg(rows.at(i).id));
        } else {
            firstIndex.insert(rows.at(i).id, i);
        }
    }
    QList<bool> orphan(n, false);
    for (int i = 0; i < n; ++i) {
        const int uid = rows.at(i).uid;
        if (uid == -1)
            continue;
        const int p = firstIndex.value(uid, -1);
        // A row naming itself as parent is treated like one whose parent is missing.
        if (p < 0 || p == i) {
            orphan[i] = true;
            if (problems)
                problems->append(QStringLiteral("部位缺少上级: %1").arg(rows.at(i).name));
        } else {
            parent[i] = p;
        }
    }
    // Loops: a node that meets itself walking up loses its parent.
    for (int i = 0; i < n; ++i) {
        int steps = 0;
        // The step bound stops the walk when i sits below a loop it is not part of. For A→B→A, A
        // is cut when first checked, and B then walks up to a root, so only one node per loop
        // loses its parent.
        for (int p = parent[i]; p >= 0 && steps <= n; p = parent[p], ++steps) {
            if (p == i) {
                parent[i] = -1;
                orphan[i] = true;
                if (problems)
                    problems->append(QStringLiteral("部位循环引用: %1").arg(rows.at(i).name));
                break;
            }
        }
    }
    // Orphans go under the first sound top-level node, so that their full names keep their
    // place below the root.
    int home = -1;
    // Found before the children lists are built, so orphans have a sound node to hang under. With
    // no such node, or when the orphan is home itself, it goes to the top level.
    for (int i = 0; i < n && home < 0; ++i) {
        if (parent[i] < 0 && !orphan[i])
            home = i;
    }
    QList<QList<int>> children(n);
    QList<int> top;
    for (int i = 0; i < n; ++i) {
        if (parent[i] >= 0)
            children[parent[i]].append(i);
        else if (orphan[i] && home >= 0 && home != i)
            children[home].append(i);
        else
            top.append(i);
    }
    QList<PositionNode> roots;
    for (const int i : std::as_const(top))
        attach(roots, children, rows, i, 0);
    return roots;
}

bool PositionTree::load(db::Connection &project, QList<PositionNode> *roots, QString *error,
                        QStringList *problems)
{
    // Cleared first, so `roots` is empty on every failure path.
    roots->clear();
    // rowid breaks ties between equal SortNo and UID, so siblings keep insertion order.
    db::Statement q = project.prepare(QStringLiteral("Select %1, %2, %3, %4 from %5 ORDER BY %6, %2, rowid")
                                          .arg(col::ID, col::UID, col::NodeName, col::NodeType,
                                               tbl::D_BuWeiInfo, col::SortNo));
    if (!q.isValid()) {
        if (error)
            *error = project.lastError();
        return false;
    }
    QList<PositionRow> rows;
    while (q.next()) {
        PositionRow row;
        row.id = int(q.integer(0));
        // A NULL UID is read as a top-level row, the same as -1.
        row.uid = q.isNull(1) ? -1 : int(q.integer(1));
        row.name = q.text(2);
        row.type = int(q.integer(3));
        rows.append(row);
    }
    // Checked after the loop, so a read that stops partway is reported as a failure instead of
    // yielding a truncated tree.
    if (q.hasError()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    *roots = build(rows, problems);
    return true;
}

QList<PositionRow> PositionTree::rowsOf(const QList<PositionNode> &roots)
{
    QList<PositionRow> rows;
    flatten(roots, -1, &rows);
    return rows;
}

bool PositionTree::store(db::Connection &project, const QList<PositionNode> &roots, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!project.isOpen())
        return fail(QStringLiteral("没有打开的工程文件"));
    db::Transaction transaction(project);
    if (!transaction.isActive())
        return fail(project.lastError());
    // Every row is deleted and rewritten with fresh IDs. Returning before commit() leaves the
    // transaction uncommitted.
    if (!project.exec(QStringLiteral("delete from %1").arg(tbl::D_BuWeiInfo)))
        return fail(project.lastError());
    db::Statement insert = project.prepare(
        QStringLiteral("Insert into %1 (%2, %3, %4, %5, %6) values (:id, :uid, :name, :type, :sort)")
            .arg(tbl::D_BuWeiInfo, col::ID, col::UID, col::NodeName, col::NodeType, col::SortNo));
    if (!insert.isValid())
        return fail(project.lastError());
    for (const PositionRow &row : rowsOf(roots)) {
        // The statement is reused, so it is reset before each rebind.
        insert.reset();
        if (!insert.bindAll({{QStringLiteral("id"), row.id},
                             {QStringLiteral("uid"), row.uid},
                             {QStringLiteral("name"), row.name},
                             {QStringLiteral("type"), row.type},
                             {QStringLiteral("sort"), row.id}})
            || !insert.exec())
            return fail(insert.lastError());
    }
    if (!transaction.commit())
        return fail(project.lastError());
    return true;
}

QString PositionTree::fullName(const QStringList &path)
{
    // A path of only the top-level name, or an empty path, gives an empty string.
    return path.mid(1).join(QString());
}

QString PositionTree::convertName(const QString &typed, bool circle, bool tilde)
{
    QString text = typed;
    // Circle conversion runs before the hyphen replacement, so it sees the hyphens as typed.
    if (circle)
        text = TAxisServer::instance().intoToTSTex(text);
    // 0xFF5E is the full-width tilde "～".
    if (tilde)
        text.replace(QLatin1Char('-'), QChar(0xFF5E));
    return text;
}

} // namespace lumora
