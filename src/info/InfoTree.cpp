/*
 * displayOrder works on indexes into the given list. It maps each ID to one row, links each row to
 * the row named by its UID (or makes it a root), and sorts the roots and every child list. It then
 * walks depth first with an explicit stack, and finally walks the rows that no root reached.
 * subtree reuses that order and cuts out the contiguous run below a root by depth; shownName only
 * strips text.
 */
#include "info/InfoTree.h"

#include <QHash>

#include <algorithm>

namespace lumora {

QList<InfoTree::Entry> InfoTree::displayOrder(const QList<InfoRow> &rows)
{
    const int count = int(rows.size());
    // The first row in stored order that holds each ID.
    QHash<int, int> firstWithId;
    firstWithId.reserve(count);
    for (int i = 0; i < count; ++i) {
        // For a repeated ID, the row with the smaller rowId wins whatever its index: with two rows
        // of ID 5 at rowIds 9 and 4, children with UID 5 hang under rowId 4.
        auto found = firstWithId.find(rows.at(i).ID);
        if (found == firstWithId.end())
            firstWithId.insert(rows.at(i).ID, i);
        else if (rows.at(i).rowId < rows.at(found.value()).rowId)
            found.value() = i;
    }

    QList<int> parent(count, -1);
    QList<QList<int>> children(count);
    QList<int> roots;
    for (int i = 0; i < count; ++i) {
        const auto found = firstWithId.constFind(rows.at(i).UID);
        // A row whose UID is its own ID would be its own parent; excluding `i` makes it a root
        // instead.
        if (found != firstWithId.constEnd() && found.value() != i) {
            parent[i] = found.value();
            children[found.value()].append(i);
        } else {
            roots.append(i);
        }
    }
    // Breaking SortNo ties by rowId makes sibling order independent of the order the rows were
    // given in.
    const auto bySortThenStored = [&rows](int a, int b) {
        const InfoRow &x = rows.at(a);
        const InfoRow &y = rows.at(b);
        if (x.SortNo != y.SortNo)
            return x.SortNo < y.SortNo;
        return x.rowId < y.rowId;
    };
    std::sort(roots.begin(), roots.end(), bySortThenStored);
    for (QList<int> &list : children)
        std::sort(list.begin(), list.end(), bySortThenStored);

    QList<Entry> order;
    order.reserve(count);
    QList<bool> visited(count, false);
    const auto walk = [&](int root) {
        // Explicit stack of (row, shown parent, depth), children pushed in reverse.
        QList<Entry> stack{{root, -1, 0}};
        while (!stack.isEmpty()) {
            const Entry entry = stack.takeLast();
            // A row reached by an earlier walk (a root of `left` already shown inside another
            // cycle) is skipped, so each row appears once.
            if (visited.at(entry.row))
                continue;
            visited[entry.row] = true;
            order.append(entry);
            const QList<int> &below = children.at(entry.row);
            // Pushing in reverse makes the first sorted child pop first: children [c1, c2, c3] are
            // pushed c3, c2, c1, and c1 is shown next.
            for (auto it = below.crbegin(); it != below.crend(); ++it) {
                if (!visited.at(*it))
                    stack.append({*it, entry.row, entry.depth + 1});
            }
        }
    };
    for (int root : std::as_const(roots))
        walk(root);
    // Rows caught in a cycle of parent links were not reached from the top: each cycle is shown
    // from its first row in stored order.
    if (order.size() < count) {
        // Every row was either linked to a parent or made a root, so a row unvisited here has a
        // parent chain that loops; its walk shows it at depth 0 with parent -1.
        QList<int> left;
        for (int i = 0; i < count; ++i) {
            if (!visited.at(i))
                left.append(i);
        }
        std::sort(left.begin(), left.end(),
                  [&rows](int a, int b) { return rows.at(a).rowId < rows.at(b).rowId; });
        for (int i : std::as_const(left))
            walk(i);
    }
    return order;
}

QList<int> InfoTree::subtree(const QList<InfoRow> &rows, int root)
{
    const QList<Entry> order = displayOrder(rows);
    QList<int> result;
    int rootDepth = -1;
    // In depth-first order, a root's descendants follow it directly with greater depth, so the
    // first later entry at the root's depth or above ends the subtree; a root index not in the
    // order gives an empty list.
    for (const Entry &entry : order) {
        if (rootDepth < 0) {
            if (entry.row == root) {
                rootDepth = entry.depth;
                result.append(entry.row);
            }
            continue;
        }
        if (entry.depth <= rootDepth)
            break;
        result.append(entry.row);
    }
    return result;
}

QString InfoTree::shownName(const QString &fullName, const QString &parentFullName)
{
    if (parentFullName.isEmpty())
        return fullName;
    QString shown = fullName;
    // Removes every occurrence, not just a prefix: full name "PowerPower cable" under parent
    // "Power" shows " cable".
    shown.remove(parentFullName);
    return shown;
}

} // namespace lumora
