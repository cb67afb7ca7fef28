#pragma once

#include "cell/TCell.h"

namespace lumora::test {

// A filled inspection-lot form for overlay printing: its labels are read-only (the form's
// fixed text, already on pre-printed paper), its values are what the clerk entered. Boxed,
// with a merged title and a grey band behind the labels; two sheets, the second a copy.
inline void buildFilledLotForm(cell::TCell &c)
{
    c.SetCols(6, 0);
    c.SetRows(8, 0);
    const int widths[] = {0, 300, 400, 250, 250, 300};
    for (int col = 1; col <= 5; ++col)
        c.SetColWidth(0, widths[col], col, 0);
    for (int row = 1; row <= 7; ++row)
        c.SetRowHeight(0, 120, row, 0);
    const int grey = c.FindColorIndex(0xD0D0D0, 1);
    auto label = [&](int col, int row, const QString &text) {
        c.SetCellString(col, row, 0, text);
        c.SetCellInput(col, row, 0, 5);
        c.SetCellBackColor(col, row, 0, grey);
        c.SetCellFontSize(col, row, 0, 14);
    };
    auto value = [&](int col, int row, const QString &text) {
        c.SetCellString(col, row, 0, text);
        c.SetCellFontSize(col, row, 0, 14);
    };
    c.MergeCells(1, 1, 5, 1, 0);
    label(1, 1, QStringLiteral("模板安装检验批质量验收记录"));
    label(1, 2, QStringLiteral("验收部位"));
    c.MergeCells(2, 2, 5, 2, 0);
    value(2, 2, QStringLiteral("三层墙柱"));
    label(1, 3, QStringLiteral("检查项目"));
    label(2, 3, QStringLiteral("允许偏差"));
    c.MergeCells(3, 3, 5, 3, 0);
    label(3, 3, QStringLiteral("实测值"));
    label(1, 4, QStringLiteral("轴线位置"));
    label(2, 4, QStringLiteral("5mm"));
    value(3, 4, QStringLiteral("3"));
    value(4, 4, QStringLiteral("4"));
    value(5, 4, QStringLiteral("2"));
    label(1, 5, QStringLiteral("截面尺寸"));
    label(2, 5, QStringLiteral("+4,-5"));
    value(3, 5, QStringLiteral("-2"));
    value(4, 5, QStringLiteral("1"));
    label(1, 6, QStringLiteral("施工单位检查结果"));
    c.MergeCells(2, 6, 5, 6, 0);
    value(2, 6, QStringLiteral("符合要求"));
    c.SetRangeBorder(1, 1, 5, 6, 0, 2);
    c.InsertSheet(1, 1);
    c.CopySheet(1, 0);
    c.SetSheetLabel(0, QStringLiteral("检验批"));
    c.SetSheetLabel(1, QStringLiteral("检验批(二)"));
    c.SetCurSheet(0);
    c.DiscardUndo();
    c.SetModified(false);
}

} // namespace lumora::test
