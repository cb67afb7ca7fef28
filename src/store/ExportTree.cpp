/*
 * Turns a flat query result into a tree listed depth first. Rows are first read into ReadRow
 * records, with hidden ones dropped and missing optional columns given defaults. They are then
 * grouped by their Uid into child lists ordered by SortNo. A stack walk from the top-level group
 * emits each row together with the index of its already emitted parent.
 */
#include "store/ExportTree.h"

#include "platform/db/Connection.h"
#include "platform/db/Statement.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace lumora::store {

namespace {

constexpr int kRootKey = -1;

struct ReadRow {
    TExportNodeData data;
    int uid = kRootKey;
    int sortNo = 0;
};

} // namespace

bool ExportTree::read(db::Connection &connection, const QString &sql, QList<ExportTreeRow> *rows,
                      QString *error)
{
    rows->clear();
    db::Statement q = connection.prepare(sql);
    if (!q.isValid()) {
        if (error)
            *error = connection.lastError();
        return false;
    }
    const auto has = [&q](const QString &column) { return q.columnIndex(column) >= 0; };
    // Only these columns and the mark columns are optional; ID, UID and NodeName are read whatever
    // the query returns. A missing ModelID takes the node's own ID, and a missing SortNo or
    // NodeType reads as 0.
    const bool hasHide = has(col::ishide), hasType = has(col::NodeType), hasModel = has(col::ModelID),
               hasSign = has(col::ModelSign), hasSort = has(col::SortNo);
    std::array<bool, TExportNodeData::kParties> hasMark{};
    for (int p = 0; p < TExportNodeData::kParties; ++p)
        hasMark.at(size_t(p)) = has(TExportNodeData::markColumn(p));

    QList<ReadRow> read;
    while (q.next()) {
        if (hasHide && q.integer(col::ishide) == 1)
            continue;
        ReadRow r;
        r.data.id = int(q.integer(col::ID));
        r.uid = int(q.integer(col::UID));
        r.sortNo = hasSort ? int(q.integer(col::SortNo)) : 0;
        r.data.Caption[0] = q.text(col::NodeName);
        r.data.NodeType = hasType ? int(q.integer(col::NodeType)) : 0;
        r.data.ModelID = hasModel ? int(q.integer(col::ModelID)) : r.data.id;
        if (hasSign)
            r.data.ModelSign = q.text(col::ModelSign);
        for (int p = 0; p < TExportNodeData::kParties; ++p) {
            const QString mark = hasMark.at(size_t(p)) ? q.text(TExportNodeData::markColumn(p)) : QString();
            // Caption 0 holds the name, and Caption 1 onward hold the marks, one per party.
            r.data.Caption.at(size_t(p) + 1) = mark.trimmed().isEmpty() ? blankMark() : mark;
        }
        read.append(r);
    }
    if (q.hasError()) {
        if (error)
            *error = q.lastError();
        return false;
    }

    QHash<int, QList<int>> children;
    for (int i = 0; i < read.size(); ++i)
        children[read.at(i).uid].append(i);
    // stable_sort keeps query order among equal SortNo: siblings at positions 0, 1, 2 with SortNo
    // 2, 1, 1 come out as 1, 2, 0.
    for (QList<int> &list : children)
        std::stable_sort(list.begin(), list.end(),
                         [&read](int a, int b) { return read.at(a).sortNo < read.at(b).sortNo; });

    // Depth first from the top level; a node met twice (a loop, or an ID used twice) is shown
    // once, so a damaged table ends.
    struct Pending {
        int index;
        int parent;
    };
    QList<Pending> stack;
    const QList<int> top = children.value(kRootKey);
    // Children are pushed last first, so that takeLast pops them in sorted order.
    for (auto it = top.crbegin(); it != top.crend(); ++it)
        stack.append({*it, -1});
    QSet<int> shown;
    rows->reserve(read.size());
    while (!stack.isEmpty()) {
        const Pending next = stack.takeLast();
        const ReadRow &r = read.at(next.index);
        if (shown.contains(r.data.id))
            continue;
        shown.insert(r.data.id);
        // at is the index this row gets in rows; its children carry it as their parent.
        const int at = int(rows->size());
        rows->append({r.data, next.parent, r.sortNo});
        const QList<int> below = children.value(r.data.id);
        for (auto it = below.crbegin(); it != below.crend(); ++it)
            stack.append({*it, at});
    }
    return true;
}

} // namespace lumora::store
