// Barcodes: zint's vector output as an SVG picture in a cell, rendered sharp and readable.
#include "cell/BarcodeSvg.h"
#include "cell/TCell.h"
#include "cell/render/CellImageCache.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace lumora::cell;

namespace {

// The picture painted at `scale` times its natural size on white, as the printer would.
QImage rendered(const QByteArray &svg, double scale)
{
    // The natural size comes from the SVG itself; at scale 3 a picture of 100 × 50 becomes a 300 ×
    // 150 image, painted edge to edge.
    const QSize natural = CellImageCache::vectorSize(svg);
    QImage image((QSizeF(natural) * scale).toSize(), QImage::Format_RGB32);
    // RGB32 has no alpha, so the white fill is the background the bars are read against.
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_TRUE(CellImageCache::paintVector(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())),
                                            svg));
    return image;
}

} // namespace

// Each kind is inserted, checked as a vector picture with style 3, and undone in one step; when
// zbarimg is found, the rendered picture must also decode back to its text.
TEST(CellBarcode, EveryKindDecodesBackToItsText)
{
    // This is empty when zbarimg is not on the path; decoding is then skipped, but every other
    // check still runs.
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    struct Case { int kind; QString text; QString symbology; };
    const std::vector<Case> cases = {
        {BarcodeSvg::Code128, QStringLiteral("JL-2024-0315"), QStringLiteral("CODE-128")},
        {BarcodeSvg::Code39, QStringLiteral("GB50300"), QStringLiteral("CODE-39")},
        {BarcodeSvg::Ean13, QStringLiteral("690123456789"), QStringLiteral("EAN-13")},
        {BarcodeSvg::QrCode, QStringLiteral("https://example.invalid/lot?id=42"),
         QStringLiteral("QR-Code")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &k : cases) {
        SCOPED_TRACE(k.symbology.toStdString());
        TCell c;
        QString error;
        // InsertBarcode returns 1 on success; on failure its error text becomes the assertion
        // message.
        ASSERT_EQ(c.InsertBarcode(2, 3, 0, k.kind, k.text, &error), 1) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        int index, style, halign, valign;
        c.GetCellImage(2, 3, 0, index, style, halign, valign);
        ASSERT_EQ(index, 0);
        EXPECT_EQ(style, 3);
        const QByteArray svg = c.GetImageData(index);
        ASSERT_TRUE(CellImageCache::isVector(svg));
        // Also decodable as a picture of its own size.
        EXPECT_FALSE(CellImageCache::image(svg).isNull());
        // One undo step takes picture and cell picture away.
        c.Undo();
        EXPECT_EQ(c.GetImageCount(), 0);
        EXPECT_FALSE(c.CanUndo());

        if (zbar.isEmpty())
            continue;
        const QString file = dir.filePath(k.symbology + QStringLiteral(".png"));
        ASSERT_TRUE(rendered(svg, 3).save(file));
        QProcess p;
        // The -q option drops zbarimg's summary lines, leaving one "SYMBOLOGY:text" line per code
        // found.
        p.start(zbar, {QStringLiteral("-q"), file});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        QString expected = k.text;
        // EAN-13 is given 12 digits and comes back with a check digit, so "690123456789" is
        // expected as "6901234567892".
        if (k.kind == BarcodeSvg::Ean13)
            expected += u'2';  // the check digit zint adds
        EXPECT_EQ(out, k.symbology + u':' + expected);
    }
    // The skip comes after the loop so that every check not needing zbarimg has already run.
    if (zbar.isEmpty())
        GTEST_SKIP() << "zbarimg not installed: pictures not decoded";
}

// Non-digit and over-long EAN-13 text, Chinese in Code 39, empty text and kind 7 must each return
// 0, set an error, and leave no picture and no undo step.
TEST(CellBarcode, RefusedTextInsertsNothing)
{
    struct Case { int kind; QString text; };
    const std::vector<Case> cases = {
        {BarcodeSvg::Ean13, QStringLiteral("ABC")},
        {BarcodeSvg::Ean13, QStringLiteral("12345678901234")},
        {BarcodeSvg::Code39, QStringLiteral("检验批")},
        {BarcodeSvg::Code128, QString()},
        {7, QStringLiteral("1")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text.toStdString());
        TCell c;
        // Undo history is discarded first, so CanUndo being false shows the failed insert recorded
        // nothing.
        c.DiscardUndo();
        QString error;
        EXPECT_EQ(c.InsertBarcode(1, 1, 0, k.kind, k.text, &error), 0);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(c.GetImageCount(), 0);
        EXPECT_FALSE(c.CanUndo());
    }
    TCell c;
    // A refused insert still returns 0 when no error pointer is passed.
    EXPECT_EQ(c.InsertBarcode(99, 1, 0, 0, QStringLiteral("1")), 0);
}
