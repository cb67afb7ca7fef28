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

} // namespace
} // namespace lumora::test
