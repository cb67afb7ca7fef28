// The grid widget driven offscreen: editing, events, navigation, menus, clipboard, printing.
#include "FormFixture.h"

#include "cell/TCell.h"
#include "cell/view/CellEditor.h"
#include "cell/view/CellView.h"
#include "cell/view/PageSetupDialog.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPrinterInfo>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lumora::cell;

namespace {

// Fixture: each test gets a fresh quality form and a view that is already shown, sized and
// focused, so geometry and keyboard focus are real before any synthetic event arrives.
class ViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lumora::test::buildQualityForm(mCell);
        // Dropping the undo history of the form build keeps a test's Ctrl+Z or Undo() from
        // unwinding the form itself; only the test's own edits can be undone.
        mCell.DiscardUndo();
        // Cleared so that IsModified checks see only what the test did.
        mCell.SetModified(false);
        // The view gets only a pointer to mCell, which must outlive it.
        mView = std::make_unique<CellView>(&mCell);
        mView->resize(900, 500);
        mView->show();
        mView->setFocus();
        // Lets the show, resize and focus requests take effect before the first key or mouse event
        // is sent.
        QApplication::processEvents();
    }

    // Types Chinese the way an input method does: one commit string.
    void commit(QWidget *target, const QString &text)
    {
        // The event carries a commit string and no preedit, so the receiver gets finished text in
        // one step, as after an input method confirms a word.
        QInputMethodEvent event;
        event.setCommitString(text);
        // sendEvent delivers synchronously, so the caller can check editing state on the very next
        // line.
        QApplication::sendEvent(target, &event);
    }

    // Picks entry `index` of the popup menu that opens next.
    static void pickFromNextMenu(int index)
    {
        // The zero-delay shot fires once the event loop turns; the tests rely on that happening
        // inside the loop of the menu opened by the next call, so this must be armed before that
        // call.
        QTimer::singleShot(0, [index] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // With no popup active, the pick is dropped and nothing is chosen.
            if (!menu)
                return;
            // Separators are left out, so index counts only real entries: with entries 11,
            // separator, 12, index 1 means 12.
            QList<QAction *> actions;
            for (QAction *a : menu->actions())
                if (!a->isSeparator())
                    actions.append(a);
            // An index past the last entry closes the menu instead, so the menu's loop still ends
            // and the test goes on.
            if (index < actions.size()) {
                // Making the entry active and pressing Return triggers it through the menu's own
                // key handling, as a user would.
                menu->setActiveAction(actions.at(index));
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                menu->close();
            }
        });
    }

    TCell mCell;
    // Declared after mCell, so it is destroyed first and never outlives the cell it points to.
    std::unique_ptr<CellView> mView;
};

} // namespace

TEST_F(ViewTest, InputMethodTextAndCtrlEnterLineBreakAreStored)
{
    mView->moveTo(2, 4);
    // Text committed to the viewport while not editing is expected to open the editor with that
    // text already in it.
    commit(mView->viewport(), QStringLiteral("偏差"));
    ASSERT_TRUE(mView->isEditing());
    // Ctrl+Enter puts a line break into the editor instead of committing, which is why the stored
    // text is the two commits joined by "\n".
    QTest::keyClick(mView->editor(), Qt::Key_Return, Qt::ControlModifier);
    commit(mView->editor(), QStringLiteral("合格"));
    // Plain Return commits and moves the cursor down, from row 4 to row 5.
    QTest::keyClick(mView->editor(), Qt::Key_Return);
    EXPECT_FALSE(mView->isEditing());
    EXPECT_EQ(mCell.GetCellString(2, 4, 0), QStringLiteral("偏差\n合格"));
    EXPECT_EQ(mCell.GetCurrentRow(), 5) << "Enter moves down";

    // Undo key takes the edit back; redo brings it again.
    QTest::keyClick(mView.get(), Qt::Key_Z, Qt::ControlModifier);
    // The form's earlier content comes back in one undo step, although the edit was made of two
    // commits and a line break.
    EXPECT_EQ(mCell.GetCellString(2, 4, 0), QStringLiteral("+8,-5"));
    QTest::keyClick(mView.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(mCell.GetCellString(2, 4, 0), QStringLiteral("偏差\n合格"));
}

TEST_F(ViewTest, EditFinishMayReplaceOrRefuseTheText)
{
    QString seen;
    bool refuse = false;
    // The handler gets the text by reference and an approve flag; changing the text replaces what
    // is stored, and clearing approve refuses it. Here " 12 " is trimmed and "mm" is appended,
    // giving "12mm".
    QObject::connect(mView.get(), &CellView::OnEditFinish, [&](QString &text, bool &approve) {
        seen = text;
        if (refuse)
            approve = false;
        else
            text = text.trimmed() + QStringLiteral("mm");
    });
    QList<std::pair<int, int>> changed;
    QObject::connect(mView.get(), &CellView::OnChangeCell,
                     [&](int c, int r) { changed.append({c, r}); });
    mView->moveTo(2, 5);
    // Gives cell (2,5) its own next input position, (4,8); after the commit the cursor jumps there
    // instead of moving down.
    mCell.SetCellNextPos(2, 5, 0, 4, 8);
    ASSERT_TRUE(mView->startEdit(QStringLiteral(" 12 "), true));
    QTest::keyClick(mView->editor(), Qt::Key_Return);
    // The handler sees the raw editor text, before its own replacement.
    EXPECT_EQ(seen, QStringLiteral(" 12 "));
    EXPECT_EQ(mCell.GetCellString(2, 5, 0), QStringLiteral("12mm"));
    EXPECT_EQ(changed, (QList<std::pair<int, int>>{{2, 5}}));
    EXPECT_EQ(mCell.GetCurrentCol(), 4) << "the next input position is followed";
    EXPECT_EQ(mCell.GetCurrentRow(), 8);

    refuse = true;
    ASSERT_TRUE(mView->startEdit(QStringLiteral("bad"), true));
    // A refused commit returns false and leaves cell (4,8) empty; OnChangeCell is not emitted, so
    // changed keeps its single entry.
    EXPECT_FALSE(mView->commitEdit());
    EXPECT_TRUE(mView->isEditing()) << "a refused text stays in the editor";
    EXPECT_EQ(mCell.GetCellString(4, 8, 0), QString());
    mView->cancelEdit();
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(ViewTest, ReadOnlyCellsWorkbookAndAllowEditRefuseEditing)
{
    // The three gates are checked one at a time: a read-only cell, WorkbookReadonly, and the
    // OnAllowEditCell handler.
    mView->moveTo(2, 6);  // read-only cell of the form
    EXPECT_FALSE(mView->startEdit());
    mView->moveTo(2, 3);
    mCell.WorkbookReadonly = true;
    EXPECT_FALSE(mView->startEdit());
    // Under WorkbookReadonly, Delete is refused as well, so the cell keeps its text.
    QTest::keyClick(mView.get(), Qt::Key_Delete);
    EXPECT_EQ(mCell.GetCellString(2, 3, 0), QStringLiteral("±8"));
    mCell.WorkbookReadonly = false;
    bool allow = false;
    // While the handler answers false, startEdit fails even on the writable cell (2,3).
    QObject::connect(mView.get(), &CellView::OnAllowEditCell,
                     [&](int, int, bool &ok) { ok = allow; });
    EXPECT_FALSE(mView->startEdit());
    allow = true;
    EXPECT_TRUE(mView->startEdit());
    mView->cancelEdit();
}

TEST_F(ViewTest, KeyboardNavigationAndSelection)
{
    // Each step gives a key with its modifiers, the current column and row expected after it, and
    // the expected selection as {col1,row1,col2,row2}.
    struct Step { Qt::Key key; Qt::KeyboardModifiers mods; int col, row; CellRange sel; };
    mCell.SetRowHidden(4, 4, 0);
    mView->moveTo(1, 3);
    const Step steps[] = {
        {Qt::Key_Down, {}, 1, 5, {1, 5, 1, 5}},              // hidden row 4 skipped
        {Qt::Key_Right, {}, 2, 5, {2, 5, 2, 5}},
        {Qt::Key_Right, Qt::ShiftModifier, 2, 5, {2, 5, 3, 5}},
        {Qt::Key_Down, Qt::ShiftModifier, 2, 5, {2, 5, 3, 6}},
        {Qt::Key_Up, {}, 2, 3, {2, 3, 2, 3}},
        {Qt::Key_Up, {}, 2, 2, {2, 2, 2, 2}},
        {Qt::Key_Up, {}, 1, 1, {1, 1, 6, 1}},                // into the merged title
        {Qt::Key_Down, {}, 1, 2, {1, 2, 1, 2}},
        {Qt::Key_End, {}, 6, 2, {6, 2, 6, 2}},
        {Qt::Key_Home, Qt::ControlModifier, 1, 1, {1, 1, 6, 1}},
        {Qt::Key_Right, {}, 1, 1, {1, 1, 6, 1}},             // nothing right of the merged title
        {Qt::Key_Down, {}, 1, 2, {1, 2, 1, 2}},
        {Qt::Key_Tab, {}, 2, 2, {2, 2, 2, 2}},
        {Qt::Key_Backtab, {}, 1, 2, {1, 2, 1, 2}},
    };
    // Counts OnSelChanged emissions. Right inside the merged title moves nothing, so at least 13
    // of the 14 steps are required to emit.
    int selections = 0;
    QObject::connect(mView.get(), &CellView::OnSelChanged, [&] { ++selections; });
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step &s = steps[i];
        SCOPED_TRACE(i);
        QTest::keyClick(mView.get(), s.key, s.mods);
        EXPECT_EQ(mCell.GetCurrentCol(), s.col);
        EXPECT_EQ(mCell.GetCurrentRow(), s.row);
        EXPECT_EQ(mView->selection(), s.sel);
    }
    EXPECT_GE(selections, int(std::size(steps)) - 1);
}

TEST_F(ViewTest, MouseSelectsCellsColumnsAndFloatingPictures)
{
    QList<std::pair<int, int>> clicks;
    QObject::connect(mView.get(), &CellView::OnMouseLClick,
                     [&](int c, int r) { clicks.append({c, r}); });
    // Rectangles are in viewport coordinates, so clicks aimed at them hit the cell whatever the
    // scroll position.
    const QRect cell = mView->cellRectInViewport(3, 4);
    QTest::mouseClick(mView->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(clicks, (QList<std::pair<int, int>>{{3, 4}}));
    EXPECT_EQ(mCell.GetCurrentCol(), 3);

    // The column label selects the whole column, widened by the merged title it crosses;
    // the row label the whole row.
    QTest::mouseClick(mView->viewport(), Qt::LeftButton, {}, QPoint(cell.center().x(), 5));
    EXPECT_EQ(mView->selection(), (CellRange{1, 1, 6, mCell.GetRows(0) - 1}));
    QTest::mouseClick(mView->viewport(), Qt::LeftButton, {}, QPoint(5, cell.center().y()));
    EXPECT_EQ(mView->selection(), (CellRange{1, 4, mCell.GetCols(0) - 1, 4}));

    // The floating picture: selected by a click, deleted by the Delete key.
    QStringList selected, deleted;
    QObject::connect(mView.get(), &CellView::OnSelectFloatImage,
                     [&](const QString &n) { selected.append(n); });
    QObject::connect(mView.get(), &CellView::OnDelFloatImage,
                     [&](const QString &n) { deleted.append(n); });
    int x = 0, y = 0, w = 0, h = 0;
    // Returns 1 when the picture exists; x and y are offsets from the top-left of cell (1,1),
    // which is why the click point adds them to that cell's corner.
    ASSERT_EQ(mCell.GetFloatImagePos(0, QStringLiteral("seal"), x, y, w, h), 1);
    const QRect corner = mView->cellRectInViewport(1, 1);
    const QPoint inside(corner.left() + x + w / 2, corner.top() + y + h / 2);
    // A press, move and release drag the picture; its stored offsets grow by exactly the drag,
    // (10,6), so at this zoom viewport pixels map one to one.
    QTest::mousePress(mView->viewport(), Qt::LeftButton, {}, inside);
    QTest::mouseMove(mView->viewport(), inside + QPoint(10, 6));
    QTest::mouseRelease(mView->viewport(), Qt::LeftButton, {}, inside + QPoint(10, 6));
    EXPECT_EQ(selected, QStringList{QStringLiteral("seal")});
    int x2 = 0, y2 = 0;
    mCell.GetFloatImagePos(0, QStringLiteral("seal"), x2, y2, w, h);
    EXPECT_EQ(x2, x + 10);
    EXPECT_EQ(y2, y + 6);
    // With a picture selected, Delete removes the picture and emits OnDelFloatImage; the lookup
    // then returns 0.
    QTest::keyClick(mView.get(), Qt::Key_Delete);
    EXPECT_EQ(deleted, QStringList{QStringLiteral("seal")});
    EXPECT_EQ(mCell.GetFloatImagePos(0, QStringLiteral("seal"), x, y, w, h), 0);
}

TEST_F(ViewTest, CheckAndDropDownCells)
{
    int checks = 0;
    QObject::connect(mView.get(), &CellView::OnCheckCellChanged, [&] { ++checks; });
    mView->moveTo(5, 5);
    // The form's check cell at (5,5) starts checked; one Space clears it and emits exactly one
    // change.
    QTest::keyClick(mView.get(), Qt::Key_Space);
    EXPECT_FALSE(mCell.GetCheckCellValue(5, 5, 0));
    EXPECT_EQ(checks, 1);

    // Entries are separated by "\n" and numbered from 0, so index 1 is the second entry.
    mCell.SetDroplistCell(3, 8, 0, 0, QStringLiteral("合格\n不合格\n待定"));
    int dropped = -1;
    QObject::connect(mView.get(), &CellView::OnDropCellSelected,
                     [&](int, int, int item) { dropped = item; });
    mView->moveTo(3, 8);
    // Armed before F2, because F2 opens the list as a popup whose loop the pick runs in; the
    // chosen entry's text is written into the cell.
    pickFromNextMenu(1);
    QTest::keyClick(mView.get(), Qt::Key_F2);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(mCell.GetCellString(3, 8, 0), QStringLiteral("不合格"));
    // Alt+Down and a click on the arrow open the list as well.
    pickFromNextMenu(2);
    QTest::keyClick(mView.get(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(mCell.GetCellString(3, 8, 0), QStringLiteral("待定"));
    pickFromNextMenu(0);
    const QRect r = mView->cellRectInViewport(3, 8);
    // Four pixels inside the right edge hits the drop-down arrow of the cell.
    QTest::mouseClick(mView->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 4, r.center().y()));
    EXPECT_EQ(mCell.GetCellString(3, 8, 0), QStringLiteral("合格"));
    EXPECT_EQ(dropped, 0);
}

TEST_F(ViewTest, ContextMenuSectionsAndCommands)
{
    QList<int> sections, commands;
    // Entries may only be added inside this handler. Id 0 with empty text adds a separator, which
    // pickFromNextMenu skips, so index 1 picks id 12.
    QObject::connect(mView.get(), &CellView::OnMenuStart, [&](int section, int, int) {
        sections.append(section);
        if (section == 2) {
            mView->AddPopMenu(11, QStringLiteral("插入行"));
            mView->AddPopMenu(0, QString());
            mView->AddPopMenu(12, QStringLiteral("删除行"));
        }
    });
    QObject::connect(mView.get(), &CellView::OnMenuCommand, [&](int id) { commands.append(id); });
    mView->AddPopMenu(99, QStringLiteral("ignored outside OnMenuStart"));
    const QRect cell = mView->cellRectInViewport(2, 4);
    pickFromNextMenu(1);
    // A right-click at x = 5 lands on the row label and reports section 2.
    QContextMenuEvent rowLabel(QContextMenuEvent::Mouse, QPoint(5, cell.center().y()),
                               mView->viewport()->mapToGlobal(QPoint(5, cell.center().y())));
    QApplication::sendEvent(mView->viewport(), &rowLabel);
    QContextMenuEvent cells(QContextMenuEvent::Mouse, cell.center(),
                            mView->viewport()->mapToGlobal(cell.center()));
    // The single armed pick is used up by the row-label menu; the cell click reports section 1,
    // which gets no entries.
    QApplication::sendEvent(mView->viewport(), &cells);  // no entries added: no menu
    EXPECT_EQ(sections, (QList<int>{2, 1}));
    EXPECT_EQ(commands, QList<int>{12});
}

TEST_F(ViewTest, CopyAndPasteText)
{
    mView->moveTo(1, 3);
    mView->setSelection(CellRange{1, 3, 3, 4});
    // Columns are joined by tabs and rows by "\n", with no trailing line break.
    EXPECT_EQ(mView->selectionText(),
              QStringLiteral("轴线位置\t±8\tmm\n截面尺寸\t+8,-5\tm2"));
    mView->moveTo(1, 8);
    EXPECT_TRUE(mView->pasteText(QStringLiteral("甲\t乙\r\n丙\t丁\r\n")));
    EXPECT_EQ(mCell.GetCellString(1, 8, 0), QStringLiteral("甲"));
    EXPECT_EQ(mCell.GetCellString(2, 8, 0), QStringLiteral("乙"));
    EXPECT_EQ(mCell.GetCellString(2, 9, 0), QStringLiteral("丁"));
    // All four pasted cells are restored by this single Undo.
    mCell.Undo();
    EXPECT_EQ(mCell.GetCellString(2, 8, 0), QString()) << "one paste is one undo step";
    mView->moveTo(1, 6);
    // Row 6 holds a read-only cell at column 2; it is skipped, yet the paste still reports
    // success.
    EXPECT_TRUE(mView->pasteText(QStringLiteral("a\tb")));
    EXPECT_EQ(mCell.GetCellString(2, 6, 0), QString()) << "read-only cell skipped";
    mCell.AllowPaste = false;
    EXPECT_FALSE(mView->pasteText(QStringLiteral("x")));
    mCell.AllowCopy = false;
    EXPECT_FALSE(mView->copy());
}

TEST_F(ViewTest, PrintingWithoutPrinterWritesPdf)
{
    // Runs only without printers, where PrintSheet asks pdfFileChooser for a path instead of
    // printing.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed here";
    lumora::test::TempDir dir;
    const QString pdf = dir.file(QStringLiteral("printed.pdf"));
    // A fixed path, so no file dialog opens.
    mView->pdfFileChooser = [&] { return pdf; };
    // Returns 1 on success; on failure PrintLastError says why.
    EXPECT_EQ(mView->PrintSheet(1, 0), 1) << mView->PrintLastError().toStdString();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    // The text check runs only when pdftotext is installed; "-" sends its text to standard output.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        p.waitForFinished();
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput())
                        .contains(QStringLiteral("混凝土结构检验批质量验收记录")));
    }
    // Export goes through the same renderer, whatever the printers.
    EXPECT_EQ(mView->ExportPdfFile(dir.file(QStringLiteral("all.pdf"))), 1);
    EXPECT_EQ(mView->ExportSheetImage(dir.file(QStringLiteral("sheet.jpg"))), 1);
    EXPECT_FALSE(QImage(dir.file(QStringLiteral("sheet.jpg"))).isNull());
    // Fails with 0 and leaves an error message.
    EXPECT_EQ(mView->ExportPdfFile(dir.file(QStringLiteral("x.pdf")), 5), 0);
    EXPECT_FALSE(mView->PrintLastError().isEmpty());

    // An empty path from the chooser makes PrintSheet fail with 0 and an error.
    mView->pdfFileChooser = [] { return QString(); };
    EXPECT_EQ(mView->PrintSheet(0, 0), 0);
    EXPECT_FALSE(mView->PrintLastError().isEmpty());
    EXPECT_EQ(mView->PrintSheet(0, 9), 0) << "no such sheet";
}

TEST_F(ViewTest, PreviewPaintsThroughTheRenderer)
{
    bool shown = false;
    // PrintPreview blocks in a modal dialog. The timer, armed before it, fires inside that
    // dialog's loop, checks its title and closes it so the call returns.
    QTimer::singleShot(200, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            shown = w->windowTitle() == QStringLiteral("打印预览");
            w->close();
        }
    });
    EXPECT_EQ(mView->PrintPreview(1, -1), 1) << mView->PrintLastError().toStdString();
    EXPECT_TRUE(shown);
}

TEST_F(ViewTest, PageSetupDialogWritesOneUndoStep)
{
    // The controls do nothing to mCell until apply() is called.
    PageSetupDialog dialog(&mCell);
    dialog.paperBox()->setCurrentIndex(1);  // A3
    dialog.landscapeButton()->setChecked(true);
    dialog.marginBox(0)->setValue(12.3);
    dialog.marginBox(3)->setValue(8.0);
    dialog.scaleBox()->setValue(80);
    dialog.footerEdit(1)->setText(QStringLiteral("第&P页 共&N页"));
    // Every change is written as one undo step: a single Undo restores both the paper width, 2100,
    // and the margin, 200.
    dialog.apply();
    // A3 in landscape swaps width and height, giving 4200 by 2970.
    EXPECT_EQ(mCell.PrintGetPaperWidth(), 4200);
    EXPECT_EQ(mCell.PrintGetPaperHeight(), 2970);
    // Margins are stored at ten times the spin box value: 12.3 becomes 123 and 8.0 becomes 80.
    EXPECT_EQ(mCell.PrintGetMargin(0), 123);
    EXPECT_EQ(mCell.PrintGetMargin(3), 80);
    EXPECT_EQ(mCell.PrintGetScale(), 80);
    EXPECT_EQ(mCell.printSetup(0)->footer[1], QStringLiteral("第&P页 共&N页"));
    mCell.Undo();
    EXPECT_EQ(mCell.PrintGetPaperWidth(), 2100);
    EXPECT_EQ(mCell.PrintGetMargin(0), 200);
}

TEST_F(ViewTest, SheetTabsZoomAndPainting)
{
    mCell.InsertSheet(1, 1);
    mCell.SetSheetLabel(1, QStringLiteral("第二页"));
    // Cleared after the insert, so the final IsModified check sees only the tab switches and the
    // zoom changes.
    mCell.SetModified(false);
    QList<int> changed;
    QObject::connect(mView.get(), &CellView::OnSheetChanged, [&](int s) { changed.append(s); });
    auto *tabs = mView->findChild<QTabBar *>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("第二页"));
    // Switching tabs changes the current sheet and emits OnSheetChanged once, with 1.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(mCell.GetCurSheet(), 1);
    EXPECT_EQ(changed, QList<int>{1});
    // Back to sheet 0, the one that holds the title.
    tabs->setCurrentIndex(0);

    // The title cell is painted (dark pixels inside it), at 100 % and at 200 %.
    for (int zoom : {100, 200}) {
        mView->setZoom(zoom);
        // Scrolled to the origin so that the title's rectangle is inside the grabbed viewport at
        // both zoom levels.
        mView->horizontalScrollBar()->setValue(0);
        mView->verticalScrollBar()->setValue(0);
        const QImage shot = mView->viewport()->grab().toImage();
        const QRect title = mView->cellRectInViewport(1, 1);
        int dark = 0;
        // The loop stays inside both the title rectangle and the image. Pixels with a gray value
        // below 100, on qGray's 0 to 255 scale, count as ink; more than 200 of them shows that
        // text or borders were drawn.
        for (int y = title.top(); y <= title.bottom() && y < shot.height(); ++y)
            for (int x = title.left(); x <= title.right() && x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < 100)
                    ++dark;
        EXPECT_GT(dark, 200) << "zoom " << zoom;
    }
    EXPECT_FALSE(mCell.IsModified()) << "zoom and sheet switching are not edits";
}
