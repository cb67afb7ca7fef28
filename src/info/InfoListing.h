#pragma once

#include <QString>

class QTextStream;

namespace lumora {

// Prints the project information of a project file without a window: every row of every
// project item, one a line, the items in order of their PJID (the default set 0 first) and
// each item's rows in tree order, with the fields PJID, ID, UID, SortNo, full name and the
// value's lines joined by " | ", separated by tabs. The file is opened read-only through the
// same route as the other headless commands and never changed.
// False with `error` set when the file is missing, not a project of ours, or damaged.
bool listProjectInfo(const QString &projectFile, QTextStream &out, QString *error);

} // namespace lumora
