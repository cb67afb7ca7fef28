#pragma once

#include "tree/ProjectImportPlan.h"

#include <QString>

#include <functional>

namespace lumora {

namespace db {
class Connection;
}

// Writes an import plan into the open project, reading the rows it copies from the source.
//
// For each new node: its D_TreeStandard row (ID, UID, SortNo, PJID, ishide and the volume
// parents from the plan; NodeName, NodeType, ModelSign, ModelID, Description, TypeOrd and the
// five volume marks from the source row), its D_DataResources row when the source has one
// (oletype, authority, totalpages, OLE, Accessories, postfix, creator, modifyer, createtime,
// modifytime; the document bytes unchanged) and its D_FenBuNode rows under the new ID. The
// information rows of each imported project item (D_ItemInfo, D_ItemInfoSub, D_ItemInfoGZ)
// are copied under fresh IDs from the information service's allocator, with their parents
// kept among the copies. Existing nodes get their SortNo. Columns a file lacks are left out.
//
// Everything is one transaction: on any failure it is rolled back and the project is as
// before. Every value is a bound parameter.
class ProjectImportWriter
{
public:
    // Called before each new node is written with the number written so far; returning false
    // makes the write fail there (a test's way to break an import half-way).
    std::function<bool(int written)> beforeRow;

    // False with the reason in `error` when anything failed; nothing is written then.
    bool write(db::Connection &project, db::Connection &source, const ImportPlan &plan,
               QString *error);
};

} // namespace lumora
