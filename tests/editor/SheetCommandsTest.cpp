// The label menus of the table editor: the row-label, column-label and sheet-tab menus with
// their entries, and each of their commands once, with its change, as one undo step that gives
// the document back whole; the refusals of a read-only table and a protected sheet; the only
// sheet; the questions and the sheet label dialog.
#include "DialogScript.h"
#include "EditorFixture.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/ui/TColWidthfrm.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "editor/ui/TInsertColRowfrm.h"
#include "editor/ui/TRowHeightfrm.h"
#include "editor/ui/TSetSizefrm.h"
#include "numbering/ui/TFRRemaneForm1.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>

#include <functional>

namespace lumora::test {
namespace {

// Clicks the child button named OkButton when the dialog has one, so the dialog's own OK handling
// runs as if the clerk pressed it. A dialog without such a button is simply accepted.
void pressOk(QDialog *dialog)
{
    if (auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("OkButton")))
        ok->click();
    else
        dialog->accept();
}

// The members are public because the Case lambdas further down take a SheetCommands& and reach
// into the fixture from outside the class.
class SheetCommands : public ::testing::Test
{
public:  // the table of cases below works on the fixture
    // Builds a one-sheet table whose cells each name their own origin. Every case in the command
    // table calls this again, so it must bring the document back to the same state each time.
    void SetUp() override
    {
        form = grid.GetGridForm();
        t = grid.GetCell();
        view = form->cellView();
        // Clears anything an earlier case left behind, such as extra sheets, protection or hidden
        // lines, before the sizes are set again.
        t->ResetContent();
        t->SetCols(8, 0);
        t->SetRows(10, 0);
        // Writes "row行col列" into each cell of rows 1…9 and columns 1…7. For example, cell (2,3)
        // holds "3行2列", so after an insert or delete a check can read where the text came from.
        for (int row = 1; row < 10; ++row)
            for (int col = 1; col < 8; ++col)
                t->SetCellString(col, row, 0, QStringLiteral("%1行%2列").arg(row).arg(col));
        t->SetSheetLabel(0, QStringLiteral("第一页"));
        // The setup edits are dropped from undo and the table is marked unmodified. That way
        // CanUndo and IsModified afterwards report only what the command under test did.
        t->DiscardUndo();
        t->SetModified(false);
    }
    // Moves the current cell first and then sets the selection. Some commands act on the current
    // line and others on the selected range.
    void select(int col1, int row1, int col2, int row2)
    {
        view->moveTo(col1, row1);
        view->setSelection(cell::CellRange{col1, row1, col2, row2});
    }
    // Runs a label-menu entry as the control hands it over.
    void run(int id) { emit view->OnMenuCommand(id); }

    // fx records message boxes and holds their queued answers. It is declared first, so it is
    // built before grid and destroyed after it.
    EditorFixture fx;
    TGrid grid;
    // These point into grid and are set in SetUp. The fixture does not own them.
    TGridForm *form = nullptr;
    cell::TCell *t = nullptr;
    cell::CellView *view = nullptr;
};

// --- The menus -----------------------------------------------------------------------------------

TEST_F(SheetCommands, LabelMenusOfferTheirEntries)
{
    // DialogScript records each menu that pops up as the list of its entry texts. A separator is
    // recorded as an empty string.
    DialogScript script;
    // Kinds 2, 3 and 5 give the row-label, column-label and sheet-tab menus, as the expected lists
    // below show.
    view->popupMenu(2, QPoint(10, 10));
    view->popupMenu(3, QPoint(10, 10));
    view->popupMenu(5, QPoint(10, 10));
    // With sheet 0 protected, the fourth menu must differ from the third only in its last entry,
    // which turns from protect into unlock.
    t->ProtectSheet(0, QString());
    view->popupMenu(5, QPoint(10, 10));
    ASSERT_EQ(script.menus.size(), 4);
    EXPECT_EQ(script.menus.at(0), QStringList({QStringLiteral("插入表行(&I)"), QStringLiteral("删除表行(&D)"),
                                               QStringLiteral("追加表行(&A)"), QString(), QStringLiteral("行高(&H)..."),
                                               QStringLiteral("最适合行高(&B)"), QStringLiteral("隐藏(&N)"),
                                               QStringLiteral("取消隐藏(&U)")}));
    EXPECT_EQ(script.menus.at(1), QStringList({QStringLiteral("插入表列(&I)"), QStringLiteral("删除表列(&D)"),
                                               QStringLiteral("追加表列(&A)"), QString(), QStringLiteral("列宽(&W)"),
                                               QStringLiteral("最适合列宽(&W)"), QStringLiteral("隐藏(&N)"),
                                               QStringLiteral("取消隐藏(&U)")}));
    const QStringList sheetEntries{QStringLiteral("插入表页(&I)..."), QStringLiteral("删除表页(&D)..."),
                                   QStringLiteral("追加表页(&A)..."), QString(), QStringLiteral("重命名(&R)..."),
                                   QStringLiteral("表页排序(&S)..."), QString(), QStringLiteral("表尺寸(&F)..."),
                                   QStringLiteral("追加并复制表页(&O)..."), QStringLiteral("表页保护(&L)...")};
    EXPECT_EQ(script.menus.at(2), sheetEntries);
    QStringList unlock = sheetEntries;
    unlock.last() = QStringLiteral("表页解锁(&L)...");
    EXPECT_EQ(script.menus.at(3), unlock);
}

TEST_F(SheetCommands, AnEntryChosenInTheMenuRunsItsCommand)
{
    // A single current cell on row 3. Inserting a row there pushes row 3 down, so rows go from 10
    // to 11 and cell (1,4) holds "3行1列".
    select(2, 3, 2, 3);
    DialogScript script;
    // Activates the first entry and presses Return, so the command is reached through the real
    // menu rather than by emitting its id.
    script.thenMenu([](QMenu *menu) {
        menu->setActiveAction(menu->actions().at(0));  // 插入表行(&I)
        QTest::keyClick(menu, Qt::Key_Return);
    });
    view->popupMenu(2, QPoint(10, 10));
    EXPECT_EQ(t->GetRows(0), 11);
    EXPECT_EQ(t->GetCellString(1, 4, 0), QStringLiteral("3行1列"));
}

TEST_F(SheetCommands, ARightClickOnARowLabelOutsideTheSelectionSelectsThatRow)
{
    // The form must be shown and exposed, or the cell rectangles and the viewport mapping would
    // have no real geometry for the click.
    form->resize(800, 600);
    form->ActivePage(TGridForm::Cell_TabSheet);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // The selection lies on row 2 only, so row 5 is outside it.
    select(2, 2, 3, 2);
    const QRect rowFive = view->cellRectInViewport(1, 5);
    // An x of 3 lands in the row-label strip at the left of the viewport, at the height of row 5's
    // centre.
    const QPoint onLabel(3, rowFive.center().y());
    DialogScript script;
    QContextMenuEvent event(QContextMenuEvent::Mouse, onLabel, view->viewport()->mapToGlobal(onLabel));
    QApplication::sendEvent(view->viewport(), &event);
    ASSERT_EQ(script.menus.size(), 1);
    EXPECT_EQ(script.menus.first().first(), QStringLiteral("插入表行(&I)"));
    int c1, r1, c2, r2;
    t->GetSelectRange(c1, r1, c2, r2);
    // The whole of row 5 is selected, across columns 1 to 7.
    EXPECT_EQ(QRect(QPoint(c1, r1), QPoint(c2, r2)), QRect(QPoint(1, 5), QPoint(7, 5)));
}

TEST_F(SheetCommands, ARightClickOnASheetTabMakesThatSheetCurrent)
{
    // A second sheet gives the tab bar two tabs, so the click can pick one that is not current.
    t->InsertSheet(1, 1);
    t->SetSheetLabel(1, QStringLiteral("第二页"));
    form->resize(800, 600);
    form->ActivePage(TGridForm::Cell_TabSheet);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    auto *tabs = view->findChild<QTabBar *>();
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 2);
    ASSERT_EQ(t->GetCurSheet(), 0);
    DialogScript script;
    // Emitting the signal at the centre of tab 1 stands for a right-click there. It must switch
    // the current sheet before the menu shows.
    emit tabs->customContextMenuRequested(tabs->tabRect(1).center());
    EXPECT_EQ(t->GetCurSheet(), 1);
    ASSERT_EQ(script.menus.size(), 1);
    // The sheet menu's second entry is delete-sheet, which identifies the menu that appeared.
    EXPECT_EQ(script.menus.first().at(1), QStringLiteral("删除表页(&D)..."));
}

// --- Each command once: its change, and undo gives the document back whole ------------------------

struct Case
{
    // The label-menu command id passed to run().
    int id;
    // Sets up the selection or table state and queues any dialog answers. Edits made here are
    // discarded from undo before the command runs.
    std::function<void(SheetCommands &, DialogScript &)> prepare;
    // Checks the command's effect before the undo is tried.
    std::function<void(SheetCommands &)> expect;
};

TEST_F(SheetCommands, EachCommandChangesTheTableAsOneUndoStep)
{
    using F = SheetCommands;
    const Case cases[] = {
        {1019, [](F &f, DialogScript &) { f.select(2, 3, 4, 4); },
         [](F &f) {
             // The selection spans two rows, 3 and 4, so two rows are inserted: 10 becomes 12. Row
             // 3 is left empty and its old text sits at row 5.
             EXPECT_EQ(f.t->GetRows(0), 12);
             EXPECT_TRUE(f.t->GetCellString(2, 3, 0).isEmpty());
             EXPECT_EQ(f.t->GetCellString(2, 5, 0), QStringLiteral("3行2列"));
         }},
        {1020, [](F &f, DialogScript &) { f.select(2, 3, 2, 4); },
         [](F &f) {
             // Deleting rows 3 and 4 takes 10 rows down to 8, and row 3 now holds what was row 5.
             EXPECT_EQ(f.t->GetRows(0), 8);
             EXPECT_EQ(f.t->GetCellString(2, 3, 0), QStringLiteral("5行2列"));
         }},
        {1021, [](F &f, DialogScript &) { f.select(2, 3, 2, 5); },
         [](F &f) {
             // Three selected rows append three rows at the end: 10 becomes 13. Row 9 keeps its
             // text and the new row 10 is empty.
             EXPECT_EQ(f.t->GetRows(0), 13);
             EXPECT_EQ(f.t->GetCellString(2, 9, 0), QStringLiteral("9行2列"));
             EXPECT_TRUE(f.t->GetCellString(2, 10, 0).isEmpty());
         }},
        {1023, [](F &f, DialogScript &s) {
             f.select(2, 3, 2, 4);
             // The height dialog's answer of 40 must reach both selected rows.
             s.then([](QDialog *d) {
                 auto *dialog = qobject_cast<TRowHeightfrm *>(d);
                 dialog->heightBox()->setValue(40);
                 pressOk(d);
             });
         },
         [](F &f) {
             EXPECT_EQ(f.t->GetRowHeight(1, 3, 0), 40);
             EXPECT_EQ(f.t->GetRowHeight(1, 4, 0), 40);
         }},
        {1024, [](F &f, DialogScript &) {
             // A large font gives row 3 a best height of its own. Dropping it from undo keeps the
             // single undo step to the best-height command alone.
             f.t->SetCellFontSize(2, 3, 0, 48);
             f.t->DiscardUndo();
             f.select(2, 3, 2, 3);
         },
         [](F &f) {
             // Without a measurable best height the equality below would prove nothing.
             ASSERT_GT(f.t->GetRowBestHeight(3, 0), 0);
             EXPECT_EQ(f.t->GetRowHeight(1, 3, 0), f.t->GetRowBestHeight(3, 0));
         }},
        {1025, [](F &f, DialogScript &) { f.select(2, 3, 2, 4); },
         [](F &f) {
             EXPECT_TRUE(f.t->IsRowHidden(3, 0));
             EXPECT_TRUE(f.t->IsRowHidden(4, 0));
             EXPECT_FALSE(f.t->IsRowHidden(5, 0));
         }},
        {1026, [](F &f, DialogScript &) {
             // Rows 3 and 4 are hidden beforehand. The selection from row 2 to row 5 spans them,
             // so unhiding must show both.
             f.t->SetRowHidden(3, 4, 0);
             f.t->DiscardUndo();
             f.select(2, 2, 2, 5);
         },
         [](F &f) { EXPECT_FALSE(f.t->IsRowHidden(3, 0) || f.t->IsRowHidden(4, 0)); }},
        {1032, [](F &f, DialogScript &) { f.select(2, 3, 3, 3); },
         [](F &f) {
             // Two selected columns insert two: 8 becomes 10. The text of column 2 moves to column
             // 4.
             EXPECT_EQ(f.t->GetCols(0), 10);
             EXPECT_EQ(f.t->GetCellString(4, 3, 0), QStringLiteral("3行2列"));
         }},
        {1033, [](F &f, DialogScript &) { f.select(2, 3, 3, 3); },
         [](F &f) {
             // Deleting columns 2 and 3 leaves 6, and column 2 now holds the old column 4.
             EXPECT_EQ(f.t->GetCols(0), 6);
             EXPECT_EQ(f.t->GetCellString(2, 3, 0), QStringLiteral("3行4列"));
         }},
        {1034, [](F &f, DialogScript &) { f.select(2, 3, 2, 3); },
         [](F &f) {
             // One selected column appends one at the end: 8 becomes 9. Column 7 keeps its text.
             EXPECT_EQ(f.t->GetCols(0), 9);
             EXPECT_EQ(f.t->GetCellString(7, 3, 0), QStringLiteral("3行7列"));
         }},
        {1036, [](F &f, DialogScript &s) {
             f.select(2, 3, 3, 3);
             s.then([](QDialog *d) {
                 // The width answer of 120 must reach both selected columns.
                 qobject_cast<TColWidthfrm *>(d)->widthBox()->setValue(120);
                 pressOk(d);
             });
         },
         [](F &f) {
             EXPECT_EQ(f.t->GetColWidth(1, 2, 0), 120);
             EXPECT_EQ(f.t->GetColWidth(1, 3, 0), 120);
         }},
        {1037, [](F &f, DialogScript &) {
             // Long text makes column 3's best width measurable and different from its current
             // width.
             f.t->SetCellString(3, 2, 0, QStringLiteral("一段很长很长很长很长很长很长很长的文字"));
             f.t->DiscardUndo();
             f.select(3, 2, 3, 2);
         },
         [](F &f) {
             ASSERT_GT(f.t->GetColBestWidth(3, 0), 0);
             EXPECT_EQ(f.t->GetColWidth(1, 3, 0), f.t->GetColBestWidth(3, 0));
         }},
        {1038, [](F &f, DialogScript &) { f.select(4, 3, 5, 3); },
         [](F &f) { EXPECT_TRUE(f.t->IsColHidden(4, 0) && f.t->IsColHidden(5, 0) && !f.t->IsColHidden(3, 0)); }},
        {1039, [](F &f, DialogScript &) {
             // Columns 4 and 5 are hidden first. The selection from column 3 to column 6 spans
             // them.
             f.t->SetColHidden(4, 5, 0);
             f.t->DiscardUndo();
             f.select(3, 3, 6, 3);
         },
         [](F &f) { EXPECT_FALSE(f.t->IsColHidden(4, 0) || f.t->IsColHidden(5, 0)); }},
        {1040, [](F &f, DialogScript &) {
             // Two sheets with sheet 1 current, so the insert goes in front of the current sheet
             // rather than at the end.
             f.t->InsertSheet(1, 1);
             f.t->SetCurSheet(1);
             f.t->DiscardUndo();
         },
         [](F &f) {
             // The new sheet is 2 by 2 in stored counts, and here its default label ends in the
             // new sheet total, 3. Sheet 0's cells are untouched.
             ASSERT_EQ(f.t->GetTotalSheets(), 3);
             EXPECT_EQ(f.t->GetCurSheet(), 1) << "the new sheet, before the one that was current";
             EXPECT_EQ(f.t->GetCols(1), 2);
             EXPECT_EQ(f.t->GetRows(1), 2);
             EXPECT_EQ(f.t->GetSheetLabel(1), QStringLiteral("表页3"));
             EXPECT_EQ(f.t->GetCellString(1, 1, 0), QStringLiteral("1行1列"));
         }},
        {1041, [](F &f, DialogScript &) {
             // Sheet 0 is current, so it is the one deleted. The queued Ok answers the
             // confirmation question.
             f.t->InsertSheet(1, 1);
             f.t->SetCurSheet(0);
             f.t->DiscardUndo();
             f.fx.messages.answer(MsgButton::Ok);
         },
         [](F &f) {
             ASSERT_EQ(f.t->GetTotalSheets(), 1);
             // The sheet that remains is the inserted one, so the first label is gone.
             EXPECT_NE(f.t->GetSheetLabel(0), QStringLiteral("第一页"));
         }},
        {1042, [](F &, DialogScript &) {},
         [](F &f) {
             // Appending from one sheet gives two, with the new 2 by 2 sheet made current and
             // labelled with the new total.
             ASSERT_EQ(f.t->GetTotalSheets(), 2);
             EXPECT_EQ(f.t->GetCurSheet(), 1);
             EXPECT_EQ(QPoint(f.t->GetCols(1), f.t->GetRows(1)), QPoint(2, 2));
             EXPECT_EQ(f.t->GetSheetLabel(0), QStringLiteral("第一页"));
             EXPECT_EQ(f.t->GetSheetLabel(1), QStringLiteral("表页2"));
         }},
        {1044, [](F &, DialogScript &s) {
             s.then([](QDialog *d) {
                 // The rename dialog starts with the current label. Surrounding spaces are trimmed
                 // from the stored label.
                 auto *dialog = qobject_cast<TFRRemaneForm1 *>(d);
                 EXPECT_EQ(dialog->edit()->text(), QStringLiteral("第一页"));
                 dialog->edit()->setText(QStringLiteral(" 基础验收 "));
                 dialog->okButton()->click();
             });
         },
         [](F &f) { EXPECT_EQ(f.t->GetSheetLabel(0), QStringLiteral("基础验收")); }},
        {1047, [](F &, DialogScript &s) {
             s.then([](QDialog *d) {
                 // The dialog takes visible counts. The stored counts come back one higher: 4
                 // columns are stored as 5 and 5 rows as 6.
                 auto *dialog = qobject_cast<TSetSizefrm *>(d);
                 dialog->rowsBox()->setValue(5);
                 dialog->colsBox()->setValue(4);
                 pressOk(d);
             });
         },
         [](F &f) { EXPECT_EQ(QPoint(f.t->GetCols(0), f.t->GetRows(0)), QPoint(5, 6)); }},
        {1048, [](F &f, DialogScript &) { f.t->SetCellNote(2, 2, 0, QStringLiteral("日期")); f.t->DiscardUndo(); },
         [](F &f) {
             // Append-and-copy puts a copy of sheet 0 after it, including the cell note set in
             // prepare, and makes it current. The copy takes a default label instead of the
             // original's.
             ASSERT_EQ(f.t->GetTotalSheets(), 2);
             EXPECT_EQ(f.t->GetCurSheet(), 1);
             EXPECT_EQ(f.t->GetCols(1), 8);
             EXPECT_EQ(f.t->GetCellString(7, 9, 1), QStringLiteral("9行7列"));
             EXPECT_EQ(f.t->GetCellNote(2, 2, 1), QStringLiteral("日期"));
             EXPECT_EQ(f.t->GetSheetLabel(0), QStringLiteral("第一页"));
             EXPECT_EQ(f.t->GetSheetLabel(1), QStringLiteral("表页2"));
         }},
        {1049, [](F &, DialogScript &s) { s.then(pressOk); },
         [](F &f) { EXPECT_TRUE(f.t->IsSheetProtected(0)); }},
    };
    // Each case resets the fixture with SetUp and gets its own DialogScript, so answers queued for
    // one case cannot reach the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        SetUp();
        {
            DialogScript script;
            c.prepare(*this, script);
            // Cleared after prepare, so IsModified below reflects only the command.
            t->SetModified(false);
            // The saved bytes are the reference that a single Undo must restore exactly.
            const QByteArray before = t->SaveToBuffer();
            run(c.id);
            c.expect(*this);
            EXPECT_TRUE(t->IsModified());
            EXPECT_TRUE(t->CanUndo());
            // Exactly one Undo must restore the document, and nothing may be left to undo
            // afterwards. Together these show the command was recorded as one step.
            t->Undo();
            EXPECT_EQ(t->SaveToBuffer(), before) << "one undo gives the document back whole";
            EXPECT_FALSE(t->CanUndo()) << "one step";
        }
        // Empties the recorded messages so the next case's checks start clean.
        fx.messages.clear();
    }
}

TEST_F(SheetCommands, UnprotectingAsksForThePassword)
{
    // A sheet protected with a password, with the protect step dropped from undo.
    t->ProtectSheet(0, QStringLiteral("abc"));
    t->DiscardUndo();
    DialogScript script;
    // The password dialog gets the correct password.
    script.then([](QDialog *d) {
        d->findChild<QLineEdit *>()->setText(QStringLiteral("abc"));
        pressOk(d);
    });
    run(1049);
    // Exactly one dialog opens, the password one.
    EXPECT_EQ(script.dialogs, QStringList{QStringLiteral("口令")});
    EXPECT_FALSE(t->IsSheetProtected(0));
    // Unlocking is itself undoable, and undoing it brings the protection back.
    t->Undo();
    EXPECT_TRUE(t->IsSheetProtected(0));
}

// --- Refusals --------------------------------------------------------------------------------------

constexpr int kCommands[] = {1019, 1020, 1021, 1023, 1024, 1025, 1026, 1032, 1033, 1034, 1036,
                             1037, 1038, 1039, 1040, 1041, 1042, 1044, 1045, 1047, 1048, 1049};

TEST_F(SheetCommands, AReadOnlyTableRefusesEveryCommand)
{
    // A second sheet keeps the delete-sheet command clear of the only-sheet refusal, so it too
    // must show the read-only message.
    t->InsertSheet(1, 1);
    t->DiscardUndo();
    t->WorkbookReadonly = true;
    const QByteArray before = t->SaveToBuffer();
    DialogScript script;
    for (int id : kCommands) {
        fx.messages.clear();
        run(id);
        // Each command shows exactly this one message and nothing else.
        EXPECT_EQ(fx.messages.texts(), QStringList{QStringLiteral("不能修改只读表格!")}) << id;
    }
    // No dialog may open, so the refusal comes before any dialog is shown.
    EXPECT_TRUE(script.dialogs.isEmpty()) << script.dialogs.join(u',').toStdString();
    EXPECT_EQ(t->SaveToBuffer(), before);
    // Neither the document nor the undo history may change.
    EXPECT_FALSE(t->CanUndo());
}

TEST_F(SheetCommands, AProtectedSheetRefusesEveryCommandButUnlocking)
{
    t->InsertSheet(1, 1);
    // Sheet 0 is protected without a password. A second sheet exists for the same reason as in the
    // read-only test.
    t->ProtectSheet(0, QString());
    t->DiscardUndo();
    const QByteArray before = t->SaveToBuffer();
    DialogScript script;
    for (int id : kCommands) {
        // Unlocking is the one command a protected sheet still allows, so it is tried separately
        // below.
        if (id == 1049)
            continue;
        fx.messages.clear();
        run(id);
        EXPECT_EQ(fx.messages.texts(), QStringList{QStringLiteral("表页已保护，不能修改!")}) << id;
    }
    EXPECT_TRUE(script.dialogs.isEmpty()) << script.dialogs.join(u',').toStdString();
    EXPECT_EQ(t->SaveToBuffer(), before);
    run(1049);  // cancelled
    // The password dialog is shown even though the sheet has no password. Without an answer it is
    // cancelled, so the sheet stays protected.
    EXPECT_EQ(script.dialogs, QStringList{QStringLiteral("口令")});
    EXPECT_TRUE(t->IsSheetProtected(0));
}

TEST_F(SheetCommands, TheOnlySheetIsRefusedBeforeAnyQuestion)
{
    // With one sheet, delete-sheet shows only an Ok message, asks no confirmation question and
    // leaves the table unmodified.
    run(1041);
    ASSERT_EQ(fx.messages.messages().size(), 1);
    EXPECT_EQ(fx.messages.last().text, QStringLiteral("表格至少要保留一个表页,不能删除!"));
    EXPECT_EQ(fx.messages.last().buttons, MsgButtons(MsgButton::Ok));
    EXPECT_EQ(t->GetTotalSheets(), 1);
    EXPECT_FALSE(t->IsModified());
}

TEST_F(SheetCommands, DeletingASheetAsksWithItsLabel)
{
    t->InsertSheet(1, 1);
    t->SetSheetLabel(1, QStringLiteral("钢筋隐蔽"));
    t->SetCurSheet(1);
    t->DiscardUndo();
    // The confirmation names the sheet label in quotes and offers Ok and Cancel. A Cancel answer
    // must leave both sheets in place.
    fx.messages.answer(MsgButton::Cancel);
    run(1041);
    ASSERT_EQ(fx.messages.messages().size(), 1);
    EXPECT_EQ(fx.messages.last().text, QStringLiteral("真的要删除选择的表页\"钢筋隐蔽\"吗? "));
    EXPECT_EQ(fx.messages.last().buttons, MsgButtons(MsgButton::Ok) | MsgButton::Cancel);
    EXPECT_EQ(t->GetTotalSheets(), 2) << "cancelled";
    // Answering Ok deletes the current sheet 1, so the first sheet's label remains.
    fx.messages.answer(MsgButton::Ok);
    run(1041);
    ASSERT_EQ(t->GetTotalSheets(), 1);
    EXPECT_EQ(t->GetSheetLabel(0), QStringLiteral("第一页"));
}

TEST_F(SheetCommands, AnEmptySheetLabelIsRefusedAndTheLabelStays)
{
    DialogScript script;
    QStringList shown;
    // Gathers the dialog's label texts, then enters only spaces. These trim to an empty label,
    // which must be refused.
    script.then([&shown](QDialog *d) {
        for (QLabel *l : d->findChildren<QLabel *>())
            shown << l->text();
        auto *dialog = qobject_cast<TFRRemaneForm1 *>(d);
        dialog->edit()->setText(QStringLiteral("   "));
        dialog->okButton()->click();
    });
    run(1044);
    EXPECT_EQ(script.dialogs, QStringList{QStringLiteral("设置页签")});
    EXPECT_TRUE(shown.contains(QStringLiteral("设置当前页签")));
    EXPECT_EQ(fx.messages.texts(), QStringList{QStringLiteral("页签不可以为空，请输入")});
    EXPECT_EQ(t->GetSheetLabel(0), QStringLiteral("第一页"));
    // The label is unchanged and the table is not marked modified.
    EXPECT_FALSE(t->IsModified());
}

// --- The other line commands -------------------------------------------------------------------------

TEST_F(SheetCommands, InsertDialogsInsertAtTheCurrentLine)
{
    // The current cell is (3,4). The first queued answer, 3, goes to the row dialog and the
    // second, 2, to the column dialog.
    select(3, 4, 5, 6);
    DialogScript script;
    QStringList labels;
    for (int n : {3, 2})
        script.then([n, &labels](QDialog *d) {
            auto *dialog = qobject_cast<TInsertColRowfrm *>(d);
            for (QLabel *l : d->findChildren<QLabel *>())
                labels << l->text();
            dialog->countBox()->setValue(n);
            pressOk(d);
        });
    form->insertLinesDialog(false);
    // Three rows are inserted at current row 4: 10 becomes 13, and the old row 4 text moves to row
    // 7.
    EXPECT_EQ(t->GetRows(0), 13);
    EXPECT_EQ(t->GetCellString(3, 7, 0), QStringLiteral("4行3列"));
    form->insertLinesDialog(true);
    // Two columns are inserted at current column 3: 8 becomes 10, and the same text moves from
    // column 3 to column 5.
    EXPECT_EQ(t->GetCols(0), 10);
    EXPECT_EQ(t->GetCellString(5, 7, 0), QStringLiteral("4行3列"));
    EXPECT_TRUE(labels.contains(QStringLiteral("插入行数:")));
    EXPECT_TRUE(labels.contains(QStringLiteral("插入列数:")));
}

TEST_F(SheetCommands, TheSheetEndsAtTheCurrentCell)
{
    // The current cell is (3,5). Ending the sheet there keeps columns 1 to 3 and rows 1 to 5,
    // stored as 4 and 6.
    select(3, 5, 3, 5);
    const QByteArray before = t->SaveToBuffer();
    form->endSheetAtCurrentCell();
    EXPECT_EQ(QPoint(t->GetCols(0), t->GetRows(0)), QPoint(4, 6));
    // The truncation is undone in one step, byte for byte.
    t->Undo();
    EXPECT_EQ(t->SaveToBuffer(), before);
}

TEST_F(SheetCommands, LinesBeyondTheSheetsLimitAreRefusedWithAMessage)
{
    // Rows 2 to 20 are 19 rows. Adding them to 65530 would pass the limit, so nothing is inserted
    // and no undo step is left.
    t->SetRows(65530, 0);
    t->DiscardUndo();
    select(1, 2, 1, 20);
    form->insertLines(false);
    EXPECT_EQ(fx.messages.texts(), QStringList{QStringLiteral("表格最多65535行，不能再插入")});
    EXPECT_EQ(t->GetRows(0), 65530);
    EXPECT_FALSE(t->CanUndo());
}

} // namespace
} // namespace lumora::test
