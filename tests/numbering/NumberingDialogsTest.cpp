// The positions dialog, the new-table dialog and the acceptance-position dialog, driven as a
// user would (offscreen); the message recorder answers their questions.
#include "numbering/ui/PositionTreeCommands.h"
#include "numbering/TAxisServer.h"
#include "numbering/ui/TFRBuWei.h"
#include "numbering/ui/TFROnlyFileGetSerialNumber.h"
#include "numbering/ui/TFRSerialNumber.h"
#include "numbering/ui/TFR_SeleceDateFrom.h"
#include "platform/MessageRecorder.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Statement.h"
#include "store/ProjectSchema.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>

namespace lumora {
namespace {

using store::ProjectSchema;
using C = PositionTreeCommands;

// Gives the column-0 texts of an item's direct children in tree order; grandchildren are left out.
QStringList childNames(QTreeWidgetItem *item)
{
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names << item->child(i)->text(0);
    return names;
}

// Walks the whole tree depth-first and returns the first item whose column-0 text equals name, or
// nullptr if none does. When names repeat, only the first one found counts.
QTreeWidgetItem *named(QTreeWidget *tree, const QString &name)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == name)
            return *it;
    return nullptr;
}

// Each test gets a fresh project file in its own temporary directory and a message recorder in
// place of real message boxes. The dialogs' questions are therefore answered by rec, and their
// notices end up in rec.
class NumberingDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString file = tmp.file(QStringLiteral("p.PST"));
        // The project schema must exist before any dialog opens, because the dialogs read and
        // write D_BuWeiInfo. A failed create or open stops the test.
        ASSERT_TRUE(ProjectSchema::createFile(file, ProjectSchema::Kind::Project));
        ASSERT_TRUE(project.open(file, db::kDatabasePassword));
    }
    // Reads the names as stored, ordered by ID, so tests check what a dialog wrote rather than
    // what its tree shows.
    QStringList storedNames()
    {
        QStringList out;
        db::Statement q = project.prepare(QStringLiteral("select NodeName from D_BuWeiInfo order by ID"));
        while (q.next())
            out << q.text(0);
        return out;
    }
    // Types a new name into an item as the in-place editor hands it over.
    static void rename(QTreeWidgetItem *item, const QString &typed) { item->setText(0, typed); }

    test::TempDir tmp;
    db::Connection project;
    MessageRecorder rec;
    // Declared after rec, so rec is built before the scope that holds its address and destroyed
    // after it.
    ScopedMessageService scope{&rec};
};

// Each case opens a fresh dialog on the still-empty project. The dialog's default counts give 19
// floors: 地下3层 to 地下1层, then 第1层 to 第16层.
TEST_F(NumberingDialogs, FloorsAreGeneratedInBothStylesAndOrders)
{
    const struct {
        const char *digits, *order;
        QStringList first3;
        QString last;
    } cases[] = {
        {"小写", "从低到高", {QStringLiteral("地下3层"), QStringLiteral("地下2层"), QStringLiteral("地下1层")}, QStringLiteral("第16层")},
        {"大写", "从低到高", {QStringLiteral("地下三层"), QStringLiteral("地下二层"), QStringLiteral("地下一层")}, QStringLiteral("第一十六层")},
        {"小写", "从高到低", {QStringLiteral("第16层"), QStringLiteral("第15层"), QStringLiteral("第14层")}, QStringLiteral("地下3层")},
    };
    for (const auto &c : cases) {
        TFRBuWei dialog(project);
        dialog.FloorDigits->setCurrentText(QString::fromUtf8(c.digits));
        dialog.FloorOrder->setCurrentText(QString::fromUtf8(c.order));
        // The floor button is expected to be enabled only while the tree is empty.
        ASSERT_TRUE(dialog.FloorButton->isEnabled());
        QTest::mouseClick(dialog.FloorButton, Qt::LeftButton);
        ASSERT_EQ(dialog.TV1->topLevelItemCount(), 1);
        QTreeWidgetItem *root = dialog.TV1->topLevelItem(0);
        EXPECT_EQ(root->text(0), QStringLiteral("部位设置"));
        const QStringList floors = childNames(root);
        ASSERT_EQ(floors.size(), 19) << c.digits;
        EXPECT_EQ(floors.mid(0, 3), c.first3) << c.digits << c.order;
        EXPECT_EQ(floors.last(), c.last) << c.digits << c.order;
        EXPECT_FALSE(dialog.FloorButton->isEnabled()) << "floors only into an empty tree";
    }
    // An empty count generates nothing.
    TFRBuWei dialog(project);
    // With UpCount blank, do1 must not even create the root, not merely leave out the floors.
    dialog.UpCount->clear();
    dialog.do1();
    EXPECT_EQ(dialog.TV1->topLevelItemCount(), 0);
}

TEST_F(NumberingDialogs, DamagedPositionsAreToldOnceWhenTheDialogOpens)
{
    // A parent that is missing and a row that is its own parent, beside sound rows.
    ASSERT_TRUE(project.exec(QStringLiteral(
        "insert into D_BuWeiInfo (ID, UID, NodeName, NodeType, SortNo) values "
        "(0, -1, '部位设置', 0, 0), (1, 0, '第1层', 1, 1), (5, 77, '孤立', 2, 5), (4, 4, '自环', 1, 4)")));
    {
        TFRBuWei dialog(project);
        // Constructing the dialog alone reports the damage once. The message has a heading line
        // plus one line per damaged row, which makes three lines for the two bad rows.
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.last().title, QStringLiteral("提示"));
        const QStringList lines = rec.last().text.split(QLatin1Char('\n'));
        EXPECT_EQ(lines.first(), QStringLiteral("部位数据有问题,已尽量恢复:"));
        EXPECT_EQ(lines.size(), 3) << qPrintable(rec.last().text);
        EXPECT_TRUE(rec.last().text.contains(QStringLiteral("孤立")));
        EXPECT_TRUE(rec.last().text.contains(QStringLiteral("自环")));
        // Everything was loaded; working in the dialog says nothing more.
        EXPECT_NE(named(dialog.TV1, QStringLiteral("孤立")), nullptr);
        EXPECT_NE(named(dialog.TV1, QStringLiteral("自环")), nullptr);
        // Toggling the check boxes must not repeat the report.
        dialog.setShowTreeNodeCheck(true);
        EXPECT_EQ(rec.messages().size(), 1);
        // "确认" stores the tree soundly: the next opening has nothing to tell.
        dialog.confirm();
    }
    // Forgets the first dialog's message so the reopen check starts from zero.
    rec.clear();
    // Reopening reads back what confirm wrote. No message now means every stored row has a valid
    // parent, and 孤立 is still among them.
    TFRBuWei again(project);
    EXPECT_TRUE(rec.messages().isEmpty()) << qPrintable(rec.texts().join(u'|'));
    EXPECT_NE(named(again.TV1, QStringLiteral("孤立")), nullptr);
}

TEST_F(NumberingDialogs, ZonesGoToSelectedFloorsAndComponentsToSelectedZones)
{
    TFRBuWei dialog(project);
    // Two floors above ground and none below, so the root holds exactly 第1层 and 第2层.
    dialog.UpCount->setText(QStringLiteral("2"));
    dialog.DownCount->setText(QStringLiteral("0"));
    dialog.do1();
    QTreeWidgetItem *root = dialog.TV1->topLevelItem(0);
    // The root and both floors selected: only the floors take zones.
    dialog.TV1->setCurrentItem(root->child(0));
    root->setSelected(true);
    root->child(1)->setSelected(true);
    ASSERT_TRUE(dialog.ZoneButton->isEnabled());
    dialog.ZoneCount->setText(QStringLiteral("2"));
    // The * is replaced by the zone number, so a count of 2 gives 第1段 and 第2段.
    dialog.ZoneStyle->setCurrentText(QStringLiteral("第*段"));
    dialog.do2();
    EXPECT_EQ(childNames(root), (QStringList{QStringLiteral("第1层"), QStringLiteral("第2层")}));
    EXPECT_EQ(childNames(root->child(0)), (QStringList{QStringLiteral("第1段"), QStringLiteral("第2段")}));
    EXPECT_EQ(childNames(root->child(1)).size(), 2);

    dialog.TV1->clearSelection();
    dialog.TV1->setCurrentItem(root->child(0)->child(1));
    // The selection is now zone 第2段 of floor 1 plus floor 1 itself, and 梁 must land only under the
    // zone.
    root->child(0)->setSelected(true); // a floor among the selection takes no component
    ASSERT_TRUE(dialog.ComponentButton->isEnabled());
    dialog.Component->setCurrentText(QStringLiteral("梁"));
    dialog.do3();
    EXPECT_EQ(childNames(root->child(0)), (QStringList{QStringLiteral("第1段"), QStringLiteral("第2段")}));
    EXPECT_EQ(childNames(root->child(0)->child(1)), QStringList{QStringLiteral("梁")});
    // The name joins the names from the floor down and leaves out the root: 第1层 + 第2段 + 梁.
    EXPECT_EQ(TFRBuWei::GetbuWeiName(dialog.TV1, root->child(0)->child(1)->child(0)), QStringLiteral("第1层第2段梁"));

    // "增加" gives the new node the kind of the node it follows.
    dialog.TV1->clearSelection();
    root->child(0)->child(1)->setSelected(true);
    dialog.addNode(false);
    // With 第2段 at index 1 selected, the new sibling lands at index 2 under floor 1; type 2 is the
    // zone kind it copied.
    QTreeWidgetItem *added = root->child(0)->child(2);
    EXPECT_EQ(added->text(0), QStringLiteral("新建部位"));
    EXPECT_EQ(C::typeOf(added), 2);
}

TEST_F(NumberingDialogs, RenamesStayInTheDialogUntilConfirmed)
{
    {
        TFRBuWei dialog(project);
        dialog.UpCount->setText(QStringLiteral("2"));
        dialog.DownCount->setText(QStringLiteral("1"));
        dialog.do1();
        // Clicking OK stores the tree. The rows come back in tree order: root, 地下1层, 第1层, 第2层.
        QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const QStringList stored = storedNames();
    ASSERT_EQ(stored, (QStringList{QStringLiteral("部位设置"), QStringLiteral("地下1层"), QStringLiteral("第1层"),
                                   QStringLiteral("第2层")}));
    {
        // A node made since the dialog opened, renamed, then 取消: nothing stored changes (the
        // root keeps its name), nor does a rename of a stored node.
        TFRBuWei dialog(project);
        QTreeWidgetItem *root = dialog.TV1->topLevelItem(0);
        ASSERT_NE(root, nullptr);
        // root->child(1) is 第1层, so the added node becomes child(2) and pushes 第2层 to index 3. The
        // renames hit the new node and 地下1层.
        root->child(1)->setSelected(true);
        dialog.addNode(false);
        rename(root->child(2), QStringLiteral("新名字"));
        rename(root->child(0), QStringLiteral("地下室"));
        QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
    }
    EXPECT_EQ(storedNames(), stored);
    {
        QString error;
        // The axis conversions checked below rely on the character table loaded here from the
        // staged fonts directory; a failed load prints its error.
        ASSERT_TRUE(TAxisServer::instance().load(QStringLiteral(LUMORA_STAGE_DIR "/Fonts/特殊字符.Txt"), &error))
            << error.toStdString();
        TFRBuWei dialog(project);
        QTreeWidgetItem *root = dialog.TV1->topLevelItem(0);
        // Axis numbers are circled and "-" becomes "～"; an emptied name keeps the old one.
        rename(root->child(1), QStringLiteral("1-2[3]轴"));
        // The conversion happens as soon as the item's text is set, not only on confirm.
        EXPECT_EQ(root->child(1)->text(0), QStringLiteral("1～2③轴"));
        rename(root->child(2), QStringLiteral("   "));
        // A name of blanks is rejected and the previous name comes back.
        EXPECT_EQ(root->child(2)->text(0), QStringLiteral("第2层"));
        // With both conversion boxes unchecked, the next rename is stored exactly as typed.
        dialog.AutoCircle->setChecked(false);
        dialog.DashToTilde->setChecked(false);
        rename(root->child(0), QStringLiteral("B1-[2]"));
        EXPECT_EQ(root->child(0)->text(0), QStringLiteral("B1-[2]"));
        // Quotes and SQL text are names like any other.
        rename(root, QStringLiteral("部位\"'; delete from D_BuWeiInfo; --"));
        dialog.confirm();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // ID order still follows tree order: the renamed root, the renamed 地下1层, the converted 第1层,
    // and the untouched 第2层.
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("部位\"'; delete from D_BuWeiInfo; --"), QStringLiteral("B1-[2]"),
                                          QStringLiteral("1～2③轴"),
                                          QStringLiteral("第2层")}));
}

TEST_F(NumberingDialogs, AFailedStoreSaysSoAndKeepsTheDialogOpen)
{
    TFRBuWei dialog(project);
    dialog.UpCount->setText(QStringLiteral("1"));
    dialog.DownCount->setText(QStringLiteral("0"));
    dialog.do1();
    // This row is written behind the dialog's back; the dialog's one floor exists only in memory.
    ASSERT_TRUE(project.exec(QStringLiteral("insert into D_BuWeiInfo (ID, UID, NodeName, NodeType, SortNo) values (0, -1, '旧', 0, 0)")));
    // Two nodes of one name cannot be written once names are unique.
    ASSERT_TRUE(project.exec(QStringLiteral("create unique index one_name on D_BuWeiInfo (NodeName)")));
    dialog.TV1->clearSelection();
    dialog.TV1->topLevelItem(0)->child(0)->setSelected(true);
    // Pasting the copied floor into itself puts a second 第1层 under it, so the write on confirm
    // breaks the unique index.
    dialog.copyNodes();
    dialog.pasteNodes();
    // Showing the dialog makes isVisible meaningful: it must still be open after the failed
    // confirm.
    dialog.show();
    dialog.confirm();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages().first().text.startsWith(QStringLiteral("部位没有保存成功")));
    // After the failure the table still holds only 旧, and the tree keeps the pasted node for
    // another try.
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("旧")});
    EXPECT_EQ(dialog.TV1->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(dialog.TV1->topLevelItem(0)->child(0)->childCount(), 1);
}

TEST_F(NumberingDialogs, TreeCommandsAskAndMove)
{
    TFRBuWei dialog(project);
    dialog.UpCount->setText(QStringLiteral("3"));
    dialog.DownCount->setText(QStringLiteral("0"));
    // Three floors, 第1层 to 第3层, directly under the root.
    dialog.do1();
    QTreeWidgetItem *root = dialog.TV1->topLevelItem(0);
    dialog.TV1->clearSelection();
    root->child(0)->setSelected(true);
    // The first floor gets a refusal from moveUp. moveDown then swaps it with its next sibling.
    dialog.moveUp();
    EXPECT_EQ(rec.messages().last().text, QStringLiteral("没有上一级节点,不能上移."));
    dialog.moveDown();
    EXPECT_EQ(childNames(root), (QStringList{QStringLiteral("第2层"), QStringLiteral("第1层"), QStringLiteral("第3层")}));
    // The recorder's answer serves the next question, so Cancel keeps all three floors.
    rec.answer(MsgButton::Cancel);
    dialog.deleteNodes();
    EXPECT_EQ(rec.messages().last().text, QStringLiteral("注意:是否要删除选择的节点? "));
    EXPECT_EQ(root->childCount(), 3);
    // The selection followed the moved 第1层, so that floor is what gets copied and then pasted
    // under 第3层.
    dialog.copyNodes();
    dialog.TV1->clearSelection();
    root->child(2)->setSelected(true);
    dialog.pasteNodes();
    EXPECT_EQ(childNames(root->child(2)), QStringList{QStringLiteral("第1层")});
    rec.answer(MsgButton::Ok);
    // Once answered Ok, the cleared tree is empty and floors can be generated again.
    dialog.clearTree();
    EXPECT_EQ(rec.messages().last().text, QStringLiteral("注意:是否要清除全部部位树内容? "));
    EXPECT_EQ(dialog.TV1->topLevelItemCount(), 0);
    EXPECT_TRUE(dialog.FloorButton->isEnabled());
}

// A catalogue as the installed one: rows numbered downwards, so that lists read from the top.
void writeCatalogue(db::Connection &c)
{
    // Rows under -300 are work parts with their sub-parts beneath them. Rows under -337 are letter
    // groups with kinds beneath them. VID is what the dialog later returns as ZiVid.
    ASSERT_TRUE(c.exec(QStringLiteral("create table T_BianHao (ID integer, UID integer, VID integer, NodeName text, "
                                      "NodeType integer)")));
    // T_Volume is left without rows.
    ASSERT_TRUE(c.exec(QStringLiteral("create table T_Volume (ID integer, Uid integer, NodeName text, SortNo integer)")));
    const struct {
        int id, uid, vid;
        const char *name;
    } rows[] = {
        {20, -300, 1, "01地基与基础"}, {19, 20, 2, "01无支护土方"}, {18, 20, 3, "02基坑支护"},
        {17, -300, 4, "02主体结构"},   {16, 17, 5, "  一般子分部"},
        {10, -337, 0, "A"},           {9, 10, 0, "A1 工程准备"},
        {8, -337, 0, "C"},            {7, 8, 0, "C1 施工管理文件"}, {6, 8, 0, "C2 施工技术文件"},
    };
    // Each row is written with named bindings, and every row gets NodeType 3.
    for (const auto &r : rows)
        ASSERT_TRUE(c.exec(QStringLiteral("insert into T_BianHao values (:id, :uid, :vid, :name, 3)"),
                           {{"id", r.id}, {"uid", r.uid}, {"vid", r.vid}, {"name", QString::fromUtf8(r.name)}}));
}

TEST_F(NumberingDialogs, TheNewTableDialogComposesTheNumber)
{
    writeCatalogue(project);
    TFROnlyFileGetSerialNumber dialog;
    dialog.setNodecaption(QStringLiteral("技术交底记录"));
    dialog.setExamples({{QStringLiteral("范例一"), 42}});
    dialog.hideNumberGroupBox(true);
    // The kind text selects the category, and -300 is the parent value of the work-part rows.
    dialog.Bulid(project, QStringLiteral("C2施工技术文件"), -300);
    // The defaults are the first work part (ID 20) and its first sub-part (ID 19). The category
    // box lists C's two kinds with C2 chosen.
    EXPECT_EQ(dialog.WorkBox->currentText(), QStringLiteral("01地基与基础"));
    EXPECT_EQ(dialog.SubPartBox->currentText(), QStringLiteral("01无支护土方"));
    EXPECT_EQ(dialog.CategoryBox->currentText(), QStringLiteral("C2"));
    EXPECT_EQ(dialog.CategoryBox->count(), 2);
    // The sequence starts at 1 and is shown zero-padded.
    EXPECT_EQ(dialog.SequenceBox->text(), QStringLiteral("001"));
    dialog.SubPartBox->setCurrentIndex(1);
    dialog.SequenceBox->setValue(5);
    // Index 0 is no example and gives -1; the one example set sits at index 1 with its ID 42.
    EXPECT_EQ(dialog.GetSelectFileID(), -1);
    dialog.ExampleBox->setCurrentIndex(1);
    EXPECT_EQ(dialog.GetSelectFileID(), 42);
    QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const TBianHaoResult r = dialog.GetBianHao();
    // The number is 01 from the work, 02 from 02基坑支护, C2, and 5 padded to 005. ZiVid 3 and FenBuID
    // 20 come from the catalogue rows, and Leibie is the full row text with its space.
    EXPECT_EQ(r.BianHao, QStringLiteral("01-02-C2-005"));
    EXPECT_EQ(r.ZiFenBu, QStringLiteral("02基坑支护"));
    EXPECT_EQ(r.ZiVid, 3);
    EXPECT_EQ(r.FenBuID, 20);
    EXPECT_EQ(r.Leibie, QStringLiteral("C2 施工技术文件"));

    // The spin stops at its ends; a blank sub-part leaves its part out.
    dialog.SequenceBox->setValue(999);
    // At 999 a step up changes nothing, and at 0 a step down changes nothing, which shows as 000.
    dialog.SequenceBox->stepUp();
    EXPECT_EQ(dialog.SequenceBox->text(), QStringLiteral("999"));
    dialog.SequenceBox->setValue(0);
    dialog.SequenceBox->stepDown();
    EXPECT_EQ(dialog.SequenceBox->text(), QStringLiteral("000"));
    // Choosing 02主体结构 refills the sub-parts with its only child, whose name starts with blanks, so
    // the sub-part is left out of the number.
    dialog.WorkBox->setCurrentIndex(1);
    EXPECT_EQ(dialog.SubPartBox->currentText(), QStringLiteral("  一般子分部"));
    // confirm composes the number again from the boxes as they stand.
    dialog.confirm();
    EXPECT_EQ(dialog.GetBianHao().BianHao, QStringLiteral("02-C2-000"));
}

TEST_F(NumberingDialogs, TheNewTableDialogRefusesABlankNameAndSurvivesNoCatalogue)
{
    TFROnlyFileGetSerialNumber dialog;
    dialog.Bulid(project, QStringLiteral("C2施工技术文件"), -300); // no T_BianHao at all
    // Without a catalogue both boxes stay empty, and Bulid still returns normally.
    EXPECT_EQ(dialog.WorkBox->count(), 0);
    EXPECT_EQ(dialog.CategoryBox->count(), 0);
    dialog.setNodecaption(QStringLiteral("表式名"));
    dialog.NameEdit->clear();
    // Nodecaption still gives the caption that was set although the edit is empty; the OK check
    // goes by the edit.
    EXPECT_EQ(dialog.Nodecaption(), QStringLiteral("表式名"));
    dialog.show();
    QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    // The refusal shows in the window title and the dialog stays open.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("请输入资料名称"));
    dialog.NameEdit->setText(QStringLiteral("名"));
    QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // With no category to choose from, Leibie falls back to B.
    EXPECT_EQ(dialog.GetBianHao().Leibie, QStringLiteral("B"));
}

TEST_F(NumberingDialogs, AcceptancePositionsFromListsAndFromTheTickedPart)
{
    {
        TFRBuWei positions(project);
        positions.UpCount->setText(QStringLiteral("2"));
        positions.DownCount->setText(QStringLiteral("0"));
        positions.do1();
        QTreeWidgetItem *root = positions.TV1->topLevelItem(0);
        for (int f = 0; f < 2; ++f) {
            positions.TV1->clearSelection();
            root->child(f)->setSelected(true);
            // The zone defaults give each floor three zones named 1区, 2区 and 3区, which the later
            // checks rely on. Each zone gets a 梁 and a 柱.
            positions.do2();
            for (int z = 0; z < 3; ++z) {
                positions.TV1->clearSelection();
                root->child(f)->child(z)->setSelected(true);
                positions.Component->setCurrentText(QStringLiteral("梁"));
                positions.do3();
                positions.Component->setCurrentText(QStringLiteral("柱"));
                positions.do3();
            }
        }
        // Storing the tree lets TFRSerialNumber read it back from the project.
        positions.confirm();
    }
    TFRSerialNumber dialog(project);
    dialog.setNodecaption(QStringLiteral("模板安装"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("生成[模板安装]验收部位"));
    EXPECT_EQ(dialog.FloorBox->count(), 2);
    // Choosing 第2层 refills the zones starting with 1区. Index 2 is 3区, whose parts are 梁 and 柱.
    dialog.FloorBox->setCurrentIndex(1);
    EXPECT_EQ(dialog.ZoneBox->currentText(), QStringLiteral("1区"));
    dialog.ZoneBox->setCurrentIndex(2);
    EXPECT_EQ(dialog.PartBox->count(), 2);
    dialog.ZoneSuffix->setText(QStringLiteral("-"));
    // The position name is floor + zone + ZoneSuffix + part, and the caption is attached under
    // TableRole.
    dialog.generatePosition();
    ASSERT_EQ(dialog.TV1->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.TV1->topLevelItem(0)->text(0), QStringLiteral("第2层3区-梁"));
    EXPECT_EQ(dialog.TV1->topLevelItem(0)->data(0, C::TableRole).toString(), QStringLiteral("模板安装"));

    // Only zone 2 of floor 1 ticked, with one of its components: the floor comes along (mixed),
    // the other floor not; the component is named by its whole path.
    dialog.TV1->clear();
    QTreeWidget *tv = dialog.positionsDialog()->TV1;
    // In the embedded tree this is root → 第1层 → 2区; its child(1) is 柱.
    QTreeWidgetItem *zone = tv->topLevelItem(0)->child(0)->child(1);
    zone->child(1)->setCheckState(0, Qt::Checked);
    // Ticking one leaf leaves its ancestors partly checked.
    EXPECT_EQ(tv->topLevelItem(0)->child(0)->checkState(0), Qt::PartiallyChecked);
    // Floor and zone keep their short names, while the ticked leaf is named by its full path.
    dialog.copyTicked(tv);
    ASSERT_EQ(dialog.TV1->topLevelItemCount(), 1);
    QTreeWidgetItem *floor = dialog.TV1->topLevelItem(0);
    EXPECT_EQ(floor->text(0), QStringLiteral("第1层"));
    EXPECT_EQ(childNames(floor), QStringList{QStringLiteral("2区")});
    EXPECT_EQ(childNames(floor->child(0)), QStringList{QStringLiteral("第1层2区柱")});

    // A name typed in place is converted; 确认 needs a position.
    floor->child(0)->child(0)->setText(0, QStringLiteral("3-4轴"));
    // The result tree converts typed text the same way as the positions dialog.
    EXPECT_EQ(floor->child(0)->child(0)->text(0), QStringLiteral("3～4轴"));
    dialog.TV1->clear();
    // With no position at all, confirm asks for one and does not accept.
    dialog.confirm();
    EXPECT_EQ(rec.messages().last().text, QStringLiteral("请点击 \"< 生成部位(&s)\" 输入验收部位名称"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(NumberingDialogs, TheDatePickerGivesTheChosenDay)
{
    // The date given to the constructor is preselected; OK accepts whatever the calendar then
    // holds.
    TFR_SeleceDateFrom picker(QDate(2025, 3, 5));
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("选择日期:"));
    EXPECT_EQ(picker.date(), QDate(2025, 3, 5));
    picker.Calendar->setSelectedDate(QDate(2026, 11, 5));
    QTest::mouseClick(picker.OkButton, Qt::LeftButton);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.date(), QDate(2026, 11, 5));
}

TEST_F(NumberingDialogs, TheDatePickerAnswersItsKeysButtonsAndMenu)
{
    TFR_SeleceDateFrom today;
    // Without an argument the picker starts on today.
    EXPECT_EQ(today.date(), QDate::currentDate());
    EXPECT_EQ(today.OkButton->text(), QStringLiteral("选择日期(&S)"));
    EXPECT_EQ(today.TodayButton->text(), QStringLiteral("选择当天(&D)"));
    EXPECT_EQ(today.CancelButton->text(), QStringLiteral("退    出(&E)"));
    const QList<QAction *> menu = today.Calendar->actions();
    // The calendar carries exactly two actions, mirroring the choose and today buttons.
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu.at(0)->text(), QStringLiteral("选择日期(&S)"));
    EXPECT_EQ(menu.at(1)->text(), QStringLiteral("选择当天(&D)"));

    const QDate chosen(2025, 3, 5);
    const struct {
        const char *how;
        std::function<void(TFR_SeleceDateFrom &)> act;
        bool accepted;
        QDate date;
    } cases[] = {
        {"Enter on the calendar", [](TFR_SeleceDateFrom &d) { QTest::keyClick(d.Calendar->findChild<QAbstractItemView *>(), Qt::Key_Return); }, true, chosen},
        {"the menu's choose", [](TFR_SeleceDateFrom &d) { d.ChooseAction->trigger(); }, true, chosen},
        {"the choose button", [](TFR_SeleceDateFrom &d) { d.OkButton->click(); }, true, chosen},
        {"today, then choose", [](TFR_SeleceDateFrom &d) { d.TodayButton->click(); d.OkButton->click(); }, true, QDate::currentDate()},
        {"the menu's today", [](TFR_SeleceDateFrom &d) { d.TodayAction->trigger(); d.OkButton->click(); }, true, QDate::currentDate()},
        {"Escape", [](TFR_SeleceDateFrom &d) { QTest::keyClick(&d, Qt::Key_Escape); }, false, chosen},
        {"退出", [](TFR_SeleceDateFrom &d) { d.CancelButton->click(); }, false, chosen},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // A fresh picker for each case, shown and given a pass of the event loop, so key and click
        // handling work as on screen.
        TFR_SeleceDateFrom picker(chosen);
        picker.show();
        QApplication::processEvents();
        c.act(picker);
        // Only accepted-or-not is compared. The two refusing cases must still keep the preselected
        // date.
        EXPECT_EQ(picker.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(picker.date(), c.date);
    }
}

} // namespace
} // namespace lumora
