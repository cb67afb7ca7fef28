#pragma once

#include <QString>

namespace lumora::bench {

// The large project of the benchmarks: 10 project items × 20 folders × 100 tables (20,000
// tables), made from the real forms of the installed sample project, each table's texts varied
// (its own number and date in several cells) so that no two documents are alike, stored
// compressed as the program stores them. Made once per generator version and kept in the build
// folder; empty when it cannot be made.
const QString &largeProject();

// The same kind of project with `tables` tables (a multiple of 200: 10 items × 20 folders);
// 20,000 is the main size, 5,000 the second one.
const QString &largeProject(int tables);

} // namespace lumora::bench
