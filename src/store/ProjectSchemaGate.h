#pragma once

#include "store/ProjectSchema.h"

#include <QString>

namespace lumora::db {
class Connection;
}

namespace lumora::store {

// The second half of the schema gate (the first, db::SchemaGate, runs in every open and refuses
// objects we never make): the tables, columns and indexes of an open database must be the
// ones our schema of that kind and its upgrade create. A table or index of another name, a
// column we never add, or one whose type or key differs from ours makes the file "not ours":
// the message is db::kNotOurFile with the object on the second line. Tables and columns an
// older file lacks are allowed (the upgrade adds them). The tree's ID, parent and node type
// must be integers in every row (a text there would be read as node 0 by every reader of the
// tree, the window's included). For a project, the version must also be a finite number
// (FileVersion), so that no path reads on with "Vnan".
//
// Called before anything else reads a project (SchemaUpgrade::run, which every path runs
// first), a template library (TreeReader::readTemplateTree, the library's open in the node
// server) and the shared information database.
class ProjectSchemaGate
{
public:
    static bool check(db::Connection &connection, ProjectSchema::Kind kind,
                      QString *error = nullptr);
};

// The file version of a project (D_VerInfo.VersionName, "V4.06"): one reading for every path.
class FileVersion
{
public:
    // The number after the leading letter; false when it is not a finite number.
    static bool number(const QString &version, double *value);
    // True when the version is a finite number of at least `minimum`.
    static bool atLeast(const QString &version, double minimum);
};

} // namespace lumora::store
