#include "output/VolumeContents.h"

#include "cell/TCell.h"

#include <QStringList>

namespace lumora {

namespace {

// Where the form's notes put the contents on sheet 0; -1 for a note the form lacks. A note found
// twice counts where it is found last (rows top to bottom, columns left to right).
struct FormCells {
    int numberCol = -1, firstRow = -1;   // 序号
    int titleCol = -1;                   // 文件题名
    int lastRow = -1;                    // 结尾
    int pageCol = -1, pageRow = -1;      // 页码
    int remarkCol = -1;                  // 备注
    int startCol = -1;                   // 页次

    int rowsPerPage() const { return lastRow - firstRow + 1; }
};

FormCells locate(const cell::TCell &cell)
{
    FormCells f;
    const int rows = cell.GetRows(0);
    const int cols = cell.GetCols(0);
    for (int row = 1; row < rows; ++row) {
        for (int col = 1; col < cols; ++col) {
            const QString note = cell.GetCellNote(col, row, 0).trimmed();
            if (note.isEmpty())
                continue;
            if (note == QStringLiteral("序号")) {
                f.numberCol = col;
                f.firstRow = row;
            } else if (note == QStringLiteral("文件题名")) {
                f.titleCol = col;
            } else if (note == QStringLiteral("结尾")) {
                f.lastRow = row;
            } else if (note == QStringLiteral("页码")) {
                f.pageCol = col;
                f.pageRow = row;
            } else if (note == QStringLiteral("备注")) {
                f.remarkCol = col;
            } else if (note == QStringLiteral("页次")) {
                f.startCol = col;
            }
        }
    }
    return f;
}

// The missing definitions of `f`, or an empty list when the form can be filled. A "结尾" above
// the first data row defines no row at all and counts as missing.
QStringList missingDefinitions(const FormCells &f)
{
    QStringList missing;
    if (f.numberCol < 0)
        missing << QStringLiteral("序号");
    if (f.titleCol < 0)
        missing << QStringLiteral("文件题名");
    if (f.lastRow < 0 || (f.firstRow >= 0 && f.rowsPerPage() < 1))
        missing << QStringLiteral("结尾");
    return missing;
}

bool checked(const cell::TCell &cell, FormCells *cells, QString *error)
{
    *cells = locate(cell);
    const QStringList missing = missingDefinitions(*cells);
    if (missing.isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("目录表格式不正确,缺少单元格定义:%1").arg(missing.join(u','));
    return false;
}

} // namespace

bool VolumeContents::checkForm(const cell::TCell &cell, QString *error)
{
    FormCells cells;
    return checked(cell, &cells, error);
}

bool VolumeContents::fill(cell::TCell &cell, const QList<Entry> &entries, QString *error)
{
    FormCells f;
    if (!checked(cell, &f, error))
        return false;
    if (entries.isEmpty()) {
        if (error)
            *error = QStringLiteral("所选节点中没有可列入目录的资料。");
        return false;
    }
    const int perPage = f.rowsPerPage();
    const int count = int(entries.size());
    const int pages = (count + perPage - 1) / perPage;

    // The last sheet is the blank form: each page is a copy of it put before it, and the blank
    // goes at the end. The whole fill is one step of the editor's undo.
    cell.BeginUndoGroup(QStringLiteral("生成卷内目录"));
    int blank = cell.GetTotalSheets() - 1;
    int next = 0;
    for (int k = 1; k <= pages; ++k) {
        cell.InsertSheet(blank, 1);
        const int sheet = blank++;
        cell.CopySheet(sheet, blank);
        for (int row = f.firstRow; row <= f.lastRow && next < count; ++row, ++next) {
            const Entry &e = entries.at(next);
            cell.SetCellString(f.numberCol, row, sheet, QString::number(next + 1));
            cell.SetCellString(f.titleCol, row, sheet, e.title);
            const QString remark = !e.remark.isEmpty() ? e.remark
                                   : e.nodeType == 7   ? QStringLiteral("目录")
                                                       : QString();
            if (f.remarkCol >= 0 && !remark.isEmpty())
                cell.SetCellString(f.remarkCol, row, sheet, remark);
            if (f.startCol >= 0 && e.firstPage > 0)
                cell.SetCellString(f.startCol, row, sheet, QString::number(e.firstPage));
        }
        if (f.pageCol >= 0)
            cell.SetCellString(f.pageCol, f.pageRow, sheet,
                               QStringLiteral("共%1页 第%2页").arg(pages).arg(k));
    }
    cell.DeleteSheet(blank, 1);
    for (int s = 0; s < cell.GetTotalSheets(); ++s)
        cell.SetSheetLabel(s, QString::number(s + 1));
    cell.EndUndoGroup();
    cell.SetCurSheet(0);
    return true;
}

} // namespace lumora
