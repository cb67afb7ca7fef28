/*
 * Writes grouped lot statistics into a summary table whose template marks its cells with notes.
 * layoutOf reads the marked columns, the first data row and the rows per page from sheet 0, and
 * fails when 部位 or 结尾 is missing. writeRows then sizes the table to enough pages, clears the data
 * rows and hands each row to a per-kind writer. writeHeading then fills the heading cells on every
 * sheet. The rowsOf and headingOf helpers turn the collected 分部, 子分部 and 分项 groups into these rows
 * and headings.
 */
#include "lots/SummaryFill.h"

#include "lots/DefinitionLookup.h"

#include "cell/TCell.h"

#include <functional>

namespace lumora::lots {

namespace {

// Each column is -1 while its mark is absent. col, row and perPage are only complete when layoutOf
// returns true.
struct Layout {
    int numberCol = -1; // 序号
    int col = -1;       // 部位
    int row = -1;
    int resultCol = -1; // 结果, right of 部位
    int countCol = -1;  // 数量, right of 部位
    int lotNameCol = -1;   // 检验批名称
    int lotNumberCol = -1; // 检验批编号
    int perPage = 0;
};

// Upper-casing lets keys written with Latin letters match in any case.
QString keyAt(const cell::TCell &cell, int col, int row, int sheet)
{
    return DefinitionLookup::noteKey(cell.GetCellNote(col, row, sheet)).toUpper();
}

// The layout of sheet 0; false without "部位" or "结尾".
bool layoutOf(const cell::TCell &cell, Layout *l)
{
    const int cols = cell.GetCols(0), rows = cell.GetRows(0);
    // The scan goes column by column, from column 1, top to bottom, and stops at the first 部位. A
    // 序号 met earlier in this order keeps the last such column, which may be in a column left of 部位
    // or above it in the same column.
    for (int col = 1; col < cols && l->col < 0; ++col)
        for (int row = 1; row < rows; ++row) {
            const QString key = keyAt(cell, col, row, 0);
            if (key == QStringLiteral("序号")) {
                l->numberCol = col;
            } else if (key == QStringLiteral("部位")) {
                l->col = col;
                l->row = row;
                break;
            }
        }
    if (l->col < 0)
        return false;
    // The second pass reads only the 部位 row. Lot name and number columns may lie anywhere in it,
    // while 结果 and 数量 count only at or right of 部位. The first match of each wins.
    for (int col = 1; col < cols; ++col) {
        const QString key = keyAt(cell, col, l->row, 0);
        if (key == QStringLiteral("检验批名称") && l->lotNameCol < 0)
            l->lotNameCol = col;
        else if (key == QStringLiteral("检验批编号") && l->lotNumberCol < 0)
            l->lotNumberCol = col;
        else if (col >= l->col && key == QStringLiteral("结果") && l->resultCol < 0)
            l->resultCol = col;
        else if (col >= l->col && key == QStringLiteral("数量") && l->countCol < 0)
            l->countCol = col;
    }
    // 结尾 is looked for in the column left of 部位, and the scans start at column 1, so 部位 in column
    // 1 leaves no room for it.
    if (l->col < 2)
        return false;
    // Rows per page: from the "部位" row down to the row marked "结尾" left of it.
    for (int r = l->row; r < rows; ++r) {
        // The merge range starts as the cell itself, and the key is read at the range's top-left.
        // Example: 部位 at row 5 and 结尾 at row 24 give perPage 20. Any success gives perPage ≥ 1,
        // which writeRows divides by.
        int c1 = l->col - 1, r1 = r, c2 = c1, r2 = r;
        cell.GetMergeRange(l->col - 1, r, 0, c1, r1, c2, r2);
        if (keyAt(cell, c1, r1, 0) == QStringLiteral("结尾")) {
            l->perPage = r - l->row + 1;
            return true;
        }
    }
    return false;
}

// Makes the table `pages` sheets long: copies of the last sheet added, sheets beyond deleted.
void setPages(cell::TCell &cell, int pages)
{
    // Each pass inserts a sheet after the last and copies the last into it. A third sheet is
    // therefore a copy of the second. The early return stops the loop when no sheet could be
    // added.
    while (cell.GetTotalSheets() < pages) {
        const int last = cell.GetTotalSheets() - 1;
        if (cell.InsertSheet(last + 1, 1) <= 0 && cell.GetTotalSheets() <= last + 1)
            return;
        cell.CopySheet(last + 1, last);
    }
    // Extra sheets from an earlier, longer fill are deleted from index `pages` onward.
    if (cell.GetTotalSheets() > pages)
        cell.DeleteSheet(pages, cell.GetTotalSheets() - pages);
}

// Writes `rows` rows (text per column) page by page, running numbers across the pages. The
// marked columns of the data rows are cleared first, from the leftmost to the rightmost.
void writeRows(cell::TCell &cell, const Layout &l, int count,
               const std::function<void(int index, int sheet, int row)> &writeRow)
{
    // Rounds up. Example: 45 rows at 20 per page give 3 pages. 0 rows still give one page, so an
    // empty group clears its page.
    const int pages = std::max(1, (count + l.perPage - 1) / l.perPage);
    setPages(cell, pages);
    // Clearing spans from the leftmost to the rightmost of 部位 and the marked columns. Columns
    // outside this span, such as a supervisor's conclusion, keep their text.
    int first = l.col, last = l.col;
    for (const int c : {l.numberCol, l.resultCol, l.countCol, l.lotNameCol, l.lotNumberCol})
        if (c >= 0) {
            first = std::min(first, c);
            last = std::max(last, c);
        }
    for (int s = 0; s < pages; ++s) {
        // This runs after setPages, so rows copied from the previous sheet are emptied too. Only
        // the top-left cell of a merged area is cleared, and only when it holds text.
        for (int r = l.row; r < l.row + l.perPage; ++r)
            for (int c = first; c <= last; ++c)
                if (DefinitionLookup::isTopLeft(cell, s, c, r) && !cell.GetCellString(c, r, s).isEmpty())
                    cell.SetCellString(c, r, s, QString());
        for (int j = 0; j < l.perPage; ++j) {
            // The index runs across pages. With 20 rows a page, the first row of sheet 1 is index
            // 20 and gets number 21.
            const int index = s * l.perPage + j;
            if (index >= count)
                break;
            if (l.numberCol >= 0)
                cell.SetCellString(l.numberCol, l.row + j, s, QString::number(index + 1));
            writeRow(index, s, l.row + j);
        }
    }
}

// Skips an unmarked column, and skips a write that would not change the text.
void setIf(cell::TCell &cell, int col, int row, int sheet, const QString &text)
{
    if (col >= 0 && cell.GetCellString(col, row, sheet) != text)
        cell.SetCellString(col, row, sheet, text);
}

// The heading cells of every sheet: the level above, the counts below, the group's code.
void writeHeading(cell::TCell &cell, const SummaryFill::Heading &h)
{
    // Only noted cells that are the top-left of their area are touched. 分部名称 is written even when
    // `parent` is empty, so a 分部 heading empties it.
    for (int s = 0; s < cell.GetTotalSheets(); ++s)
        for (int row = 0; row < cell.GetRows(s); ++row)
            for (int col = 0; col < cell.GetCols(s); ++col) {
                if (cell.GetCellNote(col, row, s).isEmpty() || !DefinitionLookup::isTopLeft(cell, s, col, row))
                    continue;
                const QString key = keyAt(cell, col, row, s);
                if (key == QStringLiteral("分部名称"))
                    setIf(cell, col, row, s, h.parent);
                else if (key == QStringLiteral("分项数量") && h.subItems >= 0)
                    setIf(cell, col, row, s, QString::number(h.subItems));
                else if (key == QStringLiteral("子分部数量") && h.childDivisions >= 0)
                    setIf(cell, col, row, s, QString::number(h.childDivisions));
                else if ((key == QStringLiteral("顺序码") || key == QStringLiteral("分类编码")) && !h.code.isEmpty())
                    setIf(cell, col, row, s, h.code);
            }
}

// Example: "A" and "B" give "A/B", and "A" with an empty `b` gives "A".
QString joined(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return a + b;
    return a + u'/' + b;
}

} // namespace

QString SummaryFill::missingMarks(const QString &name)
{
    return QStringLiteral("统计表“%1”缺少“部位”或“结尾”标记,没有填写统计结果.").arg(name);
}

bool SummaryFill::fillSubItemList(cell::TCell &cell, const QList<StatLot> &lots, const Heading &heading,
                                  QString *error)
{
    Layout l;
    // On failure the table is left unchanged and only the message is set.
    if (!layoutOf(cell, &l)) {
        if (error)
            *error = missingMarks(heading.group);
        return false;
    }
    cell.SetCurSheet(0);
    writeRows(cell, l, int(lots.size()), [&](int index, int sheet, int row) {
        const StatLot &lot = lots.at(index);
        cell.SetCellString(l.col, row, sheet, lot.position);
        if (l.resultCol >= 0)
            cell.SetCellString(l.resultCol, row, sheet, lot.result());
        if (l.lotNameCol >= 0)
            cell.SetCellString(l.lotNameCol, row, sheet, lot.name);
        if (l.lotNumberCol >= 0)
            cell.SetCellString(l.lotNumberCol, row, sheet, lot.number);
    });
    // Per sheet, the scan goes column-major from column 1. 表头 cells get the group name. The first
    // 数量 cell gets the lot total and ends that sheet's scan, so cells later in that order are not
    // visited.
    for (int s = 0; s < cell.GetTotalSheets(); ++s) {
        bool counted = false;
        for (int col = 1; col < cell.GetCols(s) && !counted; ++col)
            for (int row = 1; row < cell.GetRows(s); ++row) {
                const QString key = keyAt(cell, col, row, s);
                if (key == QStringLiteral("表头")) {
                    cell.SetCellString(col, row, s, heading.group);
                } else if (key == QStringLiteral("数量")) {
                    cell.SetCellString(col, row, s, QString::number(lots.size()));
                    counted = true;
                    break;
                }
            }
    }
    writeHeading(cell, heading);
    return true;
}

bool SummaryFill::fillSummary(cell::TCell &cell, const QList<Row> &rows, const Heading &heading, Kind kind,
                              QString *error)
{
    Layout l;
    if (!layoutOf(cell, &l)) {
        if (error)
            *error = missingMarks(heading.group);
        return false;
    }
    writeRows(cell, l, int(rows.size()), [&](int index, int sheet, int row) {
        const Row &r = rows.at(index);
        cell.SetCellString(l.col, row, sheet, r.name);
        if (l.countCol >= 0)
            cell.SetCellString(l.countCol, row, sheet, QString::number(r.count));
        if (l.resultCol >= 0)
            cell.SetCellString(l.resultCol, row, sheet, r.result);
    });
    // Any kind other than DivisionSummary is handled as a 子分部 summary.
    const bool division = kind == DivisionSummary;
    for (int s = 0; s < cell.GetTotalSheets(); ++s)
        for (int row = 0; row < cell.GetRows(s); ++row)
            for (int col = 0; col < cell.GetCols(s); ++col) {
                const QString key = keyAt(cell, col, row, s);
                if (key.isEmpty())
                    continue;
                // -1 leaves the style alone. 1 sets bit 16 (struck) and 0 clears it. Example: in a
                // 分部 summary a 子分部 cell of style 0 becomes 16, and a 分部 cell of style 16 becomes
                // 0.
                int strike = -1;
                if (key == QStringLiteral("表头"))
                    cell.SetCellString(col, row, s, heading.group);
                else if (key == QStringLiteral("分部") || key == QStringLiteral("分项工程"))
                    strike = division ? 0 : 1;
                else if (key == QStringLiteral("子分部") || key == QStringLiteral("(子分部)") || key == QStringLiteral("(检验批)数"))
                    strike = division ? 1 : 0;
                if (strike < 0)
                    continue;
                const int style = cell.GetCellFontStyle(col, row, s);
                const int wanted = strike ? (style | 16) : (style & ~16);
                // Writes the style only when it changes.
                if (wanted != style)
                    cell.SetCellFontStyle(col, row, s, wanted);
            }
    writeHeading(cell, heading);
    return true;
}

// For a 分部, count is the number of 分项 in each 子分部. result combines every lot under that 子分部.
QList<SummaryFill::Row> SummaryFill::rowsOf(const DivisionGroup &g)
{
    QList<Row> rows;
    for (const ChildDivisionGroup &h : g.children)
        rows << Row{h.name, int(h.subItems.size()), StatLot::combined(h.allLots())};
    return rows;
}

// For a 子分部, count is the number of lots in each 分项.
QList<SummaryFill::Row> SummaryFill::rowsOf(const ChildDivisionGroup &h)
{
    QList<Row> rows;
    for (const SubItemGroup &i : h.subItems)
        rows << Row{i.name, int(i.lots.size()), StatLot::combined(i.lots)};
    return rows;
}

SummaryFill::Heading SummaryFill::headingOf(const DivisionGroup &g)
{
    Heading h;
    h.group = g.name;
    h.code = g.code;
    h.childDivisions = 0;
    h.subItems = 0;
    // Unnamed children are not counted as 子分部, but their 分项 are. Example: children "A", "" and "B"
    // with 2, 3 and 1 分项 give 2 and 6.
    for (const ChildDivisionGroup &c : g.children) {
        h.childDivisions += c.name.isEmpty() ? 0 : 1;
        h.subItems += int(c.subItems.size());
    }
    return h;
}

// childDivisions stays -1, so writeHeading leaves 子分部数量 cells as they are.
SummaryFill::Heading SummaryFill::headingOf(const ChildDivisionGroup &c, const DivisionGroup &parent)
{
    Heading h;
    h.group = c.name;
    h.parent = parent.name;
    h.code = c.code;
    h.subItems = int(c.subItems.size());
    return h;
}

// Both counts stay -1, and 分部名称 gets "分部/子分部", or just the 分部 when the 子分部 name is empty.
SummaryFill::Heading SummaryFill::headingOf(const SubItemGroup &i, const ChildDivisionGroup &parent,
                                            const DivisionGroup &top)
{
    Heading h;
    h.group = i.name;
    h.parent = joined(top.name, parent.name);
    h.code = i.code;
    return h;
}

} // namespace lumora::lots
