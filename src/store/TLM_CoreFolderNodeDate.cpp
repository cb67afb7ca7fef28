/*
 * Writes a template-library folder as one tree-table row of ID, parent, type, sort number and
 * name, all bound; ExecSql turns a failed or row-less insert into false with lastError set.
 */
#include "store/TLM_CoreFolderNodeDate.h"

#include "store/ProjectSchema.h"

namespace lumora {

using namespace store;

bool TLM_CoreFolderNodeDate::insertToTable()
{
    SQLtxt = QStringLiteral("Insert Into %1 (%2,%3,%4,%5,%6) Values (:ID,:UID,:NodeType,:SortNo,"
                            ":NodeName)")
                 .arg(FTableName, col::ID, col::UID, col::NodeType, col::SortNo, col::NodeName);
    return ExecSql({{"ID", FID},
                    {"UID", FUID},
                    {"NodeType", FNodeType},
                    {"SortNo", FSortNo},
                    {"NodeName", FNodeName}});
}

} // namespace lumora
