#pragma once

#include <QString>

class QTextStream;

namespace lumora::lots {

// `lumora --evaluate FILE.PST|FILE.CLL [--node ID]`: evaluates the measured deviations of every
// page, the concrete strength and the room dimensions of each table (of a project: every table,
// or those of one node's subtree, in tree order) and prints, per table, each item's counts and
// verdict and the result cells. The file is read where it lies, read-only; the evaluation
// changes only the copies in memory. A table that cannot be read is named on stderr and counted.
// Returns the exit code: 0 when every table was evaluated, 1 otherwise.
constexpr int kEvaluateAllNodes = -2147483647 - 1;
int evaluateFile(const QString &file, int nodeId, bool national, QTextStream &out, QTextStream &err);

} // namespace lumora::lots
