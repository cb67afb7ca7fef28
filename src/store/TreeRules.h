#pragma once

#include <QString>

#include <optional>

namespace lumora::db {
class Connection;
}

namespace lumora::store {

// The identifier and ordering rules every writer of a tree table obeys.
//
// IDs: nodes the user makes in a project get negative IDs, the first -1001, each next one lower
// than every existing ID; nodes made in a template library (administrator mode) get the
// library's largest ID + 1. A stored document's D_DataResources.ID equals its node's ID.
// Sort numbers: appending below a parent takes the largest SortNo among its children + 1;
// inserting after the sibling with SortNo s moves every later sibling up by 2 and takes s + 1.
//
// The database functions return no value when the query fails or the result would not fit a
// node ID (a hostile file can hold anything); the reason is then in the connection's
// lastError() (or, for an overflow, in `error` when given).
namespace TreeRules {

// The deepest level the tree windows show as it is (a top-level node is level 1). A deeper
// node is shown directly below its ancestor of this level, marked as too deep, and the check
// of a project names a tree that goes deeper as a problem: nothing of ours needs more, and a
// tree control that deep is beyond what its own code can walk.
inline constexpr int kMaxShownDepth = 1000;

// The pure rules, from the value the database gave (0 for an empty table).
qint64 projectIdBelow(qint64 smallestId);  // min(-1000, smallest) - 1
qint64 templateIdAbove(qint64 largestId);  // largest + 1
qint64 sortNoAfter(qint64 largestSortNo);  // largest + 1 (1 for a parent without children)

// A new ID for a node made in the project (D_TreeStandard of `project`). On a server project
// the node IDs stay locked for this session until the transaction ends (db::lockNodeIds).
std::optional<int> nextProjectNodeId(db::Connection &project, QString *error = nullptr);
// A new ID for a node made in the template library (D_TreeStandard of `library`).
std::optional<int> nextTemplateNodeId(db::Connection &library, QString *error = nullptr);

// The SortNo of a node appended below `parentId` in `table`.
std::optional<int> appendSortNo(db::Connection &connection, const QString &table, int parentId,
                                QString *error = nullptr);

// Makes room right after the sibling with SortNo `afterSortNo` below `parentId` (every later
// sibling moves up by 2) and returns the SortNo the inserted node takes (afterSortNo + 1).
std::optional<int> insertAfterSortNo(db::Connection &connection, const QString &table,
                                     int parentId, int afterSortNo, QString *error = nullptr);

} // namespace TreeRules

} // namespace lumora::store
