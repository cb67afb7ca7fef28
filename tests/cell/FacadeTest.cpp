/*
 * Exercises the TCell facade, mostly by proving what does not change. One test fills a full
 * document, fires calls with bad indices, and requires the Book to compare equal, the modified
 * flag to stay off and no undo step to appear. Other tests check how rows, columns, merges, sizes,
 * notes, images and floating pictures move or convert. They also cover protection by password,
 * style sharing, and inserted lines copying their neighbour's looks as one undo step.
 */
#include "DocumentFixture.h"
#include "support/TestSupport.h"

#include "cell/TCell.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace lumora::cell;
using lumora::test::fillFullDocument;

// Callers loop one past the last index: every call with an index out of range leaves the
// document alone and returns a neutral value.
TEST(CellFacade, OutOfRangeCallsDoNothing)
{
    // The undo stack and modified flag are reset after the fill, so any step or change made by the
    // bad calls below shows up in the final checks.
    TCell c;
    fillFullDocument(c);
    c.DiscardUndo();
    c.SetModified(false);
    const Book before = c.book();
    const int cols = c.GetCols(0), rows = c.GetRows(0), sheets = c.GetTotalSheets();
    const QString name = QStringLiteral("Folat-3-3-0-1");

    struct Place { int col, row, sheet; };
    // Covers one past the last column, row and sheet, negative indices, and 1 << 30 on every axis,
    // to catch overflow in index arithmetic.
    const std::vector<Place> places = {{cols, 1, 0}, {1, rows, 0}, {-1, 1, 0}, {1, -1, 0},
                                       {1, 1, sheets}, {1, 1, -1}, {1 << 30, 1 << 30, 1 << 30}};
    for (const Place &p : places) {
        SCOPED_TRACE(testing::Message() << p.col << "," << p.row << "," << p.sheet);
        c.SetCellString(p.col, p.row, p.sheet, QStringLiteral("x"));
        c.SetCellDouble(p.col, p.row, p.sheet, 1);
        c.SetCellNote(p.col, p.row, p.sheet, QStringLiteral("x"));
        c.SetCellTip(p.col, p.row, p.sheet, QStringLiteral("x"));
        c.SetCellInput(p.col, p.row, p.sheet, 5);
        c.SetCheckCell(p.col, p.row, p.sheet);
        c.SetDroplistCell(p.col, p.row, p.sheet, 0, QStringLiteral("a"));
        c.SetCellFont(p.col, p.row, p.sheet, 0);
        c.SetCellBorder(p.col, p.row, p.sheet, 0, 1);
        c.SetCellImage(p.col, p.row, p.sheet, 0, 0, 0, 0);
        c.SetFormula(p.col, p.row, p.sheet, QStringLiteral("1"));
        c.SetCellFloatImage(p.col, p.row, p.sheet, QStringLiteral("n"), 0);
        // The second corner col + 1, row + 1 is also out of range in every place here, so no merge
        // may be created from a partly valid range.
        c.MergeCells(p.col, p.row, p.col + 1, p.row + 1, p.sheet);
        EXPECT_EQ(c.GetCellString(p.col, p.row, p.sheet), QString());
        EXPECT_EQ(c.GetCellNote(p.col, p.row, p.sheet), QString());
        EXPECT_EQ(c.GetCellDouble(p.col, p.row, p.sheet), 0.0);
        EXPECT_EQ(c.GetCellImageIndex(p.col, p.row, p.sheet), -1);
        EXPECT_EQ(c.GetCellInput(p.col, p.row, p.sheet), 0);
        int a, b, d, e;
        EXPECT_EQ(c.GetMergeRange(p.col, p.row, p.sheet, a, b, d, e), 0);
    }
    for (const auto &[index, sheet] : std::vector<std::pair<int, int>>{
             {cols, 0}, {-1, 0}, {1 << 30, 0}, {1, sheets}, {1, -1}}) {
        c.SetColWidth(1, 50, index, sheet);
        // Rows and columns differ in count, so the one-past-the-end case swaps in rows for row
        // calls; the other indices are invalid for both.
        c.SetRowHeight(1, 50, index == cols ? rows : index, sheet);
        c.SetColHidden(index, index, sheet);
        c.SetRowPageBreak(index == cols ? rows : index, sheet, true);
        EXPECT_EQ(c.GetColWidth(1, index, sheet), 0);
        EXPECT_EQ(c.GetRowHeight(0, index == cols ? rows : index, sheet), 0);
        EXPECT_FALSE(c.IsColHidden(index, sheet));
    }
    // Bad indices of other kinds.
    c.SetCellImage(1, 1, 0, c.GetImageCount(), 0, 0, 0);
    c.SetCellFont(1, 1, 0, c.GetFontCount());
    c.SetCellTextColor(1, 1, 0, 99);
    c.SetCellBorder(1, 1, 0, 4, 1);
    c.SetCellInput(1, 1, 0, 6);
    c.SetCellDouble(1, 1, 0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(c.DeleteImage(c.GetImageCount()), 0);
    EXPECT_EQ(c.DeleteImage(-1), 0);
    EXPECT_EQ(c.DeleteSheet(sheets), 0);
    EXPECT_EQ(c.InsertSheet(sheets + 1, 1), 0);
    EXPECT_EQ(c.CopySheet(0, sheets), 0);
    // Inserting past the end, deleting past the last column, SetCols(0) and a huge row count must
    // all be refused, leaving the sheet sizes unchanged.
    c.InsertRow(rows + 1, 1, 0);
    c.InsertRow(0, 1, 0);  // the label row stays first
    c.DeleteCol(cols, 1, 0);
    c.SetCols(0, 0);
    c.SetRows(1 << 30, 0);
    EXPECT_EQ(c.MoveFloatImage(0, QStringLiteral("none"), 0, 0, 1, 1), 0);
    EXPECT_EQ(c.GetFloatImageAttribute(0, name, 6), -1);
    EXPECT_EQ(c.GetFloatImageAttribute(sheets, name, 5), -1);
    EXPECT_EQ(c.GetSheetLabel(sheets), QString());
    EXPECT_EQ(c.GetCols(sheets), 0);
    // ZZ99999 is an address beyond the sheet's columns and rows, so GoTo_ returns 0.
    EXPECT_EQ(c.GoTo_(QStringLiteral("ZZ99999"), 0), 0);
    EXPECT_EQ(c.PrintGetMargin(4), 0);

    // The Book copy taken before the calls must match exactly; the undo text is printed so a
    // failure names the step that slipped through.
    EXPECT_TRUE(c.book() == before);
    EXPECT_FALSE(c.IsModified());
    EXPECT_FALSE(c.CanUndo()) << c.document().undoStack()->undoText().toStdString();
}

TEST(CellFacade, RowAndColumnEditsMoveCellsAndMerges)
{
    TCell c;
    // Worked trace: B3 (2,3) with a merge (2,3)-(4,5); inserting two rows at 2 moves the value,
    // the row-label note and the height to row 5, and the merge to (2,5)-(4,7).
    c.SetCellString(2, 3, 0, QStringLiteral("B3"));
    c.SetCellNote(0, 3, 0, QStringLiteral("row label note"));
    c.MergeCells(2, 3, 4, 5, 0);
    c.SetRowHeight(1, 55, 3, 0);

    c.InsertRow(2, 2, 0);
    EXPECT_EQ(c.GetCellString(2, 5, 0), QStringLiteral("B3"));
    EXPECT_EQ(c.GetCellNote(0, 5, 0), QStringLiteral("row label note"));
    EXPECT_EQ(c.GetRowHeight(1, 5, 0), 55);
    int a, b, d, e;
    // Asking from (3,6), a cell inside the merge, still returns the whole range.
    ASSERT_EQ(c.GetMergeRange(3, 6, 0, a, b, d, e), 1);
    EXPECT_EQ(QList<int>({a, b, d, e}), QList<int>({2, 5, 4, 7}));

    // Deleting inside a merge shrinks it; deleting all but one line of it removes it.
    c.DeleteRow(6, 1, 0);
    ASSERT_EQ(c.GetMergeRange(2, 5, 0, a, b, d, e), 1);
    EXPECT_EQ(QList<int>({a, b, d, e}), QList<int>({2, 5, 4, 6}));
    c.DeleteCol(3, 2, 0);
    ASSERT_EQ(c.GetMergeRange(2, 5, 0, a, b, d, e), 1);
    EXPECT_EQ(QList<int>({a, b, d, e}), QList<int>({2, 5, 2, 6}));
    c.DeleteRow(6, 1, 0);
    EXPECT_EQ(c.GetMergeRange(2, 5, 0, a, b, d, e), 0);
    EXPECT_EQ(c.GetCellString(2, 5, 0), QStringLiteral("B3"));

    const int rows = c.GetRows(0);
    // A count of 1000 is clipped to the rows that exist, leaving only the label row.
    c.DeleteRow(1, 1000, 0);  // clipped to the sheet
    EXPECT_EQ(c.GetRows(0), 1);
    EXPECT_LT(c.GetRows(0), rows);
}

TEST(CellFacade, SizesConvertBetweenSizeTypes)
{
    TCell c;
    // Pixels are 25.4/96 mm: 96 px is one inch, 254 tenths of a millimetre.
    c.SetColWidth(1, 96, 1, 0);
    EXPECT_EQ(c.GetColWidth(1, 1, 0), 96);
    EXPECT_EQ(c.GetColWidth(0, 1, 0), 254);
    c.SetRowHeight(0, 100, 1, 0);
    EXPECT_EQ(c.GetRowHeight(0, 1, 0), 100);
    // 100 tenths = 10 mm = 10 / 25.4 × 96 ≈ 37.8 px, which is reported as 38.
    EXPECT_EQ(c.GetRowHeight(1, 1, 0), 38);
    // Every pixel value from 0 to 299 must round-trip unchanged through the conversion.
    for (int px = 0; px < 300; ++px) {
        c.SetColWidth(1, px, 2, 0);
        ASSERT_EQ(c.GetColWidth(1, 2, 0), px);
    }
}

TEST(CellFacade, ImagesAndFloatingPictures)
{
    lumora::test::TempDir dir;
    TCell c;
    const QString png = dir.write(QStringLiteral("图.png"), lumora::test::pngPicture(30, 20));
    // The first image gets index 0; the empty path is still stored and gets index 1, the count at
    // that moment.
    EXPECT_EQ(c.AddImage(png), 0);
    EXPECT_EQ(c.AddImage(QString()), 1);  // an empty image: its index is the count before
    EXPECT_EQ(c.GetImageCount(), 2);
    EXPECT_EQ(c.DeleteImage(1), 1);

    c.SetColWidth(1, 50, 1, 0);
    c.SetRowHeight(1, 20, 1, 0);
    ASSERT_EQ(c.SetCellFloatImage(2, 2, 0, QStringLiteral("Folat-2-2-0-1"), 0), 1);
    ASSERT_EQ(c.SetCellFloatImage(1, 1, 0, QStringLiteral("b"), 0), 1);
    int x, y, w, h;
    ASSERT_EQ(c.GetFloatImagePos(0, QStringLiteral("Folat-2-2-0-1"), x, y, w, h), 1);
    // Column 1 is 50 px wide and row 1 is 20 px high, so a picture anchored at (2,2) starts at x =
    // 50, y = 20; its size 30 × 20 is the picture's own.
    EXPECT_EQ(QList<int>({x, y, w, h}), QList<int>({50, 20, 30, 20}));
    // First and Next walk the floating pictures in the order they were created and return an empty
    // string after the last one.
    EXPECT_EQ(c.GetFirstFloatImage(0), QStringLiteral("Folat-2-2-0-1"));
    EXPECT_EQ(c.GetNextFloatImage(0), QStringLiteral("b"));
    EXPECT_EQ(c.GetNextFloatImage(0), QString());
    // An attribute never set reads 0; after SetFloatImageAttribute it reads 1.
    EXPECT_EQ(c.GetFloatImageAttribute(0, QStringLiteral("b"), 5), 0);
    EXPECT_EQ(c.SetFloatImageAttribute(0, QStringLiteral("b"), 3, true), 1);
    EXPECT_EQ(c.GetFloatImageAttribute(0, QStringLiteral("b"), 3), 1);
    EXPECT_EQ(c.DeleteFloatImage(0, QStringLiteral("Folat-2-2-0-1")), 1);
    EXPECT_EQ(c.GetFirstFloatImage(0), QStringLiteral("b"));

    c.SetCellImage(1, 1, 0, 0, 1, 2, 3);
    int i, s, ha, va;
    EXPECT_EQ(c.GetCellImage(1, 1, 0, i, s, ha, va), 1);
    EXPECT_EQ(QList<int>({i, s, ha, va}), QList<int>({0, 1, 2, 3}));
    // Setting image index -1 removes the cell picture, so the index query returns -1.
    c.SetCellImage(1, 1, 0, -1, 0, 2, 2);
    EXPECT_EQ(c.GetCellImageIndex(1, 1, 0), -1);
}

TEST(CellFacade, CellKindsNotesAndDisplay)
{
    TCell c;
    // Notes work on the corner cell (0,0) and on row labels, and keep CRLF line breaks.
    c.SetCellNote(0, 0, 0, QStringLiteral("corner"));
    c.SetCellNote(0, 1, 0, QStringLiteral("line1\r\nline2"));
    EXPECT_EQ(c.GetCellNote(0, 1, 0), QStringLiteral("line1\r\nline2"));
    EXPECT_EQ(c.GetCellNote(0, 0, 0), QStringLiteral("corner"));

    c.SetCellDouble(1, 1, 0, 3.14159);
    // GetCellString shows the stored number in full. After SetCellDigital(2), GetCellString2 shows
    // 3.14 while the stored value is kept.
    EXPECT_EQ(c.GetCellString(1, 1, 0), QStringLiteral("3.14159"));
    c.SetCellDigital(1, 1, 0, 2);
    EXPECT_EQ(c.GetCellDigital(1, 1, 0), 2);
    EXPECT_EQ(c.GetCellString2(1, 1, 0), QStringLiteral("3.14"));
    c.SetCellString(1, 2, 0, QStringLiteral(" 12.5 "));
    // Text with surrounding spaces still reads back as the number 12.5.
    EXPECT_EQ(c.GetCellDouble(1, 2, 0), 12.5);

    c.SetCellInput(1, 3, 0, InputReadOnly);
    EXPECT_EQ(c.GetCellType(1, 3, 0), 5);
    c.SetCheckCell(2, 3, 0);
    EXPECT_FALSE(c.GetCheckCellValue(2, 3, 0));
    c.SetCheckCellValue(2, 3, 0, true);
    EXPECT_TRUE(c.GetCheckCellValue(2, 3, 0));

    c.SetCellString(3, 3, 0, QStringLiteral("m"));
    // InsertString appends the markup here, since the cell already holds "m". GetCellString keeps
    // the markup, while GetCellString2 shows "m2" with the markup removed.
    c.InsertString(3, 3, 0, QStringLiteral("&Sup2&End"));
    EXPECT_EQ(c.GetCellString(3, 3, 0), QStringLiteral("m&Sup2&End"));
    EXPECT_EQ(c.GetCellString2(3, 3, 0), QStringLiteral("m2"));

    // Clear keeps the definitions (notes) and drops what the flags name.
    c.SetCellNote(1, 1, 0, QStringLiteral("def"));
    c.SetSelectRange(1, 1, 3, 3);
    // Clear acts on the selection set just before. Flag 1 empties the value but keeps the
    // decimals; flag 32 resets the decimals to 0. Neither removes the note.
    c.Clear(1);
    EXPECT_EQ(c.GetCellString(1, 1, 0), QString());
    EXPECT_EQ(c.GetCellDigital(1, 1, 0), 2);
    c.Clear(32);
    EXPECT_EQ(c.GetCellDigital(1, 1, 0), 0);
    EXPECT_EQ(c.GetCellNote(1, 1, 0), QStringLiteral("def"));
}

TEST(CellFacade, ProtectionNeedsThePassword)
{
    TCell c;
    EXPECT_EQ(c.ProtectSheet(0, QStringLiteral("甲")), 1);
    EXPECT_TRUE(c.IsSheetProtected(0));
    // A wrong password returns less than 1 and leaves the protection in place.
    EXPECT_LT(c.UnProtectSheet(0, QStringLiteral("乙")), 1);
    EXPECT_TRUE(c.IsSheetProtected(0));
    EXPECT_EQ(c.UnProtectSheet(0, QStringLiteral("甲")), 1);
    EXPECT_FALSE(c.IsSheetProtected(0));
}

TEST(CellFacade, SharedStylesStayShared)
{
    TCell c;
    c.SetCols(41, 0);
    c.SetRows(41, 0);
    // 1600 cells each get the same two edits; if a style were made per cell, the pool would grow
    // far beyond three entries.
    for (int r = 1; r < 41; ++r)
        for (int col = 1; col < 41; ++col) {
            c.SetCellFontSize(col, r, 0, 12);
            c.SetCellAlign(col, r, 0, AlignHCenter | AlignVCenter);
        }
    // Default, size 12, size 12 centred.
    EXPECT_EQ(c.book().styles().size(), 3);
}

TEST(CellFacade, InsertedLinesTakeTheFormatsOfTheLineTheyWereInsertedAt)
{
    // A small form: rows 2 … 4 and columns 2 … 3 are a bordered, coloured body with its own
    // sizes; row 1 and column 1 are plain.
    const auto form = [] {
        auto c = std::make_unique<TCell>();
        c->SetRows(8, 0);
        c->SetCols(6, 0);
        const int yellow = c->FindColorIndex(0x00FFFF, 1);
        for (int row = 2; row <= 4; ++row) {
            c->SetRowHeight(1, 40 + row, row, 0);
            for (int col = 2; col <= 3; ++col) {
                for (int side = 0; side < 4; ++side)
                    c->SetCellBorder(col, row, 0, side, 2);
                c->SetCellBackColor(col, row, 0, yellow);
                c->SetCellFontSize(col, row, 0, 14);
            }
        }
        c->SetColWidth(1, 120, 3, 0);
        // The last row and column have looks of their own too.
        c->SetRowHeight(1, 70, 7, 0);
        c->SetCellBorder(2, 7, 0, 1, 3);
        c->SetColWidth(1, 90, 5, 0);
        c->SetCellBorder(5, 2, 0, 3, 1);
        c->SetCellString(2, 3, 0, QStringLiteral("值"));
        c->MergeCells(2, 4, 3, 4, 0);
        c->DiscardUndo();
        return c;
    };
    struct Case {
        const char *name;
        bool cols;
        int start, count;
        int like; // the line (after the insertion) whose looks the new ones take
    };
    // The rule the cases check is that new lines take the looks of the line that was at the
    // insertion point, which has moved by count, or of the last line when appending. For example,
    // two rows inserted at 3 copy old row 3, now row 5; eight rows means appending at 8 copies row
    // 7.
    const Case cases[] = {
        {"rows inside the body", false, 3, 2, 5},
        {"rows before the body", false, 2, 1, 3},
        {"rows added at the end take the last row's", false, 8, 2, 7},
        {"columns inside the body", true, 3, 1, 4},
        {"columns added at the end", true, 6, 1, 5},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        auto c = form();
        const QByteArray before = c->SaveToBuffer();
        if (k.cols)
            c->InsertCol(k.start, k.count, 0);
        else
            c->InsertRow(k.start, k.count, 0);
        // across counts the lines crossing each new one, and the loop below starts at 1, so label
        // cells are not compared.
        const int across = k.cols ? c->GetRows(0) : c->GetCols(0);
        for (int line = k.start; line < k.start + k.count; ++line) {
            if (k.cols)
                EXPECT_EQ(c->GetColWidth(1, line, 0), c->GetColWidth(1, k.like, 0)) << line;
            else
                EXPECT_EQ(c->GetRowHeight(1, line, 0), c->GetRowHeight(1, k.like, 0)) << line;
            for (int i = 1; i < across; ++i) {
                const int col = k.cols ? line : i, row = k.cols ? i : line;
                const int srcCol = k.cols ? k.like : i, srcRow = k.cols ? i : k.like;
                for (int side = 0; side < 4; ++side)
                    EXPECT_EQ(c->GetCellBorder(col, row, 0, side), c->GetCellBorder(srcCol, srcRow, 0, side))
                        << col << "," << row << " side " << side;
                EXPECT_EQ(c->GetCellBackColor(col, row, 0), c->GetCellBackColor(srcCol, srcRow, 0));
                EXPECT_EQ(c->GetCellFontSize(col, row, 0), c->GetCellFontSize(srcCol, srcRow, 0));
                // Only the looks: no values, and no merges copied (a column inserted inside
                // a merged range widens that range, as before).
                EXPECT_TRUE(c->GetCellString(col, row, 0).isEmpty());
                int a, b, d, e;
                // Merges are checked only for inserted rows, since a column inserted inside a
                // merged range widens that range.
                if (!k.cols)
                    EXPECT_EQ(c->GetMergeRange(col, row, 0, a, b, d, e), 0);
            }
        }
        // One undo step gives back the document as it was, byte for byte.
        c->Undo();
        // The undo is compared against the saved bytes, a stricter test than comparing Book
        // copies.
        EXPECT_EQ(c->SaveToBuffer(), before);
    }
}
