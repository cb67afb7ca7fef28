#include "cell/TCell.h"
#include "editor/ui/TGrid.h"
#include "store/ui/TTreeNode.h"
#include "tree/TreeCommandStates.h"
#include "tree/ui/TTreeView1Form.h"

#include "TreeFormFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTreeWidget>

using namespace lumora;

namespace {

// A project the user may only read (a server project without edit rights), shown in the
// document tree window over the fixture's library and project.
class ProjectReadOnlyTest : public test::TreeFormFixture
{
protected:
    // The project-changing commands that are enabled now.
    QStringList enabledChangingCommands() const
    {
        QStringList enabled;
        for (const QString &name : projectChangingCommands()) {
            if (QAction *a = form->action(name); a && a->isEnabled())
                enabled << name;
        }
        return enabled;
    }
};

} // namespace

TEST_F(ProjectReadOnlyTest, EveryChangingCommandIsOneOfTheWindow)
{
    // A name that is not an action of the window would leave its command live.
    for (const QString &name : projectChangingCommands())
        EXPECT_NE(form->action(name), nullptr) << name.toStdString();
}

TEST_F(ProjectReadOnlyTest, TablesOpenReadOnlyAndChangingCommandsStayGreyed)
{
    // The same window with edit rights: a selected table offers delete, rename and new forms.
    focusNode(form->TV3, -1003);
    ASSERT_FALSE(form->Grid_Frame().SheetReadOnly());
    ASSERT_FALSE(enabledChangingCommands().isEmpty());

    form->setProjectReadOnly(true);
    // The table shown turns read-only at once.
    EXPECT_TRUE(form->Grid_Frame().SheetReadOnly());
    EXPECT_TRUE(enabledChangingCommands().isEmpty()) << enabledChangingCommands().join(QLatin1Char(' ')).toStdString();

    // Moving around the trees recomputes the states: the changing commands stay greyed, and
    // every project table opens read-only; a change made behind the editor's back is not stored.
    for (int id : {-1001, -1002, -1004, -1003}) {
        focusNode(form->TV3, id);
        EXPECT_TRUE(enabledChangingCommands().isEmpty()) << id << ": "
            << enabledChangingCommands().join(QLatin1Char(' ')).toStdString();
    }
    focusNode(form->TV1, 10);
    focusNode(form->TV3, -1004);
    EXPECT_EQ(form->Grid_Frame().ID(), -1004);
    EXPECT_TRUE(form->Grid_Frame().SheetReadOnly());
    EXPECT_TRUE(enabledChangingCommands().isEmpty());
    table()->SetCellString(1, 1, 0, QStringLiteral("改"));
    EXPECT_TRUE(form->FinishAndSaveEdit());
    EXPECT_EQ(storedFirstCell(-1004), QStringLiteral("第二张"));
    EXPECT_TRUE(rec.messages().isEmpty());

    // Another project the user may change: tables are editable again and the commands follow
    // the selection as before.
    form->setProjectReadOnly(false);
    focusNode(form->TV3, -1003);
    EXPECT_FALSE(form->Grid_Frame().SheetReadOnly());
    EXPECT_FALSE(enabledChangingCommands().isEmpty());
}

// Delete, rename and move act on the tree in front: a template administrator keeps them on the
// template tree, while on the project tree they stay greyed and do nothing even when called.
TEST_F(ProjectReadOnlyTest, TheTemplateTreeKeepsItsOwnEditing)
{
    ini->SuperMan = true;
    form->setProjectReadOnly(true);
    const QStringList inFront{QStringLiteral("Tree_del"), QStringLiteral("Tree_RenameName"),
                              QStringLiteral("Tree_MoveUp"), QStringLiteral("Tree_MoveDown")};
    const auto enabled = [&] {
        QStringList on;
        for (const QString &name : inFront)
            if (form->action(name)->isEnabled())
                on << name;
        return on;
    };

    selectNodes(form->TV1, {10});
    EXPECT_EQ(enabled(), inFront);

    selectNodes(form->TV3, {-1004});
    EXPECT_TRUE(enabled().isEmpty()) << enabled().join(QLatin1Char(' ')).toStdString();
    const QList<int> before = test::childIds(form->TV3, test::findById(form->TV3, -1001));
    form->Tree_MoveUp();
    form->Tree_del();
    EXPECT_EQ(test::childIds(form->TV3, test::findById(form->TV3, -1001)), before);
    EXPECT_NE(test::findById(form->TV3, -1004), nullptr);
    EXPECT_TRUE(rec.messages().isEmpty());

    // Back on the template tree, and after the project may be changed again: as before.
    selectNodes(form->TV1, {10});
    EXPECT_EQ(enabled(), inFront);
    form->setProjectReadOnly(false);
    selectNodes(form->TV3, {-1004});
    EXPECT_EQ(enabled(), inFront);
}
