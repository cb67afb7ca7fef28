#include "DocumentFixture.h"

#include "cell/TCell.h"

#include <gtest/gtest.h>


#include <functional>

using namespace lumora::cell;

// Every kind of change undoes to the exact document before it and redoes to the one after it.
TEST(CellUndo, EveryChangeUndoesAndRedoesExactly)
{
    const std::vector<std::pair<const char *, std::function<void(TCell &)>>> changes = {
        {"string", [](TCell &c) { c.SetCellString(1, 1, 0, QStringLiteral("new")); }},
        {"note", [](TCell &c) { c.SetCellNote(0, 2, 0, QStringLiteral("n")); }},
        {"style", [](TCell &c) { c.SetCellFontStyle(1, 1, 0, FontItalic); }},
        {"outline", [](TCell &c) { c.SetRangeBorder(1, 1, 3, 3, 0, 3); }},
        {"merge", [](TCell &c) { c.MergeCells(5, 8, 6, 9, 0); }},
        {"insert rows", [](TCell &c) { c.InsertRow(2, 3, 0); }},
        {"delete cols", [](TCell &c) { c.DeleteCol(1, 2, 0); }},
        {"insert sheet", [](TCell &c) { c.InsertSheet(0, 2); }},
        {"delete sheet", [](TCell &c) { c.DeleteSheet(0); }},
        {"copy sheet", [](TCell &c) { c.CopySheet(1, 0); }},
        {"image", [](TCell &c) { c.DeleteImage(0); }},
        {"float", [](TCell &c) { c.DeleteFloatImage(0, QStringLiteral("Folat-3-3-0-1")); }},
        {"print", [](TCell &c) { c.PrintSetMargin(1, 2, 3, 4); }},
        {"clear all", [](TCell &c) { c.ClearRange(0, 0, 10, 10, 0, 32); }},
        {"calculate", [](TCell &c) { c.SetCellDouble(2, 1, 0, 100); c.CalculateAll(); }},
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        TCell c;
        lumora::test::fillFullDocument(c);
        c.DiscardUndo();
        c.SetModified(false);
        const Book before = c.book();
        change(c);
        const Book after = c.book();
        ASSERT_FALSE(after == before);
        ASSERT_TRUE(c.IsModified());
        while (c.CanUndo())
            c.Undo();
        EXPECT_TRUE(c.book() == before);
        EXPECT_FALSE(c.IsModified());
        while (c.CanRedo())
            c.Redo();
        EXPECT_TRUE(c.book() == after);
        EXPECT_TRUE(c.IsModified());
    }
}

TEST(CellUndo, GroupsUndoAsOneStep)
{
    TCell c;
    c.BeginUndoGroup(QStringLiteral("fill"));
    for (int r = 1; r <= 5; ++r)
        c.SetCellDouble(1, r, 0, r);
    c.MergeCells(2, 1, 3, 2, 0);
    c.EndUndoGroup();
    c.SetCellString(4, 4, 0, QStringLiteral("after"));

    c.Undo();
    EXPECT_EQ(c.GetCellString(4, 4, 0), QString());
    EXPECT_EQ(c.GetCellDouble(1, 5, 0), 5.0);
    c.Undo();
    EXPECT_EQ(c.GetCellDouble(1, 1, 0), 0.0);
    EXPECT_EQ(c.GetCellDouble(1, 5, 0), 0.0);
    int a, b, d, e;
    EXPECT_EQ(c.GetMergeRange(2, 1, 0, a, b, d, e), 0);
    EXPECT_FALSE(c.CanUndo());
}

// A group is recorded when its outermost end comes: nested groups are one step, a group that
// changed nothing is none, the document counts as modified while it is open, and a style over
// many rows inside a group undoes to the book as it was.
TEST(CellUndo, GroupsNestAndRecordOnce)
{
    TCell c;
    c.SetCellString(1, 1, 0, QStringLiteral("a"));
    c.DiscardUndo();
    c.SetModified(false);
    const Book before = c.book();
    c.BeginUndoGroup(QStringLiteral("outer"));
    c.BeginUndoGroup(QStringLiteral("inner"));
    c.EndUndoGroup();
    c.EndUndoGroup();
    EXPECT_FALSE(c.CanUndo());
    EXPECT_FALSE(c.IsModified());

    c.BeginUndoGroup(QStringLiteral("outer"));
    for (int r = 1; r < c.GetRows(0); ++r)
        c.SetCellFontStyle(1, r, 0, FontBold);
    c.BeginUndoGroup(QStringLiteral("inner"));
    c.SetCellString(2, 2, 0, QStringLiteral("b"));
    c.SetCellFont(1, 1, 0, 99);  // refused: changes nothing
    c.EndUndoGroup();
    EXPECT_TRUE(c.IsModified());
    c.Undo();  // waits for the group
    EXPECT_EQ(c.GetCellString(2, 2, 0), QStringLiteral("b"));
    c.EndUndoGroup();
    ASSERT_TRUE(c.CanUndo());
    c.Undo();
    EXPECT_TRUE(c.book() == before);
    EXPECT_FALSE(c.CanUndo());
    c.Redo();
    EXPECT_EQ(c.GetCellFontStyle(1, 5, 0), FontBold);
    EXPECT_EQ(c.GetCellString(2, 2, 0), QStringLiteral("b"));
}

TEST(CellUndo, ModifiedFollowsCleanStateAndDiscard)
{
    TCell c;
    EXPECT_FALSE(c.IsModified());
    c.SetCellString(1, 1, 0, QStringLiteral("a"));
    EXPECT_TRUE(c.IsModified());
    c.SetModified(false);  // e.g. after saving
    EXPECT_FALSE(c.IsModified());
    c.SetCellString(1, 1, 0, QStringLiteral("b"));
    c.Undo();
    EXPECT_FALSE(c.IsModified());  // back at the saved state
    c.Undo();
    EXPECT_TRUE(c.IsModified());

    // A change whose history is discarded keeps the document modified.
    c.Redo();
    c.Redo();
    c.DiscardUndo();
    EXPECT_FALSE(c.CanUndo());
    EXPECT_TRUE(c.IsModified());
    c.SetModified(false);
    EXPECT_FALSE(c.IsModified());
    c.SetModified(true);
    EXPECT_TRUE(c.IsModified());

    // Without undo, changes still count.
    c.SetModified(false);
    c.EnableUndo(false);
    c.SetCellString(2, 2, 0, QStringLiteral("x"));
    EXPECT_TRUE(c.IsModified());
    EXPECT_FALSE(c.CanUndo());

    // Loading starts a fresh history; a refused change records nothing.
    c.EnableUndo(true);
    ASSERT_GT(c.ReadFromBuffer(c.SaveToBuffer()), 0);
    EXPECT_FALSE(c.IsModified());
    c.SetCellString(1, 1, 0, c.GetCellString(1, 1, 0));
    c.MergeCells(1, 1, 1, 1, 0);
    EXPECT_FALSE(c.CanUndo());
    EXPECT_FALSE(c.IsModified());
}

// The document says what each change touched; refused changes say nothing.
TEST(CellUndo, DocumentAnnouncesWhatChanged)
{
    TCell c;
    std::vector<DocumentChange> seen;
    QObject::connect(&c.document(), &CellDocument::changed,
                     [&](const DocumentChange &what) { seen.push_back(what); });
    c.SetCellString(2, 3, 0, QStringLiteral("a"));
    c.SetCellAlign(1, 1, 0, AlignRight);
    c.MergeCells(1, 1, 2, 2, 0);
    c.SetCellString(99, 3, 0, QStringLiteral("refused"));
    c.Undo();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].kind, DocumentChange::Cells);
    EXPECT_EQ(seen[0].range, (CellRange{2, 3, 2, 3}));
    EXPECT_EQ(seen[1].kind, DocumentChange::Cells);
    EXPECT_EQ(seen[2].kind, DocumentChange::Sheet);
    EXPECT_EQ(seen[2].sheet, 0);
    EXPECT_EQ(seen[3].kind, DocumentChange::Book);
}
