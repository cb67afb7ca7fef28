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
//
// In the row of "部位" a 分项 list may also mark "检验批名称" and "检验批编号" (each lot's table
// name and number), a summary "结果" (the contractor's result of each child group). On every
// sheet, "分部名称" gets the name of the level above (分部/子分部 of a 分项 list, the 分部 of a
// 子分部 summary), "分项数量" and "子分部数量" the counts of the level below, and the number
// cells ("顺序码") the group's code when it has one. Columns right of the last marked one (the
// supervisor's 验收结论) are never written.
class SummaryFill
{
public:
    enum Kind { SubItemList, ChildDivisionSummary, DivisionSummary };

    // What a summary says about its own group besides its rows; a count below 0 is not written.
    struct Heading {
        QString group;  // 表头
        QString parent; // 分部名称
        QString code;   // 顺序码, kept as it is when empty
        int subItems = -1;
        int childDivisions = -1;
    };
    // One row of a 分部 or 子分部 summary: a child group, its number of entries, its result.
    struct Row {
        QString name;
        int count = 0;
        QString result;
    };

    // The message of a template without "部位" or "结尾", for table `name`.
    static QString missingMarks(const QString &name);

    // A 分项 list: one row a lot (name, number, position, verdict), the total in the first "数量"
    // cell.
    static bool fillSubItemList(cell::TCell &cell, const QList<StatLot> &lots, const Heading &heading,
                                QString *error);
    // A 分部 or 子分部 summary: one row a child group; the heading words that do not apply to
    // `kind` are struck out, the others not.
    static bool fillSummary(cell::TCell &cell, const QList<Row> &rows, const Heading &heading, Kind kind,
                            QString *error);

    // The rows and heading of a group's summary as the statistics collect it.
    static QList<Row> rowsOf(const DivisionGroup &g);
    static QList<Row> rowsOf(const ChildDivisionGroup &h);
    static Heading headingOf(const DivisionGroup &g);
    static Heading headingOf(const ChildDivisionGroup &h, const DivisionGroup &parent);
    static Heading headingOf(const SubItemGroup &i, const ChildDivisionGroup &parent, const DivisionGroup &top);
};

} // namespace lumora::lots
