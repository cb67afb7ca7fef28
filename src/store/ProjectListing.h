#pragma once

#include <QString>

class QTextStream;

namespace lumora {

// Prints a project's tree without a window: one node a line in display order, with the fields
// ID, UID, NodeType, SortNo and NodeName separated by tabs. The project file is never changed:
// it is read where it lies, read-only (see PrivateProjectCopy).
// A template library (".mdb") lists its template tree the same way.
// False with `error` set when the file is missing, not a project of ours, or damaged.
bool listProjectTree(const QString &projectFile, QTextStream &out, QString *error);

} // namespace lumora
