// The editor window's own commands on its table: the administrator's commands, the date
// dialog, the special-character dialog, the picture size dialog, the cell menu by mode.
#include "EditorFixture.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/ui/TDateInputForm.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "editor/ui/TPictureInsertForm.h"
#include "editor/ui/TPictureSizeForm.h"
#include "editor/ui/TSpecialCharForm.h"
#include "numbering/TAxisServer.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QtEndian>

#include <zlib.h>

namespace lumora::test {
namespace {

// Each test gets a fresh editor environment and grid with sheet 0 sized to 8 × 8, so column 7 and
// row 7 are the last cells the tests touch.
class GridCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = grid.GetGridForm();
        t = grid.GetCell();
        t->SetCols(8, 0);
        t->SetRows(8, 0);
        // Drops the undo history so the sizing above is not something a test's undo can reach.
        t->DiscardUndo();
    }
    // Declared before grid, so the environment is built before the grid and torn down after it.
    EditorFixture fx;
    TGrid grid;
    TGridForm *form = nullptr;
    cell::TCell *t = nullptr;
};

TEST_F(GridCommands, MergingAddsTextsWithBreaksBetweenThemOnly)
{
    // Three texts spread over the selection (columns 2–4, rows 2–3), with three empty cells
    // between them.
    t->SetCellString(2, 2, 0, QStringLiteral("甲"));
    t->SetCellString(4, 2, 0, QStringLiteral("乙"));
    t->SetCellString(3, 3, 0, QStringLiteral("丙"));
    t->SetSelectRange(2, 2, 4, 3);
    form->mergeCellsAddingLines();
    // Texts are read row by row, left to right: (2,2), (4,2), then (3,3). Empty cells add no
    // break, and none follows the last text.
    EXPECT_EQ(t->GetCellString(2, 2, 0), QStringLiteral("甲\r乙\r丙"));
    int c1, r1, c2, r2;
    // Asked from (3,3), an inner cell, the merge reports the selection's corners.
    EXPECT_EQ(t->GetMergeRange(3, 3, 0, c1, r1, c2, r2), 1);
    EXPECT_EQ(QRect(QPoint(c1, r1), QPoint(c2, r2)), QRect(QPoint(2, 2), QPoint(4, 3)));
}

TEST_F(GridCommands, ResettingColoursStopsAtTheLastCell)
{
    // A palette index for this colour, set as background on three cells of the last row, including
    // the last cell (7,7).
    const int blue = t->FindColorIndex(0xF0CAA6, 1);
    for (int col : {0, 1, 7})
        t->SetCellBackColor(col, 7, 0, blue);
    // Zeroed first so the check below sees the value that resetAllCellColors writes itself.
    t->RdonlyCellColor = 0;
    form->resetAllCellColors();
    for (int col : {0, 1, 7})
        EXPECT_EQ(t->GetCellBackColor(col, 7, 0), -1) << col;
    EXPECT_EQ(t->RdonlyCellColor, 14737632);
    EXPECT_EQ(t->GetCols(0), 8);  // nothing grew past the last column or row
    EXPECT_EQ(t->GetRows(0), 8);
}

TEST_F(GridCommands, AdministratorCommandsOnTheSelection)
{
    // The note is checked on the second cell and the drop-down on the first, so both ends of the
    // selection are covered.
    t->SetSelectRange(2, 2, 3, 2);
    form->linkAsDate();
    EXPECT_EQ(t->GetCellNote(3, 2, 0), QStringLiteral("日期"));
    form->defineQualifiedDropDown();
    EXPECT_EQ(t->GetDroplistItems(2, 2, 0), (QStringList{QStringLiteral("合格"), QStringLiteral("不合格")}));
    t->SetColWidth(1, 50, 1, 0);
    t->SetColWidth(1, 80, 2, 0);
    // With widths 50 and 80 in columns 1 and 2, shifting forward moves each width one column on,
    // to columns 2 and 3. Shifting back returns them.
    form->shiftSizesForward(true);
    EXPECT_EQ(t->GetColWidth(1, 2, 0), 50);
    EXPECT_EQ(t->GetColWidth(1, 3, 0), 80);
    form->shiftSizesForward(false);
    EXPECT_EQ(t->GetColWidth(1, 1, 0), 50);
    EXPECT_EQ(t->GetColWidth(1, 2, 0), 80);
}

TEST_F(GridCommands, TheDateGoesIntoEditableSelectedCellsAndBecomesTheOperationDate)
{
    // Cell (3,2) gets input mode 5, which the date command must skip.
    t->SetCellInput(3, 2, 0, 5);
    t->SetSelectRange(2, 2, 3, 2);
    form->showDateDialog();
    // The second showDateDialog below clicks through the same pointer, so the dialog is kept and
    // reused.
    TDateInputForm *dialog = form->existingDateDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->calendar()->setSelectedDate(QDate(2026, 3, 8));
    // The button caption quotes the exact text it will write for the selected date.
    EXPECT_EQ(dialog->dateButton()->text(), QStringLiteral("填:\"2026年3月8日\""));
    dialog->dateButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(t->GetCellString(2, 2, 0), QStringLiteral("2026年3月8日"));
    EXPECT_EQ(t->GetCellNumType(2, 2, 0), 7);
    EXPECT_EQ(t->GetCellString(3, 2, 0), QString());  // read-only: skipped
    // The chosen date also becomes the shared operation date, read through the static
    // operationDate.
    EXPECT_EQ(TGridForm::operationDate(), QDate(2026, 3, 8));
    form->showDateDialog();
    dialog->blankButton()->click();
    EXPECT_EQ(t->GetCellString(2, 2, 0), QStringLiteral("   年 月 日"));
}

TEST_F(GridCommands, TheSpecialCharacterDialogShowsTheAxisCategoriesAndNamesABadFile)
{
    TAxisServer axis;
    ASSERT_TRUE(axis.load(QStringLiteral(LUMORA_STAGE_DIR "/Fonts/特殊字符.Txt"), nullptr));
    TSpecialCharForm dialog(axis);
    QListWidget *list = dialog.categoryList();
    ASSERT_GE(list->count(), 14);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(dialog.grid()->columnCount(), TSpecialCharForm::kColumns);
    int axisRow = -1;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(QStringLiteral("轴号(分轴/字母)")))
            axisRow = i;
    ASSERT_GE(axisRow, 0);
    list->setCurrentRow(axisRow);
    // pickCell(1, 9) being entry 26 means 17 entries per row (1 × 17 + 9). So 234 entries fill 13
    // full rows plus one partial row, which makes 14.
    EXPECT_EQ(dialog.grid()->rowCount(), 234 / 17 + 1);
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    dialog.pickCell(1, 9);  // entry 26: 2/A
    // Picks are collected in order: entry 26, then entry 0.
    dialog.pickCell(0, 0);
    EXPECT_EQ(dialog.collected()->text(), axis.table(TAxisServer::Axis1Letter24).at(26)
                                              + axis.table(TAxisServer::Axis1Letter24).at(0));
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    dialog.okButton()->click();
    EXPECT_EQ(dialog.text(), dialog.collected()->text());

    TAxisServer missing;
    // This loads from the fixture's root rather than the stage directory. The load result is
    // ignored; only what the dialog shows is checked.
    missing.load(fx.root.file(QStringLiteral("Fonts/特殊字符.Txt")), nullptr);
    TSpecialCharForm empty(missing);
    EXPECT_FALSE(empty.problemLabel()->isHidden());
    EXPECT_TRUE(empty.problemLabel()->text().contains(QStringLiteral("特殊字符.Txt")));
    EXPECT_EQ(empty.categoryList()->count(), 0);
}

TEST_F(GridCommands, PictureSizeBoxesHoldWhatTheirLabelsSay)
{
    // The rectangle's x, y, width and height go into the left, top, width and height boxes.
    TPictureSizeForm size(QRect(10, 20, 300, 100));
    EXPECT_EQ(size.leftEdit()->text(), QStringLiteral("10"));
    EXPECT_EQ(size.topEdit()->text(), QStringLiteral("20"));
    EXPECT_EQ(size.heightEdit()->text(), QStringLiteral("100"));
    EXPECT_EQ(size.widthEdit()->text(), QStringLiteral("300"));
    // A height of 0 comes back as 1.
    size.heightEdit()->setText(QStringLiteral("0"));
    EXPECT_EQ(size.geometryValue(), QRect(10, 20, 300, 1));
}

// A PNG of a few bytes whose header states `width` × `height` pixels.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // IHDR data is the 4-byte big-endian width and height followed by five more bytes, 13 bytes in
    // all.
    QByteArray ihdr("IHDR");
    char size[8];
    qToBigEndian(width, size);
    qToBigEndian(height, size + 4);
    ihdr.append(size, 8);
    ihdr.append("\x08\x02\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    char length[4], crc[4];
    // Each chunk is its data length, then type plus data, then the zlib CRC-32 of type plus data;
    // lengths and CRCs are big-endian.
    qToBigEndian(quint32(13), length);
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(ihdr.constData()), uInt(ihdr.size()))), crc);
    png.append(length, 4).append(ihdr).append(crc, 4);
    // A few bytes of image data and the end: what follows the header never decodes.
    for (const QByteArray &chunk : {QByteArray("IDAT\x78\x9c", 6), QByteArray("IEND")}) {
        // The length leaves out the four-byte type name: 2 for the IDAT chunk, 0 for IEND.
        qToBigEndian(quint32(chunk.size() - 4), length);
        qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(chunk.size()))), crc);
        png.append(length, 4).append(chunk).append(crc, 4);
    }
    return png;
}

TEST_F(GridCommands, APictureDecodingHugeIsRefusedUnread)
{
    // The 30000 × 30000 size exists only in the header. The file is 59 bytes: 8 of signature, 25
    // for IHDR, 14 for IDAT and 12 for IEND.
    const QString huge = fx.root.write(QStringLiteral("huge.png"), pngClaiming(30000, 30000));
    EXPECT_TRUE(TPictureInsertForm::checkFile(huge).startsWith(QStringLiteral("图片尺寸过大")));
    TPictureInsertForm dialog(form);
    dialog.setFileName(huge);
    QString error;
    const int images = t->GetImageCount();
    EXPECT_FALSE(dialog.insertInto(*t, 0, QRect(2, 2, 1, 1), &error));
    EXPECT_EQ(t->GetImageCount(), images);
    // 5120001 / 1048576 = 4.8828…, shown as 4.88M; 100 stays in bytes.
    EXPECT_EQ(TPictureInsertForm::sizeText(5120001), QStringLiteral("4.88M"));
    EXPECT_EQ(TPictureInsertForm::sizeText(100), QStringLiteral("100B"));
}

TEST_F(GridCommands, TheCellMenuFollowsTheMode)
{
    // An administrator sees the administrator item even on a read-only table.
    fx.ini->SuperMan = true;
    grid.setReadOnly(true);
    const QStringList admin = visibleCaptions(*form->cellMenu());
    EXPECT_TRUE(admin.contains(QStringLiteral("表格管理员")));
    fx.ini->SuperMan = false;
    grid.setReadOnly(false);
    // A plain user on an editable table gets neither that item nor 编辑单元属性 in the 批注 submenu.
    QMenu *menu = form->cellMenu();
    EXPECT_FALSE(visibleCaptions(*menu).contains(QStringLiteral("表格管理员")));
    QMenu *notes = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == QStringLiteral("批注"))
            notes = a->menu();
    ASSERT_NE(notes, nullptr);
    EXPECT_FALSE(visibleCaptions(*notes).contains(QStringLiteral("编辑单元属性")));
}

} // namespace
} // namespace lumora::test
