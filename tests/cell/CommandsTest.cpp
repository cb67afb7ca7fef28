// Border erasing, sheet moves, background pictures, formula errors, "$" markers and number kinds.
#include "cell/TCell.h"
#include "cell/model/NumberFormat.h"

#include <gtest/gtest.h>

using namespace lumora::cell;

namespace {

// Four sides of a cell as "LTRB" style digits.
QString sides(const TCell &c, int col, int row)
{
    // Builds one digit per side index 0 to 3 on sheet 0. For example, a cell drawn with 2 on every
    // side reads "2222" and a cleared one reads "0000".
    QString out;
    for (int s = 0; s < 4; ++s)
        out += QString::number(c.GetCellBorder(col, row, 0, s));
    return out;
}

} // namespace

// Each case draws the same lines, clears the block (2,2)-(4,4) with one type, and checks a corner,
// the centre, a left neighbour and a top neighbour. Types 0 to 5 change only sides and leave both
// diagonals at 3; types 6 and 7 clear only the up or the down diagonal. Worked example: for type 0
// the left neighbour reads "2202", because its side 2 is the block's left edge and is cleared with
// it.
TEST(CellCommands, ClearGridLineTypes)
{
    // A 3 × 3 block (2,2)-(4,4) with every line drawn, diagonals too; its neighbours share the
    // outer lines. Erasing acts on the block; lines kept by the neighbours go with it.
    struct Case { int type; QString corner, centre, leftNeighbour, topNeighbour; int diagUp, diagDown; };
    const std::vector<Case> cases = {
        {0, QStringLiteral("0000"), QStringLiteral("0000"), QStringLiteral("2202"),
         QStringLiteral("2220"), 3, 3},
        {1, QStringLiteral("0022"), QStringLiteral("2222"), QStringLiteral("2202"),
         QStringLiteral("2220"), 3, 3},
        {2, QStringLiteral("0202"), QStringLiteral("0202"), QStringLiteral("2202"),
         QStringLiteral("2222"), 3, 3},
        {3, QStringLiteral("2202"), QStringLiteral("0202"), QStringLiteral("2222"),
         QStringLiteral("2222"), 3, 3},
        {4, QStringLiteral("2020"), QStringLiteral("2020"), QStringLiteral("2222"),
         QStringLiteral("2220"), 3, 3},
        {5, QStringLiteral("2220"), QStringLiteral("2020"), QStringLiteral("2222"),
         QStringLiteral("2222"), 3, 3},
        {6, QStringLiteral("2222"), QStringLiteral("2222"), QStringLiteral("2222"),
         QStringLiteral("2222"), 0, 3},
        {7, QStringLiteral("2222"), QStringLiteral("2222"), QStringLiteral("2222"),
         QStringLiteral("2222"), 3, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.type);
        TCell c;
        // These three draws are what make the table's 2 on sides and 3 on diagonals; the outer 5 ×
        // 5 draw gives the neighbours shared lines with the block.
        c.DrawGridLine(1, 1, 5, 5, 4, 2, -1);
        c.DrawGridLine(2, 2, 4, 4, 6, 3, -1);
        c.DrawGridLine(2, 2, 4, 4, 7, 3, -1);
        // With the history discarded, the clear is the only step, so one Undo must restore the
        // copy taken after this and leave CanUndo false.
        c.DiscardUndo();
        const Book before = c.book();
        c.ClearGridLine(2, 2, 4, 4, k.type);
        EXPECT_EQ(sides(c, 2, 2), k.corner);
        EXPECT_EQ(sides(c, 3, 3), k.centre);
        EXPECT_EQ(sides(c, 1, 3), k.leftNeighbour);
        EXPECT_EQ(sides(c, 3, 1), k.topNeighbour);
        EXPECT_EQ(c.GetCellDiagonal(3, 3, 0, DiagonalUp), k.diagUp);
        EXPECT_EQ(c.GetCellDiagonal(3, 3, 0, DiagonalDown), k.diagDown);
        c.Undo();
        EXPECT_TRUE(c.book() == before);
        EXPECT_FALSE(c.CanUndo());
    }
    TCell c;
    c.DiscardUndo();
    // Type 8, beyond the table's 0 to 7, and type 0 on a sheet with nothing drawn both leave no
    // undo step.
    c.ClearGridLine(1, 1, 3, 3, 8);
    c.ClearGridLine(1, 1, 3, 3, 0);  // nothing drawn: no step
    EXPECT_FALSE(c.CanUndo());
}

TEST(CellCommands, LabelAndGridStates)
{
    TCell c;
    // A new TCell has one sheet, so the query for sheet 1 below is out of range and returns the
    // neutral 0.
    EXPECT_TRUE(c.GetGridLineState(0));
    EXPECT_EQ(c.GetTopLabelState(0), 1);
    c.ShowGridLine(false, 0);
    c.ShowLabelCol(false, 0);
    EXPECT_FALSE(c.GetGridLineState(0));
    EXPECT_EQ(c.GetSideLabelState(0), 0);
    EXPECT_EQ(c.GetTopLabelState(1), 0);
}

TEST(CellCommands, MoveSheetKeepsTheCurrentSheet)
{
    struct Case { int from, to, current, expectedCurrent; QString order; };
    // Worked example: in {3, 0, 0, 1}, current sheet A starts at index 0, and moving D to the
    // front pushes A to 1, so the current index follows the sheet. In {1, 3, 0, 0} nothing crosses
    // index 0, so it stays.
    const std::vector<Case> cases = {
        {0, 3, 0, 3, QStringLiteral("B,C,D,A")}, {3, 0, 0, 1, QStringLiteral("D,A,B,C")},
        {1, 2, 2, 1, QStringLiteral("A,C,B,D")}, {2, 0, 1, 2, QStringLiteral("C,A,B,D")},
        {1, 3, 0, 0, QStringLiteral("A,C,D,B")},
    };
    for (const Case &k : cases) {
        TCell c;
        // Three sheets are added after the single default sheet, giving four, labelled A to D
        // below.
        c.InsertSheet(1, 3);
        for (int i = 0; i < 4; ++i)
            c.SetSheetLabel(i, QString(QChar(u'A' + i)));
        c.SetCurSheet(k.current);
        c.DiscardUndo();
        ASSERT_EQ(c.MoveSheet(k.from, k.to), 1);
        QStringList order;
        for (int i = 0; i < 4; ++i)
            order.append(c.GetSheetLabel(i));
        EXPECT_EQ(order.join(u','), k.order);
        EXPECT_EQ(c.GetCurSheet(), k.expectedCurrent);
        // One Undo must restore the whole order, checked by A being back at index 0.
        c.Undo();
        EXPECT_EQ(c.GetSheetLabel(0), QStringLiteral("A"));
    }
    TCell c;
    // With one sheet, moving to the same index, to index 1 or from -1 all return 0.
    EXPECT_EQ(c.MoveSheet(0, 0), 0);
    EXPECT_EQ(c.MoveSheet(0, 1), 0);
    EXPECT_EQ(c.MoveSheet(-1, 0), 0);
}

TEST(CellCommands, BackgroundPictureIsStoredWithTheSheet)
{
    TCell c;
    // -1 means the sheet has no background picture.
    EXPECT_EQ(c.GetGridBackImage(0), -1);
    EXPECT_EQ(c.SetGridBackImage(0, 0), 0);  // no such image
    const int image = c.AddImageData(QByteArray("picture bytes"));
    ASSERT_EQ(c.SetGridBackImage(0, image), 1);
    EXPECT_EQ(c.GetGridBackImage(0), image);
    EXPECT_EQ(c.SetGridBackImage(1, image), 0);
    TCell again;
    // The index must survive a save and reload, and the reloaded Book must compare equal.
    ASSERT_GT(again.ReadFromBuffer(c.SaveToBuffer()), 0);
    EXPECT_EQ(again.GetGridBackImage(0), image);
    EXPECT_TRUE(again.book() == c.book());
    // Without a background picture the key is not written at all.
    TCell plain;
    EXPECT_FALSE(plain.SaveToBuffer().contains("backImage"));
    // A damaged index is refused by the reader.
    QByteArray bad = c.SaveToBuffer();
    // The key "backImage" is nine characters long, so at points at the first byte after it. The
    // ASSERT checks the expected byte before it is overwritten.
    const qsizetype at = bad.indexOf("backImage") + 9;
    ASSERT_EQ(bad.at(at), '\x00');
    bad[at] = '\x3a';  // a negative integer with a four-byte length follows: truncated
    TCell other;
    EXPECT_LE(other.ReadFromBuffer(bad), 0);
    // The last step undone is SetGridBackImage, so the sheet returns to having no picture.
    c.Undo();
    EXPECT_EQ(c.GetGridBackImage(0), -1);
}

TEST(CellCommands, FormulaErrorsListsEveryErrorCell)
{
    TCell c;
    c.InsertSheet(1, 1);
    c.SetCellDouble(1, 1, 0, 1);
    // Trace: after row 1 of sheet 0 is deleted, B2 moves to (2,1) and C3 to (3,2), and both lost
    // their A1, so both show #REF!. C3's division by zero is reported as #REF!, not as a division
    // error. On sheet 1, A1 and B1 refer to each other, and C1 adds 1 to text.
    c.SetFormula(2, 2, 0, QStringLiteral("A1+1"));
    c.SetFormula(3, 3, 0, QStringLiteral("A1/0"));
    c.SetFormula(1, 1, 1, QStringLiteral("B1"));
    c.SetFormula(2, 1, 1, QStringLiteral("A1"));
    c.SetFormula(3, 1, 1, QStringLiteral("\"x\"+1"));
    c.CalculateAll();
    // Errors already exist before the deletion, from the cycle, the text sum and the division.
    EXPECT_TRUE(c.FormulaErrors().isEmpty() == false);
    c.DeleteRow(1, 1, 0);  // B2 read A1, now deleted: #REF!
    c.CalculateAll();
    QStringList listed;
    for (const auto &[at, text] : c.FormulaErrors())
        listed.append(QStringLiteral("%1:%2,%3 %4").arg(at.sheet).arg(at.col).arg(at.row).arg(text));
    EXPECT_EQ(listed.join(u'|'),
              QStringLiteral("0:2,1 #REF!|0:3,2 #REF!|1:1,1 #CIRCULAR!|1:2,1 #CIRCULAR!|1:3,1 #VALUE!"));
    TCell clean;
    clean.SetFormula(1, 1, 0, QStringLiteral("1+1"));
    clean.CalculateAll();
    EXPECT_TRUE(clean.FormulaErrors().isEmpty());
}

TEST(CellCommands, DollarMarkersSurviveRowAndColumnEdits)
{
    // Each formula sits at (8,20), H20. Every start lies before both, so the formula cell itself
    // shifts by count, which the position arithmetic after the edit follows.
    struct Case { QString formula; int op; int start, count; QString expected; };
    // op 0 insert rows, 1 delete rows, 2 insert columns, 3 delete columns
    const std::vector<Case> cases = {
        {QStringLiteral("$B$3+B3"), 0, 2, 2, QStringLiteral("$B$5+B5")},
        {QStringLiteral("$B$3+B$3+$B3"), 2, 1, 1, QStringLiteral("$C$3+C$3+$C3")},
        {QStringLiteral("SUM($B$3:C$9)"), 1, 4, 2, QStringLiteral("SUM($B$3:C$7)")},
        {QStringLiteral("$C$3*2"), 3, 1, 1, QStringLiteral("$B$3*2")},
        {QStringLiteral("$B$3"), 3, 2, 1, QStringLiteral("#REF!")},
        {QStringLiteral("SUM(C$9:$B$3)"), 0, 1, 1, QStringLiteral("SUM($B$4:C$10)")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.formula.toStdString());
        TCell c;
        // Thirty rows ensure row 20 exists and leave room for the insertions.
        c.SetRows(30, 0);
        c.SetFormula(8, 20, 0, k.formula);
        switch (k.op) {
        case 0: c.InsertRow(k.start, k.count, 0); break;
        case 1: c.DeleteRow(k.start, k.count, 0); break;
        case 2: c.InsertCol(k.start, k.count, 0); break;
        default: c.DeleteCol(k.start, k.count, 0); break;
        }
        int col = 8, row = 20;
        if (k.op == 0) row += k.count;
        if (k.op == 1) row -= k.count;
        if (k.op == 2) col += k.count;
        if (k.op == 3) col -= k.count;
        EXPECT_EQ(c.GetFormula(col, row, 0), k.expected);
    }
}

TEST(CellCommands, NumberKindsAsShown)
{
    struct Case { int kind; int decimals; double value; QString expected; };
    // Traces: decimals -1 keeps each kind's own precision. Kind 2 with 0 decimals rounds
    // -1234567.5 to -1,234,568, away from zero. Kind 7 ignores the 2 decimals, while unknown kind
    // 42 still applies 1 decimal to 2.25, giving 2.3. Kind 9 uses only the fraction of the day,
    // 45000.75 shows 18:00, and seconds appear only when non-zero, as 3661 s gives 01:01:01.
    const std::vector<Case> cases = {
        {0, -1, 1234.5, QStringLiteral("1234.5")},
        {0, 2, 1234.5, QStringLiteral("1234.50")},
        {1, -1, 3.14159, QStringLiteral("3.14")},
        {1, 3, 2, QStringLiteral("2.000")},
        {2, -1, 1234567.25, QStringLiteral("1,234,567.25")},
        {2, 0, -1234567.5, QStringLiteral("-1,234,568")},
        {2, -1, 999, QStringLiteral("999")},
        {3, -1, 0.125, QStringLiteral("12.5%")},
        {3, 1, 0.5, QStringLiteral("50.0%")},
        {4, -1, 12345, QStringLiteral("1.23E+04")},
        {5, -1, 1234.5, QStringLiteral("¥1,234.50")},
        {5, 0, -12, QStringLiteral("-¥12")},
        {6, -1, 45000, QStringLiteral("2023-03-15")},
        {6, -1, 1, QStringLiteral("1899-12-31")},
        {7, 2, 1234.5, QStringLiteral("1234.5")},
        {8, -1, 1234.5, QStringLiteral("壹仟贰佰叁拾肆元伍角整")},
        {8, -1, 100000001, QStringLiteral("壹亿零壹元整")},
        {8, -1, 1010000.07, QStringLiteral("壹佰零壹万元零柒分")},
        {8, -1, 0, QStringLiteral("零元整")},
        {8, -1, -20.3, QStringLiteral("负贰拾元叁角整")},
        {9, -1, 0.5, QStringLiteral("12:00")},
        {9, -1, 45000.75, QStringLiteral("18:00")},
        {9, -1, 1.0 / 86400 * 3661, QStringLiteral("01:01:01")},
        {42, 1, 2.25, QStringLiteral("2.3")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.kind << " " << k.value);
        TCell c;
        c.SetCellDouble(1, 1, 0, k.value);
        c.SetCellNumType(1, 1, 0, k.kind);
        c.SetCellDigital(1, 1, 0, k.decimals);
        EXPECT_EQ(c.GetCellString2(1, 1, 0), k.expected);
    }
    // Texts: typed numbers and dates are shown by the kind, other texts as typed; kind 7 and
    // kind 0 leave every text alone.
    struct Text { int kind; QString typed; QString expected; };
    // 2024年2月30日 is not a real date, so kind 6 leaves it as typed. GetCellString always returns
    // the typed text, whatever the kind.
    const std::vector<Text> texts = {
        {0, QStringLiteral("1234.5"), QStringLiteral("1234.5")},
        {7, QStringLiteral("0012"), QStringLiteral("0012")},
        {2, QStringLiteral("1234.5"), QStringLiteral("1,234.5")},
        {6, QStringLiteral("2024/3/5"), QStringLiteral("2024-03-05")},
        {6, QStringLiteral("2024年3月5日"), QStringLiteral("2024-03-05")},
        {6, QStringLiteral("2024年2月30日"), QStringLiteral("2024年2月30日")},
        {5, QStringLiteral("合格"), QStringLiteral("合格")},
    };
    for (const Text &k : texts) {
        SCOPED_TRACE(k.typed.toStdString());
        TCell c;
        c.SetCellString(1, 1, 0, k.typed);
        c.SetCellNumType(1, 1, 0, k.kind);
        EXPECT_EQ(c.GetCellString2(1, 1, 0), k.expected);
        EXPECT_EQ(c.GetCellString(1, 1, 0), k.typed);
    }
}
