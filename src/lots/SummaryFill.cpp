#include "lots/SummaryFill.h"

#include "lots/DefinitionLookup.h"

#include "cell/TCell.h"

#include <functional>

namespace lumora::lots {

namespace {

struct Layout {
    int numberCol = -1; // 序号
    int col = -1;       // 部位
    int row = -1;
    int valueCol = -1;  // 结果 or 数量
    int perPage = 0;
};

QString keyAt(const cell::TCell &cell, int col, int row, int sheet)
{
    return DefinitionLookup::noteKey(cell.GetCellNote(col, row, sheet)).toUpper();
}

// The layout of sheet 0; false without "部位" or "结尾".
bool layoutOf(const cell::TCell &cell, const QString &valueKey, Layout *l)
{
    const int cols = cell.GetCols(0), rows = cell.GetRows(0);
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
    for (int col = l->col; col < cols; ++col)
        if (keyAt(cell, col, l->row, 0) == valueKey) {
            l->valueCol = col;
            break;
        }
    if (l->col < 2)
        return false;
    // Rows per page: from the "部位" row down to the row marked "结尾" left of it.
    for (int r = l->row; r < rows; ++r) {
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
    while (cell.GetTotalSheets() < pages) {
        const int last = cell.GetTotalSheets() - 1;
        if (cell.InsertSheet(last + 1, 1) <= 0 && cell.GetTotalSheets() <= last + 1)
            return;
        cell.CopySheet(last + 1, last);
    }
    if (cell.GetTotalSheets() > pages)
        cell.DeleteSheet(pages, cell.GetTotalSheets() - pages);
}

// Writes `rows` rows (text per column) page by page, running numbers across the pages.
void writeRows(cell::TCell &cell, const Layout &l, int count,
               const std::function<void(int index, int sheet, int row)> &writeRow)
{
    const int pages = std::max(1, (count + l.perPage - 1) / l.perPage);
    setPages(cell, pages);
    const int first = l.numberCol >= 0 ? std::min(l.numberCol, l.col) : l.col;
    const int last = std::max(l.col, l.valueCol);
    for (int s = 0; s < pages; ++s) {
        for (int r = l.row; r < l.row + l.perPage; ++r)
            for (int c = first; c <= last; ++c)
                if (DefinitionLookup::isTopLeft(cell, s, c, r) && !cell.GetCellString(c, r, s).isEmpty())
                    cell.SetCellString(c, r, s, QString());
        for (int j = 0; j < l.perPage; ++j) {
            const int index = s * l.perPage + j;
            if (index >= count)
                break;
            if (l.numberCol >= 0)
                cell.SetCellString(l.numberCol, l.row + j, s, QString::number(index + 1));
            writeRow(index, s, l.row + j);
        }
    }
}

} // namespace

QString SummaryFill::missingMarks(const QString &name)
{
    return QStringLiteral("统计表“%1”缺少“部位”或“结尾”标记,没有填写统计结果.").arg(name);
}

bool SummaryFill::fillSubItemList(cell::TCell &cell, const QList<StatLot> &lots, const QString &groupName,
                                  QString *error)
{
    Layout l;
    if (!layoutOf(cell, QStringLiteral("结果"), &l)) {
        if (error)
            *error = missingMarks(groupName);
        return false;
    }
    cell.SetCurSheet(0);
    writeRows(cell, l, int(lots.size()), [&](int index, int sheet, int row) {
        cell.SetCellString(l.col, row, sheet, lots.at(index).position);
        if (l.valueCol >= 0)
            cell.SetCellString(l.valueCol, row, sheet, lots.at(index).result());
    });
    for (int s = 0; s < cell.GetTotalSheets(); ++s) {
        bool counted = false;
        for (int col = 1; col < cell.GetCols(s) && !counted; ++col)
            for (int row = 1; row < cell.GetRows(s); ++row) {
                const QString key = keyAt(cell, col, row, s);
                if (key == QStringLiteral("表头")) {
                    cell.SetCellString(col, row, s, groupName);
                } else if (key == QStringLiteral("数量")) {
                    cell.SetCellString(col, row, s, QString::number(lots.size()));
                    counted = true;
                    break;
                }
            }
    }
    return true;
}

bool SummaryFill::fillSummary(cell::TCell &cell, const QStringList &names, const QList<int> &counts,
                              const QString &groupName, Kind kind, QString *error)
{
    Layout l;
    if (!layoutOf(cell, QStringLiteral("数量"), &l)) {
        if (error)
            *error = missingMarks(groupName);
        return false;
    }
    writeRows(cell, l, int(names.size()), [&](int index, int sheet, int row) {
        cell.SetCellString(l.col, row, sheet, names.at(index));
        if (l.valueCol >= 0)
            cell.SetCellString(l.valueCol, row, sheet, QString::number(counts.value(index)));
    });
    const bool division = kind == DivisionSummary;
    for (int s = 0; s < cell.GetTotalSheets(); ++s)
        for (int row = 0; row < cell.GetRows(s); ++row)
            for (int col = 0; col < cell.GetCols(s); ++col) {
                const QString key = keyAt(cell, col, row, s);
                if (key.isEmpty())
                    continue;
                int strike = -1;
                if (key == QStringLiteral("表头"))
                    cell.SetCellString(col, row, s, groupName);
                else if (key == QStringLiteral("分部") || key == QStringLiteral("分项工程"))
                    strike = division ? 0 : 1;
                else if (key == QStringLiteral("子分部") || key == QStringLiteral("(子分部)") || key == QStringLiteral("(检验批)数"))
                    strike = division ? 1 : 0;
                if (strike < 0)
                    continue;
                const int style = cell.GetCellFontStyle(col, row, s);
                const int wanted = strike ? (style | 16) : (style & ~16);
                if (wanted != style)
                    cell.SetCellFontStyle(col, row, s, wanted);
            }
    return true;
}

} // namespace lumora::lots
