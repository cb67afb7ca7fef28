// The per-project-item information dialog, driven offscreen.
#include "InfoFixture.h"

#include "info/ui/TFR_PJBAseMess.h"
#include "platform/MessageRecorder.h"

#include <QPushButton>
#include <QTreeWidget>

namespace lumora::test {
namespace {

// Rows are added as (ID, UID, item, name, value, SortNo). Item 0 holds the default set, and item
// 1001 holds two groups with their children.
class PJBAseMessTest : public InfoFixture
{
protected:
    void SetUp() override
    {
        InfoFixture::SetUp();
        // Both items are top-level and their PJID equals their ID; they become the children of the
        // root in PJTV.
        ASSERT_TRUE(mProject.exec(QStringLiteral("INSERT INTO D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, PJID) "
                                                 "VALUES (1001, -1, 150, 1, '一号楼', 1001), (2001, -1, 150, 2, '二号楼', 2001)")));
        // These item 0 rows are what an unknown item shows (see the setPJID(777) check).
        addItem(1, -1, 0, QStringLiteral("工程信息"), QString(), 0);
        addItem(2, 1, 0, QStringLiteral("工程信息工程名称"), QStringLiteral("默认"), 0);
        // Children stored before their group, SortNo against stored order.
        addItem(1403, 1401, 1001, QStringLiteral("工程信息层数"), QStringLiteral("18"), 1);
        addItem(1402, 1401, 1001, QStringLiteral("工程信息工程名称"), QStringLiteral("一号楼\n备选"), 0);
        addItem(1401, -1, 1001, QStringLiteral("工程信息"), QString(), 0);
        // SortNo 1 makes "施工单位" the second top-level row of TV1, after "工程信息" at 0.
        addItem(1404, -1, 1001, QStringLiteral("施工单位"), QString(), 1);
        addItem(1405, 1404, 1001, QStringLiteral("施工单位名称"), QStringLiteral("某集团"), 0);
    }

    QString value(const QString &name, int pjid)
    {
        return mInfo->GetVar(name, QStringLiteral("Value"), pjid).value_or(QStringLiteral("<none>"));
    }

    MessageRecorder mMessages;
    // Messages and file dialogs raised by the dialog land in mMessages while the fixture lives, so
    // tests can read them and script the answers.
    ScopedMessageService mService{&mMessages};
};

TEST_F(PJBAseMessTest, ShowsTheItemsAndTheRowsOfTheChosenOne)
{
    // false opens the dialog without the administrator commands (compare the true in the
    // add/rename/delete test); mDir is the directory the file dialogs start in.
    TFR_PJBAseMess dialog(*mInfo, false, mDir.path());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("工程基本信息"));
    QTreeWidgetItem *root = dialog.PJTV->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("工程项目1"));
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("一号楼"));
    // The refresh button stays disabled in this mode.
    EXPECT_FALSE(dialog.refreshButton->isEnabled());

    dialog.setPJID(1001);
    EXPECT_EQ(dialog.PJID(), 1001);
    ASSERT_EQ(dialog.TV1->topLevelItemCount(), 2);
    QTreeWidgetItem *group = dialog.TV1->topLevelItem(0);
    EXPECT_EQ(group->text(0), QStringLiteral("工程信息"));
    // Group rows get this background and their children get no brush.
    EXPECT_EQ(group->background(0).color(), QColor(185, 222, 227));
    ASSERT_EQ(group->childCount(), 2);
    // The shown name drops the group's name ("工程信息工程名称" shows as "工程名称"), and the value column
    // shows only the first line of "一号楼\n备选".
    EXPECT_EQ(group->child(0)->text(0), QStringLiteral("工程名称"));
    EXPECT_EQ(group->child(0)->text(1), QStringLiteral("一号楼"));
    EXPECT_EQ(group->child(1)->text(0), QStringLiteral("层数"));
    EXPECT_EQ(group->child(1)->background(0).style(), Qt::NoBrush);

    // An item that does not exist shows the default set.
    dialog.setPJID(777);
    EXPECT_EQ(dialog.PJID(), 0);
    EXPECT_EQ(dialog.TV1->topLevelItem(0)->child(0)->text(1), QStringLiteral("默认"));
}

TEST_F(PJBAseMessTest, AValueIsWrittenAtOnceKeepingItsAlternatives)
{
    TFR_PJBAseMess dialog(*mInfo, false, mDir.path());
    dialog.setPJID(1001);
    // The first child of the first group is the "工程名称" row of item 1001.
    QTreeWidgetItem *name = dialog.TV1->topLevelItem(0)->child(0);
    name->setText(1, QStringLiteral("甲楼\"%"));
    // Editing the value cell writes at once and replaces only the first line: "甲楼\"%" plus the
    // kept "\n备选". Item 0's default is not touched.
    EXPECT_EQ(value(QStringLiteral("工程信息工程名称"), 1001), QStringLiteral("甲楼\"%\n备选"));
    EXPECT_EQ(value(QStringLiteral("工程信息工程名称"), 0), QStringLiteral("默认"));
    EXPECT_TRUE(mMessages.texts().isEmpty());
}

TEST_F(PJBAseMessTest, AdministratorCommandsAddRenameAndDeleteRows)
{
    // true turns on the administrator commands.
    TFR_PJBAseMess dialog(*mInfo, true, mDir.path());
    dialog.setPJID(1001);
    QTreeWidgetItem *group = dialog.TV1->topLevelItem(1);
    // The new row under "施工单位" is stored at once as "施工单位新建" with a value of seven spaces, while
    // its shown name is empty.
    QTreeWidgetItem *added = dialog.addChildRow(group);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->text(0), QString());
    EXPECT_EQ(value(QStringLiteral("施工单位新建"), 1001), QStringLiteral("       "));
    // An empty name is refused and the row keeps its name.
    added->setText(0, QStringLiteral("  "));
    EXPECT_EQ(mMessages.last().text, QStringLiteral("节点名不能为空"));
    EXPECT_EQ(mMessages.last().title, QStringLiteral("错误"));
    EXPECT_EQ(value(QStringLiteral("施工单位新建"), 1001), QStringLiteral("       "));
    // The typed name is stored with the group's name in front: "施工单位项目经理".
    added->setText(0, QStringLiteral("项目经理"));
    EXPECT_EQ(value(QStringLiteral("施工单位项目经理"), 1001), QStringLiteral("       "));
    const auto rows = rowsOf(1001);
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [](const InfoRow &r) { return r.NodeName == QStringLiteral("施工单位项目经理"); });
    ASSERT_NE(it, rows.end());
    // The new ID is above the highest ID in use (1405), its parent is the group's ID 1404, and
    // SortNo 1 places it after "施工单位名称" at 0.
    EXPECT_GE(it->ID, 1406);
    EXPECT_EQ(it->UID, 1404);
    EXPECT_EQ(it->SortNo, 1);

    // Deleting a group takes its rows with it.
    dialog.deleteRow(group);
    // Only the "工程信息" group is left at the top.
    EXPECT_EQ(dialog.TV1->topLevelItemCount(), 1);
    EXPECT_EQ(value(QStringLiteral("施工单位名称"), 1001), QStringLiteral("<none>"));
    EXPECT_EQ(value(QStringLiteral("施工单位项目经理"), 1001), QStringLiteral("<none>"));
}

TEST_F(PJBAseMessTest, ExportsAndImportsThroughTheFileDialogs)
{
    TFR_PJBAseMess dialog(*mInfo, false, mDir.path());
    dialog.setPJID(1001);
    const QString path = mDir.file(QStringLiteral("基本信息.PML"));
    // answerFile scripts the path the next file dialog returns; the recorder also keeps each
    // dialog's filter and directory for the checks that follow.
    mMessages.answerFile(path);
    dialog.exportButton->click();
    ASSERT_FALSE(mMessages.fileDialogs().isEmpty());
    EXPECT_EQ(mMessages.fileDialogs().last().filter, QStringLiteral("基本信息*.PML|*.PML"));
    EXPECT_EQ(mMessages.fileDialogs().last().directory, mDir.path());

    // Item 2001 has no rows of its own, so its tree starts empty. The import then copies both
    // exported groups into it, values and alternatives included.
    dialog.setPJID(2001);
    EXPECT_EQ(dialog.TV1->topLevelItemCount(), 0);
    mMessages.answerFile(path);
    dialog.importButton->click();
    EXPECT_TRUE(mMessages.texts().isEmpty()) << mMessages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialog.TV1->topLevelItemCount(), 2);
    EXPECT_EQ(value(QStringLiteral("工程信息工程名称"), 2001), QStringLiteral("一号楼\n备选"));

    // A bad file is refused with the reason; nothing changes.
    const QString bad = mDir.write(QStringLiteral("坏.PML"), "<html/>");
    mMessages.answerFile(bad);
    dialog.importButton->click();
    // The refusal text starts with a fixed prefix followed by the reason, and the tree keeps its
    // two groups.
    EXPECT_TRUE(mMessages.last().text.startsWith(QStringLiteral("导入的文件不是有效的工程基本信息文件: ")));
    EXPECT_EQ(dialog.TV1->topLevelItemCount(), 2);
}

} // namespace
} // namespace lumora::test
