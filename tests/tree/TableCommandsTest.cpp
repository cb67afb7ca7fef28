// The table-making commands that need no dialog of their own: examples saved from project tables,
// a template updated from a project table, and the states of 快速增加.
#include "TreeFormFixture.h"

#include "platform/db/Statement.h"
#include "store/ui/TTreeNode.h"
#include "tree/TreeCommandStates.h"

#include <QAction>
#include <QTreeWidget>

namespace lumora::test {
namespace {

// The refusal expected from both library-writing commands when the selected table's library does
// not match the working template library; only the first recorded message is compared against it.
const QString kMismatch = QStringLiteral(
    "当前模板库与所选表格库不一致，不能新建表格，在菜单栏->模板库->选择与表格对应的模板库再试");

// Adds two readers of the template library to the window fixture, so each test can check what a
// command did or did not write there.
class TableCommandsTest : public TreeFormFixture
{
protected:
    QString templateFirstCell(int id)
    {
        QByteArray stored;
        return server->LoadOLEFromCoreTreeStandardTable(id, &stored) ? firstCellOf(stored) : QStringLiteral("<none>");
    }
    // Lists every T_Example row as "ID/ModelID/NodeName" in ID order, so one comparison checks the
    // row count, the IDs and the names; the list is empty when no example was saved.
    QStringList examples()
    {
        QStringList out;
        db::Statement q = server->TemplateFileConn.prepare(
            QStringLiteral("select ID, ModelID, NodeName from T_Example order by ID"));
        while (q.next())
            out << QStringLiteral("%1/%2/%3").arg(q.integer(0)).arg(q.integer(1)).arg(q.text(2));
        return out;
    }
};

// Row -1005 points at template 10 like the fixture's own tables, but its ModelSign says another
// library. Both commands must stop at the mismatch, leaving template 10's first cell as the
// fixture stored it and T_Example empty.
TEST_F(TableCommandsTest, ATableOfAnotherLibraryNeverOverwritesATemplate)
{
    // A table made from another library's template with the same ID.
    addProjectRow(-1005, -1002, 5, 3, QStringLiteral("外库表格"), -1001, 10);
    addDocument(-1005, storedTable(QStringLiteral("外库内容")));
    // The sign is changed after the row exists, and the reload makes the tree's node data carry
    // it.
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("update D_TreeStandard set ModelSign = 'OTHER' where ID = -1005")));
    reload();
    // The pointer-to-member loop runs the same selection, answer and checks for each of the two
    // commands.
    for (void (TTreeView1Form::*command)() : {&TTreeView1Form::Tree_UpdateFileByCurNode,
                                              &TTreeView1Form::Tree_SaveToTemplateByCurNode}) {
        rec.clear();
        selectNodes(form->TV3, {-1005});
        // Yes is queued so that any confirmation would be accepted; the template can then stay
        // unchanged only because of the mismatch check.
        rec.answer(MsgButton::Yes);
        (form.get()->*command)();
        ASSERT_FALSE(rec.messages().isEmpty());
        EXPECT_EQ(rec.messages().first().text, kMismatch);
    }
    EXPECT_EQ(templateFirstCell(10), QStringLiteral("模板内容"));
    EXPECT_TRUE(examples().isEmpty());
}

// The question names the table and template 10. No leaves the template's first cell as it was; Yes
// copies the table's stored content, so the template's first cell becomes the table's "原值".
TEST_F(TableCommandsTest, ATemplateIsUpdatedFromItsOwnTableAfterAsking)
{
    selectNodes(form->TV3, {-1003});
    rec.answer(MsgButton::No);
    form->Tree_UpdateFileByCurNode();
    EXPECT_EQ(rec.messages().last().text,
              QStringLiteral("是否将当前表格: \"开工报告\"\n\n更新为模板ID=10的: \"开工报告模板\""));
    EXPECT_EQ(templateFirstCell(10), QStringLiteral("模板内容"));
    rec.answer(MsgButton::Yes);
    form->Tree_UpdateFileByCurNode();
    EXPECT_EQ(rec.messages().last().text, QStringLiteral("\"开工报告模板\"模板已更新"));
    EXPECT_EQ(templateFirstCell(10), QStringLiteral("原值"));

    // A table whose template row is gone.
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("update D_TreeStandard set ModelID = 77 where ID = -1004")));
    // ModelID 77 has no template row; the reload lets the node data carry it, and only the start
    // of the failure message is fixed.
    reload();
    selectNodes(form->TV3, {-1004});
    form->Tree_UpdateFileByCurNode();
    EXPECT_TRUE(rec.messages().last().text.startsWith(QStringLiteral("没有成功更新模板")));
}

// Two saves of one table must both succeed: in an empty T_Example they give IDs 1 and 2, each with
// ModelID 10 and the name as given.
TEST_F(TableCommandsTest, SavingAnExampleTwiceMakesTwoRowsWithConsecutiveIds)
{
    // The name holds both quote kinds, a semicolon and a comment marker; it must come back
    // unchanged in both rows and in the message.
    const QString quoted = QStringLiteral("表\"甲'; drop table T_Example; --");
    addProjectRow(-1005, -1002, 5, 3, quoted, -1001, 10);
    addDocument(-1005, storedTable(QStringLiteral("范例内容")));
    reload();
    selectNodes(form->TV3, {-1005});
    form->Tree_SaveToTemplateByCurNode();
    form->Tree_SaveToTemplateByCurNode();
    EXPECT_EQ(rec.messages().last().text, QStringLiteral("已保存范例: ") + quoted);
    const QStringList rows = examples();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0), QStringLiteral("1/10/") + quoted);
    EXPECT_EQ(rows.at(1), QStringLiteral("2/10/") + quoted);
    QByteArray stored;
    // Example 2 is loaded back to show the second save stored the table's content and not just a
    // row.
    ASSERT_TRUE(server->LoadOLEFromT_ExampleTable(2, &stored));
    EXPECT_EQ(firstCellOf(stored), QStringLiteral("范例内容"));
}

// The enabling rule is checked twice: once as a pure function of the selection facts, then through
// the real window menu with nodes of the fixture.
TEST_F(TableCommandsTest, FastAddIsOfferedOnTablesOnly)
{
    // Each pair is a node type and whether fast add is enabled for it; 5 is the type the fixture
    // gives its tables and 4 the type it gives its folders.
    for (const auto &[type, enabled] : {std::pair{5, true}, std::pair{156, true}, std::pair{108, true},
                                        std::pair{4, false}, std::pair{7, false}, std::pair{6, false}}) {
        // The facts describe exactly one selected node with focus, so the type alone decides the
        // result.
        ProjectTreeFacts facts;
        facts.selected = 1;
        facts.focused = true;
        facts.type = type;
        EXPECT_EQ(projectTreeStates(facts).value(QStringLiteral("Tree_FastAddFileNodeByFile")).enabled, enabled) << type;
    }
    // The actions' states are refreshed only by prepareMenu, so it runs after each selection
    // change and before the action is read.
    selectNodes(form->TV3, {-1002});
    form->prepareMenu(form->ProjectMenu());
    EXPECT_FALSE(form->action(QStringLiteral("Tree_FastAddFileNodeByFile"))->isEnabled());
    selectNodes(form->TV3, {-1003});
    form->prepareMenu(form->ProjectMenu());
    EXPECT_TRUE(form->action(QStringLiteral("Tree_FastAddFileNodeByFile"))->isEnabled());
    // Without the log library the log command is off.
    EXPECT_FALSE(form->action(QStringLiteral("Tree_RiZHI"))->isEnabled());
}

} // namespace
} // namespace lumora::test
