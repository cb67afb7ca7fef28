// The road of one table through the whole program: a new project, a table added from an
// installed template, values typed into the grid, another node selected, the project saved,
// closed and opened again; and a template table that refuses edits. Real windows and widgets
// on the offscreen platform; the message recorder answers the dialogs.
#include "ProgramFixture.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/ui/TGrid.h"
#include "info/TInfoServer.h"
#include "platform/MessageRecorder.h"
#include "base/TAppIni.h"
#include "base/TDirServer.h"
#include "shell/ui/TMainForm.h"
#include "store/TNodeServer.h"
#include "store/ui/TTreeNode.h"
#include "support/TestSupport.h"
#include "tree/ui/TTreeView1Form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace lumora;

namespace {

using test::findItem;

class EndToEnd : public test::ProgramFixture
{
};

} // namespace

TEST_F(EndToEnd, ATableTypedIntoIsThereAfterSaveCloseAndReopen)
{
    TMainForm &window = program->mainForm();
    window.File_NewProject();
    ASSERT_FALSE(window.windowTitle().isEmpty());
    ASSERT_NE(tree().TV3->topLevelItemCount(), 0) << "the new project's tree is not shown";
    const QString project = tmp.file(QStringLiteral("User/路试工程.PST"));
    rec.answerFile(project);
    window.File_SaveASProject();
    ASSERT_TRUE(QFile::exists(project));

    // Add the formwork lot from the library: focus the template, then the tree's command.
    QTreeWidgetItem *formwork = findItem(tree().TV1, QStringLiteral("模板安装检验批质量验收记录"));
    ASSERT_NE(formwork, nullptr);
    tree().TV1->setCurrentItem(formwork);
    nextName = QStringLiteral("3层顶板模板安装");
    tree().Tree_addFileByTemplateNode();
    QTreeWidgetItem *table = findItem(tree().TV3, nextName);
    ASSERT_NE(table, nullptr) << "the new table is not in the project tree";
    tree().TV3->setCurrentItem(table);
    QApplication::processEvents();
    ASSERT_FALSE(grid().SheetReadOnly());

    // Type a position and two measured values, move to another node: the table is stored.
    typeInto(20, 4, QStringLiteral("3层顶板"));
    typeInto(13, 16, QStringLiteral("3"));
    EXPECT_EQ(grid().GetCell()->GetCellString(20, 4, 0), QStringLiteral("3层顶板"));
    tree().TV3->setCurrentItem(tree().TV3->topLevelItem(0));
    QApplication::processEvents();
    EXPECT_FALSE(grid().Modified());

    window.File_SaveProject();
    window.File_CloseProject();
    EXPECT_EQ(tree().TV3->topLevelItemCount(), 0);

    ASSERT_TRUE(window.OpenProject(project));
    table = findItem(tree().TV3, QStringLiteral("3层顶板模板安装"));
    ASSERT_NE(table, nullptr);
    tree().TV3->setCurrentItem(table);
    QApplication::processEvents();
    EXPECT_EQ(grid().GetCell()->GetCellString(20, 4, 0), QStringLiteral("3层顶板"));
    EXPECT_EQ(grid().GetCell()->GetCellString(13, 16, 0), QStringLiteral("3"));
    for (const MsgRequest &m : rec.messages())
        EXPECT_NE(m.icon, MsgIcon::Error) << qPrintable(m.text);
}

TEST_F(EndToEnd, ATemplateTableRefusesEdits)
{
    TMainForm &window = program->mainForm();
    window.File_NewProject();
    QTreeWidgetItem *formwork = findItem(tree().TV1, QStringLiteral("模板安装检验批质量验收记录"));
    ASSERT_NE(formwork, nullptr);
    tree().TV1->setCurrentItem(formwork);
    QApplication::processEvents();
    ASSERT_TRUE(grid().SheetReadOnly());
    const QString before = grid().GetCell()->GetCellString(20, 4, 0);
    typeInto(20, 4, QStringLiteral("不应写入"));
    EXPECT_EQ(grid().GetCell()->GetCellString(20, 4, 0), before);
    EXPECT_FALSE(grid().Modified());

    // A double click on the read-only template adds it to the project instead.
    nextName = QStringLiteral("双击加入的表格");
    cell::CellView *view = grid().GetCellView();
    view->setFocus();
    const QRect cellRect = view->cellRectInViewport(3, 8);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cellRect.center());
    QApplication::processEvents();
    QTreeWidgetItem *added = findItem(tree().TV3, nextName);
    ASSERT_NE(added, nullptr) << "the template was not added to the project";
    EXPECT_EQ(tree().TV3->currentItem(), added);
    EXPECT_FALSE(grid().SheetReadOnly());
}

TEST_F(EndToEnd, TheInformationCommandsFollowTheProject)
{
    TMainForm &window = program->mainForm();
    QAction *w1 = window.action(QStringLiteral("W1"));
    QAction *baseInfo = window.findChild<QAction *>(QStringLiteral("File_ProjectBaseMessage"));
    ASSERT_NE(w1, nullptr);
    ASSERT_NE(baseInfo, nullptr);
    EXPECT_FALSE(w1->isEnabled());
    EXPECT_FALSE(baseInfo->isEnabled());
    window.appIni().CURPJID = 4711; // left over from an earlier project

    window.File_NewProject();
    EXPECT_TRUE(w1->isEnabled());
    EXPECT_TRUE(baseInfo->isEnabled());
    EXPECT_EQ(window.appIni().CURPJID, 0);
    // The service reaches the open project through the main window.
    TInfoServer info;
    QString value;
    ASSERT_TRUE(info.ProjectItemValue(QStringLiteral("工程信息结构类型"), TInfoServer::currentItem(), &value));
    EXPECT_EQ(value, QStringLiteral("框架结构"));

    rec.answerFile(tmp.file(QStringLiteral("User/信息工程.PST"))); // closing saves the new project
    window.File_CloseProject();
    EXPECT_FALSE(w1->isEnabled());
    EXPECT_FALSE(baseInfo->isEnabled());
    EXPECT_FALSE(info.ProjectItemValue(QStringLiteral("工程信息结构类型"), 0, &value));
}
