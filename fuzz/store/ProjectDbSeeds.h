#pragma once

#include <QString>

namespace lumora::fuzzseeds {

// Writes the seed databases of the database fuzzer into `folder`: plain (unencrypted) files with
// 512-byte pages, made by the program's own schema code, so that the fuzzer starts from small
// real projects and libraries: project.db (a tree of folders, tables, a picture and a hidden
// node), old-project.db (an empty tree the upgrade gives its root) and library.db (a template
// library). False with `error` set when a file could not be written.
bool writeProjectDbSeeds(const QString &folder, QString *error);

} // namespace lumora::fuzzseeds
