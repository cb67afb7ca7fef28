#pragma once

#include <QList>
#include <QString>

namespace lumora::db {
class Connection;
class Statement;
}

namespace lumora::store {

// One row of a D_TreeStandard table as the tree builders need it. Columns a table lacks keep
// their defaults (a template library has no ishide, PJID or volume parents).
struct TreeRow {
    int ID = 0;
    int UID = -1;
    int NodeType = 0;
    int SortNo = 0;
    int ModelID = 0;
    QString NodeName;
    QString ModelSign;
    int ishide = 0;
    int PJID = 0;
    int Uid1 = -2;
    int Uid2 = -2;
    int Uid3 = -2;
    int Uid4 = -2;
};

// Reads tree tables in the order that puts every parent ahead of its children.
//
// A project tree is read in two passes: first the nodes that came with the project template
// (ID > -1), by parent and SortNo; then the nodes made in the project (negative IDs), by parent
// descending (a parent's ID is larger, that is older, than its children's) and SortNo. Hidden
// nodes (ishide not 0) are left out. A template library's tree is read in one pass by parent
// and SortNo.
class TreeReader
{
public:
    // The statements of the two project passes (pass 0 and 1), prepared and bound, for callers
    // that want other columns than TreeRow holds. Invalid when preparing fails.
    static db::Statement projectPass(db::Connection &project, int pass);
    // The statement of the template-library read.
    static db::Statement templatePass(db::Connection &library);

    // The visible rows of a project tree in reading order. False when a query fails; the
    // reason is in `error` and `rows` holds what was read before.
    static bool readProjectTree(db::Connection &project, QList<TreeRow> *rows,
                                QString *error = nullptr);
    // All rows of a template library's tree in reading order.
    static bool readTemplateTree(db::Connection &library, QList<TreeRow> *rows,
                                 QString *error = nullptr);

    // Indices into `rows` in display order: each node followed by its subtree, siblings in
    // reading order, starting below `rootId` (-1: the whole tree). Rows whose parent is not in
    // the tree are left out, as the tree window leaves them out; a loop in a damaged tree
    // shows each node once.
    static QList<int> displayOrder(const QList<TreeRow> &rows, int rootId = -1);

    // The current row of a statement over D_TreeStandard as a TreeRow.
    static TreeRow rowOf(const db::Statement &statement);
};

} // namespace lumora::store
