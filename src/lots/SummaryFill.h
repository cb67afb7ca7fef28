#pragma once

#include "lots/LotStatistics.h"

#include <QString>

namespace lumora::cell {
class TCell;
}

namespace lumora::lots {

// Writing the statistics into a summary table. The template marks its cells by notes: "序号"
// (running numbers), "部位" (the column and first row of names or positions), "结果" / "数量"
// (to the right of "部位" in its row), "结尾" (the last row of a page, left of "部位"),
// "表头" (the group's name). A page holds the rows from "部位" to "结尾"; the table gets as many
// sheets as its rows need, each a copy of the one before, and sheets beyond those are deleted.
// A template without "部位" or "结尾" is not filled (clearing would reach its signatures).
class SummaryFill
{
public:
    enum Kind { SubItemList, ChildDivisionSummary, DivisionSummary };

    // The message of a template without "部位" or "结尾", for table `name`.
    static QString missingMarks(const QString &name);

    // A 分项 list: one row a lot (position, verdict), the total in the first "数量" cell.
    static bool fillSubItemList(cell::TCell &cell, const QList<StatLot> &lots, const QString &groupName,
                                QString *error);
    // A 分部 or 子分部 summary: one row a child group (name, number of its entries); the heading
    // words that do not apply to `kind` are struck out, the others not.
    static bool fillSummary(cell::TCell &cell, const QStringList &names, const QList<int> &counts,
                            const QString &groupName, Kind kind, QString *error);
};

} // namespace lumora::lots
