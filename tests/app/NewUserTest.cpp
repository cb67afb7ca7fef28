// What a new user meets first in the table and the trees, driven the way the user drives it:
// keys sent to the widget that has the focus (the search box itself, the grid), mouse clicks at
// the positions the user clicks (a drop-down cell's arrow), the toolbar's buttons.
#include "ProgramFixture.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/ui/TGrid.h"
#include "base/TAppIni.h"
#include "base/ui/TMru.h"
#include "store/ui/TLoginFrom.h"
#include "editor/ui/LocalTextBrowser.h"
#include "shell/ui/HelpBrowserWindow.h"
#include "shell/ui/TMainForm.h"
#include "store/ui/TTreeNode.h"
#include "tree/ui/TTreeView1Form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QTextDocument>
#include <QUrl>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

using namespace lumora;
using test::findItem;

namespace {

using NewUser = test::ProgramFixture;

// ---- Enter in the search boxes -------------------------------------------------------------

TEST_F(NewUser, EnterInTheTemplateSearchBoxFindsKeepsAndStoresTheWord)
{
    program->mainForm().File_NewProject();
    QComboBox *box = tree().CbBFindNode;
    box->setFocus();
    typeText(box, QStringLiteral("模板安装"));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_NE(tree().TV1->currentItem(), nullptr);
    EXPECT_TRUE(tree().TV1->currentItem()->text(0).contains(QStringLiteral("模板安装")));
    ASSERT_EQ(box->count(), 1);
    EXPECT_EQ(box->itemText(0), QStringLiteral("模板安装"));

    // The word outlives the program: it is in the settings file when the program has gone.
    program.reset();
    TAppIni again(tmp.file(QStringLiteral("lumora.ini")), 1280, dirs->SysPath());
    EXPECT_EQ(again.TVsearchWord[0], QStringLiteral("模板安装"));
}

TEST_F(NewUser, EnterInTheProjectSearchBoxSelectsTheTable)
{
    newProjectWithFormworkLot(QStringLiteral("3层顶板模板安装"));
    tree().TV3->setCurrentItem(tree().TV3->topLevelItem(0));
    QApplication::processEvents();
    QComboBox *box = tree().CbBFindCursTVNode;
    box->setFocus();
    typeText(box, QStringLiteral("顶板"));
    QTest::keyClick(box, Qt::Key_Enter);
    ASSERT_NE(tree().TV3->currentItem(), nullptr);
    EXPECT_EQ(tree().TV3->currentItem()->text(0), QStringLiteral("3层顶板模板安装"));
    EXPECT_EQ(box->count(), 1);
    EXPECT_TRUE(rec.messages().isEmpty()) << qPrintable(rec.texts().join(QLatin1Char('\n')));
}

// ---- A click on a list cell's arrow ----------------------------------------------------------

TEST_F(NewUser, AClickOnTheArrowOfAListCellOpensItsList)
{
    newProjectWithFormworkLot();
    // 检查结果 of the first main item: W7:X7, a merged list cell.
    const int col = 23, row = 7;
    ASSERT_EQ(grid().GetCell()->GetCellType(col, row, 0), cell::InputDropDown);
    view()->moveTo(1, 1);
    view()->ensureVisible(col + 1, row);
    QWidget *vp = view()->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, view()->cellRectInViewport(col, row).center());
    ASSERT_EQ(grid().GetCell()->GetCurrentCol(), col);

    QStringList shown;
    QTimer::singleShot(0, [&shown] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : menu->actions())
                shown << a->text();
            // The user picks the second entry.
            menu->setActiveAction(menu->actions().value(1));
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    const QRect area = view()->cellRectInViewport(col, row);
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, QPoint(area.right() - 5, area.center().y()));
    QApplication::processEvents();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("合格"), QStringLiteral("不合格")}));
    EXPECT_EQ(grid().GetCell()->GetCellString(col, row, 0), QStringLiteral("不合格"));
}

// ---- No stale selection in the next table ---------------------------------------------------

TEST_F(NewUser, ANewlyShownTableHasNoSelectionOfThePreviousOne)
{
    program->mainForm().File_NewProject();
    ASSERT_TRUE(showTemplate(QStringLiteral("模板安装检验批质量验收记录")));
    dragCells(10, 16, 12, 16);
    ASSERT_FALSE(view()->selection().isSingleCell()) << "the drag did not select";

    for (const QString &next : {QStringLiteral("分部工程质量验收记录"), QStringLiteral("图纸会审记录")}) {
        SCOPED_TRACE(next.toStdString());
        ASSERT_TRUE(showTemplate(next));
        cell::TCell *c = grid().GetCell();
        const cell::CellRange sel = view()->selection();
        const int col = c->GetCurrentCol(), row = c->GetCurrentRow();
        EXPECT_TRUE(sel.contains(col, row));
        // The selection is the current cell (its merged area at most), not J16:L16.
        const cell::CellRange own = [&] {
            view()->setSelection(cell::CellRange{col, row, col, row});
            return view()->selection();
        }();
        EXPECT_EQ(sel, own);
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        c->GetSelectRange(c1, r1, c2, r2);
        EXPECT_TRUE(c1 <= col && col <= c2 && r1 <= row && row <= r2);
        dragCells(10, 16, 12, 16);
    }
}

// ---- Undo and redo buttons follow the stack -------------------------------------------------

struct UndoCase
{
    const char *name;
    std::function<void(NewUser &)> change;
};

TEST_F(NewUser, UndoAndRedoButtonsFollowEveryChange)
{
    newProjectWithFormworkLot();
    QTreeWidgetItem *table = tree().TV3->currentItem();
    ASSERT_NE(table, nullptr);
    typeInto(13, 16, QStringLiteral("2"));
    showAgain(table);
    QAction *undo = gridAction("TB_Undo");
    QAction *redo = gridAction("TB_Redo");
    ASSERT_TRUE(undo && redo);

    auto keyToGrid = [](NewUser &t, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        t.view()->setFocus();
        QTest::keyClick(t.view(), Qt::Key(key), mods);
        QApplication::processEvents();
    };
    const UndoCase cases[] = {
        {"typing", [](NewUser &t) { t.typeInto(14, 16, QStringLiteral("1")); }},
        {"paste",
         [&](NewUser &t) {
             QApplication::clipboard()->setText(QStringLiteral("1\t2"));
             t.grid().GetCell()->MoveToCell(15, 17);
             keyToGrid(t, Qt::Key_V, Qt::ControlModifier);
         }},
        {"delete",
         [&](NewUser &t) {
             t.view()->moveTo(13, 16);
             keyToGrid(t, Qt::Key_Delete);
         }},
        {"format",
         [&](NewUser &t) {
             t.view()->moveTo(13, 16);
             QAction *bold = t.gridAction("TB_Bold");
             ASSERT_NE(bold, nullptr);
             QToolButton *button = nullptr;
             for (QObject *o : bold->associatedObjects())
                 if (auto *b = qobject_cast<QToolButton *>(o))
                     button = b;
             ASSERT_NE(button, nullptr);
             QTest::mouseClick(button, Qt::LeftButton);
             QApplication::processEvents();
         }},
    };
    bool saved = false;
    for (const UndoCase &c : cases) {
        SCOPED_TRACE(c.name);
        showAgain(table);
        // A value typed and the project saved (the table's clean state is there), then
        // everything undone: nothing to undo, and the document not at its clean state.
        typeInto(20, 4, QStringLiteral("3层"));
        if (!saved) {
            rec.answerFile(tmp.file(QStringLiteral("User/撤销.PST")));
            saved = true;
        }
        program->mainForm().action(QStringLiteral("File_SaveProject"))->trigger();
        QApplication::processEvents();
        ASSERT_FALSE(grid().Modified());
        for (int k = 0; k < 20 && grid().GetCell()->CanUndo(); ++k)
            keyToGrid(*this, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_FALSE(undo->isEnabled());
        c.change(*this);
        ASSERT_TRUE(grid().GetCell()->CanUndo()) << "the change was not made";
        EXPECT_TRUE(undo->isEnabled());
        EXPECT_FALSE(redo->isEnabled());
        // Ctrl+Z, as the user presses it in the grid.
        keyToGrid(*this, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(undo->isEnabled(), grid().GetCell()->CanUndo());
        EXPECT_TRUE(redo->isEnabled());
        keyToGrid(*this, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(undo->isEnabled());
        EXPECT_FALSE(redo->isEnabled());
    }
}

} // namespace
