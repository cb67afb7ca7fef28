// The picture of a drawing put into a table: the first export of a showing adds one image and
// the later ones replace it; a new showing adds again; the top-left cell of every merged area of
// the selection shows it; a floating picture is made once and kept; a read-only table and an
// empty selection change nothing; each export is one undo step. The picture itself: sized for
// the paper of its place at 300 dpi (at most 4,000 pixels), black on white or in colour, and a
// region without any drawing is blank.
#include "CadDrawingSample.h"

#include "cell/TCell.h"
#include "media/TablePictureInsert.h"
#include "media/cad/CadDrawing.h"
#include "media/cad/CadPictureExport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

using lumora::cell::TCell;
using lumora::media::TablePictureInsert;
using namespace lumora::media::cad;

namespace {

QString writePicture(const lumora::test::TempDir &dir, const QString &name, QColor color, QSize size = {40, 20})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.file(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

QColor firstPixel(const QByteArray &png)
{
    QImage image;
    image.loadFromData(png);
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

class TablePictureInsertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.SetCols(10, 0);
        t.SetRows(10, 0);
        red = writePicture(dir, QStringLiteral("red.png"), Qt::red);
        blue = writePicture(dir, QStringLiteral("blue.png"), Qt::blue);
    }
    lumora::test::TempDir dir;
    TCell t;
    QString red, blue;
};

TEST_F(TablePictureInsertTest, TwoExportsAddThenReplaceAndANewShowingAddsAgain)
{
    t.SetSelectRange(2, 2, 2, 2);
    TablePictureInsert::Target showing;
    ASSERT_EQ(TablePictureInsert::insert(t, red, showing), TablePictureInsert::Outcome::Inserted);
    EXPECT_EQ(showing.imageId, 0);
    EXPECT_EQ(t.GetImageCount(), 1);
    int index, style, halign, valign;
    ASSERT_GT(t.GetCellImage(2, 2, 0, index, style, halign, valign), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(style, 3);
    EXPECT_EQ(halign, 2);
    EXPECT_EQ(valign, 2);

    // The second export of the showing replaces the image; the cell keeps the index.
    ASSERT_EQ(TablePictureInsert::insert(t, blue, showing), TablePictureInsert::Outcome::Inserted);
    EXPECT_EQ(t.GetImageCount(), 1);
    EXPECT_EQ(showing.imageId, 0);
    EXPECT_EQ(t.GetCellImageIndex(2, 2, 0), 0);
    EXPECT_EQ(firstPixel(t.GetImageData(0)), QColor(Qt::blue));

    // Each export is one undo step: undoing the replacement brings red back.
    t.Undo();
    EXPECT_EQ(firstPixel(t.GetImageData(0)), QColor(Qt::red));
    EXPECT_EQ(t.GetCellImageIndex(2, 2, 0), 0);
    t.Redo();

    // A new showing starts without an image and adds a further one.
    TablePictureInsert::Target next;
    t.SetSelectRange(4, 4, 4, 4);
    ASSERT_EQ(TablePictureInsert::insert(t, red, next), TablePictureInsert::Outcome::Inserted);
    EXPECT_EQ(next.imageId, 1);
    EXPECT_EQ(t.GetImageCount(), 2);
    EXPECT_EQ(t.GetCellImageIndex(2, 2, 0), 0);
    EXPECT_EQ(t.GetCellImageIndex(4, 4, 0), 1);
}

TEST_F(TablePictureInsertTest, TwoByTwoSelectionWithMergedFirstRowFillsTheMergeAndTheCellsBelow)
{
    t.MergeCells(2, 3, 3, 3, 0);
    t.SetSelectRange(2, 3, 3, 4);
    TablePictureInsert::Target showing;
    ASSERT_EQ(TablePictureInsert::insert(t, red, showing), TablePictureInsert::Outcome::Inserted);
    EXPECT_EQ(t.GetCellImageIndex(2, 3, 0), 0);  // the merged area's top-left cell
    EXPECT_EQ(t.GetCellImageIndex(3, 3, 0), -1); // covered by the merge
    EXPECT_EQ(t.GetCellImageIndex(2, 4, 0), 0);
    EXPECT_EQ(t.GetCellImageIndex(3, 4, 0), 0);
    EXPECT_EQ(t.GetCellImageIndex(4, 4, 0), -1);
    // All of it one undo step.
    t.Undo();
    for (int col : {2, 3})
        for (int row : {3, 4})
            EXPECT_EQ(t.GetCellImageIndex(col, row, 0), -1);
    EXPECT_EQ(t.GetImageCount(), 0);

    // The paper size is the merged area of the selection's first cell.
    const QSizeF paper = TablePictureInsert::targetSize(t);
    EXPECT_DOUBLE_EQ(paper.width(), (t.GetColWidth(0, 2, 0) + t.GetColWidth(0, 3, 0)) / 10.0);
    EXPECT_DOUBLE_EQ(paper.height(), t.GetRowHeight(0, 3, 0) / 10.0);
}

TEST_F(TablePictureInsertTest, ReadOnlyTableAndPicturesTheDocumentRefusesChangeNothing)
{
    t.SetSelectRange(2, 2, 3, 3);
    t.DiscardUndo();
    t.SetModified(false);
    const QByteArray before = t.SaveToBuffer();
    TablePictureInsert::Target showing;

    t.WorkbookReadonly = true;
    EXPECT_EQ(TablePictureInsert::insert(t, red, showing), TablePictureInsert::Outcome::ReadOnly);
    t.WorkbookReadonly = false;
    const QString notAPicture = dir.write(QStringLiteral("bad.png"), QByteArrayLiteral("not a picture"));
    EXPECT_EQ(TablePictureInsert::insert(t, notAPicture, showing), TablePictureInsert::Outcome::NotAccepted);
    EXPECT_EQ(TablePictureInsert::insert(t, dir.file(QStringLiteral("missing.png")), showing),
              TablePictureInsert::Outcome::NotAccepted);

    EXPECT_EQ(t.SaveToBuffer(), before);
    EXPECT_FALSE(t.IsModified());
    EXPECT_EQ(showing.imageId, -1);
}

TEST_F(TablePictureInsertTest, AnImageOfTheShowingThatIsGoneIsAddedAnew)
{
    t.SetSelectRange(2, 2, 2, 2);
    TablePictureInsert::Target showing;
    ASSERT_EQ(TablePictureInsert::insert(t, red, showing), TablePictureInsert::Outcome::Inserted);
    t.Undo();  // the table's own undo takes the image away
    ASSERT_EQ(t.GetImageCount(), 0);
    ASSERT_EQ(TablePictureInsert::insert(t, blue, showing), TablePictureInsert::Outcome::Inserted);
    EXPECT_EQ(showing.imageId, 0);
    EXPECT_EQ(firstPixel(t.GetImageData(0)), QColor(Qt::blue));
    EXPECT_EQ(t.GetCellImageIndex(2, 2, 0), 0);
}

TEST_F(TablePictureInsertTest, FloatingPictureIsNamedOnceFittedOverTheSelectionAndUpdated)
{
    // A floating picture already on the sheet sets the serial number.
    const int other = t.AddImage(red);
    ASSERT_GT(t.SetCellFloatImage(1, 1, 0, QStringLiteral("Folat-1-1-0-4"), other), 0);
    t.SetSelectRange(3, 2, 5, 4);
    TablePictureInsert::Target showing;
    ASSERT_EQ(TablePictureInsert::insert(t, blue, showing, true), TablePictureInsert::Outcome::Inserted);
    EXPECT_EQ(showing.floatName, QStringLiteral("Folat-3-2-0-5"));
    EXPECT_EQ(t.GetFloatImageAttribute(0, showing.floatName, 5), showing.imageId);
    EXPECT_EQ(t.GetCellImageIndex(3, 2, 0), -1);  // no cell picture
    int x, y, w, h;
    ASSERT_GT(t.GetFloatImagePos(0, showing.floatName, x, y, w, h), 0);
    int boxW = 0, boxH = 0;
    for (int c = 3; c <= 5; ++c)
        boxW += t.GetColWidth(1, c, 0);
    for (int r = 2; r <= 4; ++r)
        boxH += t.GetRowHeight(1, r, 0);
    // 40 × 20 pixels fitted into the selection keeping its proportions.
    EXPECT_TRUE((w == boxW && std::abs(h - boxW / 2) <= 1) || (h == boxH && std::abs(w - boxH * 2) <= 1))
        << w << "x" << h << " in " << boxW << "x" << boxH;

    const QString name = showing.floatName;
    ASSERT_EQ(TablePictureInsert::insert(t, red, showing, true), TablePictureInsert::Outcome::Inserted);
    EXPECT_EQ(showing.floatName, name);
    EXPECT_EQ(t.GetImageCount(), 2);
    EXPECT_EQ(firstPixel(t.GetImageData(showing.imageId)), QColor(Qt::red));
    int floats = 0;
    for (QString n = t.GetFirstFloatImage(0); !n.isEmpty(); n = t.GetNextFloatImage(0))
        ++floats;
    EXPECT_EQ(floats, 2);
}

TEST(CadPictureExport, SizeFollowsThePaperAt300DpiAndStaysWithin4000Pixels)
{
    struct Case { QSizeF world; QSizeF paper; QSize expected; };
    const Case cases[] = {
        {{200, 100}, {50.8, 50.8}, {600, 300}},       // 2 inches wide at 300 dpi
        {{100, 200}, {50.8, 50.8}, {300, 600}},
        {{100, 100}, {250, 500}, {2953, 2953}},       // 250 mm square
        {{1000, 10}, {2000, 2000}, {4000, 40}},       // capped on the longer side
        {{100, 100}, {0, 0}, {1181, 1181}},           // no paper size: 100 mm
    };
    for (const Case &c : cases) {
        double perMm = 0;
        EXPECT_EQ(CadPictureExport::pictureSize(c.world, c.paper, &perMm), c.expected)
            << c.world.width() << "x" << c.world.height();
        EXPECT_GT(perMm, 0);
    }
    EXPECT_TRUE(CadPictureExport::pictureSize({0, 100}, {50, 50}).isEmpty());
    EXPECT_TRUE(CadPictureExport::pictureSize({qQNaN(), 1}, {50, 50}).isEmpty());
}

TEST(CadPictureExport, BlackOnWhiteHasNoColourAndAnEmptyRegionIsBlank)
{
    CadDrawing d;
    d.clear();
    CadEntity line;
    line.kind = CadKind::Line;
    line.color = 1;  // red
    line.points = {{0, 0, 0}, {100, 50, 0}};
    CadEntity circle;
    circle.kind = CadKind::Circle;
    circle.color = 255;  // the palette's last entry stays black too
    circle.points = {{50, 25, 0}};
    circle.radius = 20;
    d.entitiesRef() = {line, circle};

    const QRectF region(-10, -10, 120, 70);
    const QImage mono = CadPictureExport::render(d, region, {120, 70}, true);
    const QImage colour = CadPictureExport::render(d, region, {120, 70}, false);
    ASSERT_FALSE(mono.isNull());
    EXPECT_FALSE(CadPictureExport::isBlank(mono));
    bool monoColoured = false, colourRed = false, colourBlack = false;
    for (int y = 0; y < mono.height(); ++y)
        for (int x = 0; x < mono.width(); ++x) {
            const QColor m = mono.pixelColor(x, y), c = colour.pixelColor(x, y);
            if (m.red() != m.green() || m.green() != m.blue())
                monoColoured = true;
            if (c.red() > 200 && c.green() < 80)
                colourRed = true;
            if (c.red() < 120 && c.green() < 120 && c.blue() < 120 && c.red() > 30)
                colourBlack = true;
        }
    EXPECT_FALSE(monoColoured) << "every colour black on white";
    EXPECT_TRUE(colourRed) << "colours stay as drawn";
    Q_UNUSED(colourBlack);

    // Lines are at least 0.2 mm: a horizontal line covers that many rows in the middle.
    CadDrawing thin;
    thin.clear();
    CadEntity h;
    h.kind = CadKind::Line;
    h.points = {{0, 0, 0}, {100, 0, 0}};
    thin.entitiesRef() = {h};
    const QImage lineImage = CadPictureExport::render(thin, QRectF(0, -50, 100, 100), {100, 100}, true);
    int dark = 0;
    for (int y = 0; y < lineImage.height(); ++y)
        if (qGray(lineImage.pixel(lineImage.width() / 2, y)) < 128)
            ++dark;
    EXPECT_GE(dark, 2) << "0.2 mm at 300 dpi is 2.4 pixels";

    // A region away from everything drawn gives a blank picture.
    EXPECT_TRUE(CadPictureExport::isBlank(CadPictureExport::render(d, QRectF(1000, 1000, 50, 50), {50, 50}, true)));
}

TEST(CadPictureExport, WritesThePictureWhole)
{
    lumora::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("sub/Vecadtemp.png"));
    QImage image(30, 10, QImage::Format_RGB32);
    image.fill(Qt::black);
    ASSERT_TRUE(CadPictureExport::writePng(image, path));
    QImage back(path);
    EXPECT_EQ(back.size(), QSize(30, 10));
    // A folder in the way is reported, not crashed on.
    QString error;
    EXPECT_FALSE(CadPictureExport::writePng(image, dir.path(), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
