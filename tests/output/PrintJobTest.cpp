// Print jobs: the sheet list of "指定表页", what each overlay mode puts on paper, the scheme
// file, and the table-by-table output run that leaves no file when stopped.
#include "cell/view/FormFixture.h"

#include "cell/TCell.h"
#include "cell/render/PrintJob.h"
#include "cell/render/PrintOutput.h"
#include "cell/render/PrintScheme.h"
#include "cell/render/SheetPainter.h"
#include "cell/render/SheetPrinter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace lumora::cell;
using lumora::test::TempDir;

namespace {

// Converts to std::string so gtest prints the Chinese texts readably.
std::string s(const QString &t) { return t.toStdString(); }

// A small form: a read-only label (1,1) "检查项目", a filled cell (2,1) "合格" beside it, both
// boxed, and a red background under the label.
void buildOverlayForm(TCell &cell)
{
    // Sizes include the label row and column 0, which is why content starts at index 1.
    cell.SetCols(5, 0);
    cell.SetRows(5, 0);
    for (int c = 1; c <= 3; ++c)
        cell.SetColWidth(0, 400, c, 0);   // 40 mm
    for (int r = 1; r <= 3; ++r)
        cell.SetRowHeight(0, 150, r, 0);  // 15 mm
    cell.SetCellString(1, 1, 0, QStringLiteral("检查项目"));
    cell.SetCellInput(1, 1, 0, 5);
    cell.SetCellString(2, 1, 0, QStringLiteral("合格"));
    // A second label and value pair on row 2; the value "3层" is the cell the tests flag.
    cell.SetCellString(1, 2, 0, QStringLiteral("部位"));
    cell.SetCellInput(1, 2, 0, 5);
    cell.SetCellString(2, 2, 0, QStringLiteral("3层"));
    // A large font gives each text enough dark pixels to clear the tests' threshold of 20.
    cell.SetCellFontSize(1, 1, 0, 20);
    cell.SetCellFontSize(2, 1, 0, 20);
    cell.SetCellFontSize(1, 2, 0, 20);
    cell.SetCellFontSize(2, 2, 0, 20);
    // Borders over columns and rows 1 to 3; they let UserContent mode be checked for printing no
    // lines.
    cell.SetRangeBorder(1, 1, 3, 3, 0, 2);
    cell.SetCellBackColor(1, 1, 0, cell.FindColorIndex(0x0000FF, 1));
}

// The paper rectangle of cell (col,row) in a page picture at `dpi`, shrunk by `insetMm` so
// that borders stay out of it.
QRect cellArea(const Book &book, int col, int row, double dpi, double insetMm = 1.5)
{
    // The page plan and cell geometry come from the model itself, so the areas follow any change
    // in sizes or margins.
    const PagePlan plan = PagePlan::build(book, 0);
    SheetPainter painter(book, 0);
    // Cell sizes scale with plan.scale, but the origin below does not: margins and the label strip
    // are converted at the plain dpi.
    const double pxPerMm = dpi / 25.4 * plan.scale;
    SheetPaintOptions o;
    o.pixelsPerMm = pxPerMm;
    const QPointF origin((plan.margins.left() + plan.labelWidth) * dpi / 25.4,
                         (plan.margins.top() + plan.labelHeight) * dpi / 25.4);
    const QRectF r = painter.cellRect(col, row, plan.pages.at(0), origin, o);
    // At 100 dpi the default 1.5 mm inset is about 5.9 px per side. A 40 mm column at scale 1,
    // about 157 px, shrinks to about 146 px.
    const double inset = insetMm * dpi / 25.4;
    return r.adjusted(inset, inset, -inset, -inset).toRect();
}

// Counts pixels with grey below 200 inside the rectangle, edges included. The lighter threshold
// also catches anti-aliased text.
int inked(const QImage &image, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
    return n;
}

bool reddish(const QImage &image, const QRect &area)
{
    // Samples a single pixel 2 px inside the area's top-left corner, where only the cell
    // background can lie.
    const QRgb p = image.pixel(area.left() + 2, area.top() + 2);
    return qRed(p) > 200 && qGreen(p) < 80;
}

} // namespace

// Input pages are 1-based and the result holds 0-based sheet indices. For example "1,3,5-7" with 8
// sheets gives {0,2,4,5,6}. Numbers past the last sheet are dropped. An empty result yields the
// "none" message, and malformed text yields the "bad" message quoting the whole input.
TEST(PrintSheetList, ReadsPagesRangesAndRefusesBadText)
{
    struct Case {
        QString text;
        int sheets;
        QList<int> expected;
        QString message;   // empty: no message
    };
    const QString bad = QStringLiteral("指定表页不正确:“%1”。请输入如 1,3,5-7 的表页号。");
    const QString none = QStringLiteral("没有要打印的表页。");
    const QList<Case> cases = {
        {QStringLiteral("1,3,5-7"), 8, {0, 2, 4, 5, 6}, {}},
        {QStringLiteral("3,1,3"), 8, {2, 0, 2}, {}},                    // order and repeats kept
        {QStringLiteral(" 2 - 3 , 1 "), 8, {1, 2, 0}, {}},
        {QStringLiteral("1，3－4"), 8, {0, 2, 3}, {}},                    // full-width
        {QStringLiteral("１,2"), 8, {0, 1}, {}},                         // full-width digit
        {QStringLiteral("1,7-5"), 8, {0}, {}},                          // 7-5 gives nothing
        {QStringLiteral("5-,2"), 8, {1}, {}},                           // 5- gives nothing
        {QStringLiteral("7-5"), 8, {}, none},
        {QStringLiteral("1-999999999"), 3, {0, 1, 2}, {}},              // clipped, not walked
        {QStringLiteral("2,9"), 3, {1}, {}},
        {QStringLiteral("9"), 3, {}, none},
        {QStringLiteral(""), 3, {}, none},
        {QStringLiteral("0"), 3, {}, bad.arg(QStringLiteral("0"))},     // page 0 is refused
        {QStringLiteral("1,0-2"), 3, {}, bad.arg(QStringLiteral("1,0-2"))},
        {QStringLiteral("1,a"), 3, {}, bad.arg(QStringLiteral("1,a"))}, // checked before printing
        {QStringLiteral("1-2-3"), 3, {}, bad.arg(QStringLiteral("1-2-3"))},
        {QStringLiteral("-"), 3, {}, bad.arg(QStringLiteral("-"))},
        {QStringLiteral("-3"), 3, {}, none},                            // as "5-"
        {QStringLiteral("1.5"), 3, {}, bad.arg(QStringLiteral("1.5"))},
        {QStringLiteral("99999999999999999999"), 3, {}, bad.arg(QStringLiteral("99999999999999999999"))},
    };
    for (const Case &c : cases) {
        QString error;
        // error stays empty whenever a list, even a partial one, is returned.
        const QList<int> got = PrintJob::parseSheetList(c.text, c.sheets, &error);
        EXPECT_EQ(got, c.expected) << s(c.text);
        EXPECT_EQ(s(error), s(c.message)) << s(c.text);
    }
}

TEST(PrintJobModes, EachModePrintsItsCellsAndLeavesTheTableAlone)
{
    TCell cell;
    buildOverlayForm(cell);
    // The flag is on the value "3层", so each mode's treatment of flagged cells can be told apart.
    cell.SetCellPrintHide(2, 2, 0, true);   // the clerk's own overlay flag on "3层"
    // Undo and modified state are cleared, so the final checks can catch any change made by
    // rendering.
    cell.DiscardUndo();
    cell.SetModified(false);
    const QByteArray before = cell.SaveToBuffer();
    const Book &book = cell.book();
    constexpr double dpi = 100;
    const QRect label = cellArea(book, 1, 1, dpi), value = cellArea(book, 2, 1, dpi);
    const QRect label2 = cellArea(book, 1, 2, dpi), value2 = cellArea(book, 2, 2, dpi);

    PrintJob job;
    job.sheets = {0};
    job.mode = PrintJob::All;
    // The same job object is reused below; fields set for one render carry over into the next
    // ones.
    QImage all = SheetPrinter::renderPage(book, 0, 0, dpi, &job);
    EXPECT_GT(inked(all, label), 20);
    EXPECT_GT(inked(all, value), 20);
    EXPECT_GT(inked(all, value2), 20) << "打印全部 prints cells the table hides";
    EXPECT_TRUE(reddish(all, label));

    // background stays false for all later modes. A pixel that passes reddish has qGray at most
    // about 167, under inked's 200, so a red label fill would otherwise count as ink.
    job.background = false;
    all = SheetPrinter::renderPage(book, 0, 0, dpi, &job);
    EXPECT_FALSE(reddish(all, label));

    job.mode = PrintJob::UserContent;
    const QImage user = SheetPrinter::renderPage(book, 0, 0, dpi, &job);
    // Read-only label cells print nothing in UserContent mode.
    EXPECT_EQ(inked(user, label), 0);
    EXPECT_EQ(inked(user, label2), 0);
    EXPECT_GT(inked(user, value), 20);
    EXPECT_GT(inked(user, value2), 20);
    // No lines: only the two values are inked anywhere on the page.
    const QRect wideValue = cellArea(book, 2, 1, dpi, 0.5), wideValue2 = cellArea(book, 2, 2, dpi, 0.5);
    // All ink on the page lies inside the two value cells, so no borders or other lines were
    // drawn.
    EXPECT_EQ(inked(user, user.rect()), inked(user, wideValue) + inked(user, wideValue2));

    job.mode = PrintJob::Cells;
    // Cells mode prints exactly the listed keys. The chosen cell is the flagged one, and it still
    // prints.
    job.cells = {PrintJob::key(2, 2)};
    const QImage chosen = SheetPrinter::renderPage(book, 0, 0, dpi, &job);
    EXPECT_EQ(inked(chosen, value), 0);
    EXPECT_GT(inked(chosen, value2), 20);
    EXPECT_EQ(inked(chosen, chosen.rect()), inked(chosen, wideValue2));

    // StoredFlags prints the whole form, labels included, except cells carrying the print-hide
    // flag.
    job.mode = PrintJob::StoredFlags;
    const QImage flagged = SheetPrinter::renderPage(book, 0, 0, dpi, &job);
    EXPECT_GT(inked(flagged, value), 20);
    EXPECT_GT(inked(flagged, label), 20);
    EXPECT_EQ(inked(flagged, value2), 0);

    // Rendering never touches the table: same bytes, no modified flag, no undo step.
    EXPECT_EQ(cell.SaveToBuffer(), before);
    EXPECT_FALSE(cell.IsModified());
    EXPECT_FALSE(cell.CanUndo());
}

TEST(PrintJobModes, InstructionSheetKeepsItsOwnSetup)
{
    TCell cell;
    buildOverlayForm(cell);
    // The label carries surrounding spaces, and the sheet is still recognised.
    cell.SetSheetLabel(0, QStringLiteral(" 填表说明 "));
    PrintJob job;
    job.sheets = {0};
    job.mode = PrintJob::UserContent;
    const QImage page = SheetPrinter::renderPage(cell.book(), 0, 0, 100, &job);
    // In UserContent mode a read-only label normally prints blank, as the test above shows; on
    // this sheet it still inks.
    EXPECT_GT(inked(page, cellArea(cell.book(), 1, 1, 100)), 20);
}

TEST(PrintSchemeFile, RoundTripAndForgivingRead)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("方案.prn"));
    const QList<QPoint> cells = {{3, 5}, {1, 1}, {4, 2}};
    ASSERT_TRUE(PrintScheme::write(file, cells));
    // The file keeps the given order and writes CRLF line ends.
    EXPECT_EQ(lumora::test::readAll(file), QByteArray("3;5\r\n1;1\r\n4;2\r\n"));
    PrintScheme::ReadResult r = PrintScheme::read(file, 10, 10);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.cells, cells);
    EXPECT_EQ(r.skipped, 0);

    // Lines that are not two numbers, or lie outside a 5x5 sheet (label row and column
    // included), are skipped and counted; repeats are taken once.
    r = PrintScheme::parse("2;3\nabc\n4\n;\n0;1\n5;1\n1;-2\n 2 ; 3 \n2;4;x\n99999999999;1\n", 5, 5);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.cells, (QList<QPoint>{{2, 3}, {2, 4}}));
    EXPECT_EQ(r.skipped, 7);
    EXPECT_EQ(s(PrintScheme::skippedMessage(r.skipped)),
              s(QStringLiteral("方案中有7行无法识别或超出表格范围,已忽略。")));

    // One byte over 1 MiB is refused with an error text, without the cells being read.
    const QString big = dir.write(QStringLiteral("big.prn"), QByteArray(1024 * 1024 + 1, '1'));
    r = PrintScheme::read(big, 10, 10);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    r = PrintScheme::read(dir.file(QStringLiteral("missing.prn")), 10, 10);
    EXPECT_FALSE(r.ok);
}

TEST(PrintOutputRun, WritesTheFileOnlyWhenFinished)
{
    TempDir dir;
    TCell cell;
    buildOverlayForm(cell);
    PrintJob job;
    // Sheet 0 is listed twice and each listing has 2 copies, which gives 4 pages per book, so 3
    // books make 12.
    job.sheets = {0, 0};
    job.copies = 2;

    const QString pdf = dir.file(QStringLiteral("批量.pdf"));
    {
        PrintOutput out;
        ASSERT_TRUE(out.openPdf(pdf, QStringLiteral("批量")));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(out.addBook(cell.book(), job));
        EXPECT_EQ(out.pageCount(), 12);
        EXPECT_EQ(out.booksAdded(), 3);
        EXPECT_FALSE(QFile::exists(pdf)) << "the file appears only when the run finishes";
        QString error;
        ASSERT_TRUE(out.finish(&error)) << s(error);
    }
    const QByteArray written = lumora::test::readAll(pdf);
    ASSERT_TRUE(written.startsWith("%PDF"));
    // "/Type /Page" followed by a newline, carriage return or space counts page objects and
    // excludes "/Type /Pages" of the page tree.
    EXPECT_EQ(written.count("/Type /Page\n") + written.count("/Type /Page\r")
                  + written.count("/Type /Page "),
              12);

    // Stopped after two books: no new file, the old one untouched, no stray temporary file.
    {
        PrintOutput out;
        ASSERT_TRUE(out.openPdf(pdf, QStringLiteral("批量")));
        ASSERT_TRUE(out.addBook(cell.book(), job));
        ASSERT_TRUE(out.addBook(cell.book(), job));
        // After abort, adding is refused and finish fails with a message.
        out.abort();
        EXPECT_FALSE(out.addBook(cell.book(), job));
        QString error;
        EXPECT_FALSE(out.finish(&error));
        EXPECT_FALSE(error.isEmpty());
    }
    // The earlier file keeps its bytes, and the directory holds no leftover file beside it.
    EXPECT_EQ(lumora::test::readAll(pdf), written);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("批量.pdf")});

    // A run dropped without finishing (an exception, a closed window) leaves nothing either.
    const QString other = dir.file(QStringLiteral("other.pdf"));
    {
        PrintOutput out;
        ASSERT_TRUE(out.openPdf(other, QStringLiteral("x")));
        ASSERT_TRUE(out.addBook(cell.book(), job));
    }
    EXPECT_FALSE(QFile::exists(other));

    // Nothing to print: refused, no file.
    {
        PrintOutput out;
        ASSERT_TRUE(out.openPdf(other, QStringLiteral("x")));
        PrintJob empty;
        // The form has no sheet 7, so the book is accepted but adds no pages, and finish refuses
        // an empty run.
        empty.sheets = {7};
        EXPECT_TRUE(out.addBook(cell.book(), empty));
        EXPECT_FALSE(out.finish());
    }
    EXPECT_FALSE(QFile::exists(other));
}
