// The cell format dialog of the control: preset from the current cell, only what was changed
// written to every selected cell, refusals, one undo step.
#include "cell/TCell.h"
#include "cell/model/CellData.h"
#include "cell/model/CellStyle.h"
#include "cell/view/CellPropertyDialog.h"
#include "cell/view/CellView.h"
#include "cell/view/ColorButton.h"
#include "platform/MessageRecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::cell;

namespace {

// Fixture on a six by six sheet 0 whose two filled cells differ in style, so a selection over both
// shows mixed states; a recorder catches every message the dialog or view raises.
class CellPropertyDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cell (1,1) gets bold italic at size 14, and (2,1) gets size 9 aligned right and top; the
        // later tests rely on exactly these values to see what is kept per cell.
        mCell.SetCols(6, 0);
        mCell.SetRows(6, 0);
        mCell.SetCellString(1, 1, 0, QStringLiteral("甲"));
        mCell.SetCellString(2, 1, 0, QStringLiteral("乙"));
        mCell.SetCellFontStyle(1, 1, 0, FontBold | FontItalic);
        mCell.SetCellFontSize(1, 1, 0, 14);
        mCell.SetCellFontSize(2, 1, 0, 9);
        mCell.SetCellAlign(2, 1, 0, AlignRight | AlignTop);
        // Setup edits are dropped from the undo history, so the only undo step left is the one the
        // test's apply makes, and mBefore is the state that step must restore.
        mCell.DiscardUndo();
        mCell.SetModified(false);
        mBefore = mCell.SaveToBuffer();
    }

    // The document is back as it was before the test's edits.
    void expectUndoneWhole()
    {
        // ASSERT stops the helper when apply left no step; after one Undo a second step would mean
        // apply split its writes, and the buffer must match the setup snapshot byte for byte.
        ASSERT_TRUE(mCell.CanUndo());
        mCell.Undo();
        EXPECT_FALSE(mCell.CanUndo()) << "more than one undo step";
        EXPECT_EQ(mCell.SaveToBuffer(), mBefore);
    }

    TCell mCell;
    QByteArray mBefore;
    MessageRecorder mRecorder;
    // Members are built in declaration order and destroyed in reverse, so the service that points
    // at mRecorder is removed before the recorder dies.
    ScopedMessageService mService{&mRecorder};
};

// Every property the dialog shows is set on cell (2,2), then each widget is read back to prove the
// preset comes from the current cell.
TEST_F(CellPropertyDialogTest, PresetFromTheCurrentCell)
{
    // Number type 3 must select list row 3, whose label is checked on the number page.
    mCell.SetCellNumType(2, 2, 0, 3);
    mCell.SetCellDigital(2, 2, 0, 2);
    mCell.SetCellAlign(2, 2, 0, AlignHCenter | AlignBottom);
    // Text style 2 is expected to show as a ticked wrap box.
    mCell.SetCellTextStyle(2, 2, 0, 2);
    mCell.SetCellTextOrientation(2, 2, 0, 3);
    mCell.SetCellLineSpace(2, 2, 0, 4);
    // Font and colour lookups are called with 1 here so the entry exists; with 0, as in the
    // palette check further on, an absent colour gives -1.
    mCell.SetCellFont(2, 2, 0, mCell.FindFontIndex(QStringLiteral("黑体"), 1));
    mCell.SetCellFontSize(2, 2, 0, 16);
    mCell.SetCellFontStyle(2, 2, 0, FontUnderline);
    mCell.SetCellTextColor(2, 2, 0, mCell.FindColorIndex(0x0000FF, 1));
    mCell.SetCellBackColor(2, 2, 0, mCell.FindColorIndex(0x00FF00, 1));
    mCell.SetCellBorder(2, 2, 0, BorderTop, 4, mCell.FindColorIndex(0xFF0000, 1));
    // An up diagonal shows on border box 5; box 4 stands for the down diagonal, as the range test
    // shows.
    mCell.SetCellDiagonal(2, 2, 0, DiagonalUp, 4);
    mCell.SetDroplistCell(2, 2, 0, 0, QStringLiteral("合格\n不合格"));
    // The dialog presets from the current cell, and apply writes to the selection range, so both
    // are set.
    mCell.MoveToCell(2, 2);
    mCell.SetSelectRange(2, 2, 2, 2);

    CellPropertyDialog dialog(&mCell);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("单元格格式"));
    QStringList pages;
    for (int i = 0; i < dialog.pages()->count(); ++i)
        pages << dialog.pages()->tabText(i);
    EXPECT_EQ(pages, (QStringList{QStringLiteral("数字"), QStringLiteral("对齐"),
                                  QStringLiteral("字体"), QStringLiteral("边框"),
                                  QStringLiteral("图案"), QStringLiteral("保护")}));
    EXPECT_EQ(dialog.numberKindList()->currentRow(), 3);
    EXPECT_EQ(dialog.numberKindList()->item(3)->text(), QStringLiteral("百分比"));
    EXPECT_EQ(dialog.decimalsBox()->value(), 2);
    {
        // Digits as entered (-1) are not 0 decimals.
        mCell.MoveToCell(1, 1);
        CellPropertyDialog asEntered(&mCell);
        EXPECT_EQ(asEntered.decimalsBox()->value(), -1);
        EXPECT_EQ(asEntered.decimalsBox()->text(), QStringLiteral("按输入"));
        // The current cell goes back to (2,2), so the rest of the test sees the same cell the
        // outer dialog was preset from.
        mCell.MoveToCell(2, 2);
    }
    EXPECT_EQ(dialog.horizontalBox()->currentData().toInt(), int(AlignHCenter));
    EXPECT_EQ(dialog.verticalBox()->currentData().toInt(), int(AlignBottom));
    EXPECT_EQ(dialog.wrapBox()->checkState(), Qt::Checked);
    EXPECT_EQ(dialog.orientationBox()->currentData().toInt(), 3);
    EXPECT_EQ(dialog.lineSpacingBox()->value(), 4);
    EXPECT_EQ(dialog.fontBox()->currentText(), QStringLiteral("黑体"));
    EXPECT_EQ(dialog.sizeBox()->currentText(), QStringLiteral("16"));
    EXPECT_EQ(dialog.fontStyleBox(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.fontStyleBox(2)->checkState(), Qt::Checked);
    EXPECT_EQ(dialog.textColorButton()->color(), 0x0000FF);
    EXPECT_EQ(dialog.backColorButton()->color(), 0x00FF00);
    EXPECT_EQ(dialog.borderBox(BorderTop)->checkState(), Qt::Checked);
    EXPECT_EQ(dialog.borderBox(BorderLeft)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.borderBox(5)->checkState(), Qt::Checked);
    EXPECT_EQ(dialog.borderStyleBox()->currentData().toInt(), 4);
    EXPECT_EQ(dialog.borderColorButton()->color(), 0xFF0000);
    EXPECT_TRUE(dialog.inputButton(3)->isChecked());
    EXPECT_EQ(dialog.dropItemsEdit()->toPlainText(), QStringLiteral("合格\n不合格"));

    // Nothing touched: OK writes nothing and leaves no undo step.
    mCell.DiscardUndo();
    // This snapshot is taken after the undo history was cleared, so an apply that wrote anything
    // would show up both as an undo step and as a changed buffer.
    const QByteArray before = mCell.SaveToBuffer();
    EXPECT_EQ(dialog.apply(), 0);
    EXPECT_FALSE(mCell.CanUndo());
    EXPECT_EQ(mCell.SaveToBuffer(), before);

    // A line colour without a line to draw puts nothing into the palette.
    mCell.MoveToCell(1, 1);
    mCell.SetSelectRange(1, 1, 1, 1);
    CellPropertyDialog plain(&mCell);
    plain.borderColorButton()->setColor(0x123456);
    EXPECT_EQ(plain.apply(), 0);
    // The check itself uses 0 so it does not add the colour it looks for.
    EXPECT_EQ(mCell.FindColorIndex(0x123456, 0), -1);
    EXPECT_FALSE(mCell.CanUndo());
}

// The selection (1,1)-(2,2) holds four cells, and only one is bold; ticking bold and choosing
// centred must touch just those two settings in every cell.
TEST_F(CellPropertyDialogTest, MixedSelectionKeepsWhatWasNotTouched)
{
    mCell.MoveToCell(1, 1);
    mCell.SetSelectRange(1, 1, 2, 2);
    CellPropertyDialog dialog(&mCell);
    // Bold is on for one cell of four: shown as mixed.
    EXPECT_EQ(dialog.fontStyleBox(0)->checkState(), Qt::PartiallyChecked);
    dialog.fontStyleBox(0)->setCheckState(Qt::Checked);
    // The combo entry is found by its data, the alignment flag, not by its visible text.
    dialog.horizontalBox()->setCurrentIndex(dialog.horizontalBox()->findData(AlignHCenter));
    EXPECT_EQ(dialog.apply(), 1);
    for (int row = 1; row <= 2; ++row)
        for (int col = 1; col <= 2; ++col) {
            // The style is masked with FontBold because the other style bits still differ from
            // cell to cell.
            EXPECT_TRUE(mCell.GetCellFontStyle(col, row, 0) & FontBold) << col << ',' << row;
            EXPECT_EQ(mCell.GetCellAlign(col, row, 0) & AlignHorizontalMask, AlignHCenter);
        }
    // Italic, sizes and the vertical alignment stay per cell.
    EXPECT_TRUE(mCell.GetCellFontStyle(1, 1, 0) & FontItalic);
    EXPECT_FALSE(mCell.GetCellFontStyle(2, 1, 0) & FontItalic);
    EXPECT_EQ(mCell.GetCellFontSize(1, 1, 0), 14);
    EXPECT_EQ(mCell.GetCellFontSize(2, 1, 0), 9);
    EXPECT_EQ(mCell.GetCellAlign(2, 1, 0) & AlignVerticalMask, AlignTop);
    expectUndoneWhole();
}

// Refused sizes are non-numbers, zero, negatives, fractions, the empty text and values above 400;
// each one gets a fresh dialog so no typed text carries over, and each must leave size 14 and no
// undo step.
TEST_F(CellPropertyDialogTest, BadFontSizesChangeNothing)
{
    mCell.MoveToCell(1, 1);
    for (const char *typed : {"abc", "0", "-3", "401", "2000", "12.5", ""}) {
        CellPropertyDialog dialog(&mCell);
        dialog.sizeBox()->setCurrentText(QString::fromUtf8(typed));
        EXPECT_EQ(dialog.apply(), 0) << typed;
        EXPECT_EQ(mCell.GetCellFontSize(1, 1, 0), 14) << typed;
        EXPECT_FALSE(mCell.CanUndo()) << typed;
    }
    CellPropertyDialog dialog(&mCell);
    // 400 is the largest size accepted here.
    dialog.sizeBox()->setCurrentText(QStringLiteral("400"));
    EXPECT_EQ(dialog.apply(), 1);
    EXPECT_EQ(mCell.GetCellFontSize(1, 1, 0), 400);
    expectUndoneWhole();
}

// The range covers columns 1 to 3 and rows 1 to 2, six cells, and gets number, alignment, font,
// colour, border and diagonal changes in one apply.
TEST_F(CellPropertyDialogTest, NumberFontColoursBordersAndPatternApplyToTheRange)
{
    mCell.MoveToCell(1, 1);
    mCell.SetSelectRange(1, 1, 3, 2);
    CellPropertyDialog dialog(&mCell);
    dialog.numberKindList()->setCurrentRow(2);
    dialog.decimalsBox()->setValue(3);
    dialog.wrapBox()->setCheckState(Qt::Checked);
    dialog.orientationBox()->setCurrentIndex(dialog.orientationBox()->findData(2));
    dialog.lineSpacingBox()->setValue(6);
    dialog.fontBox()->setCurrentText(QStringLiteral("仿宋"));
    dialog.textColorButton()->setColor(0x0000FF);
    dialog.backColorButton()->setColor(0xC0C0C0);
    dialog.borderBox(BorderLeft)->setCheckState(Qt::Checked);
    dialog.borderBox(BorderBottom)->setCheckState(Qt::Checked);
    dialog.borderBox(4)->setCheckState(Qt::Checked);
    // Style 9 goes to every ticked box: left, bottom and box 4, the down diagonal. The unticked
    // top side and the up diagonal stay 0.
    dialog.borderStyleBox()->setCurrentIndex(dialog.borderStyleBox()->findData(9));
    dialog.borderColorButton()->setColor(0x0000FF);
    EXPECT_EQ(dialog.apply(), 1);
    // Apply added 0x0000FF to the palette; text and border colour share that one index.
    const int red = mCell.FindColorIndex(0x0000FF, 0);
    ASSERT_GE(red, 0);
    for (int row = 1; row <= 2; ++row)
        for (int col = 1; col <= 3; ++col) {
            SCOPED_TRACE(testing::Message() << col << ',' << row);
            EXPECT_EQ(mCell.GetCellNumType(col, row, 0), 2);
            EXPECT_EQ(mCell.GetCellDigital(col, row, 0), 3);
            // Only the wrap bit, 2, is compared, since text style can hold other bits.
            EXPECT_EQ(mCell.GetCellTextStyle(col, row, 0) & 2, 2);
            EXPECT_EQ(mCell.GetCellTextOrientation(col, row, 0), 2);
            EXPECT_EQ(mCell.GetCellLineSpace(col, row, 0), 6);
            EXPECT_EQ(mCell.GetFontName(mCell.GetCellFont(col, row, 0)), QStringLiteral("仿宋"));
            EXPECT_EQ(mCell.GetCellTextColor(col, row, 0), red);
            EXPECT_EQ(mCell.GetColor(mCell.GetCellBackColor(col, row, 0)), 0xC0C0C0);
            EXPECT_EQ(mCell.GetCellBorder(col, row, 0, BorderLeft), 9);
            EXPECT_EQ(mCell.GetCellBorderColor(col, row, 0, BorderLeft), red);
            EXPECT_EQ(mCell.GetCellBorder(col, row, 0, BorderBottom), 9);
            EXPECT_EQ(mCell.GetCellBorder(col, row, 0, BorderTop), 0);
            EXPECT_EQ(mCell.GetCellDiagonal(col, row, 0, DiagonalDown), 9);
            EXPECT_EQ(mCell.GetCellDiagonal(col, row, 0, DiagonalUp), 0);
        }
    // The font name changed but the size box was not touched, so (1,1) keeps its own size of 14.
    EXPECT_EQ(mCell.GetCellFontSize(1, 1, 0), 14);
    // The first part is undone in one step before the second part builds its own state.
    expectUndoneWhole();

    // Unticking a side removes it; the default colour writes index -1.
    mCell.SetCellBorder(1, 1, 0, BorderTop, 2);
    mCell.SetCellTextColor(1, 1, 0, mCell.FindColorIndex(0x00FF00, 1));
    mCell.SetSelectRange(1, 1, 1, 1);
    mCell.DiscardUndo();
    CellPropertyDialog again(&mCell);
    again.borderBox(BorderTop)->setCheckState(Qt::Unchecked);
    // -1 stands for the default colour and is written as index -1, not looked up in the palette.
    again.textColorButton()->setColor(-1);
    EXPECT_EQ(again.apply(), 1);
    EXPECT_EQ(mCell.GetCellBorder(1, 1, 0, BorderTop), 0);
    EXPECT_EQ(mCell.GetCellTextColor(1, 1, 0), -1);
}

// Radio buttons 0 to 3 map to normal, read-only, check and drop-down input; the cases end on
// normal so the refusal check below starts from a normal cell.
TEST_F(CellPropertyDialogTest, ProtectionPageSetsInputKinds)
{
    mCell.MoveToCell(1, 1);
    mCell.SetSelectRange(1, 1, 1, 2);
    struct Case { int button; int type; };
    for (Case c : {Case{1, InputReadOnly}, Case{2, InputCheck}, Case{3, InputDropDown},
                   Case{0, InputNormal}}) {
        CellPropertyDialog dialog(&mCell);
        dialog.inputButton(c.button)->setChecked(true);
        if (c.button == 3)
            dialog.dropItemsEdit()->setPlainText(QStringLiteral("合格\n不合格\n"));
        EXPECT_EQ(dialog.apply(), 1) << c.button;
        for (int row = 1; row <= 2; ++row)
            EXPECT_EQ(mCell.GetCellType(1, row, 0), c.type) << c.button;
        // Items are checked on the second row to show that every selected cell gets them, not only
        // the current one.
        if (c.button == 3)
            EXPECT_EQ(mCell.GetDroplistItems(1, 2, 0),
                      (QStringList{QStringLiteral("合格"), QStringLiteral("不合格")}));
    }
    // The value of the cell is untouched by all of it.
    EXPECT_EQ(mCell.GetCellString(1, 1, 0), QStringLiteral("甲"));

    // A drop-down cell without items is refused on OK, with a message, and the dialog stays.
    CellPropertyDialog dialog(&mCell);
    dialog.inputButton(3)->setChecked(true);
    // Text made only of whitespace counts as no items.
    dialog.dropItemsEdit()->setPlainText(QStringLiteral("  \n"));
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    // result() is still 0, so OK did not accept the dialog; the dialog was never shown, and the
    // click alone runs the check.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(mRecorder.texts(), QStringList{QStringLiteral("请输入下拉列表的内容")});
    EXPECT_EQ(mCell.GetCellType(1, 1, 0), InputNormal);
}

// CellPropertyDlg runs the dialog modally, so a zero-delay timer acts inside its event loop: it
// finds the dialog as the active modal widget, ticks bold and presses OK.
TEST_F(CellPropertyDialogTest, ViewOpensItModallyAndRefusesReadOnly)
{
    CellView view(&mCell);
    view.show();
    view.moveTo(2, 1);
    // moveTo changes the saved buffer, so the snapshot must come after it for the undo comparison.
    mBefore = mCell.SaveToBuffer();  // the current cell is kept with the sheet
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<CellPropertyDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->fontStyleBox(0)->setCheckState(Qt::Checked);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    // 1 means the dialog was accepted and the bold tick reached cell (2,1).
    EXPECT_EQ(view.CellPropertyDlg(), 1);
    EXPECT_TRUE(mCell.GetCellFontStyle(2, 1, 0) & FontBold);
    expectUndoneWhole();

    // A read-only workbook and then a protected sheet each make the command return 0 without a
    // dialog, and each records its own message, in that order.
    mCell.WorkbookReadonly = true;
    EXPECT_EQ(view.CellPropertyDlg(), 0);
    mCell.WorkbookReadonly = false;
    ASSERT_EQ(mCell.ProtectSheet(0, QStringLiteral("x")), 1);
    EXPECT_EQ(view.CellPropertyDlg(), 0);
    EXPECT_EQ(mRecorder.texts(), (QStringList{QStringLiteral("不能修改只读表格!"),
                                              QStringLiteral("表页已保护，不能修改!")}));
}

} // namespace
