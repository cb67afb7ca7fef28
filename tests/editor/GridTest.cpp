/*
 * Tests TGrid, which wraps a TGridForm window: loading tables from compressed or raw streams, the
 * modified and read-only flags, and the compressed form it stores. It also covers toolbar and undo
 * state, the tips page and the size limit. Before the window exists, GetCell is null; once
 * ActivePage(Cell_TabSheet) has been called it is not null. A damaged stored table puts the grid
 * in an unreadable state: the table is empty and read-only, its edits never count and nothing is
 * handed back for storing. The state lasts until the table is reset and a new node ID is set, or
 * until a good document loads.
 */
#include "EditorFixture.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "store/TStreamZip.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QToolBar>
#include <QWidget>

using namespace lumora;

namespace {

// Builds a one-cell table saved without compression. Tests compress it with TStreamZip when they
// need the stored form, or pass it as it is.
QByteArray documentWith(const QString &text)
{
    cell::TCell table;
    table.SetCellString(1, 1, 0, text);
    return table.SaveToBuffer();
}

} // namespace

TEST(TGrid, DoesNothingWithoutItsWindow)
{
    TGrid grid;
    EXPECT_EQ(grid.GetCell(), nullptr);
    EXPECT_FALSE(grid.Modified());
    EXPECT_FALSE(grid.SheetReadOnly());
    // -1 is the ID a grid reports before any is set.
    EXPECT_EQ(grid.ID(), -1);
    EXPECT_TRUE(grid.compressedDocument().isEmpty());
    QString error;
    // Even a valid compressed document is refused without a window, and the error text is filled
    // in.
    EXPECT_FALSE(grid.LoadCLLFromCompressStream(
        TStreamZip::CompressStream(documentWith(QStringLiteral("甲"))), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(TGrid, LoadsCompressedAndRawDocuments)
{
    TGrid grid;
    grid.ActivePage(TGridForm::Cell_TabSheet);
    ASSERT_NE(grid.GetCell(), nullptr);
    EXPECT_EQ(grid.gridForm()->activePageIndex(), int(TGridForm::Cell_TabSheet));

    // The error pointer is optional, so a successful load can leave it out.
    ASSERT_TRUE(grid.LoadCLLFromCompressStream(
        TStreamZip::CompressStream(documentWith(QStringLiteral("压缩")))));
    EXPECT_EQ(grid.GetCell()->GetCellString(1, 1, 0), QStringLiteral("压缩"));

    // A document stored without the compression marker loads as it is.
    ASSERT_TRUE(grid.LoadCLLFromCompressStream(documentWith(QStringLiteral("原样"))));
    EXPECT_EQ(grid.GetCell()->GetCellString(1, 1, 0), QStringLiteral("原样"));
}

TEST(TGrid, RefusesDamagedStreamsAndKeepsTheTable)
{
    TGrid grid;
    grid.ActivePage(TGridForm::Cell_TabSheet);
    ASSERT_TRUE(grid.LoadCLLFromCompressStream(documentWith(QStringLiteral("保留"))));
    QByteArray damaged = TStreamZip::CompressStream(documentWith(QStringLiteral("坏")));
    // Cutting the compressed stream in half damages it. The load must fail and must not clear the
    // current table.
    damaged.truncate(damaged.size() / 2);
    QString error;
    EXPECT_FALSE(grid.LoadCLLFromCompressStream(damaged, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(grid.LoadCLLFromCompressStream(QByteArrayLiteral("not a table"), &error));
    // After both failed loads, the earlier table content is still there.
    EXPECT_EQ(grid.GetCell()->GetCellString(1, 1, 0), QStringLiteral("保留"));
}

TEST(TGrid, ModifiedReadOnlyAndTheStoredForm)
{
    TGrid grid;
    grid.ActivePage(TGridForm::Cell_TabSheet);
    cell::TCell *c = grid.GetCell();
    // Clearing the flag on the cell clears Modified on the grid, and a write to the cell sets it.
    // This shows the grid reads the cell's own flag.
    c->SetModified(false);
    EXPECT_FALSE(grid.Modified());
    c->SetCellString(2, 3, 0, QStringLiteral("填写"));
    EXPECT_TRUE(grid.Modified());
    grid.setModified(false);
    // The grid's setModified reaches down to the cell.
    EXPECT_FALSE(c->IsModified());

    grid.setReadOnly(true);
    EXPECT_TRUE(grid.SheetReadOnly());
    // Read-only on the grid sets WorkbookReadonly on the cell.
    EXPECT_TRUE(c->WorkbookReadonly);
    grid.setReadOnly(false);
    EXPECT_FALSE(grid.SheetReadOnly());

    // Checks the round trip: the stored form carries the compression marker, inflates without
    // error and reads back to the same cell text.
    const QByteArray stored = grid.compressedDocument();
    ASSERT_TRUE(TStreamZip::hasMarker(stored));
    QByteArray plain;
    ASSERT_EQ(TStreamZip::UnCompressStream(stored, &plain), TStreamZip::Result::Ok);
    cell::TCell back;
    // ReadFromBuffer returns a positive value on success.
    ASSERT_GT(back.ReadFromBuffer(plain), 0);
    EXPECT_EQ(back.GetCellString(2, 3, 0), QStringLiteral("填写"));
}

TEST(TGrid, PlacesItsWindowInTheHostPanel)
{
    QWidget panel;
    TGrid grid(&panel);
    // The form is created as a child of the given panel, and later calls return the same pointer.
    TGridForm *form = grid.GetGridForm();
    EXPECT_EQ(form->parentWidget(), &panel);
    EXPECT_EQ(grid.GetGridForm(), form); // one window for the whole run
    grid.setID(-1003);
    grid.setNodeType(5);
    EXPECT_EQ(grid.ID(), -1003);
    EXPECT_EQ(grid.NodeType(), 5);
    // Page index 99 is out of range, so the form falls back to the tips page.
    form->ActivePage(99);
    EXPECT_EQ(form->activePageIndex(), int(TGridForm::TipsTabSheet1));
}

namespace {

// Both ToolBar1 and ToolBar3 must be visible and enabled. toolbarsHidden below needs both hidden
// and disabled, so a half state fails both checks.
bool toolbarsShown(TGrid &grid)
{
    const TGridForm *form = grid.gridForm();
    return !form->ToolBar1()->isHidden() && form->ToolBar1()->isEnabled()
        && !form->ToolBar3()->isHidden() && form->ToolBar3()->isEnabled();
}

bool toolbarsHidden(TGrid &grid)
{
    const TGridForm *form = grid.gridForm();
    return form->ToolBar1()->isHidden() && !form->ToolBar1()->isEnabled()
        && form->ToolBar3()->isHidden() && !form->ToolBar3()->isEnabled();
}

// Returns half of a compressed document, which fails to load.
QByteArray damagedStream()
{
    QByteArray damaged = TStreamZip::CompressStream(documentWith(QStringLiteral("原表")));
    damaged.truncate(damaged.size() / 2);
    return damaged;
}

} // namespace

TEST(TGrid, ToolbarsFollowTheReadOnlyStateAndTheAdministratorMode)
{
    test::EditorFixture env;
    TGrid grid;
    grid.ActivePage(TGridForm::Cell_TabSheet);
    EXPECT_TRUE(toolbarsShown(grid));

    // Making the table read-only hides and disables both toolbars, and clearing it shows them
    // again.
    grid.setReadOnly(true);
    EXPECT_TRUE(grid.SheetReadOnly());
    EXPECT_TRUE(toolbarsHidden(grid));
    grid.setReadOnly(false);
    EXPECT_TRUE(toolbarsShown(grid));

    // Template administrators keep the toolbars on read-only tables.
    env.ini->SuperMan = true;
    // The SuperMan setting takes effect at the next setReadOnly call, which keeps the toolbars on.
    grid.setReadOnly(true);
    EXPECT_TRUE(grid.SheetReadOnly());
    EXPECT_TRUE(toolbarsShown(grid));
}

TEST(TGrid, BordersAndBarcodeStayInSightAtTheUsualWidth)
{
    // A 1280-pixel screen leaves the editor about 740 pixels beside the tree panel (40 %).
    test::EditorFixture env;
    QWidget panel;
    panel.resize(740, 560);
    TGrid grid(&panel);
    grid.ActivePage(TGridForm::Cell_TabSheet);
    TGridForm *form = grid.gridForm();
    // The form gets the same size as the panel, and processEvents lets the layout run so that
    // toolbar geometry is real before it is measured.
    form->resize(740, 560);
    panel.show();
    QCoreApplication::processEvents();
    QToolBar *bar = form->ToolBar1();
    ASSERT_LE(bar->width(), 740);
    // An action is in sight when it has a widget on the bar, that widget is visible, and its right
    // edge lies inside the bar's contents. A null action is never in sight.
    const auto inSight = [bar](QAction *a) {
        QWidget *w = a ? bar->widgetForAction(a) : nullptr;
        return w && w->isVisible() && w->geometry().right() <= bar->contentsRect().right();
    };
    // Finds an action by its exact caption, or returns null when there is none.
    const auto named = [bar](const char *caption) -> QAction * {
        for (QAction *each : bar->actions())
            if (each->text() == QString::fromUtf8(caption))
                return each;
        return nullptr;
    };
    for (const char *caption : {"画线", "抹线", "插入条形码", "插入图片", "复制", "后退"})
        EXPECT_TRUE(inSight(named(caption))) << caption;
    // The toolbar is full at this width: the rarely used page-break command went to the overflow.
    ASSERT_NE(named("显示/隐藏分页符"), nullptr);
    EXPECT_FALSE(inSight(named("显示/隐藏分页符")));
    QWidget *preset = form->findChild<QWidget *>(QStringLiteral("框线预设"));
    ASSERT_NE(preset, nullptr);
    EXPECT_TRUE(preset->isVisible());
    // The barcode button runs the format toolbar's command: one command in two places.
    EXPECT_EQ(form->toolAction(QStringLiteral("插入条形码")), form->ToolBar2()->findChild<QAction *>(QStringLiteral("TB2_Barcode")));
}

TEST(TGrid, UndoCommandsAndTheModifiedSignalFollowTheDocument)
{
    test::EditorFixture env;
    TGrid grid;
    grid.ActivePage(TGridForm::Cell_TabSheet);
    TGridForm *form = grid.gridForm();
    // The spy records each modifiedChanged emission together with its boolean argument.
    QSignalSpy modified(form, &TGridForm::modifiedChanged);
    QAction *undo = form->toolAction(QStringLiteral("后退"));
    QAction *redo = form->toolAction(QStringLiteral("重做"));
    ASSERT_TRUE(undo && redo);
    // A fresh table has nothing to undo.
    EXPECT_FALSE(undo->isEnabled());

    grid.GetCell()->SetCellString(1, 1, 0, QStringLiteral("改"));
    EXPECT_TRUE(grid.Modified());
    EXPECT_TRUE(undo->isEnabled());
    // The first change emits exactly once, with true.
    ASSERT_EQ(modified.size(), 1);
    EXPECT_TRUE(modified.at(0).at(0).toBool());

    // Undoing the only change brings the table back to unmodified and emits false.
    undo->trigger();
    EXPECT_TRUE(grid.GetCell()->GetCellString(1, 1, 0).isEmpty());
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_FALSE(grid.Modified());
    ASSERT_EQ(modified.size(), 2);
    EXPECT_FALSE(modified.at(1).at(0).toBool());

    // A read-only table refuses the toolbar's changes with the program's words.
    redo->trigger();
    grid.setModified(false);
    grid.setReadOnly(true);
    form->toolAction(QStringLiteral("粗体"))->trigger();
    EXPECT_EQ(env.messages.last().text, QStringLiteral("不能修改只读表格!"));
    EXPECT_EQ(grid.GetCell()->GetCellFontStyle(1, 1, 0), 0);
    EXPECT_FALSE(grid.Modified());
}

TEST(TGrid, ToolbarStyleCommandsToggleFromTheCurrentCell)
{
    test::EditorFixture env;
    TGrid grid;
    grid.ActivePage(TGridForm::Cell_TabSheet);
    cell::TCell *c = grid.GetCell();
    c->SetCellFontStyle(2, 2, 0, cell::FontBold);
    // The current cell is (2,2), and the second call with true extends the selection to (3,3). The
    // bold action shows the state of the current cell.
    grid.GetCellView()->moveTo(2, 2);
    grid.GetCellView()->moveTo(3, 3, true);
    QAction *bold = grid.gridForm()->toolAction(QStringLiteral("粗体"));
    EXPECT_TRUE(bold->isChecked());
    // The current cell is bold, so the whole selection loses bold, in one undo step.
    c->SetCellFontStyle(3, 3, 0, cell::FontBold | cell::FontItalic);
    bold->trigger();
    EXPECT_EQ(c->GetCellFontStyle(2, 2, 0), 0);
    EXPECT_EQ(c->GetCellFontStyle(3, 3, 0), int(cell::FontItalic));
    // Now the current cell is no longer bold, so the next trigger sets bold on every selected
    // cell. Cell (2,3) had no style before and gets bold only.
    bold->trigger();
    EXPECT_EQ(c->GetCellFontStyle(2, 3, 0), int(cell::FontBold));
    // A single Undo takes back the whole second toggle.
    c->Undo();
    EXPECT_EQ(c->GetCellFontStyle(2, 3, 0), 0);

    grid.gridForm()->toolAction(QStringLiteral("居中"))->trigger();
    // "居中" sets both horizontal and vertical centring, here checked on cell (3,2) of the
    // selection.
    EXPECT_EQ(c->GetCellAlign(3, 2, 0), cell::AlignHCenter | cell::AlignVCenter);

    // "锁定" shows the current cell's state; clicked on a locked cell it unlocks the selection.
    c->SetCellInput(2, 2, 0, cell::InputReadOnly);
    // SetCellInput on the table does not update the action by itself, so the toolbar state is
    // refreshed by hand.
    grid.gridForm()->refreshToolbarState();
    QAction *lock = grid.gridForm()->toolAction(QStringLiteral("锁定"));
    EXPECT_TRUE(lock->isChecked());
    lock->trigger();
    // Every selected cell, not only the current one, becomes unlocked.
    EXPECT_EQ(c->GetCellInput(2, 2, 0), 1);
    EXPECT_EQ(c->GetCellInput(3, 3, 0), 1);
    EXPECT_FALSE(lock->isChecked());
    lock->trigger();
    EXPECT_EQ(c->GetCellInput(3, 2, 0), int(cell::InputReadOnly));
    EXPECT_TRUE(lock->isChecked());
}

TEST(TGrid, DamagedStoredTableOpensEmptyReadOnlyAndIsNeverHandedBack)
{
    test::EditorFixture env;
    TGrid grid;
    grid.ActivePage(TGridForm::Cell_TabSheet);
    ASSERT_TRUE(grid.LoadCLLFromCompressStream(documentWith(QStringLiteral("上一张"))));

    // The load fails, and the earlier content "上一张" is gone, not kept. The grid is left empty,
    // read-only and without toolbars, and one error message names the table and says it will not
    // be overwritten.
    EXPECT_FALSE(grid.LoadStoredTable(damagedStream(), QStringLiteral("隐蔽工程验收记录")));
    cell::TCell *c = grid.GetCell();
    EXPECT_TRUE(c->GetCellString(1, 1, 0).isEmpty());
    EXPECT_TRUE(grid.Unreadable());
    EXPECT_TRUE(grid.SheetReadOnly());
    EXPECT_TRUE(toolbarsHidden(grid));
    ASSERT_EQ(env.messages.messages().size(), 1);
    EXPECT_EQ(env.messages.last().title, kTitleError);
    EXPECT_TRUE(env.messages.last().text.contains(QStringLiteral("隐蔽工程验收记录")));
    EXPECT_TRUE(env.messages.last().text.contains(QStringLiteral("不会被改写")));

    // Nothing makes the stand-in something to store.
    grid.setID(-1003);
    grid.setModified(true);
    EXPECT_FALSE(grid.Modified());
    grid.setReadOnly(false);
    EXPECT_TRUE(grid.SheetReadOnly());
    // The view refuses to start editing.
    EXPECT_FALSE(grid.GetCellView()->startEdit(QStringLiteral("x"), true));
    c->SetCellString(1, 1, 0, QStringLiteral("直接写入"));  // past the view
    // Even a direct write to the cell does not count as a change.
    EXPECT_FALSE(grid.Modified());
    EXPECT_TRUE(grid.compressedDocument().isEmpty());
    QByteArray stored;
    QString why;
    // Storing is refused: the output stays empty and a reason is given.
    EXPECT_FALSE(grid.documentForStoring(&stored, &why));
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_FALSE(why.isEmpty());
}

TEST(TGrid, UnreadableStateLastsUntilAnotherDocumentIsShown)
{
    test::EditorFixture env;
    TGrid grid;
    grid.ActivePage(TGridForm::Cell_TabSheet);
    cell::TCell *c = grid.GetCell();

    // The tree's road: a failed load, an empty read-only page, the node's ID.
    QString error;
    ASSERT_FALSE(grid.LoadCLLFromCompressStream(damagedStream(), &error));
    c->ResetContent();
    grid.setReadOnly(true);
    grid.setID(-1003);
    c->SetModified(false);
    EXPECT_TRUE(grid.Unreadable());

    // The node renumbered (moved) or put aside: still the same stand-in.
    grid.setID(-1010);
    EXPECT_TRUE(grid.Unreadable());
    grid.setID(-1);
    EXPECT_TRUE(grid.Unreadable());

    // A new empty table of another node: editable again and stored as usual.
    c->ResetContent();
    grid.setReadOnly(false);
    EXPECT_TRUE(grid.SheetReadOnly());  // not before the new node is set
    // Only the new ID set after ResetContent ends the state, and read-only and the toolbars come
    // back with it.
    grid.setID(-1011);
    EXPECT_FALSE(grid.Unreadable());
    EXPECT_FALSE(grid.SheetReadOnly());
    EXPECT_TRUE(toolbarsShown(grid));
    c->SetCellString(1, 1, 0, QStringLiteral("新表"));
    // Edits count again and a stored form is produced.
    EXPECT_TRUE(grid.Modified());
    EXPECT_FALSE(grid.compressedDocument().isEmpty());

    // A good document ends it as well.
    ASSERT_FALSE(grid.LoadCLLFromCompressStream(QByteArrayLiteral("XUZ\x16garbage"), &error));
    // A failed load brings the state back, and the good document at the next step clears it and
    // read-only as well.
    EXPECT_TRUE(grid.Unreadable());
    ASSERT_TRUE(grid.LoadCLLFromCompressStream(documentWith(QStringLiteral("好"))));
    EXPECT_FALSE(grid.Unreadable());
    EXPECT_FALSE(grid.SheetReadOnly());
}

TEST(TGrid, TipsPageShowsTheNextTipEachTime)
{
    test::EditorFixture env;
    TGrid grid;
    TGridForm *form = grid.GetGridForm();
    ASSERT_EQ(form->Tips.size(), 2);  // the empty line is no tip
    EXPECT_EQ(form->currentTip(), QStringLiteral("第一条提示"));
    form->ActivePage(TGridForm::Cell_TabSheet);
    // Each time the tips page is entered again, the next tip is shown. showNextTip wraps from the
    // last tip back to the first.
    form->ActivePage(TGridForm::TipsTabSheet1);
    EXPECT_EQ(form->currentTip(), QStringLiteral("第二条提示"));
    form->showNextTip();
    EXPECT_EQ(form->currentTip(), QStringLiteral("第一条提示"));
    EXPECT_TRUE(env.messages.messages().isEmpty());

    // A missing tips file returns false, shows a message of the fixed format and leaves no tips,
    // so currentTip becomes empty.
    EXPECT_FALSE(form->loadTips(env.root.file(QStringLiteral("missing/daytip.dll"))));
    EXPECT_TRUE(env.messages.last().text.startsWith(QStringLiteral("没找到文件:  ")));
    EXPECT_TRUE(env.messages.last().text.endsWith(QStringLiteral("\n请检查系统安装是否正确.")));
    form->showNextTip();
    EXPECT_TRUE(form->currentTip().isEmpty());
}

// A stored table that inflates beyond the limit is refused by name in the window, as a damaged
// one is; a table grown past the limit is never stored, so what is stored always reads back.
TEST(TGrid, TablesBeyondTheSizeLimitAreRefusedBothWays)
{
    test::EditorFixture env;
    TGrid grid;
    grid.ActivePage(TGridForm::Cell_TabSheet);
    // The message must name the table and the 64 MB limit.
    EXPECT_FALSE(grid.LoadStoredTable(test::inflateBomb(512u << 20, 1 << 20), QStringLiteral("炸弹表")));
    ASSERT_EQ(env.messages.messages().size(), 1);
    EXPECT_TRUE(env.messages.last().text.contains(QStringLiteral("炸弹表")));
    EXPECT_TRUE(env.messages.last().text.contains(QStringLiteral("上限 64 MB"))) << env.messages.last().text.toStdString();

    ASSERT_TRUE(grid.LoadCLLFromCompressStream(documentWith(QStringLiteral("照片"))));
    cell::TCell *c = grid.GetCell();
    // There are 65 images of 1 MiB each, 65 MiB in all, which goes past the limit. Each image gets
    // a different first byte so that it differs from the others.
    QByteArray photo(1 << 20, 'p');
    for (int i = 0; i < 65; ++i) {
        photo[0] = char(i);
        ASSERT_GE(c->AddImageData(photo), 0);
    }
    QByteArray stored;
    QString why;
    // The grown table is refused for storing, with an empty output and a reason naming the limit.
    EXPECT_FALSE(grid.documentForStoring(&stored, &why));
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("超过一个表格的上限 64 MB"))) << why.toStdString();
}
