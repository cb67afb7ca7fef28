// The table editor's menus in the program's menu bar: they stand before "窗口(&W)" while the
// table page shows and leave when another page shows; the hidden ones stay hidden.
#include "../app/ProgramFixture.h"

#include "cell/TCell.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "shell/ui/TMainForm.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QToolBar>

namespace lumora::test {
namespace {

class GridMenuBar : public ProgramFixture
{
protected:
    QStringList barTitles()
    {
        QStringList titles;
        for (QAction *a : program->mainForm().menuBar()->actions())
            if (a->isVisible())
                titles << a->text();
        return titles;
    }
    bool inBar(const QString &title)
    {
        for (QAction *a : program->mainForm().menuBar()->actions())
            if (a->text() == title)
                return true;
        return false;
    }
};

TEST_F(GridMenuBar, TheEditorsMenusComeWithTheTablePageAndGoWithIt)
{
    EXPECT_FALSE(inBar(QStringLiteral("编辑(&E)")));
    newProjectWithFormworkLot();
    QApplication::processEvents();
    ASSERT_EQ(grid().gridForm()->activePageIndex(), int(TGridForm::Cell_TabSheet));
    const QStringList shown = barTitles();
    const qsizetype edit = shown.indexOf(QStringLiteral("编辑(&E)"));
    ASSERT_GE(edit, 0) << shown.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(shown.mid(edit, 4), (QStringList{QStringLiteral("编辑(&E)"), QStringLiteral("视图(&V)"),
                                               QStringLiteral("格式(&F)"), QStringLiteral("窗口(&W)")}));
    // The hidden menus are in the bar but not shown; their commands work all the same.
    EXPECT_TRUE(inBar(QStringLiteral("公式(&M)")));
    EXPECT_FALSE(shown.contains(QStringLiteral("公式(&M)")));
    EXPECT_FALSE(shown.contains(QStringLiteral("表页(&S)")));
    QMenu *formula = grid().gridForm()->mainMenu(QStringLiteral("公式(&M)"));
    ASSERT_NE(formula, nullptr);
    rec.clear();
    for (QAction *a : formula->actions())
        if (a->text() == QStringLiteral("重算全表(&C)"))
            a->trigger();
    EXPECT_EQ(rec.last().text, QStringLiteral("计算完毕"));

    grid().ActivePage(TGridForm::WebBrowser_TabSheet);
    EXPECT_FALSE(inBar(QStringLiteral("编辑(&E)")));
    EXPECT_FALSE(inBar(QStringLiteral("公式(&M)")));
    EXPECT_TRUE(inBar(QStringLiteral("窗口(&W)")));
    grid().ActivePage(TGridForm::Cell_TabSheet);
    EXPECT_EQ(barTitles().count(QStringLiteral("编辑(&E)")), 1);
}

// Pictures of the menu bar (a menu open) and the three toolbars for a person to look at, taken
// on a real display: xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb
// LUMORA_SHOTS=DIR editor_program_tests --gtest_also_run_disabled_tests
// --gtest_filter='*Screenshots*'
TEST_F(GridMenuBar, DISABLED_Screenshots)
{
    const QString dir = qEnvironmentVariable("LUMORA_SHOTS", QStringLiteral("."));
    newProjectWithFormworkLot();
    TMainForm &window = program->mainForm();
    window.setGeometry(0, 0, 1280, 780);
    window.show();
    grid().gridForm()->ToolBar2()->show();
    QTest::qWait(500);
    const auto shoot = [&dir](const char *name) {
        QTest::qWait(400);
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QLatin1Char('/') + QString::fromLatin1(name));
    };
    shoot("d-toolbars.png");
    // With the tree window closed (F8) the editor has the whole width.
    if (QAction *tree = window.action(QStringLiteral("Windows_SetExtWindows")))
        tree->trigger();
    shoot("d-toolbars-wide.png");
    for (const auto &[title, name] : {std::pair{"编辑(&E)", "d-menu-edit.png"}, {"格式(&F)", "d-menu-format.png"},
                                      {"视图(&V)", "d-menu-view.png"}}) {
        QMenu *menu = grid().gridForm()->mainMenu(QString::fromUtf8(title));
        ASSERT_NE(menu, nullptr);
        window.menuBar()->setActiveAction(menu->menuAction());
        shoot(name);
        menu->hide();
        QTest::qWait(100);
    }
    QToolBar *bar = grid().gridForm()->ToolBar3();
    for (QMenu *menu : bar->findChildren<QMenu *>()) {
        if (menu->objectName() != QLatin1String("PMenu_Chars"))
            continue;
        menu->popup(bar->mapToGlobal(bar->widgetForAction(menu->menuAction())->geometry().bottomLeft()));
        shoot("d-menu-characters.png");
        menu->hide();
    }
    window.hide();
}

} // namespace
} // namespace lumora::test
