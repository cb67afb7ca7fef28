// The document tree window's other parts: the node attributes dialog, search and filter, the
// example tree, command states, folders, node counts, layout and the recent tables.
#include "TreeFormFixture.h"

#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "cell/TCell.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Statement.h"
#include "store/ProjectSchema.h"
#include "store/TTemplateFileInfo.h"
#include "store/ui/TTreeNode.h"
#include "store/ui/TemplateMenu.h"
#include "numbering/ui/TFRRemaneForm1.h"
#include "tree/ui/TNodeAttribForm.h"
#include "tree/ui/TreeWalk.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTreeWidget>

using namespace lumora;
using test::childIds;
using test::findById;
using test::storedTable;

namespace {

// Adds helpers to the tree window fixture: one opens the attributes dialog for a node, one reads a
// single text value from the library file.
class TreeWindowTest : public test::TreeFormFixture
{
protected:
    // The node is focused first because `Tree_ShowNodeAttribute` acts on the focused node; the
    // window keeps the dialog it opened.
    TNodeAttribForm *showAttributes(QTreeWidget *tree, int id)
    {
        focusNode(tree, id);
        form->Tree_ShowNodeAttribute();
        return form->nodeAttribForm();
    }
    QString libraryText(const QString &sql)
    {
        db::Statement q = server->TemplateFileConn.prepare(sql);
        return q.isValid() && q.next() ? q.text(0) : QStringLiteral("<none>");
    }
};

} // namespace

// --- Node attributes -----------------------------------------------------------------------------

TEST_F(TreeWindowTest, AttributesOfAProjectTableShowAndRenameIt)
{
    // A project table's attributes, as the dialog shows them for it.
    TNodeAttribForm *dialog = showAttributes(form->TV3, -1003);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("属性"));
    EXPECT_EQ(dialog->IdEdit->text(), QStringLiteral("-1003"));
    EXPECT_EQ(dialog->NameEdit->text(), QStringLiteral("开工报告"));
    EXPECT_EQ(dialog->TypeCombo->currentText(), QStringLiteral("5:表格文件"));
    // In this case, without administrator mode, the kind cannot be changed and the region check
    // box is hidden.
    EXPECT_FALSE(dialog->TypeCombo->isEnabled());
    EXPECT_EQ(dialog->SortEdit->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog->ModelEdit->text(), QStringLiteral("10"));
    EXPECT_EQ(dialog->ProjectEdit->text(), QStringLiteral("-1001"));
    EXPECT_EQ(dialog->CreateEdit->text(), QStringLiteral("2024-03-01 08:00:00"));
    EXPECT_FALSE(dialog->RegionCheck->isVisibleTo(dialog));
    // The data memo lists the node's fields as "name:=value" lines, starting with the ID and the
    // caption.
    EXPECT_TRUE(dialog->DataMemo->toPlainText().startsWith(QStringLiteral("Index:=-1003\nCaption[0]:=开工报告")));

    dialog->NameEdit->setText(QStringLiteral("开工报告甲"));
    // OK writes the new caption to the project's tree table, closes the dialog and renames both
    // the tree item and the open grid.
    QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(projectText(QStringLiteral("select NodeName || '/' || NodeType from D_TreeStandard where ID = :id"), -1003),
              QStringLiteral("开工报告甲/5"));
    EXPECT_EQ(findById(form->TV3, -1003)->text(0), QStringLiteral("开工报告甲"));
    EXPECT_EQ(form->Grid_Frame().nodeName, QStringLiteral("开工报告甲"));
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.texts().join(QLatin1Char('|')).toStdString();

    // A second dialog replaces the first.
    QPointer<TNodeAttribForm> first = showAttributes(form->TV3, -1004);
    ASSERT_FALSE(first.isNull());
    TNodeAttribForm *second = showAttributes(form->TV3, -1003);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(form->nodeAttribForm(), second);
}

TEST_F(TreeWindowTest, ATemplateIsWrittenInTheLibraryWhateverKindItIsGiven)
{
    // A project from an older file holds a node with the template's ID.
    addProjectRow(10, -1, 4, 9, QStringLiteral("旧节点"), 0, 10);
    // In administrator mode the template's kind can be edited and the region box shows.
    ini->SuperMan = true;
    TNodeAttribForm *dialog = showAttributes(form->TV1, 10);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->TypeCombo->isEnabled());
    EXPECT_TRUE(dialog->RegionCheck->isVisibleTo(dialog));
    // Index 5 is the entry "5:表格文件", so this gives the template a table kind.
    dialog->TypeCombo->setCurrentIndex(5); // a project kind
    dialog->NameEdit->setText(QStringLiteral("改名模板"));
    ASSERT_TRUE(dialog->apply());

    // The library row takes the new name and kind, while the project row that shares ID 10 keeps
    // its own values.
    EXPECT_EQ(libraryText(QStringLiteral("select NodeName || '/' || NodeType from D_TreeStandard where ID = 10")),
              QStringLiteral("改名模板/5"));
    EXPECT_EQ(projectText(QStringLiteral("select NodeName || '/' || NodeType from D_TreeStandard where ID = :id"), 10),
              QStringLiteral("旧节点/4"));
    // The template tree item's data is updated in place to match what was written.
    const TNodeData *data = TTreeNode::dataOf(findById(form->TV1, 10));
    EXPECT_EQ(data->NodeType, 5);
    EXPECT_EQ(data->Caption[0], QStringLiteral("改名模板"));
}

TEST_F(TreeWindowTest, AnInspectionLotTemplateTakesItsSummaryLinksAndRegionFlag)
{
    // Adds library node 11 of kind 31, one of the kinds for which the dialog shows the summary
    // link fields.
    insertTree(server->TemplateFileConn, 11, 1, 31, QStringLiteral("检验批模板"), storedTable(QStringLiteral("批")));
    reload();
    ini->SuperMan = true;
    TNodeAttribForm *dialog = showAttributes(form->TV1, 11);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->SubEntryName->isVisibleTo(dialog));
    dialog->SubEntryName->setText(QStringLiteral("模板安装"));
    // The ID field drops the letter, so the keystrokes "9x4" leave "94".
    QTest::keyClicks(dialog->SubEntryId, QStringLiteral("9x4"));
    EXPECT_EQ(dialog->SubEntryId->text(), QStringLiteral("94"));
    dialog->SubSectionName->setText(QStringLiteral("主体结构"));
    dialog->SubSectionId->setText(QStringLiteral("932"));
    dialog->RegionCheck->setChecked(true);
    ASSERT_TRUE(dialog->apply());
    // The written row reads "94/模板安装/932/主体结构/0/-1": the child subsection ID left unset stores 0,
    // and the checked region box stores -1.
    EXPECT_EQ(libraryText(QStringLiteral("select F_SUBENTRYCELLID || '/' || F_SUBENTRYNAME || '/' || F_SUBSECTIONCELLID || '/' || "
                                         "F_SUBSECTIONCELLNAME || '/' || F_CHILDSUBSECTIONCELLID || '/' || hasAre "
                                         "from D_TreeStandard where ID = 11")),
              QStringLiteral("94/模板安装/932/主体结构/0/-1"));

    // Another kind hides the fields.
    dialog = showAttributes(form->TV1, 10);
    // Node 10 has a kind that hides the fields; picking kind 31 in the combo shows them at once.
    EXPECT_FALSE(dialog->SubEntryName->isVisibleTo(dialog));
    dialog->TypeCombo->setCurrentIndex(31);
    EXPECT_TRUE(dialog->SubEntryName->isVisibleTo(dialog));
}

TEST_F(TreeWindowTest, AFailedAttributeWriteIsReportedAndChangesNothing)
{
    TNodeAttribForm *dialog = showAttributes(form->TV3, -1004);
    ASSERT_NE(dialog, nullptr);
    // The node's tree row is removed after the dialog opens, so the write on OK cannot succeed.
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("delete from D_TreeStandard where ID = -1004")));
    dialog->NameEdit->setText(QStringLiteral("不会生效"));
    QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().title, QStringLiteral("错误"));
    EXPECT_TRUE(rec.last().text.startsWith(QStringLiteral("节点属性没有保存成功")));
    // After an error titled "错误", the dialog stays open and the tree item keeps its old caption.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(findById(form->TV3, -1004)->text(0), QStringLiteral("开工报审表"));
}

TEST_F(TreeWindowTest, AKindBeyondTheListShowsAsANumberAndIsKept)
{
    // Kind 156 lies beyond the 110 listed entries.
    addProjectRow(-1030, -1002, 156, 3, QStringLiteral("检验批表"), -1001, 11);
    reload();
    TNodeAttribForm *dialog = showAttributes(form->TV3, -1030);
    ASSERT_NE(dialog, nullptr);
    // A kind that is not listed shows as its bare number, and applying the dialog stores 156
    // unchanged.
    EXPECT_EQ(dialog->TypeCombo->currentText(), QStringLiteral("156"));
    ASSERT_TRUE(dialog->apply());
    EXPECT_EQ(projectInt(QStringLiteral("select NodeType from D_TreeStandard where ID = :id"), -1030), 156);
}

TEST(NodeAttribFormTypes, ListAndParse)
{
    // There is one entry for each kind from 0 to 109. A kind without a label, such as 19 or 22, is
    // listed as its bare number.
    const QStringList entries = TNodeAttribForm::typeEntries();
    ASSERT_EQ(entries.size(), 110);
    EXPECT_EQ(entries.at(5), QStringLiteral("5:表格文件"));
    EXPECT_EQ(entries.at(19), QStringLiteral("19"));
    EXPECT_EQ(entries.at(22), QStringLiteral("22"));
    EXPECT_EQ(entries.at(31), QStringLiteral("31:检验批记录表"));
    EXPECT_EQ(entries.at(109), QStringLiteral("109:用户分部工程记录表"));
    int type = 0;
    EXPECT_TRUE(TNodeAttribForm::parseType(QStringLiteral("31:检验批记录表"), &type));
    EXPECT_EQ(type, 31);
    // `parseType` reads the number before the colon or a bare number, even one beyond the list,
    // and rejects text that has no number.
    EXPECT_TRUE(TNodeAttribForm::parseType(QStringLiteral("156"), &type));
    EXPECT_EQ(type, 156);
    EXPECT_FALSE(TNodeAttribForm::parseType(QStringLiteral("表格"), &type));
}

// --- Search and filter ---------------------------------------------------------------------------

TEST_F(TreeWindowTest, SearchGoesFromMatchToMatchAndOffersToStartAgain)
{
    // The search starts after the selected project node: the first match for "报" is -1003, and
    // searching again moves on to -1004.
    selectNodes(form->TV3, {-1001});
    QTreeWidgetItem *found = nullptr;
    ASSERT_TRUE(form->SelectTvNodeByName(form->TV3, QStringLiteral("报"), true, &found));
    EXPECT_EQ(TTreeNode::dataOf(found)->id, -1003);
    EXPECT_EQ(form->TV3->selectedItems(), QList<QTreeWidgetItem *>{found});
    ASSERT_TRUE(form->SelectTvNodeByName(form->TV3, QStringLiteral("报"), true, &found));
    EXPECT_EQ(TTreeNode::dataOf(found)->id, -1004);
    // Backwards from there.
    ASSERT_TRUE(form->SelectTvNodeByName(form->TV3, QStringLiteral("报"), false, &found));
    EXPECT_EQ(TTreeNode::dataOf(found)->id, -1003);
    focusNode(form->TV3, -1004);

    // The next confirm box is answered Yes ahead of time. Nothing follows -1004, so the window
    // asks to start over, returns false and moves the focus to the first node, -1001.
    rec.answer(MsgButton::Yes);
    EXPECT_FALSE(form->SelectTvNodeByName(form->TV3, QStringLiteral("报"), true, &found));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, QStringLiteral("从当前节点开始搜索到结尾节点,找不到\"报\",是从头开始搜索"));
    EXPECT_EQ(TTreeNode::dataOf(form->TV3->currentItem())->id, -1001);
    // The first node is now the start, not a candidate: its own caption is not found.
    rec.answer(MsgButton::No);
    // Searching "工程一" from -1001 skips -1001 itself, finds nothing, and asks again; that question
    // is answered No.
    EXPECT_FALSE(form->SelectTvNodeByName(form->TV3, QStringLiteral("工程一"), true, &found));
    EXPECT_EQ(rec.messages().size(), 2);

    // Without a text nothing happens.
    rec.clear();
    // An empty search text returns false with no prompt at all.
    EXPECT_FALSE(form->SelectTvNodeByName(form->TV3, QString(), true, &found));
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST_F(TreeWindowTest, SearchIgnoresLetterCaseAndLooksIntoClosedBranches)
{
    // The match sits under a collapsed folder, and its caption is in capitals while the search
    // text is in lower case.
    insertTree(server->TemplateFileConn, 20, 1, 2, QStringLiteral("ABC检查表"), storedTable(QStringLiteral("x")));
    reload();
    findById(form->TV1, 1)->setExpanded(false);
    selectNodes(form->TV1, {1});
    QTreeWidgetItem *found = nullptr;
    ASSERT_TRUE(form->SelectTvNodeByName(form->TV1, QStringLiteral("abc"), true, &found));
    EXPECT_EQ(TTreeNode::dataOf(found)->id, 20);
}

TEST_F(TreeWindowTest, SearchBoxesSearchOnEnterAndKeepTheirHistory)
{
    // Enter in the project tree's box searches that tree; "报审" matches only -1004, and the
    // searched word joins the box's history.
    form->CbBFindCursTVNode->setEditText(QStringLiteral("报审"));
    QTest::keyClick(form->CbBFindCursTVNode->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(TTreeNode::dataOf(form->TV3->currentItem())->id, -1004);
    EXPECT_EQ(form->CbBFindCursTVNode->itemText(0), QStringLiteral("报审"));
    EXPECT_EQ(form->CbBFindCursTVNode->count(), 1);
    EXPECT_TRUE(rec.messages().isEmpty());

    // The template box's own hint is not kept; a searched word is, and outlives the window.
    QTest::keyClick(form->CbBFindNode->lineEdit(), Qt::Key_Return);
    // Enter on the template box's starting text searches nothing and leaves the history empty.
    EXPECT_EQ(form->CbBFindNode->count(), 0);
    form->CbBFindNode->setEditText(QStringLiteral("开工"));
    QTest::keyClick(form->CbBFindNode->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(TTreeNode::dataOf(form->TV1->currentItem())->id, 10);
    ASSERT_EQ(form->CbBFindNode->count(), 1);
    // Destroying the window saves the history into the settings, and a new window fills its box
    // from them again.
    form.reset();
    EXPECT_EQ(ini->TVsearchWord[0], QStringLiteral("开工"));
    EXPECT_EQ(ini->TVsearchWord[1], QString());
    form = std::make_unique<TTreeView1Form>(*server);
    ASSERT_EQ(form->CbBFindNode->count(), 1);
    EXPECT_EQ(form->CbBFindNode->itemText(0), QStringLiteral("开工"));
}

TEST_F(TreeWindowTest, FilterShowsMatchesWithTheirAncestors)
{
    // The filter hides non-matching nodes but keeps each match's ancestors visible and expanded.
    // Here -1004, -1002 and -1001 stay shown and -1003 is hidden.
    form->CbBFindCursTVNode->setEditText(QStringLiteral("报审"));
    form->Tree_FindNode2();
    EXPECT_FALSE(findById(form->TV3, -1001)->isHidden());
    EXPECT_FALSE(findById(form->TV3, -1002)->isHidden());
    EXPECT_FALSE(findById(form->TV3, -1004)->isHidden());
    EXPECT_TRUE(findById(form->TV3, -1003)->isHidden());
    EXPECT_TRUE(findById(form->TV3, -1002)->isExpanded());

    // An empty filter text shows every node again.
    form->CbBFindCursTVNode->setEditText(QString());
    form->Tree_FindNode2();
    EXPECT_FALSE(findById(form->TV3, -1003)->isHidden());
}

TEST(TreeWalkTest, OnlyBranchesWithProjectNodesAreShown)
{
    QTreeWidget tree;
    // Builds bare tree items carrying only an ID and a kind; -1005 is the only project table.
    const auto node = [](QTreeWidgetItem *parent, int id, int type) {
        TNodeData d;
        d.id = id;
        d.NodeType = type;
        auto *item = new TTreeNode(d);
        if (parent)
            parent->addChild(item);
        return item;
    };
    QTreeWidgetItem *top = node(nullptr, 1, 1);
    tree.addTopLevelItem(top);
    QTreeWidgetItem *withProject = node(top, 2, 1);
    node(withProject, -1005, 5);
    QTreeWidgetItem *templatesOnly = node(top, 3, 1);
    QTreeWidgetItem *lone = node(templatesOnly, 4, 2);
    QTreeWidgetItem *other = node(nullptr, 5, 1);
    tree.addTopLevelItem(other);

    // Only the branch leading to -1005 stays visible. The branch holding only a template and the
    // second top-level folder are hidden.
    TreeWalk::showOnlyProjectNodes(&tree, true);
    EXPECT_FALSE(top->isHidden());
    EXPECT_FALSE(withProject->isHidden());
    EXPECT_TRUE(templatesOnly->isHidden());
    EXPECT_TRUE(lone->isHidden());
    EXPECT_TRUE(other->isHidden());
    // Turning the filter off shows everything again; afterwards the top item is expanded and the
    // folder holding -1005 is not.
    TreeWalk::showOnlyProjectNodes(&tree, false);
    EXPECT_FALSE(lone->isHidden());
    EXPECT_FALSE(other->isHidden());
    EXPECT_TRUE(top->isExpanded());
    EXPECT_FALSE(withProject->isExpanded());

    // Counting from the top item gives 1 kind-2 template, 1 kind-5 table and 3 kind-1 folders, 5
    // nodes in all.
    const TreeWalk::NodeCounts counts = TreeWalk::count(top);
    EXPECT_EQ(counts.tableTemplates, 1);
    EXPECT_EQ(counts.userTables, 1);
    EXPECT_EQ(counts.others, 3);
    EXPECT_EQ(counts.total(), 5);
    // A folder without children counts once.
    EXPECT_EQ(TreeWalk::count(other).total(), 1);
    // The count text always has 13 lines, even for a single node, and it ends in a total line.
    EXPECT_EQ(TreeWalk::countText(TreeWalk::count(other)).split(QLatin1Char('\n')).size(), 13);
    EXPECT_TRUE(TreeWalk::countText(TreeWalk::count(top)).contains(QStringLiteral("     共计:  5 个     ")));
}

// --- Example tree --------------------------------------------------------------------------------

TEST_F(TreeWindowTest, ExamplesOfTheFocusedTablesTemplateShowAndOpenReadOnly)
{
    // The example panel stays hidden until the library holds an example, and it shows after the
    // reload.
    EXPECT_FALSE(form->ExamplePanel->isVisibleTo(form.get()));
    ASSERT_TRUE(server->TemplateFileConn.exec(
        QStringLiteral("insert into T_Example (ID, UID, NodeType, ModelID, NodeName, OLE) values (1, -1, 202, 10, '范例一', :ole)"),
        {{"ole", storedTable(QStringLiteral("范例内容"))}}));
    reload();
    EXPECT_TRUE(form->ExamplePanel->isVisibleTo(form.get()));

    // The example lists the node whose template is 10, so both table -1003 and template 10 show
    // it, while a folder lists none.
    focusNode(form->TV3, -1003); // made from template 10
    ASSERT_EQ(form->TV2->topLevelItemCount(), 1);
    EXPECT_EQ(form->TV2->topLevelItem(0)->text(0), QStringLiteral("范例一"));
    // An example opens read-only in the same grid, under its own ID.
    focusNode(form->TV2, 1);
    EXPECT_EQ(form->Grid_Frame().ID(), 1);
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("范例内容"));
    EXPECT_TRUE(form->Grid_Frame().SheetReadOnly());

    focusNode(form->TV3, -1002); // a folder has no examples
    EXPECT_EQ(form->TV2->topLevelItemCount(), 0);
    focusNode(form->TV1, 10); // the template itself
    EXPECT_EQ(form->TV2->topLevelItemCount(), 1);

    // The clerk's own examples are renamed and deleted without administrator mode.
    focusNode(form->TV2, 1);
    // `askName` replaces the name prompt, so the rename gets its text without a dialog.
    form->askName = [](const QString &, const QString &, QString &text) {
        text = QStringLiteral("范例二");
        return true;
    };
    form->Example_ModiftNode();
    EXPECT_EQ(form->TV2->topLevelItem(0)->text(0), QStringLiteral("范例二"));
    // The delete confirmation is answered Yes, and the row disappears from `T_Example` as well as
    // from the tree.
    rec.answer(MsgButton::Yes);
    form->Example_delNode();
    EXPECT_EQ(form->TV2->topLevelItemCount(), 0);
    db::Statement left = server->TemplateFileConn.prepare(QStringLiteral("select count(*) from T_Example"));
    ASSERT_TRUE(left.next());
    EXPECT_EQ(left.integer(0), 0);
}

// --- Command states ------------------------------------------------------------------------------

TEST(TreeCommandStatesTest, ProjectTreeByKindOfFocusedNode)
{
    // Each row gives the selection count, the focused kind and whether the node lies below a table
    // template. It then gives the expected states of five commands, with -1 meaning no focused
    // node.
    struct Case {
        int selected;
        int type;
        bool below;
        bool subFolder;
        bool newForm;
        bool cloning;
        bool sameLevelShown;
        bool summaryShown;
    };
    // sub-folder, new forms, cloning, same-level folder shown, statistics refresh shown
    const QList<Case> cases{
        {1, 5, false, true, false, true, true, false},
        {1, 2, false, true, true, false, true, false},
        {1, 36, false, true, true, false, true, false},
        {1, 156, false, true, false, true, true, false},
        {1, 4, false, true, false, false, true, false},
        {1, 4, true, true, true, false, true, false},
        {1, 155, true, true, true, false, true, false},
        {1, 6, false, false, false, true, true, false},
        {1, 31, false, true, true, false, true, false},
        {1, 108, false, false, false, true, true, true},
        {1, 150, false, true, false, false, false, false},
        {1, 7, false, true, false, false, true, false},
        {2, 5, false, false, false, false, false, false},
        {0, -1, false, true, false, false, false, false},
    };
    // The rows cover a single table, templates, folders, inspection lots, the project item,
    // multiple selection and no focus.
    for (const Case &c : cases) {
        ProjectTreeFacts facts;
        facts.selected = c.selected;
        // A type of -1 turns into an unfocused node. With nothing focused only the sub-folder
        // command stays enabled.
        facts.focused = c.type != -1;
        facts.type = c.type;
        facts.belowTableTemplate = c.below;
        const CommandStates s = projectTreeStates(facts);
        const QString what = QStringLiteral("%1 selected, type %2").arg(c.selected).arg(c.type);
        // A second selected node disables every creation command, as the row {2, 5} expects.
        EXPECT_EQ(s.value(QStringLiteral("Tree_addFolderByTemplateNode")).enabled, c.subFolder) << what.toStdString();
        EXPECT_EQ(s.value(QStringLiteral("Tree_addFileByTemplateNode")).enabled, c.newForm) << what.toStdString();
        EXPECT_EQ(s.value(QStringLiteral("Tree_addFileByTemplateNodeOnlyMe")).enabled, c.newForm) << what.toStdString();
        EXPECT_EQ(s.value(QStringLiteral("Tree_Cloning")).enabled, c.cloning) << what.toStdString();
        EXPECT_EQ(s.value(QStringLiteral("Tree_addSubFolderByTemplateNode")).visible, c.sameLevelShown) << what.toStdString();
        EXPECT_EQ(s.value(QStringLiteral("FenBuFenXiangTotal")).visible, c.summaryShown) << what.toStdString();
    }
    // A volume table folder leaves the creation commands as they were.
    ProjectTreeFacts volume;
    // Kind 8 sets no value for these commands (the optional stays empty), so the window leaves
    // their current state as it is.
    volume.selected = 1;
    volume.focused = true;
    volume.type = 8;
    const CommandStates s = projectTreeStates(volume);
    EXPECT_FALSE(s.value(QStringLiteral("Tree_addFolderByTemplateNode")).enabled.has_value());
    EXPECT_FALSE(s.value(QStringLiteral("Tree_addFileByTemplateNode")).enabled.has_value());
    EXPECT_FALSE(s.value(QStringLiteral("FenBuFenXiangTotal")).visible.has_value());
    // Updating a template from a table is offered for single tables only.
    EXPECT_EQ(s.value(QStringLiteral("Tree_UpdateFileByCurNode")).visible, false);
}

TEST(TreeCommandStatesTest, TemplateTreeAndPaste)
{
    // From the template tree, a new form needs exactly one selected node of a template kind, such
    // as 2 or 39.
    const auto newForm = [](int selected, int type) {
        return templateTreeStates({selected, type}).value(QStringLiteral("Tree_addFileByTemplateNode")).enabled;
    };
    EXPECT_EQ(newForm(1, 2), true);
    EXPECT_EQ(newForm(1, 39), true);
    EXPECT_EQ(newForm(1, 1), false);
    EXPECT_EQ(newForm(2, 2), false);
    EXPECT_EQ(templateTreeStates({1, 39}).value(QStringLiteral("Tree_addFileByTemplateNodeOnlyMe")).enabled, false);

    // Paste needs a focused node of a kind that accepts it, a clipboard mode that is not -1 and at
    // least one copied node.
    const auto paste = [](int type, bool admin, int mode = 1, int count = 1) {
        CurrentTreeFacts f;
        f.focused = true;
        f.selected = 1;
        f.focusedType = type;
        f.clipMode = mode;
        f.clipCount = count;
        f.administrator = admin;
        return currentTreeStates(f).value(QStringLiteral("Tree_Paste")).enabled;
    };
    for (int t : {4, 7, 8, 105, 106, 150, 155})
        EXPECT_EQ(paste(t, false), true) << t;
    for (int t : {5, 6, 156, 2})
        EXPECT_EQ(paste(t, false), false) << t;
    // Administrator mode also allows pasting onto a table, kind 5.
    EXPECT_EQ(paste(5, true), true);
    EXPECT_EQ(paste(4, false, -1), false);
    EXPECT_EQ(paste(4, false, 1, 0), false);
}

TEST_F(TreeWindowTest, CommandsFollowTheFocusedNodeAndTheMode)
{
    // The focused table enables cloning and attributes; paste stays disabled in this state.
    focusNode(form->TV3, -1003);
    EXPECT_TRUE(form->action(QStringLiteral("Tree_Cloning"))->isEnabled());
    EXPECT_TRUE(form->action(QStringLiteral("Tree_addSubFolderByTemplateNode"))->isVisible());
    EXPECT_TRUE(form->action(QStringLiteral("Tree_ShowNodeAttribute"))->isEnabled());
    EXPECT_FALSE(form->action(QStringLiteral("Tree_Paste"))->isEnabled());
    focusNode(form->TV3, -1001);
    EXPECT_FALSE(form->action(QStringLiteral("Tree_Cloning"))->isEnabled());
    EXPECT_FALSE(form->action(QStringLiteral("Tree_addSubFolderByTemplateNode"))->isVisible());
    // Two selected nodes disable the attributes command, which works on one node only.
    selectNodes(form->TV3, {-1003, -1004});
    EXPECT_FALSE(form->action(QStringLiteral("Tree_ShowNodeAttribute"))->isEnabled());

    // The template management entries appear in the menu only after administrator mode is on and
    // the menu is prepared again.
    form->prepareMenu(form->TemplateMenu());
    EXPECT_FALSE(test::visibleCaptions(*form->TemplateMenu()).contains(QStringLiteral("模板管理")));
    ini->SuperMan = true;
    form->prepareMenu(form->TemplateMenu());
    EXPECT_TRUE(test::visibleCaptions(*form->TemplateMenu()).contains(QStringLiteral("模板管理")));
    EXPECT_TRUE(test::visibleCaptions(*form->TemplateMenu()).contains(QStringLiteral("模板管理2")));
    EXPECT_TRUE(test::visibleCaptions(*form->ProjectMenu()).contains(QStringLiteral("允许鼠标拖动目录")));
}

// --- Folders, projects, copies -------------------------------------------------------------------

TEST_F(TreeWindowTest, FoldersGoBelowFoldersAndBesideTables)
{
    // The name hook records the suggested text and answers with a numbered name, so each prompt
    // can be checked.
    QStringList asked;
    form->askName = [&](const QString &, const QString &, QString &text) {
        asked << text;
        text = QStringLiteral("新资料%1").arg(asked.size());
        return true;
    };
    focusNode(form->TV3, -1003);
    // With a table focused, the new folder is made beside it: a third child of folder -1002 with
    // kind 4, whose stored parent is -1002.
    form->Tree_addFolderByTemplateNode();
    ASSERT_EQ(asked, QStringList{QStringLiteral("001 目录")});
    QTreeWidgetItem *folder = findById(form->TV3, -1002);
    ASSERT_EQ(folder->childCount(), 3);
    const TNodeData *made = TTreeNode::dataOf(folder->child(2));
    EXPECT_EQ(made->Caption[0], QStringLiteral("新资料1"));
    EXPECT_EQ(made->NodeType, 4);
    EXPECT_EQ(projectText(QStringLiteral("select UID || '/' || NodeType from D_TreeStandard where ID = :id"), made->id),
              QStringLiteral("-1002/4"));

    // Cancelled: nothing is made.
    form->askName = [](const QString &, const QString &, QString &) { return false; };
    // If the name prompt is cancelled, no folder is made and no message is shown.
    focusNode(form->TV3, -1002);
    form->Tree_addFolderByTemplateNode();
    EXPECT_EQ(folder->childCount(), 3);
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(TreeWindowTest, ANewProjectItemAndACopyOfATable)
{
    // The new project prompt asks for a project name and suggests a default.
    form->askName = [](const QString &, const QString &label, QString &text) {
        EXPECT_EQ(label, QStringLiteral("工程名称"));
        EXPECT_EQ(text, QStringLiteral("001 工程项目"));
        text = QStringLiteral("工程二");
        return true;
    };
    focusNode(form->TV3, -1001);
    // The new project item is added at the top level with kind 150, and its project ID is its own
    // ID.
    form->Tree_AddNewPJ();
    ASSERT_EQ(form->TV3->topLevelItemCount(), 2);
    const TNodeData *projectItem = TTreeNode::dataOf(form->TV3->topLevelItem(1));
    EXPECT_EQ(projectItem->NodeType, 150);
    EXPECT_EQ(projectItem->PJid, projectItem->id);

    focusNode(form->TV3, -1004);
    selectNodes(form->TV3, {-1004});
    // Cloning -1004 adds a third child to -1002, whose stored document holds the same first cell
    // as the source.
    form->Tree_Cloning();
    QTreeWidgetItem *folder = findById(form->TV3, -1002);
    ASSERT_EQ(folder->childCount(), 3) << rec.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(storedFirstCell(TTreeNode::dataOf(folder->child(2))->id), QStringLiteral("第二张"));
}

TEST_F(TreeWindowTest, NodeCountsOfTheSelectedBranch)
{
    // Folder -1002 with its two tables gives 1 folder, 2 tables and a total of 3.
    selectNodes(form->TV3, {-1002});
    form->Tree_NodeTotal();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.contains(QStringLiteral("     用户新建目录:  1 个     ")));
    EXPECT_TRUE(rec.last().text.contains(QStringLiteral("     用户新建表格:  2 个     ")));
    EXPECT_TRUE(rec.last().text.endsWith(QStringLiteral("     共计:  3 个     ")));
}

// --- Layout, name dialog -------------------------------------------------------------------------

TEST_F(TreeWindowTest, TheLayoutSwitchesAndIsKeptInTheSettings)
{
    // The settings asked for side by side.
    EXPECT_FALSE(ini->LockTVStyle);
    // The settings start with the side-by-side layout.
    EXPECT_EQ(form->MainSplitter->orientation(), Qt::Horizontal);
    // `WinStyle` switches to the stacked layout, stores the choice and checks its action.
    form->WinStyle();
    EXPECT_TRUE(ini->LockTVStyle);
    EXPECT_EQ(form->MainSplitter->orientation(), Qt::Vertical);
    EXPECT_TRUE(form->action(QStringLiteral("WinStyle"))->isChecked());

    // A new window comes back stacked.
    form.reset();
    // A new window reads the stored layout back.
    form = std::make_unique<TTreeView1Form>(*server);
    EXPECT_TRUE(ini->LockTVStyle);
    EXPECT_EQ(form->MainSplitter->orientation(), Qt::Vertical);
}

TEST(NameDialogTest, GivesBackTheTrimmedName)
{
    TFRRemaneForm1 dialog(QString(), QString(), QStringLiteral("001 目录"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("输入名称"));
    EXPECT_EQ(dialog.edit()->text(), QStringLiteral("001 目录"));
    dialog.edit()->setText(QStringLiteral("  002 钢筋  "));
    // `text()` trims the edited name, turning "  002 钢筋  " into "002 钢筋".
    EXPECT_EQ(dialog.text(), QStringLiteral("002 钢筋"));
    EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("确定(&O)"));
}

// --- Recent tables -------------------------------------------------------------------------------

TEST_F(TreeWindowTest, ARecentTableOpensFromTheMenu)
{
    // Editing -1003 and moving on stores it and records it as recent entry 0 in the form
    // "[0]ID:kind:caption".
    focusNode(form->TV3, -1003);
    table()->SetCellString(2, 2, 0, QStringLiteral("改"));
    focusNode(form->TV3, -1004);
    ASSERT_EQ(recent->entry(0), QStringLiteral("[0]-1003:5:开工报告"));
    // Focus moves to the other tree, so the recent entry must switch trees as well as tables.
    focusNode(form->TV1, 10);
    ASSERT_EQ(form->Grid_Frame().ID(), 10);

    ASSERT_NE(recent->itemAt(0), nullptr);
    ASSERT_TRUE(recent->itemAt(0)->isVisible());
    // Triggering the entry makes the project tree current, focuses -1003 and opens it with the
    // stored edit.
    recent->itemAt(0)->trigger();
    EXPECT_EQ(form->Grid_Frame().ID(), -1003);
    EXPECT_EQ(TTreeNode::dataOf(form->TV3->currentItem())->id, -1003);
    EXPECT_EQ(form->CurTV(), form->TV3);
    EXPECT_EQ(table()->GetCellString(2, 2, 0), QStringLiteral("改"));

    // A table that is gone is named.
    rec.clear();
    // After the node's row is deleted and the trees are reloaded, the entry reports the missing
    // table by its caption.
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("delete from D_TreeStandard where ID = -1003")));
    reload();
    recent->itemAt(0)->trigger();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, QStringLiteral("没有找到表格: 开工报告"));
}

// --- Library menu --------------------------------------------------------------------------------

TEST_F(TreeWindowTest, TheMainWindowsLibraryMenuSwitchesTheLibrary)
{
    // A second library is created under its own folder, so the rescan finds two libraries.
    QDir().mkpath(dirs->Template() + QStringLiteral("/上海"));
    const QString second = dirs->Template() + QStringLiteral("/上海/core2013.mdb");
    QString error;
    ASSERT_TRUE(store::ProjectSchema::createFile(second, store::ProjectSchema::Kind::TemplateLibrary, &error));
    {
        db::Connection c;
        ASSERT_TRUE(c.open(second, db::kDatabasePassword));
        ASSERT_TRUE(store::ProjectSchema::writeModelInfo(c, QStringLiteral("上海资料"), QStringLiteral("上海"),
                                                         QStringLiteral("2013"), QStringLiteral("SH-TEST")));
        insertTree(c, 1, -1, 1, QStringLiteral("上海目录"), QByteArray());
    }
    server->TemplateFileInfo().rescan();
    form->fillLibraryList();
    const int shanghai = int(server->TemplateFileInfo().FileNameS.indexOf(second));
    ASSERT_GE(shanghai, 0);
    // The list was read again: the library in use is loaded by its new index.
    form->setWorkingTemplate(int(server->TemplateFileInfo().FileNameS.indexOf(libraryFile)));
    ASSERT_NE(form->WorkingTemplate(), shanghai);

    QMenu libraries;
    // The menu gets one action per library; `setSYSTemplateMenuItem` connects them to the window.
    fillTemplateMenu(&libraries, server->TemplateFileInfo(), form->WorkingTemplate());
    form->setSYSTemplateMenuItem(&libraries);
    // Triggering the second library's action switches the window, the settings and the combo box
    // to it, and reloads both trees.
    libraries.actions().at(shanghai)->trigger();
    EXPECT_EQ(form->WorkingTemplate(), shanghai);
    EXPECT_EQ(ini->WorkingMode, shanghai);
    EXPECT_EQ(form->TV1->topLevelItem(0)->text(0), QStringLiteral("上海目录"));
    EXPECT_EQ(form->ComboBox1->currentIndex(), shanghai);
    EXPECT_TRUE(libraries.actions().at(shanghai)->isChecked());
    // Only the chosen action stays checked; with exactly two libraries, 1 - shanghai is the other
    // index.
    EXPECT_FALSE(libraries.actions().at(1 - shanghai)->isChecked());
    // The project tree came back too.
    EXPECT_NE(findById(form->TV3, -1003), nullptr);
}

// --- New tables from templates -------------------------------------------------------------------

TEST_F(TreeWindowTest, ANewTableGoesIntoFoldersMirroringItsTemplateAndReusesThem)
{
    QStringList asked;
    form->askName = [&](const QString &, const QString &, QString &text) {
        asked << text;
        text = QStringLiteral("开工报告 %1").arg(asked.size());
        return true;
    };
    focusNode(form->TV3, -1003); // the current project item
    // Two tables are made from template 10 while -1003's project is current, and each time the
    // prompt suggests the template's caption.
    for (int round = 0; round < 2; ++round) {
        focusNode(form->TV1, 10);
        form->Tree_addFileByTemplateNode();
    }
    EXPECT_EQ(asked, (QStringList{QStringLiteral("开工报告模板"), QStringLiteral("开工报告模板")}));
    ASSERT_TRUE(rec.messages().isEmpty()) << rec.texts().join(QLatin1Char('|')).toStdString();

    QTreeWidgetItem *project = findById(form->TV3, -1001);
    // The first table creates folders under the project that copy the template's path: a kind-7
    // folder tied to template folder 1, then one named after the template.
    ASSERT_EQ(project->childCount(), 2);
    QTreeWidgetItem *outer = project->child(1);
    EXPECT_EQ(outer->text(0), QStringLiteral("施工管理"));
    EXPECT_EQ(TTreeNode::dataOf(outer)->NodeType, 7);
    EXPECT_EQ(TTreeNode::dataOf(outer)->ModelID, 1);
    // The second table reuses both folders, so each level has a single folder and the inner one
    // holds both tables.
    ASSERT_EQ(outer->childCount(), 1);
    QTreeWidgetItem *inner = outer->child(0);
    EXPECT_EQ(inner->text(0), QStringLiteral("开工报告模板"));
    ASSERT_EQ(inner->childCount(), 2);
    const TNodeData *made = TTreeNode::dataOf(inner->child(1));
    EXPECT_EQ(made->Caption[0], QStringLiteral("开工报告 2"));
    EXPECT_EQ(made->NodeType, 5);
    EXPECT_EQ(made->ModelID, 10);
    // The new table is open, made from the template's document.
    EXPECT_EQ(form->TV3->currentItem(), inner->child(1));
    EXPECT_EQ(form->Grid_Frame().ID(), made->id);
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("模板内容"));
    EXPECT_FALSE(form->Grid_Frame().SheetReadOnly());
}
