/*
 * Builds shared test data for the cell tests: pngPicture renders a small image in memory, and
 * fillFullDocument fills a TCell with two sheets and examples of many stored properties. The order
 * of steps matters. Sheet 0 is sized before its cells are written. Images are added before the
 * cell picture and floating picture that use the indices they return. Print set-up runs while
 * sheet 0 is current, and only at the end does the fill switch to sheet 1 and write a value there.
 */
#include "DocumentFixture.h"

#include <QBuffer>
#include <QImage>

using namespace lumora::cell;

namespace lumora::test {

QByteArray pngPicture(int width, int height)
{
    // The dark cyan fill plus a red diagonal keeps the picture from being uniform; the loop stops
    // at min(width, height) so every setPixel stays inside the image.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    for (int i = 0; i < std::min(width, height); ++i)
        image.setPixel(i, i, qRgb(255, 0, 0));
    QByteArray bytes;
    // The QBuffer writes straight into bytes and must be opened for writing before save, so the
    // function returns the encoded PNG file rather than raw pixels.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void fillFullDocument(TCell &c)
{
    // Adds one sheet at index 1, so labels 0 and 1 and the sheet-1 value written at the end all
    // refer to existing sheets.
    c.InsertSheet(1, 1);
    c.SetSheetLabel(0, QStringLiteral("检验批"));
    c.SetSheetLabel(1, QStringLiteral("填表说明"));
    // Sheet 0 is sized first so that every column and row used below, up to row 11 for the hidden
    // row, lies in range.
    c.SetCols(8, 0);
    c.SetRows(12, 0);

    // Values, formulas, notes and tips.
    c.SetCellString(1, 1, 0, QStringLiteral("混凝土强度\r\n第二行"));
    c.SetCellDouble(2, 1, 0, 12.5);
    c.SetCellDouble(3, 1, 0, -0.125);
    c.SetCellString(1, 2, 0, QStringLiteral("H&Sup2&End"));
    c.SetCellEnableSubSup(1, 2, 0, true);
    c.SetFormula(4, 1, 0, QStringLiteral("=B1+C1"));
    c.SetFormula(5, 1, 0, QStringLiteral("B1/0"));
    // Column 0 and row 0 are the label cells, so these two notes sit on a row label and a column
    // label.
    c.SetCellNote(0, 1, 0, QStringLiteral("12"));
    c.SetCellNote(3, 0, 0, QStringLiteral("label note"));
    c.SetCellNote(2, 3, 0, QStringLiteral("VariableCell\n宽度=3\n高度=4"));
    c.SetCellTip(2, 1, 0, QStringLiteral("可见批注"));
    c.SetCellHyperlink(6, 1, 0, QStringLiteral("https://example.org/a"));
    c.SetCellPrintHide(6, 2, 0, true);

    // Input kinds.
    c.SetCellInput(1, 4, 0, InputReadOnly);
    c.SetCheckCell(2, 4, 0, true);
    c.SetDroplistCell(3, 4, 0, 1, QStringLiteral("合格\r\n不合格\r\n"));
    c.SetCellNextPos(1, 5, 0, 3, 6);

    // Styles.
    const int hei = c.FindFontIndex(QStringLiteral("黑体"), 1);
    const int red = c.FindColorIndex(255, 1);
    const int blue = c.FindColorIndex(0xFF0000, 1);
    c.SetCellFont(1, 1, 0, hei);
    c.SetCellFontSize(1, 1, 0, 14);
    c.SetCellFontStyle(1, 1, 0, FontBold | FontUnderline);
    c.SetCellAlign(1, 1, 0, AlignHCenter | AlignTop);
    c.SetCellTextStyle(1, 1, 0, 2);
    c.SetCellLineSpace(1, 1, 0, 3);
    c.SetCellTextOrientation(2, 2, 0, 3);
    c.SetCellTextColor(2, 1, 0, red);
    c.SetCellBackColor(2, 1, 0, blue);
    c.SetCellDigital(2, 1, 0, 2);
    c.SetCellNumType(3, 1, 0, 7);
    c.SetRangeBorder(1, 1, 4, 5, 0, 2, red);
    c.SetCellBorder(2, 2, 0, BorderBottom, 6);
    c.SetCellDiagonal(3, 3, 0, DiagonalDown, 1);
    c.SetCellDiagonal(3, 3, 0, DiagonalUp, 4, blue);

    // Merges, sizes, hidden lines, page breaks.
    c.MergeCells(1, 6, 3, 7, 0);
    c.MergeCells(4, 6, 4, 9, 0);
    // The first argument is the size type, and both 1 and 0 are used, so the saved document holds
    // sizes of both types.
    c.SetColWidth(1, 120, 1, 0);
    c.SetColWidth(0, 255, 2, 0);
    c.SetRowHeight(1, 40, 1, 0);
    c.SetRowHeight(0, 113, 2, 0);
    c.SetRowHidden(10, 10, 0);
    c.SetColHidden(7, 7, 0);
    c.SetRowPageBreak(8, 0, true);
    c.SetColPageBreak(5, 0, true);
    c.ProtectSheet(1, QStringLiteral("密码"));

    // Images.
    const int img = c.AddImageData(pngPicture(40, 30));
    const int img2 = c.AddImageData(pngPicture(8, 8));
    c.SetCellImage(2, 5, 0, img, 1, 2, 3);
    c.SetCellFloatImage(3, 3, 0, QStringLiteral("Folat-3-3-0-1"), img2);
    // After creation the floating picture is addressed only by its name and sheet, for the move
    // and both attribute calls.
    c.MoveFloatImage(0, QStringLiteral("Folat-3-3-0-1"), 15, 25, 60, 45);
    c.SetFloatImageAttribute(0, QStringLiteral("Folat-3-3-0-1"), 2, true);
    c.SetFloatImageAttribute(0, QStringLiteral("Folat-3-3-0-1"), 4, true);

    // View and print set-up (the print calls act on the current sheet).
    c.SetZoomScale(125, 0);
    c.ShowGridLine(false, 0);
    c.ShowLabelRow(false, 0);
    c.PrintPara(0, 1, 0, 0);
    c.PrintPara1(1, 0);
    c.PrintLabel(1, QStringLiteral("表一"));
    c.PrintSetFoot(QStringLiteral("左"), QStringLiteral("第&P页"), QStringLiteral("右"));
    c.PrintSetHead(QStringLiteral("H1"), QString(), QStringLiteral("H3"));
    c.PrintSetHeadFont(hei, 10, 1, 0);
    c.PrintSetPaper(8, 2970, 4200);
    c.PrintSetMargin(150, 200, 250, 300);
    c.PrintSetOrient(1);
    c.PrintSetScale(90);
    c.PrintSetPrintCopies(2);
    c.MoveToCell(2, 3);
    // Switching happens after the print calls, so those apply to sheet 0 and the document is left
    // with sheet 1 current, which a save then records.
    c.SetCurSheet(1);
    c.SetCellString(1, 1, 1, QStringLiteral("第二页"));
}

} // namespace lumora::test
