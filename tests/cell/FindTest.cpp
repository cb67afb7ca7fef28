// Find and replace in the document.
#include "cell/TCell.h"

#include <gtest/gtest.h>

using namespace lumora::cell;

namespace {

// Two sheets: "Abc" and "abc def" on sheet 0, a number, a formula, a read-only cell, a merge.
void fill(TCell &c)
{
    // Inserts one sheet at index 1, giving the two sheets the cases search. The calls below take
    // column, row, then sheet, as the expected "sheet:col,row" strings confirm.
    c.InsertSheet(1, 1);
    c.SetCellString(2, 1, 0, QStringLiteral("Abc"));
    c.SetCellString(1, 2, 0, QStringLiteral("abc def"));
    c.SetCellString(3, 2, 0, QStringLiteral("xabcx"));
    // FindAll still reports this read-only cell (0:3,2 in the first case), but ReplaceAll and
    // ReplaceIn leave it alone.
    c.SetCellInput(3, 2, 0, InputReadOnly);
    c.SetCellDouble(1, 3, 0, 123.5);
    // A3 holds 123.5, so this formula shows 124.5, which the whole-cell "124.5" case finds by its
    // shown value.
    c.SetFormula(2, 3, 0, QStringLiteral("A3+1"));
    c.SetCellString(1, 1, 1, QStringLiteral("abc"));
    c.SetCellString(2, 4, 0, QStringLiteral("abc hidden"));
    // Merging columns 1 to 2 of row 4 covers (2,4,0). No expected list contains 0:2,4, so the
    // covered "abc hidden" is never reported.
    c.MergeCells(1, 4, 2, 4, 0);
}

// Renders the hits as "sheet:col,row" joined by spaces, in the order FindAll returns them, so the
// expected strings also fix the search order. No hits give an empty string.
QString places(const QList<FoundCell> &found)
{
    QStringList out;
    for (const FoundCell &f : found)
        out.append(QStringLiteral("%1:%2,%3").arg(f.sheet).arg(f.col).arg(f.row));
    return out.join(u' ');
}

} // namespace

TEST(CellFind, FindAllOptions)
{
    TCell c;
    fill(c);
    struct Case { FindOptions o; QString expected; };
    auto opt = [](const QString &text, bool mc, bool whole, bool all, bool cols, bool formulas) {
        FindOptions o;
        o.text = text;
        o.matchCase = mc;
        o.wholeCell = whole;
        o.allSheets = all;
        o.byColumns = cols;
        o.inFormulas = formulas;
        return o;
    };
    // The default order goes by rows: row 1 before row 2 on sheet 0, then later sheets when
    // allSheets is set. byColumns walks column 1 (0:1,2) before column 2 (0:2,1). Formula text
    // matches only with inFormulas, and an empty search text finds nothing even across all sheets.
    const std::vector<Case> cases = {
        {opt(QStringLiteral("abc"), false, false, false, false, false),
         QStringLiteral("0:2,1 0:1,2 0:3,2")},
        {opt(QStringLiteral("abc"), true, false, false, false, false),
         QStringLiteral("0:1,2 0:3,2")},
        {opt(QStringLiteral("abc"), false, true, false, false, false), QStringLiteral("0:2,1")},
        {opt(QStringLiteral("abc"), false, false, true, false, false),
         QStringLiteral("0:2,1 0:1,2 0:3,2 1:1,1")},
        {opt(QStringLiteral("abc"), false, false, false, true, false),
         QStringLiteral("0:1,2 0:2,1 0:3,2")},
        {opt(QStringLiteral("124.5"), false, true, false, false, false), QStringLiteral("0:2,3")},
        {opt(QStringLiteral("A3"), false, false, false, false, true), QStringLiteral("0:2,3")},
        {opt(QStringLiteral("A3"), false, false, false, false, false), QString()},
        {opt(QString(), false, false, true, false, false), QString()},
    };
    for (const Case &k : cases) {
        // The cases have no names, so each failure is tagged with its expected string.
        SCOPED_TRACE(k.expected.toStdString());
        EXPECT_EQ(places(c.FindAll(k.o)), k.expected);
    }
}

TEST(CellFind, ReplaceSkipsReadOnlyCellsAndProtectedSheetsInOneStep)
{
    TCell c;
    fill(c);
    c.SetCellString(1, 1, 1, QStringLiteral("abc"));
    c.InsertSheet(2, 1);
    c.SetCellString(1, 1, 2, QStringLiteral("abc"));
    // Sheet 2 is protected, so ReplaceAll skips its "abc" and ReplaceIn rejects it.
    c.ProtectSheet(2, QStringLiteral("p"));
    // Emptying the history first makes the coming ReplaceAll the only step. One Undo must then
    // restore the snapshot and leave nothing to undo.
    c.DiscardUndo();
    const Book before = c.book();
    FindOptions o;
    o.text = QStringLiteral("ABC");
    o.allSheets = true;
    // "ABC" matches without regard to case, and three cells change: (2,1,0), (1,2,0) and (1,1,1).
    // Only the matched part is replaced, so "abc def" keeps its " def".
    EXPECT_EQ(c.ReplaceAll(o, QStringLiteral("甲")), 3);
    EXPECT_EQ(c.GetCellString(2, 1, 0), QStringLiteral("甲"));
    EXPECT_EQ(c.GetCellString(1, 2, 0), QStringLiteral("甲 def"));
    EXPECT_EQ(c.GetCellString(3, 2, 0), QStringLiteral("xabcx"));
    EXPECT_EQ(c.GetCellString(1, 1, 1), QStringLiteral("甲"));
    EXPECT_EQ(c.GetCellString(1, 1, 2), QStringLiteral("abc"));
    c.Undo();
    EXPECT_TRUE(c.book() == before);
    EXPECT_FALSE(c.CanUndo());

    // One cell; a number stays a number; a formula is replaced in the formula and recomputed.
    EXPECT_FALSE(c.ReplaceIn(FoundCell{0, 3, 2}, o, QStringLiteral("x")));
    // FoundCell fields are sheet, column, row. This call targets the protected sheet 2; the one
    // before it targets the read-only cell.
    EXPECT_FALSE(c.ReplaceIn(FoundCell{2, 1, 1}, o, QStringLiteral("x")));
    EXPECT_TRUE(c.ReplaceIn(FoundCell{0, 2, 1}, o, QStringLiteral("x")));
    FindOptions n;
    n.text = QStringLiteral("123");
    // Only the number 123.5 contains "123". It becomes 9.5 and still reads back as a double.
    EXPECT_EQ(c.ReplaceAll(n, QStringLiteral("9")), 1);
    EXPECT_EQ(c.GetCellDouble(1, 3, 0), 9.5);
    EXPECT_EQ(c.GetCellString(2, 3, 0), QStringLiteral("124.5"));  // formula value untouched
    FindOptions f;
    f.text = QStringLiteral("+1");
    f.inFormulas = true;
    EXPECT_EQ(c.ReplaceAll(f, QStringLiteral("*2")), 1);
    EXPECT_EQ(c.GetFormula(2, 3, 0), QStringLiteral("A3*2"));
    // The edited formula is recomputed against the current A3: 9.5 * 2 = 19.
    EXPECT_EQ(c.GetCellDouble(2, 3, 0), 19.0);
    // Whole cells.
    FindOptions w;
    w.text = QStringLiteral("x");
    w.wholeCell = true;
    // With wholeCell only B1 matches, which ReplaceIn set to "x". "xabcx" merely contains "x" and
    // is read-only anyway.
    EXPECT_EQ(c.ReplaceAll(w, QStringLiteral("y")), 1);
    EXPECT_EQ(c.GetCellString(2, 1, 0), QStringLiteral("y"));
}
