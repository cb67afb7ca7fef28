/*
 * Checks that a filled document written to a byte buffer and read back compares equal to the
 * original, writes the same bytes again, and starts unmodified with no undo history. It also
 * checks that book equality notices each listed kind of edit, while a zoom change is stored
 * without counting as an edit. Saving to a file must write exactly the buffer's bytes, which load
 * back to the same book. Each test builds its document with fillFullDocument and compares through
 * book() equality, with getter spot checks as a second line of defence.
 */
#include "DocumentFixture.h"
#include "support/TestSupport.h"

#include "cell/TCell.h"

#include <gtest/gtest.h>

#include <functional>

using namespace lumora::cell;
using lumora::test::fillFullDocument;
using lumora::test::TempDir;

TEST(CellRoundTrip, FullDocumentSurvivesSaveAndLoad)
{
    TCell original;
    fillFullDocument(original);
    // The buffer is kept so that the reloaded document's own output can be compared with it byte
    // for byte.
    const QByteArray buffer = original.SaveToBuffer();

    TCell loaded;
    // ReadFromBuffer reports success as a positive value; on failure LastError is printed, and
    // ASSERT stops the test so the later checks never run on an empty document.
    ASSERT_GT(loaded.ReadFromBuffer(buffer), 0) << loaded.LastError().toStdString();
    EXPECT_TRUE(loaded.book() == original.book());
    // Writing is deterministic: the reloaded document writes the same bytes.
    EXPECT_EQ(loaded.SaveToBuffer(), buffer);
    // A freshly loaded document starts unmodified with an empty history, so reading a file is not
    // itself an edit.
    EXPECT_FALSE(loaded.IsModified());
    EXPECT_FALSE(loaded.CanUndo());

    // Spot checks through the facade, so that a change of both writer and reader in the same
    // wrong direction still shows.
    EXPECT_EQ(loaded.GetCellNote(0, 1, 0), QStringLiteral("12"));
    // Getters take column, row and sheet in that order; these coordinates must match what
    // fillFullDocument wrote.
    EXPECT_EQ(loaded.GetCellNote(3, 0, 0), QStringLiteral("label note"));
    EXPECT_EQ(loaded.GetCellString(2, 1, 0), QStringLiteral("12.50"));
    EXPECT_EQ(loaded.GetCellString2(1, 2, 0), QStringLiteral("H2"));
    EXPECT_EQ(loaded.GetFormula(4, 1, 0), QStringLiteral("B1+C1"));
    // EXPECT_DOUBLE_EQ allows for rounding in the stored or recalculated formula result.
    EXPECT_DOUBLE_EQ(loaded.GetCellDouble(4, 1, 0), 12.375);
    EXPECT_EQ(loaded.GetCellString(5, 1, 0), QStringLiteral("#DIV/0!"));
    EXPECT_EQ(loaded.GetCellType(3, 4, 0), int(InputDropDown));
    EXPECT_EQ(loaded.GetDroplistItems(3, 4, 0),
              QStringList({QStringLiteral("合格"), QStringLiteral("不合格")}));
    int c1, r1, c2, r2;
    // Asking from column 2, row 7, a cell inside the merged area, returns 1 and the corners of the
    // whole area: columns 1 to 3, rows 6 to 7.
    EXPECT_EQ(loaded.GetMergeRange(2, 7, 0, c1, r1, c2, r2), 1);
    EXPECT_EQ(QList<int>({c1, r1, c2, r2}), QList<int>({1, 6, 3, 7}));
    EXPECT_EQ(loaded.GetColWidth(1, 1, 0), 120);
    EXPECT_EQ(loaded.GetRowHeight(0, 2, 0), 113);
    EXPECT_TRUE(loaded.IsSheetProtected(1));
    EXPECT_EQ(loaded.GetFloatImageAttribute(0, QStringLiteral("Folat-3-3-0-1"), 5), 1);
    // The current sheet is saved too, so the document loads with sheet 1 current.
    EXPECT_EQ(loaded.GetCurSheet(), 1);
    // Margins are read for the current sheet, so after switching to sheet 0 the bottom margin
    // reads 300 instead of sheet 1's 250.
    EXPECT_EQ(loaded.PrintGetMargin(int(MarginSide::Bottom)), 250);  // sheet 1 keeps defaults
    loaded.SetCurSheet(0);
    EXPECT_EQ(loaded.PrintGetMargin(int(MarginSide::Bottom)), 300);
    EXPECT_EQ(loaded.PrintGetPaperWidth(), 4200);  // landscape
}

// The round trip above is only as strong as the equality it relies on: each change below must
// make the documents differ.
TEST(CellRoundTrip, EqualitySeesEveryKindOfChange)
{
    const std::vector<std::pair<const char *, std::function<void(TCell &)>>> changes = {
        {"value", [](TCell &c) { c.SetCellDouble(2, 1, 0, 12.51); }},
        {"note on label cell", [](TCell &c) { c.SetCellNote(0, 1, 0, QStringLiteral("13")); }},
        {"tip", [](TCell &c) { c.SetCellTip(2, 1, 0, {}); }},
        {"formula", [](TCell &c) { c.SetFormula(4, 1, 0, QStringLiteral("B1")); }},
        {"style border", [](TCell &c) { c.SetCellBorder(2, 2, 0, BorderTop, 5); }},
        {"diagonal", [](TCell &c) { c.SetCellDiagonal(3, 3, 0, DiagonalUp, 0); }},
        {"input kind", [](TCell &c) { c.SetCellInput(1, 4, 0, 0); }},
        {"next position", [](TCell &c) { c.SetCellNextPos(1, 5, 0, 0, 0); }},
        {"merge", [](TCell &c) { c.UnmergeCells(1, 6, 1, 6, 0); }},
        {"row height", [](TCell &c) { c.SetRowHeight(1, 41, 1, 0); }},
        {"hidden column", [](TCell &c) { c.SetColUnhidden(7, 7, 0); }},
        {"page break", [](TCell &c) { c.SetRowPageBreak(8, 0, false); }},
        {"protection", [](TCell &c) { c.UnProtectSheet(1, QStringLiteral("密码")); }},
        {"image bytes", [](TCell &c) { c.DeleteImage(1); }},
        {"cell picture", [](TCell &c) { c.SetCellImage(2, 5, 0, 0, 1, 2, 2); }},
        {"float position", [](TCell &c) { c.MoveFloatImage(0, QStringLiteral("Folat-3-3-0-1"), 15, 26, 60, 45); }},
        {"float attribute", [](TCell &c) { c.SetFloatImageAttribute(0, QStringLiteral("Folat-3-3-0-1"), 1, true); }},
        {"print footer", [](TCell &c) { c.SetCurSheet(0); c.PrintSetFoot({}, {}, {}); }},
        {"sheet label", [](TCell &c) { c.SetSheetLabel(1, QStringLiteral("x")); }},
        {"font table", [](TCell &c) { c.FindFontIndex(QStringLiteral("楷体"), 1); }},
    };
    TCell base;
    fillFullDocument(base);
    // Each change runs on a fresh copy loaded from the base's buffer, so edits never accumulate
    // and each one is tested on its own.
    for (const auto &[name, change] : changes) {
        TCell other;
        ASSERT_GT(other.ReadFromBuffer(base.SaveToBuffer()), 0);
        change(other);
        // Both the book difference and the modified flag are checked for each change, so a change
        // that reaches the book but is not flagged, or the reverse, fails with its name.
        EXPECT_FALSE(other.book() == base.book()) << name;
        EXPECT_TRUE(other.IsModified()) << name;
    }
    // The zoom is kept with the sheet like the current cell: stored, but looking closer is no
    // edit (no undo step, not modified).
    TCell zoomed;
    ASSERT_GT(zoomed.ReadFromBuffer(base.SaveToBuffer()), 0);
    // Zoom 100 must differ from the zoom in the filled document, otherwise the book comparison
    // below cannot fail.
    zoomed.SetZoomScale(100, 0);
    EXPECT_FALSE(zoomed.book() == base.book());
    EXPECT_FALSE(zoomed.IsModified());
    EXPECT_FALSE(zoomed.CanUndo());
}

TEST(CellRoundTrip, CllFileIsTheBufferInAFile)
{
    TempDir dir;
    TCell original;
    fillFullDocument(original);
    // A non-ASCII file name checks that paths containing such characters save and open.
    const QString path = dir.file(QStringLiteral("表.CLL"));
    ASSERT_GT(original.SaveFile(path), 0);
    // The file holds exactly the bytes SaveToBuffer returns for the same document.
    EXPECT_EQ(lumora::test::readAll(path), original.SaveToBuffer());

    TCell loaded;
    ASSERT_GT(loaded.OpenFile(path, QString()), 0);
    EXPECT_TRUE(loaded.book() == original.book());
    // Opening a missing file returns zero or less and leaves the book already loaded untouched, so
    // a failed open does not clear the document.
    EXPECT_LE(loaded.OpenFile(dir.file(QStringLiteral("missing.CLL"))), 0);
    EXPECT_TRUE(loaded.book() == original.book());
}
