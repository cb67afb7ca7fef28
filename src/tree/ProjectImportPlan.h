#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <array>
#include <optional>

namespace lumora {

// A row of the source project's tree table, as the import plan needs it.
struct ImportSourceRow {
    int ID = 0;
    int UID = -1;
    int NodeType = 0;
    int SortNo = 0;
    int ishide = 0;
    int PJID = 0;
    std::array<int, 4> Uid{-2, -2, -2, -2}; // Uid1 … Uid4, the volume parents
};

// A node of the target tree as the import dialog leaves it. The list is in tree order: a node's
// parent comes before it.
struct ImportPlacedNode {
    bool isNew = false; // to be imported from the source row `sourceId`
    int id = 0;         // an existing node's ID (not used for new ones)
    int sourceId = 0;
    int parent = -1; // index of the parent in the list; -1 at the top level
};

// What the plan knows of the open project: every node's ID with its project item.
struct ImportTarget {
    QHash<int, int> pjidOf; // existing node ID -> PJID
    int smallestId = 0;     // MIN(ID) of the tree table (0 for an empty one)
};

// One tree row to write for an imported node.
struct ImportNewRow {
    int ID = 0;
    int sourceId = 0;
    int UID = -1;
    int SortNo = 0;
    int PJID = 0;
    int ishide = 0;
    std::array<int, 4> Uid{-2, -2, -2, -2};
};

// A project item the import brings along: the source item's information rows go to the new one.
struct ImportItemCopy {
    int sourcePJID = 0;
    int newPJID = 0;
};

// The rows an import writes.
struct ImportPlan {
    int aMinId = -1001;
    QList<QPair<int, int>> sortNos; // existing node ID -> SortNo
    QList<ImportNewRow> rows;       // parents before children
    QList<ImportItemCopy> items;
};

// Works out what importing nodes of another project writes, without touching a database:
// source rows + the dialog's target tree + the open project's rows -> rows to write.
//
// - New IDs count down from aMinId − 1, where aMinId = min(smallest ID, −1000) − 1: every new ID
//   lies below every existing one, even in a project whose nodes have IDs ≥ 0.
// - Existing nodes get their position among their siblings (from 0) as SortNo; so do new ones.
// - A new node whose source row is missing, damaged or taken already, or whose parent is not
//   written, is skipped with everything placed below it.
// - Hidden rows (ishide ≠ 0) below an imported source node come along with their subtrees,
//   keeping their source SortNo and ishide (the dialog never shows them).
// - An imported project folder (type 150) stays a project item: its PJID is its new ID for it
//   and its subtree, and the source item's information comes along (`items`). Any other new
//   node takes the PJID of the node it is placed under (0 at the top level).
// - Uid1 … Uid4 holding the ID of a source node imported in this run point to its new ID.
//
// Any input ends: duplicate IDs count once, loops are walked once, nothing recurses. Nothing
// (with `error`) when the IDs would run past the smallest integer.
class ProjectImportPlan
{
public:
    // The import threshold for a project whose smallest node ID is `smallestId`.
    static int minIdFor(int smallestId);

    // Empty when `plan` is sound for `target`: every new ID is unique, unused and below every
    // existing ID, and every new row's parent is the top level, an existing node or a new row
    // written before it. Otherwise what is wrong. The import writes only a sound plan.
    static QString fault(const ImportPlan &plan, const ImportTarget &target);

    static std::optional<ImportPlan> make(const QList<ImportSourceRow> &source,
                                          const QList<ImportPlacedNode> &placed,
                                          const ImportTarget &target, const QSet<int> &damaged,
                                          QString *error);
};

} // namespace lumora
