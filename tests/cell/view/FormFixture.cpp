/*
 * Builds a fixed quality record form on sheet 0 of a TCell, along with the picture bytes and the
 * list of texts that the render and PDF tests compare against. buildQualityForm works in order: it
 * sizes the grid, looks up font and colour indexes, fills and styles the cells row by row, and
 * adds one picture. It then draws borders and sets up printing. qualityFormTexts repeats strings
 * written into cells here, so a text changed in one place must change in the other. ringPicture
 * encodes a drawn image as PNG bytes in memory.
 */
#include "FormFixture.h"

#include <QBuffer>
#include <QPainter>

namespace lumora::test {

using lumora::cell::TCell;

QByteArray ringPicture(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(0xFF, 0xF4, 0xE0));
    {
        // The braces end the painter before the image is encoded, so the PNG holds the finished
        // drawing.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xD0, 0x10, 0x10), side / 10.0));
        // For side 64, the pen is 6.4 px wide and the ring's box runs from 9.6 to 54.4 px, so the
        // stroke stays inside the image.
        p.drawEllipse(QRectF(side * 0.15, side * 0.15, side * 0.7, side * 0.7));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QStringList qualityFormTexts()
{
    return {QStringLiteral("混凝土结构检验批质量验收记录"), QStringLiteral("检查项目"),
            QStringLiteral("允许偏差"), QStringLiteral("实测值"), QStringLiteral("轴线位置"),
            QStringLiteral("截面尺寸"), QStringLiteral("施工单位检查评定结果"),
            QStringLiteral("合格"), QStringLiteral("第1页")};
}

void buildQualityForm(TCell &c)
{
    const int s = 0;
    // The loops below only touch columns 1 to 6 and rows 1 to 9; index 0 is never sized.
    c.SetCols(7, s);  // six data columns
    c.SetRows(10, s); // nine data rows
    // Entry 0 is a placeholder so that widths[col] lines up with the column number.
    const int widths[] = {0, 300, 250, 200, 380, 200, 220};  // tenths of a millimetre
    for (int col = 1; col <= 6; ++col)
        c.SetColWidth(0, widths[col], col, s);
    // The nine heights add up to 86 mm, and row 8 starts 70 mm below the top margin. PdfExportTest
    // and the PageOutlineSitsAtTheMargins test in RenderTest rely on both figures.
    const int heights[] = {0, 120, 110, 80, 80, 80, 80, 150, 80, 80};
    for (int row = 1; row <= 9; ++row)
        c.SetRowHeight(0, heights[row], row, s);

    const int song = c.FindFontIndex(QStringLiteral("宋体"), 1);
    const int hei = c.FindFontIndex(QStringLiteral("黑体"), 1);
    const int kai = c.FindFontIndex(QStringLiteral("楷体"), 1);
    const int fang = c.FindFontIndex(QStringLiteral("仿宋_GB2312"), 1);

    // Title over the whole width.
    c.MergeCells(1, 1, 6, 1, s);
    c.SetCellString(1, 1, s, QStringLiteral("混凝土结构检验批质量验收记录"));
    c.SetCellFont(1, 1, s, hei);
    c.SetCellFontSize(1, 1, s, 16);
    c.SetCellFontStyle(1, 1, s, 2);
    c.SetCellAlign(1, 1, s, 4 | 32);

    // Header row: a diagonal header cell, captions, a grey background.
    const int grey = c.FindColorIndex(0xE0E0E0, 1);
    c.SetCellString(1, 2, s, QStringLiteral("检查项目"));
    c.SetCellDiagonal(1, 2, s, 0, 2);
    c.SetCellAlign(1, 2, s, 2 | 16);
    c.SetCellString(2, 2, s, QStringLiteral("允许偏差"));
    c.SetCellString(3, 2, s, QStringLiteral("单位"));
    // Columns 4 and 5 are merged, so the caption goes into column 4, the first cell of the range.
    c.MergeCells(4, 2, 5, 2, s);
    c.SetCellString(4, 2, s, QStringLiteral("实测值"));
    c.SetCellString(6, 2, s, QStringLiteral("备注"));
    for (int col = 1; col <= 6; ++col) {
        c.SetCellBackColor(col, 2, s, grey);
        c.SetCellFont(col, 2, s, kai);
        c.SetCellFontSize(col, 2, s, 11);
        if (col > 1)
            c.SetCellAlign(col, 2, s, 4 | 32);
    }

    // Rows of items.
    c.SetCellString(1, 3, s, QStringLiteral("轴线位置"));
    c.SetCellString(2, 3, s, QStringLiteral("±8"));
    c.SetCellString(3, 3, s, QStringLiteral("mm"));
    c.SetCellDouble(4, 3, s, 3.456);
    c.SetCellDigital(4, 3, s, 2);
    c.SetCellAlign(4, 3, s, 2 | 32);
    c.SetCellString(1, 4, s, QStringLiteral("截面尺寸"));
    c.SetCellString(2, 4, s, QStringLiteral("+8,-5"));
    // The &Sup and &End markers are removed when drawn, leaving "m2" with the 2 raised (see the
    // RunMarkers test).
    c.SetCellString(3, 4, s, QStringLiteral("m&Sup2&End"));
    c.SetCellEnableSubSup(3, 4, s, true);
    c.SetCellString(1, 5, s, QStringLiteral("水灰比 W/C"));
    c.SetCellString(3, 5, s, QStringLiteral("H&Sub2&EndO"));
    c.SetCellEnableSubSup(3, 5, s, true);
    c.SetCellString(4, 5, s, QStringLiteral("合格"));
    c.SetCellFont(4, 5, s, fang);
    c.SetCellFontSize(4, 5, s, 12);
    c.SetCheckCell(5, 5, s, true);
    c.SetCellString(5, 5, s, QStringLiteral("复检"));
    for (int row = 3; row <= 5; ++row)
        for (int col = 1; col <= 3; ++col)
            c.SetCellFont(col, row, s, song);
    c.SetCellString(1, 6, s, QStringLiteral("垂直"));
    c.SetCellTextOrientation(1, 6, s, 3);
    c.SetCellAlign(1, 6, s, 4 | 32);
    c.SetCellInput(2, 6, s, 5);

    // A picture in a cell, fitted and centred, and a floating one over the right side.
    const int ring = c.AddImageData(ringPicture(64));
    // The same image index is placed twice, once inside cell (4,6) and once as the floating
    // picture "seal".
    c.SetCellImage(4, 6, s, ring, 3, 2, 2);
    c.SetCellFloatImage(5, 3, s, QStringLiteral("seal"), ring);
    int x = 0, y = 0, w = 0, h = 0;
    // The move below is relative to the position read back here, so the floating picture's final
    // place depends on where SetCellFloatImage put it.
    c.GetFloatImagePos(s, QStringLiteral("seal"), x, y, w, h);
    c.MoveFloatImage(s, QStringLiteral("seal"), x + 10, y + 4, 40, 40);

    // Conclusion: wrapped text with extra line spacing over a merged range.
    c.MergeCells(1, 7, 6, 7, s);
    c.SetCellString(1, 7, s,
                    QStringLiteral("施工单位检查评定结果：主控项目全部合格，一般项目满足规范规定要求，"
                                   "检查评定合格。\n项目专业质量检查员：张工"));
    c.SetCellFont(1, 7, s, fang);
    c.SetCellTextStyle(1, 7, s, 2);
    c.SetCellLineSpace(1, 7, s, 3);
    c.SetCellAlign(1, 7, s, 1 | 8);
    const int blue = c.FindColorIndex(0x8B0000, 1);  // dark blue text
    c.SetCellTextColor(1, 7, s, blue);

    // Lines: thin inside, thick outline, from the header row down to the last row.
    c.SetCurSheet(s);
    // These lines span rows 2 to 8 only, so row 9 and the title row get no grid lines from these
    // calls.
    c.DrawGridLine(1, 2, 6, 8, 4, 2, -1);
    c.DrawGridLine(1, 2, 6, 8, 5, 4, -1);

    // The values are in tenths of a millimetre: 20 mm left and right, 25 mm top and bottom, the
    // figures the PDF tests take as the page margins.
    c.PrintSetMargin(200, 250, 200, 250);
    c.PrintSetFoot(QStringLiteral("施工单位"), QStringLiteral("第&P页"), QString());
    c.PrintSetHeadFont(song, 10, 0, 0);
}

} // namespace lumora::test
