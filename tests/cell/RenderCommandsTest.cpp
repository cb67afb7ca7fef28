// What the commands change, as painted: the sheet's background picture, barcodes drawn at the
// painted size, and number kinds on screen and paper alike.
#include "cell/BarcodeSvg.h"
#include "cell/TCell.h"
#include "cell/render/CellText.h"
#include "cell/render/SheetPainter.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace lumora::cell;

namespace {

QByteArray redPng()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

QImage paint(const TCell &c, double pixelsPerMm, bool screen, bool background = true)
{
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    SheetPaintOptions o;
    o.mode = screen ? SheetPaintOptions::Screen : SheetPaintOptions::Output;
    o.showGrid = false;
    o.pixelsPerMm = pixelsPerMm;
    o.printBackground = background;
    SheetPainter(c.book(), 0).paint(&p, CellRange{1, 1, 10, 20}, QPointF(0, 0), o);
    return image;
}

} // namespace

TEST(CellRenderCommands, BackgroundPictureUnderTheCells)
{
    TCell c;
    c.SetCellBackColor(1, 1, 0, c.FindColorIndex(0x00FF00, 1));  // green in 0x00BBGGRR
    ASSERT_EQ(c.SetGridBackImage(0, c.AddImageData(redPng())), 1);
    const QImage screen = paint(c, 96 / 25.4, true);
    EXPECT_EQ(screen.pixelColor(150, 30), QColor(Qt::red));
    EXPECT_EQ(screen.pixelColor(10, 10), QColor(0, 255, 0));  // a cell's own colour covers it
    EXPECT_EQ(paint(c, 96 / 25.4, false).pixelColor(150, 30), QColor(Qt::red));
    EXPECT_EQ(paint(c, 96 / 25.4, false, false).pixelColor(150, 30), QColor(Qt::white));
    // A picture index past the table paints nothing and does not fail.
    TCell gone;
    gone.SetGridBackImage(0, gone.AddImageData(redPng()));
    gone.DeleteImage(0);
    EXPECT_EQ(paint(gone, 96 / 25.4, true).pixelColor(150, 30), QColor(Qt::white));
}

// A QR code in a merged cell painted as for paper at three times the screen's scale reads back.
TEST(CellRenderCommands, BarcodePaintedSharpDecodes)
{
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        GTEST_SKIP() << "zbarimg not installed";
    TCell c;
    c.MergeCells(1, 1, 2, 5, 0);
    QString error;
    ASSERT_EQ(c.InsertBarcode(1, 1, 0, BarcodeSvg::QrCode, QStringLiteral("LUMORA-4711"), &error),
              1) << error.toStdString();
    const QImage page = paint(c, 3 * 96 / 25.4, false);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.png"));
    ASSERT_TRUE(page.save(file));
    QProcess p;
    p.start(zbar, {QStringLiteral("-q"), QStringLiteral("--raw"), file});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("LUMORA-4711"));
}

TEST(CellRenderCommands, NumberKindsShowAlikeOnScreenAndPaper)
{
    TCell c;
    for (int kind = 0; kind <= 10; ++kind) {
        c.SetCellDouble(1, kind + 1, 0, 45000.5);
        c.SetCellNumType(1, kind + 1, 0, kind);
        const Sheet &sheet = *c.book().sheet(0);
        EXPECT_EQ(CellText::displayText(c.book(), sheet.cell(1, kind + 1)),
                  c.GetCellString2(1, kind + 1, 0)) << kind;
    }
    EXPECT_EQ(c.GetCellString2(1, 7, 0), QStringLiteral("2023-03-15"));
}
