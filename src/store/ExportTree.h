#pragma once

#include "store/TExportNodeData.h"

#include <QList>
#include <QString>

namespace lumora::db {
class Connection;
}

namespace lumora::store {

// One node of a volume tree in display order, with the index of its parent in the same list
// (-1 for a top-level node).
struct ExportTreeRow {
    TExportNodeData data;
    int parent = -1;
    int SortNo = 0;
};

// Reads the volume tree of a D_TreeStandard table or of T_Volume: each row below the row whose
// ID is its Uid (-1: top level), siblings by SortNo (ties in query order), whatever order the
// query returns the rows in. Rows with ishide = 1 are left out with their subtrees; rows whose
// parent does not exist stay out; a loop in a damaged table shows each node once and ends.
// Blank or missing marks read as six spaces.
class ExportTree
{
public:
    // The six blanks of a node without a mark.
    static QString blankMark() { return QStringLiteral("      "); }

    // Runs `sql` on `connection` and returns the rows in display order. False with the reason in
    // `error` when the query cannot run; `rows` then holds nothing.
    static bool read(db::Connection &connection, const QString &sql, QList<ExportTreeRow> *rows,
                     QString *error = nullptr);
};

} // namespace lumora::store
