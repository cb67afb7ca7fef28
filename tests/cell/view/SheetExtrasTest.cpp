// The renderer's additions: text spilling into empty neighbours (screen and paper alike), the
// page-break lines, hyperlinks and the sheet's background picture.
#include "FormFixture.h"

#include "cell/TCell.h"
#include "cell/render/SheetPainter.h"
#include "cell/render/SheetPrinter.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace lumora::cell;

namespace {

constexpr double kPxPerMm = 4.0;
const CellRange kRange{1, 1, 8, 5};

// Eight columns of 20 mm and five rows of 8 mm.
void buildGrid(TCell &cell)
{
    cell.SetCols(10, 0);
    cell.SetRows(7, 0);
    for (int c = 1; c < 10; ++c)
        cell.SetColWidth(0, 200, c, 0);
    for (int r = 1; r < 7; ++r)
        cell.SetRowHeight(0, 80, r, 0);
}

QImage paint(const TCell &cell, SheetPaintOptions o, const CellRange &range = kRange)
{
    SheetPainter painter(cell.book(), 0);
    o.pixelsPerMm = kPxPerMm;
    o.showGrid = false;
    const QSizeF size(painter.xOf(range.col2 + 1, range.col1, o),
                      painter.yOf(range.row2 + 1, range.row1, o));
    QImage image(size.toSize() + QSize(2, 2), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    painter.paint(&p, range, QPointF(0, 0), o);
    return image;
}

QRect cellArea(const TCell &cell, int col, int row, const SheetPaintOptions &o,
               const CellRange &range = kRange)
{
    SheetPainter painter(cell.book(), 0);
    SheetPaintOptions scaled = o;
    scaled.pixelsPerMm = kPxPerMm;
    // Inside the cell, clear of its edges (borders and grid lines).
    return painter.cellRect(col, row, range, QPointF(0, 0), scaled).toRect().adjusted(3, 3, -3, -3);
}

template<typename Pred>
int countPixels(const QImage &image, const QRect &area, Pred pred)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (pred(QColor(image.pixel(x, y))))
                ++n;
    return n;
}

bool isRed(const QColor &c) { return c.red() > 150 && c.green() < 110 && c.blue() < 110; }
bool isBlue(const QColor &c) { return c.blue() > 150 && c.red() < 110 && c.green() < 140; }
bool isDark(const QColor &c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }
bool isYellow(const QColor &c) { return c.red() > 200 && c.green() > 200 && c.blue() < 80; }

SheetPaintOptions screenOptions()
{
    SheetPaintOptions o;
    o.mode = SheetPaintOptions::Screen;
    return o;
}

} // namespace

// A long one-line text in red: where it shows, by alignment and neighbours, on screen and on
// paper alike.
TEST(TextSpill, SpillsIntoEmptyNeighboursOnly)
{
    const QString longText = QStringLiteral("WWWWWWWWWWWW");
    struct Case
    {
        const char *name;
        int col;
        int align;                       // AlignLeft, AlignRight, AlignHCenter
        std::function<void(TCell &)> setUp;
        QList<int> redIn;                // columns that show red
        QList<int> clearOf;              // columns that must not
    };
    const Case cases[] = {
        {"left aligned runs right", 2, AlignLeft, nullptr, {2, 3}, {1}},
        {"right aligned runs left", 6, AlignRight, nullptr, {5, 6}, {7, 8}},
        {"centred runs both ways", 4, AlignHCenter, nullptr, {3, 4, 5}, {1, 7}},
        {"stops at a filled cell", 2, AlignLeft,
         [](TCell &c) { c.SetCellString(3, 2, 0, QStringLiteral("x")); }, {2}, {3, 4}},
        {"stops at a number", 6, AlignRight,
         [](TCell &c) { c.SetCellDouble(5, 2, 0, 1); }, {6}, {4, 5}},
        {"never over a merged area", 2, AlignLeft,
         [](TCell &c) { c.MergeCells(3, 2, 4, 3, 0); }, {2}, {3, 4}},
        {"wrapped text stays in its cell", 2, AlignLeft,
         [](TCell &c) { c.SetCellTextStyle(2, 2, 0, 2); }, {2}, {3}},
        {"a merged source stays in its area", 2, AlignLeft,
         [](TCell &c) { c.MergeCells(2, 2, 2, 3, 0); }, {2}, {3}},
    };
    for (const Case &k : cases) {
        for (const bool screen : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + (screen ? " (screen)" : " (paper)"));
            TCell cell;
            buildGrid(cell);
            cell.SetCellString(k.col, 2, 0, longText);
            cell.SetCellAlign(k.col, 2, 0, k.align | AlignVCenter);
            cell.SetCellTextColor(k.col, 2, 0, cell.FindColorIndex(0x0000FF, 1));
            if (k.setUp)
                k.setUp(cell);
            SheetPaintOptions o = screen ? screenOptions() : SheetPaintOptions();
            const QImage image = paint(cell, o);
            for (int c : k.redIn)
                EXPECT_GT(countPixels(image, cellArea(cell, c, 2, o), isRed), 10) << "column " << c;
            for (int c : k.clearOf)
                EXPECT_EQ(countPixels(image, cellArea(cell, c, 2, o), isRed), 0) << "column " << c;
        }
    }
}

// The cells spilled over keep their background and borders; a text whose cell lies left of
// the painted range (scrolled away, or on the previous page) still shows in it.
TEST(TextSpill, KeepsBackgroundsAndBordersAndReachesIntoARange)
{
    TCell cell;
    buildGrid(cell);
    cell.SetCellString(2, 2, 0, QStringLiteral("WWWWWWWWWWWWWWWW"));
    cell.SetCellTextColor(2, 2, 0, cell.FindColorIndex(0x0000FF, 1));
    cell.SetCellBackColor(3, 2, 0, cell.FindColorIndex(0x00FFFF, 1));  // yellow
    cell.SetCellBorder(3, 2, 0, 2, 4);  // a thick right line
    const SheetPaintOptions o;
    const QImage image = paint(cell, o);
    const QRect c3 = cellArea(cell, 3, 2, o);
    EXPECT_GT(countPixels(image, c3, isRed), 10);
    EXPECT_GT(countPixels(image, c3, isYellow), c3.width() * c3.height() / 3);
    // The right line of cell (3, 2) is drawn over the text: a dark column of pixels there.
    SheetPainter painter(cell.book(), 0);
    SheetPaintOptions scaled = o;
    scaled.pixelsPerMm = kPxPerMm;
    const QRectF r3 = painter.cellRect(3, 2, kRange, QPointF(0, 0), scaled);
    const int x = int(std::lround(r3.right()));
    EXPECT_GE(countPixels(image, QRect(x - 1, int(r3.top()) + 2, 3, int(r3.height()) - 4), isDark),
              int(r3.height()) - 6);

    const CellRange right{3, 1, 8, 5};
    const QImage part = paint(cell, o, right);
    EXPECT_GT(countPixels(part, cellArea(cell, 3, 2, o, right), isRed), 10);
}

// On paper: the page picture of the sheet shows the spill too (the text is wider than its
// column there).
TEST(TextSpill, ShowsOnThePrintedPage)
{
    TCell cell;
    buildGrid(cell);
    cell.SetCellString(2, 2, 0, QStringLiteral("WWWWWWWWWWWWWWWW"));
    cell.SetCellTextColor(2, 2, 0, cell.FindColorIndex(0x0000FF, 1));
    cell.SetCellString(8, 5, 0, QStringLiteral("end"));
    const QImage page = SheetPrinter::renderSheet(cell.book(), 0, 150);
    ASSERT_FALSE(page.isNull());
    int left = page.width(), right = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (isRed(QColor(page.pixel(x, y)))) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
    const double column = 20 * 150 / 25.4;
    EXPECT_GT(right - left, column * 1.3) << "the red text is cut at its column " << left << " " << right;
}

TEST(SheetExtras, PageBreaksShowOnScreenOnly)
{
    TCell cell;
    buildGrid(cell);
    cell.SetColPageBreak(4, 0, true);
    cell.SetRowPageBreak(3, 0, true);
    SheetPaintOptions o = screenOptions();
    o.showPageBreaks = true;
    const QImage shown = paint(cell, o);
    SheetPainter painter(cell.book(), 0);
    SheetPaintOptions scaled = o;
    scaled.pixelsPerMm = kPxPerMm;
    const int x = int(painter.xOf(4, 1, scaled));
    const int y = int(painter.yOf(3, 1, scaled));
    const QRect column(x - 1, 0, 3, shown.height());
    const QRect row(0, y - 1, shown.width(), 3);
    EXPECT_GT(countPixels(shown, column, isBlue), shown.height() / 4);
    EXPECT_GT(countPixels(shown, row, isBlue), shown.width() / 4);
    o.showPageBreaks = false;
    EXPECT_EQ(countPixels(paint(cell, o), column, isBlue), 0);
    SheetPaintOptions paper;
    paper.showPageBreaks = true;  // ignored in output
    EXPECT_EQ(countPixels(paint(cell, paper), column, isBlue), 0);
}

TEST(SheetExtras, HyperlinksAreBlueOnScreen)
{
    TCell cell;
    buildGrid(cell);
    cell.SetCellString(2, 2, 0, QStringLiteral("链接"));
    cell.SetCellHyperlink(2, 2, 0, QStringLiteral("https://example.org/"));
    const SheetPaintOptions screen = screenOptions();
    const QImage shown = paint(cell, screen);
    EXPECT_GT(countPixels(shown, cellArea(cell, 2, 2, screen), isBlue), 10);
    const SheetPaintOptions paper;
    const QImage printed = paint(cell, paper);
    EXPECT_EQ(countPixels(printed, cellArea(cell, 2, 2, paper), isBlue), 0);
    EXPECT_GT(countPixels(printed, cellArea(cell, 2, 2, paper), isDark), 10);
}

// The sheet's background picture (painted by the renderer from the sheet's own setting).
TEST(SheetExtras, BackgroundPictureIsTiledBehindTheCells)
{
    TCell cell;
    buildGrid(cell);
    const int image = cell.AddImageData(lumora::test::ringPicture(24));
    ASSERT_GE(image, 0);
    cell.SetGridBackImage(0, image);
    if (cell.GetGridBackImage(0) != image)
        GTEST_SKIP() << "the engine's background pictures are not in this build";
    cell.SetCellBackColor(5, 4, 0, cell.FindColorIndex(0x00FFFF, 1));
    auto pale = [](const QColor &c) { return c.red() > 240 && c.green() > 230 && c.blue() < 235; };
    const SheetPaintOptions o = screenOptions();
    const QImage shown = paint(cell, o);
    // Tiles everywhere (an empty cell far from the first one shows the picture) …
    EXPECT_GT(countPixels(shown, cellArea(cell, 7, 5, o), pale), 50);
    EXPECT_GT(countPixels(shown, cellArea(cell, 7, 5, o), isRed), 5);
    // … behind a cell's own background.
    EXPECT_EQ(countPixels(shown, cellArea(cell, 5, 4, o), isRed), 0);
    // Scrolled: a range starting further right shows the same picture at the same cells.
    const CellRange scrolled{3, 1, 8, 5};
    const QImage moved = paint(cell, o, scrolled);
    EXPECT_EQ(moved.copy(cellArea(cell, 7, 5, o, scrolled)), shown.copy(cellArea(cell, 7, 5, o)));
    // Paper: only with the print set-up's background.
    SheetPaintOptions paper;
    paper.printBackground = false;
    EXPECT_EQ(countPixels(paint(cell, paper), cellArea(cell, 7, 5, paper), pale), 0);
    paper.printBackground = true;
    EXPECT_GT(countPixels(paint(cell, paper), cellArea(cell, 7, 5, paper), pale), 50);
}
