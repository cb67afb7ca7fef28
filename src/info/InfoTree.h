#pragma once

#include "info/InfoRow.h"

#include <QList>

namespace lumora {

// The tree shape of one project item's information rows, whatever order they were read in.
//
// A row hangs under the first row (in stored order) whose ID equals its UID. A row whose UID
// names no other row of the item - the top key -1, the 0 of values learned by older versions,
// a parent that was deleted - is a top-level row, so no row is ever lost from view. Siblings are
// ordered by SortNo, then by stored order. Rows caught in a cycle of parent links (a damaged
// file) are shown as top-level rows where the cycle is entered. Building is iterative, so a
// hostile chain of any depth costs no stack.
class InfoTree
{
public:
    struct Entry {
        int row = 0;    // index into the rows given
        int parent = -1; // index of the parent row; -1 at the top level
        int depth = 0;  // 0 at the top level
    };

    // Entries of every row in display order (depth first).
    static QList<Entry> displayOrder(const QList<InfoRow> &rows);

    // Indexes of `root` and every row below it, in display order.
    static QList<int> subtree(const QList<InfoRow> &rows, int root);

    // The name a row shows in the tree: its full name with every occurrence of its parent's full
    // name removed (a top-level row shows its full name).
    static QString shownName(const QString &fullName, const QString &parentFullName);
};

} // namespace lumora
