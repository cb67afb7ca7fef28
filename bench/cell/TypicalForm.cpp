#include "TypicalForm.h"

#include "cell/TCell.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

namespace lumora::bench {

namespace {

QByteArray picture50k()
{
    // Noise does not compress, so the PNG has about the size of its pixels.
    QImage image(140, 125, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rng.generate() & 0xFFFFFF);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

QByteArray typicalA4Form(int variant)
{
    using namespace lumora::cell;
    TCell c;
    c.EnableUndo(false);
    c.SetCols(13, 0);
    c.SetRows(41, 0);
    const int song = c.FindFontIndex(QStringLiteral("宋体"), 1);
    const int hei = c.FindFontIndex(QStringLiteral("黑体"), 1);
    int notes = 0;
    for (int r = 1; r <= 40; ++r) {
        c.SetRowHeight(1, 24 + r % 3, r, 0);
        for (int col = 1; col <= 12; ++col) {
            if (col % 2)
                c.SetCellString(col, r, 0, QStringLiteral("检验项目%1").arg(r * 12 + col + variant));
            else
                c.SetCellDouble(col, r, 0, r * 1.25 + col + variant);
            c.SetCellFont(col, r, 0, r == 1 ? hei : song);
            c.SetCellAlign(col, r, 0, AlignHCenter | AlignVCenter);
            for (int side = 0; side < 4; ++side)
                c.SetCellBorder(col, r, 0, side, 1);
            if (col % 2)
                c.SetCellInput(col, r, 0, InputReadOnly);
            if (notes < 200 && (r * 12 + col) % 2 == 0) {
                c.SetCellNote(col, r, 0,
                              QStringLiteral("允许偏差\r\n(VC>=-5*GBScale) and (VC<=5*GBScale)\r\n%1").arg(notes));
                ++notes;
            }
        }
    }
    for (int m = 0; m < 60; ++m)
        c.MergeCells(1 + (m % 6) * 2, 1 + m / 6 * 4, 2 + (m % 6) * 2, 2 + m / 6 * 4, 0);
    const int img = c.AddImageData(picture50k());
    c.SetCellImage(12, 40, 0, img, 1, 2, 2);
    c.PrintSetFoot(QStringLiteral("施工单位"), QStringLiteral("第&P页"), QString());
    return c.SaveToBuffer();
}

} // namespace lumora::bench
