#pragma once

#include <QString>

namespace lumora::mkdata {

// Writes the project template (projectmodule.psm) at `target` from `dataDir`/project: the
// default tree of tree.txt below the project folder, the default information items of
// information.txt (ID < 1000, PJID 0, F_FILTER "Project"), the version row and the password row.
// Written under a new name and renamed into place when complete; false with "file:line: …" or
// the database's message in `error`.
bool writeProjectTemplate(const QString &dataDir, const QString &target, QString *error);

} // namespace lumora::mkdata
