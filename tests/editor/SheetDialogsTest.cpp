// The sheet dialogs, driven directly: sizes, inserting and deleting rows and columns, sheet
// protection, row heights and column widths, toolbars and locating a cell.
#include "cell/TCell.h"
#include "editor/ui/TColWidthfrm.h"
#include "editor/ui/TDelColsFrm.h"
#include "editor/ui/TDelRowsFrm.h"
#include "editor/ui/TInsertColRowfrm.h"
#include "editor/ui/TLocatefrm.h"
#include "editor/ui/TProtectSheetfrm.h"
#include "editor/ui/TRowHeightfrm.h"
#include "editor/ui/TSetSizefrm.h"
#include "editor/ui/TUnProtectSheetFrm.h"
#include "editor/ui/TViewToolbarFrm.h"
#include "platform/MessageRecorder.h"
#include "platform/MessageService.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolBar>

namespace lumora::test {
namespace {

using cell::TCell;

// Drives each dialog against a bare TCell with no window. Messages go to rec through the scoped
// service.
class SheetDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.SetCols(8, 0);   // columns 1 … 7
        doc.SetRows(11, 0);  // rows 1 … 10
        // Sheet 1 is 4 by 4 in visible cells. It serves to check that sheet-0 actions leave it
        // alone, and as a second page for locating.
        doc.InsertSheet(1, 1);
        doc.SetCols(5, 1);
        doc.SetRows(5, 1);
        // Column 1 of row r holds r, so row shifts can be read off the text.
        for (int row = 1; row <= 10; ++row)
            doc.SetCellString(1, row, 0, QString::number(row));
    }
    TCell doc;
    MessageRecorder rec;
    // Declared after rec, so it is built after rec and torn down before it.
    ScopedMessageService scope{&rec};
};

TEST_F(SheetDialogs, SizeShowsAndTakesTheCellsTheClerkSees)
{
    // The boxes show visible counts, one less than the stored 11 and 8.
    TSetSizefrm size(doc);
    EXPECT_EQ(size.rowsBox()->value(), 10);
    EXPECT_EQ(size.colsBox()->value(), 7);
    size.rowsBox()->setValue(1);
    size.colsBox()->setValue(999);  // bounded to 256
    size.apply();
    // Stored counts are the entered counts plus one: 1 row is stored as 2, and the bounded 256
    // columns as 257.
    EXPECT_EQ(doc.GetRows(0), 2);
    EXPECT_EQ(doc.GetCols(0), 257);
    EXPECT_EQ(doc.GetCellString(1, 1, 0), QStringLiteral("1"));
    doc.Undo();  // one step
    EXPECT_EQ(doc.GetRows(0), 11);
    EXPECT_EQ(size.result(), QDialog::Accepted);
}

TEST_F(SheetDialogs, DeletingRowsAndColumns)
{
    doc.SetSelectRange(2, 3, 2, 4);
    TDelRowsFrm rows(doc);
    // The to value is one past the last selected row. Applying deletes rows 3 and 4, so 11 becomes
    // 9 and row 3 then holds "5".
    EXPECT_EQ(rows.fromBox()->value(), 3);  // preset from the selection
    EXPECT_EQ(rows.toBox()->value(), 5);
    EXPECT_EQ(rows.fromBox()->minimum(), 1);  // never the label row
    EXPECT_EQ(rows.fromBox()->maximum(), 10);
    // The to box can reach 11, one past the last row, so row 10 can be deleted.
    EXPECT_EQ(rows.toBox()->maximum(), 11);
    ASSERT_TRUE(rows.apply());
    EXPECT_EQ(doc.GetRows(0), 9);
    EXPECT_EQ(doc.GetCellString(1, 3, 0), QStringLiteral("5"));
    EXPECT_TRUE(rec.messages().isEmpty());

    TDelRowsFrm equal(doc);
    equal.fromBox()->setValue(4);
    equal.toBox()->setValue(4);
    // An empty range with from equal to to is refused with a message and deletes nothing.
    EXPECT_FALSE(equal.apply());
    EXPECT_EQ(rec.last().text, QStringLiteral("第一个数必须要小于第二个数"));
    EXPECT_EQ(doc.GetRows(0), 9);

    doc.SetSelectRange(2, 1, 3, 1);
    TDelColsFrm cols(doc);
    // Columns 2 to 3 give from 2 and to 4. Applying deletes two columns, so 8 becomes 6.
    EXPECT_EQ(cols.fromBox()->value(), 2);
    EXPECT_EQ(cols.toBox()->value(), 4);
    ASSERT_TRUE(cols.apply());
    EXPECT_EQ(doc.GetCols(0), 6);
    // A reversed range is also refused.
    cols.fromBox()->setValue(5);
    cols.toBox()->setValue(2);
    EXPECT_FALSE(cols.apply());
    EXPECT_EQ(doc.GetCols(0), 6);

    TInsertColRowfrm insert(QStringLiteral("插入行数:"));
    EXPECT_EQ(insert.count(), 1);
    // The count box has a minimum of 1, so setting 0 leaves 1.
    insert.countBox()->setValue(0);  // bounded
    EXPECT_EQ(insert.count(), 1);
}

TEST_F(SheetDialogs, ProtectionWithAndWithoutPassword)
{
    TProtectSheetfrm protect(doc);
    protect.passwordEdit()->setText(QStringLiteral("a"));
    protect.repeatEdit()->setText(QStringLiteral("b"));
    // Entries that do not match are refused and the sheet stays unprotected.
    EXPECT_FALSE(protect.apply());
    EXPECT_EQ(rec.last().text, QStringLiteral("两次输入的密码不一致，请重输"));
    EXPECT_FALSE(doc.IsSheetProtected(0));
    // Two empty entries protect without a password.
    protect.passwordEdit()->clear();
    protect.repeatEdit()->clear();
    ASSERT_TRUE(protect.apply());
    EXPECT_TRUE(doc.IsSheetProtected(0));
    EXPECT_FALSE(doc.IsSheetProtected(1));
    // A sheet without a password unlocks with no entry. Sheet 1 was never affected.
    TUnProtectSheetFrm open(doc);
    ASSERT_TRUE(open.apply());
    EXPECT_FALSE(doc.IsSheetProtected(0));

    TProtectSheetfrm withPassword(doc);
    withPassword.passwordEdit()->setText(QStringLiteral("密码1"));
    withPassword.repeatEdit()->setText(QStringLiteral("密码1"));
    ASSERT_TRUE(withPassword.apply());
    TUnProtectSheetFrm wrong(doc);
    wrong.passwordEdit()->setText(QStringLiteral("x"));
    // A wrong password keeps the protection. The same dialog can be applied again with the right
    // one.
    EXPECT_FALSE(wrong.apply());
    EXPECT_EQ(rec.last().text, QStringLiteral("口令不对，请重输"));
    EXPECT_TRUE(doc.IsSheetProtected(0));
    wrong.passwordEdit()->setText(QStringLiteral("密码1"));
    EXPECT_TRUE(wrong.apply());
    EXPECT_FALSE(doc.IsSheetProtected(0));
}

TEST_F(SheetDialogs, RowHeightsAndColumnWidthsInEitherUnit)
{
    // Gives row 2 a height of 30 in the unit the dialog reads back as pixels. The box shows it
    // because row 2 is the current row.
    doc.SetRowHeight(1, 30, 2, 0);
    doc.MoveToCell(2, 2);
    doc.SetSelectRange(2, 2, 3, 4);
    TRowHeightfrm height(doc);
    EXPECT_EQ(height.heightBox()->value(), 30);
    EXPECT_EQ(height.unitBox()->currentText(), QStringLiteral("象素"));
    height.heightBox()->setValue(40);
    // The height applies to selected rows 2 to 4 only, not row 5.
    height.apply();
    for (int row = 2; row <= 4; ++row)
        EXPECT_EQ(doc.GetRowHeight(1, row, 0), 40) << row;
    EXPECT_NE(doc.GetRowHeight(1, 5, 0), 40);

    TColWidthfrm width(doc);
    width.unitBox()->setCurrentIndex(0);  // tenths of a millimetre
    width.widthBox()->setValue(200);
    width.apply();
    // Read back in unit 0, the unit that was entered.
    EXPECT_EQ(doc.GetColWidth(0, 2, 0), 200);
    EXPECT_EQ(doc.GetColWidth(0, 3, 0), 200);
}

TEST_F(SheetDialogs, ToolbarsStartAsTheyAre)
{
    QWidget window;
    auto *bar1 = new QToolBar(&window);
    auto *bar3 = new QToolBar(&window);
    bar3->hide();
    // A null toolbar in slot 1 leaves its box unchecked and disabled. The other boxes mirror
    // visibility and toggle their bars at once.
    TViewToolbarFrm toolbars(bar1, nullptr, bar3);
    EXPECT_TRUE(toolbars.box(0)->isChecked());
    EXPECT_FALSE(toolbars.box(1)->isChecked());
    EXPECT_FALSE(toolbars.box(1)->isEnabled());
    EXPECT_FALSE(toolbars.box(2)->isChecked());
    toolbars.box(2)->setChecked(true);
    EXPECT_FALSE(bar3->isHidden());
    toolbars.box(0)->setChecked(false);
    EXPECT_TRUE(bar1->isHidden());
}

TEST_F(SheetDialogs, LocateCountsPagesFromOneAndStaysOnAMissingCell)
{
    doc.SetCurSheet(1);
    TLocatefrm locate(doc);
    // The page box counts from 1, so current sheet 1 shows as 2.
    EXPECT_EQ(locate.pageBox()->value(), 2);
    locate.pageBox()->setValue(1);
    // A lowercase address is accepted: "c4" means column 3, row 4 of the first page.
    locate.cellEdit()->setText(QStringLiteral("c4"));
    ASSERT_TRUE(locate.apply());
    EXPECT_EQ(doc.GetCurSheet(), 0);
    EXPECT_EQ(doc.GetCurrentCol(), 3);
    EXPECT_EQ(doc.GetCurrentRow(), 4);
    TLocatefrm missing(doc);
    missing.pageBox()->setValue(2);
    missing.cellEdit()->setText(QStringLiteral("Z99"));
    // A cell not on the chosen page is refused with a message and the dialog stays unaccepted.
    // Text that is not a cell address is refused too.
    EXPECT_FALSE(missing.apply());
    EXPECT_EQ(rec.last().text, QStringLiteral("没有找到该单元格或表页"));
    EXPECT_NE(missing.result(), QDialog::Accepted);
    missing.cellEdit()->setText(QStringLiteral("不是单元格"));
    EXPECT_FALSE(missing.apply());
}

} // namespace
} // namespace lumora::test
