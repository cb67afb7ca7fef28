#pragma once

#include <QString>

namespace lumora::mkdata {

// Writes the shared information database (public.mdb) at `target` from `dataDir`/public: the
// common terms of terms.txt (categories and their items, NodeType 1 and 2) and the clause
// library of clauses.txt. Written under a new name and renamed into place when complete.
bool writePublicDatabase(const QString &dataDir, const QString &target, QString *error);

} // namespace lumora::mkdata
