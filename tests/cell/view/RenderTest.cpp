// The renderer on its own: the golden picture of a form, pagination, and bad input.
#include "FormFixture.h"

#include "cell/render/CellExport.h"
#include "cell/render/CellFontResolver.h"
#include "cell/render/CellText.h"
#include "cell/render/PagePlan.h"
#include "cell/render/SheetPainter.h"
#include "cell/render/SheetPrinter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace lumora::cell;
using lumora::test::buildQualityForm;

namespace {

QString goldenPath(const QString &name)
{
    return QStringLiteral(LUMORA_TEST_DATA_DIR "/view/golden/") + name;
}

// Share of pixels whose colour differs by more than `threshold` in any channel.
double differingShare(const QImage &a, const QImage &b, int threshold)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d = qMax(qAbs(qRed(p[col]) - qRed(q[col])),
                               qMax(qAbs(qGreen(p[col]) - qGreen(q[col])),
                                    qAbs(qBlue(p[col]) - qBlue(q[col]))));
            if (d > threshold)
                ++differing;
        }
    }
    return double(differing) / qMax<qint64>(1, qint64(x.width()) * x.height());
}

} // namespace

TEST(CellFontResolver, WindowsNamesBecomeAnInstalledCjkFace)
{
    const QString cjk = CellFontResolver::cjkFamily();
    for (const char *name : {"宋体", "SimSun", "黑体", "楷体", "仿宋", "仿宋_GB2312", "隶书", "",
                             "No Such Face 123"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CellFontResolver::family(QString::fromUtf8(name)), cjk);
    }
    EXPECT_EQ(cjk, QStringLiteral("WenQuanYi Zen Hei"))
        << "the target system has WenQuanYi Zen Hei for searchable PDFs";
    // A font at 10 pt on a 600 dpi device is 10 pt there: the size follows the millimetres.
    const QFont f = CellFontResolver::font(QStringLiteral("宋体"), 10, 2 | 8, 600 / 25.4, nullptr);
    EXPECT_NEAR(f.pointSizeF(), 10 * 600 / 96.0, 1e-6);  // no device: 96 dpi assumed
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.underline());
    EXPECT_FALSE(f.italic());
}

TEST(CellText, RunMarkersAreTakenOut)
{
    struct Case { const char *in; const char *out; QList<std::pair<int, int>> runs; };
    const Case cases[] = {
        {"m&Sup2&End", "m2", {{1, 1}}},
        {"H&Sub2&EndO", "H2O", {{1, -1}}},
        {"a&Sup1&Sub2&End", "a12", {{1, 1}, {2, -1}}},
        {"x&Sup23", "x23", {{1, 1}}},       // an open run reaches to the end
        {"&End&End", "", {}},
        {"R&D", "R&D", {}},
        {"", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        QList<CellText::Run> runs;
        EXPECT_EQ(CellText::splitRuns(QString::fromUtf8(c.in), &runs), QString::fromUtf8(c.out));
        ASSERT_EQ(runs.size(), c.runs.size());
        for (int i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].start, c.runs[i].first);
            EXPECT_EQ(runs[i].shift, c.runs[i].second);
        }
    }
}

// Output keeps the layouts of its texts: a text laid out for one cell is never reused for a
// cell of another width or alignment, and a text too wide for its cell is still cut at the
// cell's edge, though texts that fit are drawn without a clip of their own.
TEST(CellText, OutputLayoutsFollowTheirCellAndLongTextsStayClipped)
{
    const QString text = QStringLiteral("混凝土强度等级检验批质量验收记录");
    // Row 1: the text in a narrow wrapping cell (or another text); row 2: the same text in a
    // wide wrapping cell; row 3: the same text right-aligned in one line; row 4: the text
    // centred in a cell too narrow for it, beside a cell holding "1" at its right.
    const auto build = [&](TCell &cell, const QString &first) {
        cell.SetCols(4, 0);
        cell.SetRows(5, 0);
        cell.SetColWidth(0, 150, 1, 0);   // 15 mm
        cell.SetColWidth(0, 600, 2, 0);   // 60 mm
        cell.SetColWidth(0, 300, 3, 0);   // 30 mm
        for (int r = 1; r <= 4; ++r)
            cell.SetRowHeight(0, 150, r, 0);   // 15 mm
        cell.SetCellString(1, 1, 0, first);
        cell.SetCellTextStyle(1, 1, 0, 2);
        cell.SetCellString(2, 2, 0, text);
        cell.SetCellTextStyle(2, 2, 0, 2);
        cell.SetCellString(2, 3, 0, text);
        cell.SetCellAlign(2, 3, 0, AlignRight | AlignVCenter);
        cell.SetCellString(1, 4, 0, text);
        cell.SetCellAlign(1, 4, 0, AlignHCenter | AlignVCenter);
        cell.SetCellString(2, 4, 0, QStringLiteral("1"));
        cell.SetCellAlign(2, 4, 0, AlignRight | AlignVCenter);
    };
    constexpr double dpi = 150;
    TCell reused;
    build(reused, text);
    TCell fresh;
    build(fresh, QStringLiteral("其他"));
    CellText::forgetLaidOutTexts();
    const QImage withKept = SheetPrinter::renderSheet(reused.book(), 0, dpi);
    CellText::forgetLaidOutTexts();
    const QImage alone = SheetPrinter::renderSheet(fresh.book(), 0, dpi);
    ASSERT_EQ(withKept.size(), alone.size());
    const auto px = [&](double mm) { return int(mm * dpi / 25.4); };
    // Rows 2 to 4 (below the 1 mm edge and row 1) are the same whether row 1 laid the text out
    // for its narrow cell first or not.
    for (int y = px(1 + 15) + 2; y < withKept.height(); ++y)
        ASSERT_EQ(0, memcmp(withKept.constScanLine(y), alone.constScanLine(y),
                            size_t(withKept.bytesPerLine())))
            << "row of pixels " << y;
    // The centred text of row 4 is wider than its 15 mm cell: nothing of it shows in the left
    // 20 mm of the cell beside it.
    int inked = 0;
    for (int y = px(1 + 45) + 2; y < px(1 + 60) - 2; ++y)
        for (int x = px(1 + 15) + 2; x < px(1 + 35); ++x)
            inked += alone.pixelColor(x, y).lightness() < 200;
    EXPECT_EQ(inked, 0);
    // And the text is drawn: its middle part fills the cell.
    int drawn = 0;
    for (int y = px(1 + 45) + 2; y < px(1 + 60) - 2; ++y)
        for (int x = px(1) + 2; x < px(1 + 15) - 2; ++x)
            drawn += alone.pixelColor(x, y).lightness() < 200;
    EXPECT_GT(drawn, 20);
}

// The form renders as the stored picture. Set LUMORA_UPDATE_GOLDEN=1 to write a new expected
// picture after a deliberate change of the renderer (and look at it before keeping it).
TEST(SheetRender, QualityFormMatchesGoldenImage)
{
    TCell cell;
    buildQualityForm(cell);
    const QImage image = SheetPrinter::renderSheet(cell.book(), 0, 120);
    ASSERT_FALSE(image.isNull());
    const QString path = goldenPath(QStringLiteral("quality-form.png"));
    if (qEnvironmentVariableIntValue("LUMORA_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(image.save(path));
        GTEST_SKIP() << "golden picture written to " << path.toStdString();
    }
    const QImage expected(path);
    ASSERT_FALSE(expected.isNull()) << "missing " << path.toStdString();
    ASSERT_EQ(image.size(), expected.size());
    const double share = differingShare(image, expected, 48);
    if (share > 0.004)
        image.save(QDir::tempPath() + QStringLiteral("/quality-form-actual.png"));
    EXPECT_LE(share, 0.004) << "actual picture saved to the temp folder";
}

// Where the columns and rows land: paint a page into a picture at 300 dpi and find the thick
// outline's left and top edges at the margins.
TEST(SheetRender, PageOutlineSitsAtTheMargins)
{
    TCell cell;
    buildQualityForm(cell);
    const QImage page = SheetPrinter::renderPage(cell.book(), 0, 0, 300);
    ASSERT_EQ(page.width(), qRound(210 / 25.4 * 300 + 0.49));
    const double pxPerMm = 300 / 25.4;
    // Row 8 (empty) runs from 25 + 12 + 11 + 4 * 8 + 15 = 95 mm to 103 mm.
    const int y = int(99 * pxPerMm);
    int firstDark = -1;
    for (int x = 0; x < page.width(); ++x)
        if (qGray(page.pixel(x, y)) < 128) {
            firstDark = x;
            break;
        }
    ASSERT_GE(firstDark, 0);
    // The thick (0.8 mm) outline is centred on the 20 mm margin.
    EXPECT_NEAR(firstDark / pxPerMm, 20 - 0.4, 0.2);
}

struct PageCase
{
    const char *name;
    int rows;           // data rows of 20 mm, one column of 50 mm
    int scale;
    int orientation;
    std::array<int, 4> margins;  // tenths of a millimetre: left, top, right, bottom
    QList<int> breaks;  // rows with a page break before them
    QList<std::pair<int, int>> expected;  // first and last row of every page
    QList<std::pair<int, int>> merged = {};  // rows merged in a second column (first, last)
};

void PrintTo(const PageCase &c, std::ostream *os)
{
    *os << c.name;
}

class Pagination : public ::testing::TestWithParam<PageCase> {};

TEST_P(Pagination, RowsFallOntoPages)
{
    const PageCase &c = GetParam();
    TCell cell;
    cell.SetCols(3, 0);
    cell.SetRows(c.rows + 1, 0);
    cell.SetColWidth(0, 500, 1, 0);
    cell.SetColWidth(0, 500, 2, 0);
    for (const auto &m : c.merged)
        cell.MergeCells(2, m.first, 2, m.second);
    for (int r = 1; r <= c.rows; ++r) {
        cell.SetRowHeight(0, 200, r, 0);
        cell.SetCellString(1, r, 0, QString::number(r));
    }
    for (int r : c.breaks)
        cell.SetRowPageBreak(r, 0, true);
    cell.PrintSetScale(c.scale);
    cell.PrintSetOrient(c.orientation);
    cell.PrintSetMargin(c.margins[0], c.margins[1], c.margins[2], c.margins[3]);
    const PagePlan plan = PagePlan::build(cell.book(), 0);
    ASSERT_EQ(plan.pageCount(), c.expected.size());
    for (int i = 0; i < plan.pageCount(); ++i) {
        EXPECT_EQ(plan.pages[i].row1, c.expected[i].first) << "page " << i;
        EXPECT_EQ(plan.pages[i].row2, c.expected[i].second) << "page " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pagination,
    ::testing::Values(
        // A4: 297 - 25 - 25 = 247 mm of room, twelve rows of 20 mm.
        PageCase{"a4", 30, 100, 0, {200, 250, 200, 250}, {}, {{1, 12}, {13, 24}, {25, 30}}},
        PageCase{"fits", 12, 100, 0, {200, 250, 200, 250}, {}, {{1, 12}}},
        PageCase{"half", 30, 50, 0, {200, 250, 200, 250}, {}, {{1, 24}, {25, 30}}},
        // Landscape: 210 - 50 = 160 mm, eight rows.
        PageCase{"landscape", 10, 100, 1, {200, 250, 200, 250}, {}, {{1, 8}, {9, 10}}},
        PageCase{"breaks", 10, 100, 0, {200, 250, 200, 250}, {4, 6}, {{1, 3}, {4, 5}, {6, 10}}},
        // A row taller than the room still gets its page (20 mm rows at scale 1000 = 200 mm,
        // one per page), and the plan ends.
        PageCase{"huge scale", 3, 1000, 0, {200, 250, 200, 250}, {}, {{1, 1}, {2, 2}, {3, 3}}},
        // Margins larger than the paper: 10 mm margins instead, 277 mm of room, 13 rows.
        PageCase{"margins", 14, 100, 0, {200, 2000, 200, 2000}, {}, {{1, 13}, {14, 14}}},
        // A merged area is never cut: rows 12 and 13 go together to the next page …
        PageCase{"merged at the break", 30, 100, 0, {200, 250, 200, 250}, {}, {{1, 11}, {12, 23}, {24, 30}},
                 {{12, 13}}},
        // … as does an area of three rows across the break …
        PageCase{"three merged rows", 30, 100, 0, {200, 250, 200, 250}, {}, {{1, 10}, {11, 22}, {23, 30}},
                 {{11, 13}}},
        // … a merged area inside a page changes nothing …
        PageCase{"merged inside", 24, 100, 0, {200, 250, 200, 250}, {}, {{1, 12}, {13, 24}}, {{3, 8}}},
        // … and only one taller than a page is divided, where the page is full.
        PageCase{"merged taller than a page", 30, 100, 0, {200, 250, 200, 250}, {},
                 {{1, 12}, {13, 24}, {25, 30}}, {{2, 20}}}),
    [](const auto &info) {
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST(PagePlanTest, EmptySheetsAndOddSetUpsGiveSensiblePages)
{
    TCell cell;
    PagePlan plan = PagePlan::build(cell.book(), 0);
    ASSERT_EQ(plan.pageCount(), 1) << "an empty sheet prints one blank page";
    EXPECT_GT(plan.pages[0].col1, plan.pages[0].col2);

    cell.PrintSetMargin(3000, 250, 3000, 250);
    plan = PagePlan::build(cell.book(), 0);
    EXPECT_FALSE(plan.warning.isEmpty());
    EXPECT_EQ(plan.margins.left(), 10);

    cell.PrintSetPaper(0, 0, 0);
    plan = PagePlan::build(cell.book(), 0);
    EXPECT_DOUBLE_EQ(plan.paper.width(), 210);
    EXPECT_FALSE(plan.warning.isEmpty());

    EXPECT_EQ(PagePlan::build(cell.book(), 7).pageCount(), 0);

    // Zero-width columns take no room and add no pages.
    TCell wide;
    wide.SetCols(200, 0);
    for (int c = 1; c < 200; ++c) {
        wide.SetColWidth(0, c % 10 == 0 ? 50 : 0, c, 0);
        wide.SetCellString(c, 1, 0, QStringLiteral("x"));
    }
    plan = PagePlan::build(wide.book(), 0);
    EXPECT_EQ(plan.pageCount(), 1);
}

// Damaged or extreme documents paint without crashing and still export.
TEST(SheetRender, BadInputStillPaints)
{
    lumora::test::TempDir dir;
    TCell cell;
    cell.SetCols(6, 0);
    cell.SetRows(6, 0);
    cell.SetCellString(1, 1, 0, QStringLiteral("巨大的字"));
    cell.SetCellFontSize(1, 1, 0, 400);
    cell.SetCellTextStyle(1, 1, 0, 2);
    cell.SetColWidth(0, 0, 2, 0);
    cell.SetCellString(2, 2, 0, QStringLiteral("看不见"));
    const int broken = cell.AddImageData(QByteArray("\x89PNG not really a picture", 24));
    ASSERT_GE(broken, 0);
    cell.SetCellImage(3, 3, 0, broken, 1, 2, 2);
    cell.SetCellFloatImage(4, 4, 0, QStringLiteral("broken"), broken);
    cell.MoveFloatImage(0, QStringLiteral("broken"), 0, 0, 50, 50);
    cell.SetCellString(5, 5, 0, QString(5000, QChar(u'长')));
    cell.SetCellTextOrientation(5, 5, 0, 2);
    cell.SetCellLineSpace(5, 5, 0, 1000);
    cell.PrintSetMargin(90000, 90000, 90000, 90000);

    const QImage image = SheetPrinter::renderSheet(cell.book(), 0, 96);
    EXPECT_FALSE(image.isNull());
    QString error;
    EXPECT_TRUE(exportBookToPdf(cell.book(), dir.file(QStringLiteral("bad.pdf")), -1, &error))
        << error.toStdString();
    EXPECT_GT(QFileInfo(dir.file(QStringLiteral("bad.pdf"))).size(), 500);

    // On screen, with every decoration, at odd scales.
    SheetPainter painter(cell.book(), 0);
    for (double zoom : {0.01, 0.5, 4.0}) {
        QImage screen(400, 300, QImage::Format_RGB32);
        screen.fill(Qt::white);
        QPainter p(&screen);
        SheetPaintOptions o;
        o.mode = SheetPaintOptions::Screen;
        o.pixelsPerMm = 96 / 25.4 * zoom;
        o.hasSelection = true;
        o.selection = CellRange{1, 1, 5, 5};
        o.currentCol = 3;
        o.currentRow = 3;
        painter.paint(&p, CellRange{0, 0, 10000, 10000}, QPointF(0, 0), o);
    }
}

TEST(CellExportTest, ExportsFromFilesAndReportsBadOnes)
{
    lumora::test::TempDir dir;
    TCell cell;
    buildQualityForm(cell);
    const QString cll = dir.file(QStringLiteral("form.cll"));
    ASSERT_GT(cell.SaveFile(cll), 0);
    QString error;
    EXPECT_TRUE(exportDocumentToPdf(cll, dir.file(QStringLiteral("form.pdf")), &error));
    EXPECT_TRUE(exportDocumentToImage(cll, dir.file(QStringLiteral("form.jpg")), &error));
    const QImage jpg(dir.file(QStringLiteral("form.jpg")));
    EXPECT_FALSE(jpg.isNull());
    EXPECT_TRUE(exportDocumentToImage(cll, dir.file(QStringLiteral("form.png")), &error, 0, 72));

    struct Bad { QString file; QString out; };
    const QString garbage = dir.write(QStringLiteral("garbage.cll"), QByteArray(1000, 'x'));
    for (const Bad &b : {Bad{dir.file(QStringLiteral("missing.cll")), QStringLiteral("a.pdf")},
                         Bad{garbage, QStringLiteral("b.pdf")}}) {
        error.clear();
        EXPECT_FALSE(exportDocumentToPdf(b.file, dir.file(b.out), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(dir.file(b.out)));
    }
    error.clear();
    EXPECT_FALSE(exportDocumentToImage(cll, dir.file(QStringLiteral("form.tiffx")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(exportDocumentToImage(cll, dir.file(QStringLiteral("x.png")), &error, 5));
    EXPECT_FALSE(exportDocumentToPdf(cll, dir.file(QStringLiteral("nodir/x/y.pdf")), &error));
}

// The engine's fuzz seeds and damaged copies of them: whatever the reader accepts, the
// renderer paints, paginates and exports without crashing.
TEST(SheetRender, DamagedDocumentsPaintWithoutCrashing)
{
    lumora::test::TempDir dir;
    const QDir seeds(QStringLiteral(LUMORA_TEST_DATA_DIR "/fuzz-corpus/read"));
    const QStringList files = seeds.entryList(QDir::Files);
    if (files.isEmpty())
        GTEST_SKIP() << "no seed documents";
    quint32 state = 12345;  // a fixed sequence: the same damage on every run
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    int painted = 0;
    for (const QString &name : files) {
        const QByteArray original = lumora::test::readAll(seeds.filePath(name));
        Book book;
        QString error;
        ASSERT_TRUE(readDocumentFile(seeds.filePath(name), book, &error)) << error.toStdString();
        EXPECT_TRUE(exportBookToPdf(book, dir.file(name + QStringLiteral(".pdf")), -1, &error))
            << error.toStdString();
        for (int round = 0; round < 300; ++round) {
            QByteArray damaged = original;
            for (int flips = 1 + int(next() % 4); flips > 0 && !damaged.isEmpty(); --flips)
                damaged[int(next() % damaged.size())] = char(next());
            const QString file = dir.write(QStringLiteral("damaged.cll"), damaged);
            Book candidate;
            if (!readDocumentFile(file, candidate, nullptr))
                continue;
            ++painted;
            for (int s = 0; s < candidate.sheetCount(); ++s) {
                const PagePlan plan = PagePlan::build(candidate, s);
                EXPECT_GE(plan.pageCount(), 1);
                EXPECT_FALSE(SheetPrinter::renderSheet(candidate, s, 20).isNull());
            }
        }
    }
    std::printf("damaged documents accepted and painted: %d\n", painted);
}

namespace {

// Inked pixels (every channel below 200) inside a rectangle of an image.
int darkPixels(const QImage &image, const QRect &rect)
{
    int dark = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) < 200 && qGreen(p) < 200 && qBlue(p) < 200)
                ++dark;
        }
    return dark;
}

} // namespace

// A merged area taller than a page is divided at the break; each part is drawn as a box of its
// own: its text inside it, its borders closed at the break.
TEST(PagePlanTest, AMergedAreaDividedByABreakIsDrawnClosedInEachPart)
{
    TCell cell;
    cell.SetCols(3, 0);
    cell.SetRows(31, 0);
    cell.SetColWidth(0, 500, 1, 0);
    cell.SetColWidth(0, 500, 2, 0);
    for (int r = 1; r <= 30; ++r) {
        cell.SetRowHeight(0, 200, r, 0);
        cell.SetCellString(1, r, 0, QString::number(r));
        for (int side = 0; side < 4; ++side)
            cell.SetCellBorder(2, r, 0, side, 1);
    }
    cell.MergeCells(2, 2, 2, 20);
    cell.SetCellString(2, 2, 0, QStringLiteral("监理单位验收结论"));
    cell.SetCellAlign(2, 2, 0, AlignHCenter | AlignVCenter);
    cell.PrintSetMargin(200, 250, 200, 250);
    const PagePlan plan = PagePlan::build(cell.book(), 0);
    ASSERT_EQ(plan.pageCount(), 3);
    ASSERT_EQ(plan.pages[0].row2, 12);

    const double dpi = 96;
    const double px = dpi / 25.4;
    for (int page : {0, 1}) {
        SCOPED_TRACE(page);
        const QImage image = SheetPrinter::renderPage(cell.book(), 0, page, dpi)
                                 .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull());
        const int firstRow = plan.pages[page].row1;
        const int lastRow = qMin(plan.pages[page].row2, 20);
        // The part of the merged area on this page, in pixels: column 2 is 20 … 70 mm from
        // the paper's left edge, rows of 20 mm from the top margin.
        const double top = 25 + (qMax(firstRow, 2) - firstRow) * 20;
        const double bottom = 25 + (lastRow + 1 - firstRow) * 20;
        const QRect part(int((70 + 1) * px), int((top + 1) * px), int(48 * px), int((bottom - top - 2) * px));
        EXPECT_GT(darkPixels(image, part), 20) << "the text is not in this part";
        // Its border at the break: a line across the column at the cut.
        const int cutY = int(std::lround((page == 0 ? bottom : top) * px));
        const QRect edge(int(72 * px), cutY - 2, int(46 * px), 5);
        EXPECT_GT(darkPixels(image, edge), int(40 * px)) << "the part is not closed at the break";
    }
}
