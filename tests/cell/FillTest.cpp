// Fill, series and fill across sheets.
#include "cell/TCell.h"

#include <gtest/gtest.h>

using namespace lumora::cell;

namespace {

// A 5 × 5 sheet area with the selection set.
void select(TCell &c, int col1, int row1, int col2, int row2)
{
    // Only sets the selection; Fill and FillBetweenSheet act on it.
    c.SetSelectRange(col1, row1, col2, row2);
}

// Joins cells of sheet 0 with commas and rows with "|", so a 3 × 3 grid reads like
// "a,b,c|a,b,c|a,b,c".
QString grid(const TCell &c, int col1, int row1, int col2, int row2)
{
    QStringList rows;
    for (int r = row1; r <= row2; ++r) {
        QStringList cells;
        for (int col = col1; col <= col2; ++col)
            cells.append(c.GetCellString(col, r, 0));
        rows.append(cells.join(u','));
    }
    return rows.join(u'|');
}

} // namespace

// Each copy option takes its source from the right edge of the selection, copies value and
// look, skips read-only cells and is one undo step.
TEST(CellFill, CopyOptions)
{
    struct Case { int option; QString expected; };
    // Traces on the letters a to i, laid out row by row: 1 copies the top row down, 2 the left
    // column right, 4 the bottom row up, 8 the right column left, and 16 the top-left cell
    // everywhere.
    const std::vector<Case> cases = {
        {1, QStringLiteral("a,b,c|a,b,c|a,b,c")},
        {2, QStringLiteral("a,a,a|d,d,d|g,g,g")},
        {4, QStringLiteral("g,h,i|g,h,i|g,h,i")},
        {8, QStringLiteral("c,c,c|f,f,f|i,i,i")},
        {16, QStringLiteral("a,a,a|a,a,a|a,a,a")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.option);
        TCell c;
        const char *letters = "abcdefghi";
        for (int i = 0; i < 9; ++i)
            c.SetCellString(1 + i % 3, 1 + i / 3, 0, QString(QChar::fromLatin1(letters[i])));
        c.SetCellFontStyle(1, 1, 0, FontBold);
        c.DiscardUndo();
        const Book before = c.book();
        select(c, 1, 1, 3, 3);
        EXPECT_EQ(c.Fill(k.option), 1);
        EXPECT_EQ(grid(c, 1, 1, 3, 3), k.expected);
        // Bold was set only on (1,1), so only the options whose source includes it are checked, at
        // (3,1) for option 2 and at (1,3) otherwise.
        if (k.option == 1 || k.option == 2 || k.option == 16)
            EXPECT_EQ(c.GetCellFontStyle(k.option == 2 ? 3 : 1, k.option == 2 ? 1 : 3, 0),
                      FontBold);
        c.Undo();
        // One Undo must restore the copied Book and leave nothing else to undo.
        EXPECT_TRUE(c.book() == before);
        EXPECT_FALSE(c.CanUndo());
    }
}

TEST(CellFill, SkipsReadOnlyAndCoveredCellsAndMovesFormulas)
{
    TCell c;
    c.SetCellDouble(1, 1, 0, 5);
    c.SetCellString(2, 1, 0, QStringLiteral("x"));
    c.SetFormula(2, 1, 0, QStringLiteral("A1*2+$A$1"));
    c.SetCellString(1, 3, 0, QStringLiteral("keep"));
    c.SetCellInput(1, 3, 0, InputReadOnly);
    c.MergeCells(1, 4, 2, 4, 0);
    select(c, 1, 1, 2, 5);
    // Option 1 copies row 1 down columns 1 and 2. The read-only cell (1,3) keeps "keep", and the
    // merge (1,4)-(2,4) receives the value only in its top-left cell.
    ASSERT_EQ(c.Fill(1), 1);
    EXPECT_EQ(c.GetCellString(1, 3, 0), QStringLiteral("keep"));
    EXPECT_EQ(c.GetCellString(1, 2, 0), QStringLiteral("5"));
    // The covered cell of the merge stays empty; its top-left cell is filled.
    EXPECT_EQ(c.GetCellString(2, 4, 0), QString());
    EXPECT_EQ(c.GetCellString(1, 4, 0), QStringLiteral("5"));
    // Relative parts move with the row, "$" parts stay; the values are computed.
    EXPECT_EQ(c.GetFormula(2, 2, 0), QStringLiteral("A2*2+$A$1"));
    // Worked example: the formula moved to row 2 is A2*2+$A$1, where A2 now holds the copied 5, so
    // 5 × 2 + 5 = 15.
    EXPECT_EQ(c.GetCellDouble(2, 2, 0), 15.0);
    EXPECT_EQ(c.GetFormula(2, 5, 0), QStringLiteral("A5*2+$A$1"));
}

TEST(CellFill, NothingForEmptyOrSingleSelectionBadOptionOrProtectedSheet)
{
    TCell c;
    c.SetCellString(1, 1, 0, QStringLiteral("a"));
    c.DiscardUndo();
    select(c, 1, 1, 1, 1);
    // A one-cell selection has nothing to fill.
    EXPECT_EQ(c.Fill(16), 0);
    select(c, 1, 1, 1, 3);
    // Only the listed single options are accepted: 0, the combination 3, 128 and -1 all return 0.
    for (int option : {0, 3, 128, -1})
        EXPECT_EQ(c.Fill(option), 0);
    c.ProtectSheet(0, QStringLiteral("pw"));
    c.DiscardUndo();
    EXPECT_EQ(c.Fill(1), 0);
    EXPECT_FALSE(c.CanUndo());
    // Nothing to change: no step.
    c.UnProtectSheet(0, QStringLiteral("pw"));
    c.DiscardUndo();
    select(c, 2, 1, 2, 3);
    // Column 2 rows 1 to 3 is empty, so the fill would change nothing and returns 0 without a
    // step.
    EXPECT_EQ(c.Fill(1), 0);
    EXPECT_FALSE(c.CanUndo());
}

// A selection past what one command may write is refused with a message, nothing changed.
TEST(CellFill, HugeSelectionIsRefusedWithAMessage)
{
    TCell c;
    c.SetCols(4096, 0);
    c.SetRows(65536, 0);
    c.SetCellString(1, 1, 0, QStringLiteral("a"));
    c.DiscardUndo();
    // About 268 million cells are refused, with LastError set and no step made; FillSerial over
    // the same range also returns 0.
    select(c, 1, 1, 4095, 65535);
    EXPECT_EQ(c.Fill(1), 0);
    EXPECT_FALSE(c.LastError().isEmpty());
    EXPECT_FALSE(c.CanUndo());
    EXPECT_EQ(c.FillSerial(1, 1, 4095, 65535, 0, 0, 0, 1, 0, false), 0);
    // A column of the whole height is fine.
    select(c, 1, 1, 1, 65535);
    EXPECT_EQ(c.Fill(1), 1);
    EXPECT_EQ(c.GetCellString(1, 65535, 0), QStringLiteral("a"));
}

TEST(CellFill, SeriesFromTheFirstNumbers)
{
    struct Case { int option; double a; QString b; QString expected; };
    // Option 32 adds and 64 multiplies. With one start value, the step is 1 and the ratio 2, as 3,
    // 6, 12 shows. A second value sets the step to b − a (4 − 1 = 3) or the ratio to b / a (6 / 2
    // = 3).
    const std::vector<Case> cases = {
        {32, 1, QString(), QStringLiteral("1,2,3,4,5")},
        {32, 1, QStringLiteral("4"), QStringLiteral("1,4,7,10,13")},
        {32, 10, QStringLiteral("8"), QStringLiteral("10,8,6,4,2")},
        {64, 3, QString(), QStringLiteral("3,6,12,24,48")},
        {64, 2, QStringLiteral("6"), QStringLiteral("2,6,18,54,162")},
        {32, 1.5, QStringLiteral("2"), QStringLiteral("1.5,2,2.5,3,3.5")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.expected.toStdString());
        TCell c;
        c.SetCellDouble(1, 1, 0, k.a);
        // The second value is typed as text, and the series still reads it as a number.
        if (!k.b.isEmpty())
            c.SetCellString(1, 2, 0, k.b);
        // A column selection runs down; a one-row selection runs along the row.
        select(c, 1, 1, 1, 5);
        ASSERT_EQ(c.Fill(k.option), 1);
        QStringList down;
        for (int r = 1; r <= 5; ++r)
            down.append(c.GetCellString(1, r, 0));
        EXPECT_EQ(down.join(u','), k.expected);
        TCell row;
        row.SetCellDouble(1, 1, 0, k.a);
        if (!k.b.isEmpty())
            row.SetCellString(2, 1, 0, k.b);
        select(row, 1, 1, 5, 1);
        ASSERT_EQ(row.Fill(k.option), 1);
        EXPECT_EQ(grid(row, 1, 1, 5, 1), k.expected);
    }
    // A text start is no series; a geometric series of 0 has no ratio.
    TCell c;
    c.SetCellString(1, 1, 0, QStringLiteral("abc"));
    c.SetCellDouble(2, 1, 0, 0);
    select(c, 1, 1, 1, 4);
    // Both refusals return 0, and the geometric one writes nothing below the 0.
    EXPECT_EQ(c.Fill(32), 0);
    select(c, 2, 1, 2, 4);
    EXPECT_EQ(c.Fill(64), 0);
    EXPECT_EQ(c.GetCellString(2, 2, 0), QString());
}

TEST(CellFill, FillSerialTypesAndStop)
{
    struct Case
    {
        int type;
        QString start;
        double step;
        bool hasStop;
        double stop;
        QString expected;
        int written;
    };
    // written counts the cells filled after the start: rows 3 to 7 give 5. With a stop, 1, 3, 5
    // ends because 7 > 6, giving 2 written; 10, 7, 4 ends because 1 < 3. Type 1 ends at 81 because
    // 243 > 100. Type 2 steps by days across 2024-02-29 and the year end, keeping the typed date
    // style. Type 3 ignores the step of 99 and counts by 1.
    const std::vector<Case> cases = {
        {0, QStringLiteral("1"), 2, false, 0, QStringLiteral("1,3,5,7,9,11"), 5},
        {0, QStringLiteral("1"), 2, true, 6, QStringLiteral("1,3,5,,,"), 2},
        {0, QStringLiteral("10"), -3, true, 3, QStringLiteral("10,7,4,,,"), 2},
        {1, QStringLiteral("1"), 3, true, 100, QStringLiteral("1,3,9,27,81,"), 4},
        {2, QStringLiteral("2024-02-27"), 1, false, 0,
         QStringLiteral("2024-02-27,2024-02-28,2024-02-29,2024-03-01,2024-03-02,2024-03-03"), 5},
        {2, QStringLiteral("2024年12月30日"), 1, false, 0,
         QStringLiteral("2024年12月30日,2024年12月31日,2025年1月1日,2025年1月2日,2025年1月3日,2025年1月4日"),
         5},
        {3, QStringLiteral("5"), 99, false, 0, QStringLiteral("5,6,7,8,9,10"), 5},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.expected.toStdString());
        TCell c;
        c.SetCellString(2, 2, 0, k.start);
        // Short starts are stored as numbers as well; the date texts stay text.
        if (k.start.size() < 4)
            c.SetCellDouble(2, 2, 0, k.start.toDouble());
        c.DiscardUndo();
        EXPECT_EQ(c.FillSerial(2, 2, 2, 7, 0, 0, k.type, k.step, k.stop, k.hasStop), k.written);
        QStringList down;
        for (int r = 2; r <= 7; ++r)
            down.append(c.GetCellString(2, r, 0));
        EXPECT_EQ(down.join(u','), k.expected);
        c.Undo();
        EXPECT_FALSE(c.CanUndo());
    }
    // A date series of day numbers shows as dates when the first cell does.
    TCell d;
    d.SetCellDouble(1, 1, 0, 45000);  // 2023-03-15
    d.SetCellNumType(1, 1, 0, 6);
    // 45000 + 2 × 7 = 45014, and the third cell inherits kind 6 from the first, so it shows as a
    // date.
    EXPECT_EQ(d.FillSerial(1, 1, 3, 1, 0, 1, 2, 7, 0, false), 2);
    EXPECT_EQ(d.GetCellString2(3, 1, 0), QStringLiteral("2023-03-29"));
    // Bad arguments and counts past the bounds do nothing or are clipped to the sheet.
    EXPECT_EQ(d.FillSerial(1, 1, 3, 1, 0, 2, 0, 1, 0, false), 0);
    EXPECT_EQ(d.FillSerial(1, 1, 3, 1, 0, 1, 4, 1, 0, false), 0);
    EXPECT_EQ(d.FillSerial(1, 1, 3, 1, 5, 1, 0, 1, 0, false), 0);
    EXPECT_EQ(d.FillSerial(1, 1, 3, 1, 0, 1, 0, std::numeric_limits<double>::infinity(), 0,
                           false), 0);
    // The end column 1 << 30 is clipped to the last column, so the columns from 2 to GetCols − 1
    // are written, GetCols − 2 in all.
    EXPECT_EQ(d.FillSerial(1, 1, 1 << 30, 1, 0, 1, 0, 1, 0, false), d.GetCols(0) - 2);
    // A geometric series that overflows stops there.
    TCell g;
    g.SetCols(300, 0);
    g.SetCellDouble(1, 1, 0, 1e200);
    // 1e200 × 1e50 = 1e250 and × 1e50 again = 1e300, but the next product exceeds the double
    // range, so at most two cells are written.
    EXPECT_LT(g.FillSerial(1, 1, 299, 1, 0, 1, 1, 1e50, 0, false), 3);
}

TEST(CellFill, BetweenSheetsCopiesValuesFormulasAndLooks)
{
    TCell c;
    c.InsertSheet(1, 2);
    c.SetCellString(1, 1, 0, QStringLiteral("头"));
    c.SetCellFontStyle(1, 1, 0, FontBold);
    c.SetCellDouble(2, 1, 0, 2);
    c.SetFormula(3, 1, 0, QStringLiteral("B1*3"));
    c.SetCellString(1, 1, 1, QStringLiteral("只读"));
    c.SetCellInput(1, 1, 1, InputReadOnly);
    c.ProtectSheet(2, QString());
    c.DiscardUndo();
    c.SetSelectRange(1, 1, 3, 1);
    // The selection on sheet 0 is copied to the other sheets. The read-only cell on sheet 1 keeps
    // its text, the formula is recomputed there as 2 × 3 = 6, and the protected sheet 2 is left
    // empty.
    ASSERT_EQ(c.FillBetweenSheet(), 1);
    EXPECT_EQ(c.GetCellString(1, 1, 1), QStringLiteral("只读"));
    EXPECT_EQ(c.GetCellDouble(2, 1, 1), 2.0);
    EXPECT_EQ(c.GetFormula(3, 1, 1), QStringLiteral("B1*3"));
    EXPECT_EQ(c.GetCellDouble(3, 1, 1), 6.0);
    EXPECT_EQ(c.GetCellString(2, 1, 2), QString());  // protected
    c.Undo();
    EXPECT_EQ(c.GetCellString(2, 1, 1), QString());
    EXPECT_FALSE(c.CanUndo());
    TCell one;
    // A book with a single sheet has no other sheet to fill, so the call returns 0.
    EXPECT_EQ(one.FillBetweenSheet(), 0);
}
