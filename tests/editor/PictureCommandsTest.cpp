// The editor's picture commands and the cell menu's entries: deleting pictures with the clean-up
// paused and run once, clearing every picture, the clean-up after the control deletes a floating
// picture, and the entries of the cell menu that now have their commands.
#include "DialogScript.h"
#include "EditorFixture.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "media/ImageCleanup.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

namespace lumora::test {
namespace {

// Each picture gets its own bytes, so GetImageData shows which picture ended up at which index
// after renumbering.
QByteArray imageBytes(int n)
{
    return QByteArrayLiteral("picture ") + QByteArray::number(n);
}

class PictureCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = grid.GetGridForm();
        t = grid.GetCell();
        view = form->cellView();
        t->SetCols(12, 0);
        t->SetRows(12, 0);
        for (int n = 0; n < 8; ++n)
            t->AddImageData(imageBytes(n));
        t->SetCellNote(0, 1, 0, QStringLiteral("4"));  // mark pictures 4 … 7
        t->SetCellImage(2, 2, 0, 0, 2, 2, 2);
        t->SetCellImage(3, 2, 0, 1, 2, 2, 2);
        t->SetCellImage(5, 5, 0, 2, 2, 2, 2);
        t->SetCellFloatImage(6, 6, 0, QStringLiteral("Folat-6-6-0-1"), 3);
        t->DiscardUndo();
        t->SetModified(false);
    }
    // Searches every action under the cell menu, including submenus, by exact caption. It returns
    // null when none matches, and callers trigger the result without checking it.
    QAction *menuEntry(const QString &caption)
    {
        for (QAction *a : form->GridSelectionMenu()->findChildren<QAction *>())
            if (a->text() == caption)
                return a;
        return nullptr;
    }

    EditorFixture fx;
    TGrid grid;
    TGridForm *form = nullptr;
    cell::TCell *t = nullptr;
    cell::CellView *view = nullptr;
};

TEST_F(PictureCommands, DeletingPicturesCleansUpOnceAsOneStep)
{
    view->moveTo(2, 2);
    // The selection does not include (3,2), so picture 1 keeps a user.
    view->setSelection(cell::CellRange{2, 2, 2, 3});
    view->selectFloatImage(QStringLiteral("Folat-6-6-0-1"));
    const QByteArray before = t->SaveToBuffer();
    menuEntry(QStringLiteral("清除单元格内图片..."))->trigger();

    // The command pauses the clean-up while deleting, and the flag is false again afterwards.
    EXPECT_FALSE(form->Pasue_RemovaRredundantimages);
    EXPECT_EQ(t->GetCellImageIndex(2, 2, 0), -1);
    int index, style, h, v;
    t->GetCellImage(2, 2, 0, index, style, h, v);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(t->book().sheet(0)->floatImageIndex(QStringLiteral("Folat-6-6-0-1")), -1);
    EXPECT_TRUE(view->selectedFloatImage().isEmpty());
    // Images 0 and 3 lost their last users: 1, 2 and the marks 4 … 7 remain, renumbered.
    ASSERT_EQ(t->GetImageCount(), 6);
    EXPECT_EQ(t->GetCellImageIndex(3, 2, 0), 0);
    EXPECT_EQ(t->GetCellImageIndex(5, 5, 0), 1);
    EXPECT_EQ(t->GetImageData(1), imageBytes(2));
    EXPECT_EQ(t->GetCellNote(0, 1, 0), QStringLiteral("2"));
    EXPECT_EQ(t->GetImageData(2), imageBytes(4));

    // One Undo restores the exact saved bytes and leaves nothing more to undo.
    t->Undo();
    EXPECT_EQ(t->SaveToBuffer(), before);
    EXPECT_FALSE(t->CanUndo()) << "one step";
}

TEST_F(PictureCommands, AFloatingPictureDeletedInTheControlIsCleanedUpAfter)
{
    t->DiscardUndo();
    const QByteArray before = t->SaveToBuffer();
    view->selectFloatImage(QStringLiteral("Folat-6-6-0-1"));
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(t->book().sheet(0)->floatImageIndex(QStringLiteral("Folat-6-6-0-1")), -1);
    // Picture 3 is below the mark base of 4, so the base drops to 3.
    EXPECT_EQ(t->GetImageCount(), 7) << "image 3 had no other user";
    EXPECT_EQ(t->GetCellNote(0, 1, 0), QStringLiteral("3"));
    // The deletion and its clean-up are one undo step.
    t->Undo();
    EXPECT_EQ(t->SaveToBuffer(), before);
    EXPECT_FALSE(t->CanUndo());
    // Redo applies the deletion and its clean-up together.
    t->Redo();
    EXPECT_EQ(t->GetImageCount(), 7);

    // Paused, the clean-up waits.
    t->ResetContent();
    SetUp();
    // While paused, the floating picture is deleted but all eight pictures stay. The flag is reset
    // at the end so the grid is left as it was found.
    form->Pasue_RemovaRredundantimages = true;
    view->selectFloatImage(QStringLiteral("Folat-6-6-0-1"));
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(t->book().sheet(0)->floatImageIndex(QStringLiteral("Folat-6-6-0-1")), -1);
    EXPECT_EQ(t->GetImageCount(), 8);
    form->Pasue_RemovaRredundantimages = false;
}

TEST_F(PictureCommands, ClearingAHundredPicturesThroughTheMenu)
{
    t->ResetContent();
    // Adds a second sheet, and both sheets get a 12 by 12 size.
    t->InsertSheet(1, 1);
    for (int s = 0; s < 2; ++s) {
        t->SetCols(12, s);
        t->SetRows(12, s);
    }
    for (int n = 0; n < 100; ++n)
        t->AddImageData(imageBytes(n));
    // Cell pictures fill columns 1 to 10 and rows 1 to 9, alternating between the sheets. For
    // example, n=37 goes to column 8, row 4, sheet 1.
    for (int n = 0; n < 90; ++n)
        t->SetCellImage(1 + n % 10, 1 + n / 10, n % 2, n, 2, 2, 2);
    // Ten floating pictures at (3,3), alternating between the sheets, each named after its sheet
    // and its number.
    for (int n = 90; n < 100; ++n)
        t->SetCellFloatImage(3, 3, n % 2, QStringLiteral("Folat-3-3-%1-%2").arg(n % 2).arg(n), n);
    t->SetCellNote(0, 1, 0, QStringLiteral("64"));
    t->DiscardUndo();
    t->SetModified(false);
    const QByteArray before = t->SaveToBuffer();

    // Clearing removes every picture, every floating list and every cell picture on both sheets,
    // and empties the mark note.
    menuEntry(QStringLiteral("清除所有图片"))->trigger();
    EXPECT_EQ(t->GetImageCount(), 0);
    for (int s = 0; s < 2; ++s) {
        EXPECT_TRUE(t->book().sheet(s)->floatImages().isEmpty());
        for (int row = 0; row < 12; ++row)
            for (int col = 0; col < 12; ++col)
                ASSERT_EQ(t->GetCellImageIndex(col, row, s), -1);
    }
    EXPECT_TRUE(t->GetCellNote(0, 1, 0).isEmpty());
    // One Undo restores all of it.
    t->Undo();
    EXPECT_EQ(t->SaveToBuffer(), before);
    EXPECT_FALSE(t->CanUndo());

    // A protected sheet anywhere keeps every picture.
    t->ProtectSheet(1, QString());
    t->DiscardUndo();
    const QByteArray protectedBefore = t->SaveToBuffer();
    form->clearAllPictures();
    EXPECT_EQ(fx.messages.texts(), QStringList{QStringLiteral("表页已保护，不能修改!")});
    EXPECT_EQ(t->SaveToBuffer(), protectedBefore);
}

TEST_F(PictureCommands, TheCleanUpEntryRenumbersWithTheMarkBaseInStep)
{
    // Frees picture 2 by emptying cell (5,5) and picture 3 by deleting the floating picture, then
    // puts mark picture 5 into cell (4,4).
    t->SetCellImage(5, 5, 0, -1, 2, 2, 2);
    t->DeleteFloatImage(0, QStringLiteral("Folat-6-6-0-1"));
    t->SetCellImage(4, 4, 0, 5, 2, 2, 2);  // a mark picture in a cell
    t->DiscardUndo();
    const QByteArray before = t->SaveToBuffer();
    menuEntry(QStringLiteral("清理无用图形"))->trigger();
    // Worked example: pictures 2 and 3 are removed, leaving 6. The base 4 becomes 2, and picture 5
    // moves to index 3 together with the cell that uses it.
    ASSERT_EQ(t->GetImageCount(), 6);
    EXPECT_EQ(t->GetCellNote(0, 1, 0), QStringLiteral("2"));
    EXPECT_EQ(t->GetCellImageIndex(4, 4, 0), 3);
    EXPECT_EQ(t->GetImageData(3), imageBytes(5));
    t->Undo();
    EXPECT_EQ(t->SaveToBuffer(), before);

    // A read-only table refuses the clean-up with a message and no change.
    t->WorkbookReadonly = true;
    form->removeRedundantImages();
    EXPECT_EQ(fx.messages.texts(), QStringList{QStringLiteral("不能修改只读表格!")});
    EXPECT_EQ(t->SaveToBuffer(), before);
}

TEST_F(PictureCommands, AProtectedSheetKeepsItsPictures)
{
    view->moveTo(2, 2);
    view->selectFloatImage(QStringLiteral("Folat-6-6-0-1"));
    t->ProtectSheet(0, QString());
    t->DiscardUndo();
    const QByteArray before = t->SaveToBuffer();
    // The script records any dialog that opens. None may open, because protection is checked
    // before any dialog is shown.
    DialogScript script;
    for (const char *caption : {"清除单元格内图片...", "清除所有图片", "清理无用图形", "设置单元格图片"})
        menuEntry(QString::fromUtf8(caption))->trigger();
    // Each of the four entries gives one protection message.
    EXPECT_EQ(fx.messages.texts(), QStringList(4, QStringLiteral("表页已保护，不能修改!")));
    EXPECT_TRUE(script.dialogs.isEmpty());
    EXPECT_EQ(t->SaveToBuffer(), before);
}

TEST_F(PictureCommands, EveryCellMenuEntryHasItsCommand)
{
    // Only the administrator's entries that have no command stay disabled.
    const QStringList inert{QStringLiteral("设置为条文区(绿)"), QStringLiteral("设置为自动填写区(蓝)"),
                            QStringLiteral("设置为填写区(白)"), QStringLiteral("允许偏差标准选择框"),
                            QStringLiteral("定义成允许偏差测量值单元格"), QStringLiteral("定义成允许偏差合格率单元"),
                            QStringLiteral("清除Tip")};
    QStringList disabled;
    for (QAction *a : form->GridSelectionMenu()->findChildren<QAction *>())
        if (!a->isSeparator() && !a->menu() && a->isVisible() && !a->isEnabled() && !a->text().isEmpty())
            disabled << a->text();
    disabled.removeIf([&inert](const QString &caption) { return inert.contains(caption); });
    // The project information entries wait for the program's information dialog.
    disabled.removeAll(QStringLiteral("链接常用术语(&W)"));
    disabled.removeAll(QStringLiteral("工程信息及术语(&W)..."));
    EXPECT_TRUE(disabled.isEmpty()) << disabled.join(u',').toStdString();
}

TEST_F(PictureCommands, PastingTheClipboardAtTheCurrentCell)
{
    view->moveTo(7, 7);
    // Tab-separated text pastes into neighbouring cells, starting at the current cell (7,7).
    QGuiApplication::clipboard()->setText(QStringLiteral("甲\t乙"));
    menuEntry(QStringLiteral("粘贴单元格内容(&P)"))->trigger();
    EXPECT_EQ(t->GetCellString(7, 7, 0), QStringLiteral("甲"));
    EXPECT_EQ(t->GetCellString(8, 7, 0), QStringLiteral("乙"));
    EXPECT_TRUE(fx.messages.texts().isEmpty());

    // With an empty clipboard, the paste fails with exactly one message.
    QGuiApplication::clipboard()->clear();
    menuEntry(QStringLiteral("粘贴单元格内容(&P)"))->trigger();
    EXPECT_EQ(fx.messages.messages().size(), 1) << "a paste that fails says so";

    t->WorkbookReadonly = true;
    // The messages are cleared first, so only the read-only refusal of the format entry is left to
    // compare.
    fx.messages.clear();
    menuEntry(QStringLiteral("单元格格式(&F)..."))->trigger();
    EXPECT_EQ(fx.messages.texts(), QStringList{QStringLiteral("不能修改只读表格!")});
}

} // namespace
} // namespace lumora::test
