// Tree editing in the document tree window: delete, move, drag and drop, copy and paste, rename
// and the template library's region flags and sort numbers.
#include "TreeFormFixture.h"

#include "cell/TCell.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "store/ui/TTreeNode.h"

#include <QAction>
#include <QTreeWidget>

using namespace lumora;
using test::childIds;
using test::findById;
using test::storedTable;

namespace {

// The project of the window fixture with more below the project item:
//   -1001 工程一 (150)
//     -1002 开工资料 (4): -1003 开工报告, -1004 开工报审表
//     -1005 施工记录 (105, with a sub-division row): -1006 记录一, and -1007 hidden
//     -1008 验收资料 (4)
//     -1009 其它 (4)
// and a library folder 1 holding the table template 10, an inspection-lot template 11 and a
// sub-folder 13 with the template 14.
class TreeEditTest : public test::TreeFormFixture
{
protected:
    // Extends the fixture project and template library to the layout in the comment above the
    // class, then reloads so the tree shows it. The recorder is cleared last, so each test sees
    // only its own messages.
    void SetUp() override
    {
        TreeFormFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Folder -1005 gets a D_FenBuNode row with LeibieID 7 and VID 3; the drop test checks that
        // this row moves to the folder's new ID.
        addProjectRow(-1005, -1001, 105, 2, QStringLiteral("施工记录"), -1001, 0);
        ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral(
            "insert into D_FenBuNode (ID, LeibieID, VID, NodeName) values (-1005, 7, 3, '施工记录')")));
        addProjectRow(-1006, -1005, 5, 1, QStringLiteral("记录一"), -1001, 10);
        addDocument(-1006, storedTable(QStringLiteral("记录内容")));
        // The trailing 1 marks -1007 as hidden: it has rows in both tables but no item in the
        // tree, so subtree operations must still carry or remove it.
        addProjectRow(-1007, -1005, 5, 2, QStringLiteral("隐藏表"), -1001, 10, 1);
        addDocument(-1007, storedTable(QStringLiteral("隐藏")));
        addProjectRow(-1008, -1001, 4, 3, QStringLiteral("验收资料"), -1001, 0);
        addProjectRow(-1009, -1001, 4, 4, QStringLiteral("其它"), -1001, 0);
        // The three templates go into the library's folder 1, next to the fixture's table template
        // 10, giving 1's children the order 10, 11, 13.
        insertTree(server->TemplateFileConn, 11, 1, 31, QStringLiteral("检验批模板"), storedTable(QStringLiteral("批")));
        insertTree(server->TemplateFileConn, 13, 1, 1, QStringLiteral("子目录"), QByteArray());
        insertTree(server->TemplateFileConn, 14, 13, 2, QStringLiteral("子模板"), storedTable(QStringLiteral("子")));
        reload();
        rec.clear();
    }

    // Each counter returns 0 or 1, because ID is the row's key.
    int treeRow(int id) { return int(projectInt(QStringLiteral("select count(*) from D_TreeStandard where ID = :id"), id, 0)); }
    int documentRow(int id) { return int(projectInt(QStringLiteral("select count(*) from D_DataResources where ID = :id"), id, 0)); }
    // The `:id = :id` clause only gives the helper's bound parameter a place and is always true.
    // After SetUp the minimum is -1009, and the drop test expects every new ID to be below it.
    int smallestId() { return int(projectInt(QStringLiteral("select min(ID) from D_TreeStandard where :id = :id"), 0)); }
    QTreeWidgetItem *project() { return findById(form->TV3, -1001); }
};

} // namespace

// --- Delete --------------------------------------------------------------------------------------

TEST_F(TreeEditTest, DeletingAFolderWithItsSelectedChildAsksOnceAndRemovesTheSubtree)
{
    // The folder and one of its tables are both selected. One question is asked, naming only the
    // folder, and the whole subtree goes, including -1004, which was not selected.
    selectNodes(form->TV3, {-1002, -1003});
    rec.answer(MsgButton::Ok);
    form->Tree_del();

    ASSERT_EQ(rec.messages().size(), 1) << rec.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rec.last().title, QStringLiteral("危险警告！"));
    EXPECT_TRUE(rec.last().text.contains(QStringLiteral("[ 开工资料 ]")));
    for (int id : {-1002, -1003, -1004}) {
        EXPECT_EQ(treeRow(id), 0) << id;
        EXPECT_EQ(documentRow(id), 0) << id;
        EXPECT_EQ(findById(form->TV3, id), nullptr) << id;
    }
    EXPECT_EQ(childIds(form->TV3, project()), (QList<int>{-1005, -1008, -1009}));
    // With the open table's folder gone, the grid falls back to its empty page.
    EXPECT_EQ(form->Grid_Frame().gridForm()->activePageIndex(), int(TGridForm::Empty_TabSheet));
}

// Each case is run from a cleared recorder. It must give exactly one message with the expected
// title and text, and leave its node in the tree.
TEST_F(TreeEditTest, DeleteIsRefusedOrCancelledWithItsMessages)
{
    struct Case {
        const char *what;
        bool templateTree;
        QList<int> select;
        MsgButton answer;
        QString title;
        QString text;
    };
    // The cases are the only root of the project tree, a template while administrator mode is off,
    // and a confirmed-looking question answered Cancel.
    const QList<Case> cases{
        {"the only top-level node", false, {-1001}, MsgButton::Ok, QStringLiteral("不能删除"),
         QStringLiteral("目录中最少要有一个根节点,可新建一个根节点后再删除这个根节点")},
        {"a template outside administrator mode", true, {10}, MsgButton::Ok, QStringLiteral("提示"),
         QStringLiteral("不能删除模板节点")},
        {"cancelled", false, {-1008}, MsgButton::Cancel, QStringLiteral("危险警告！"),
         QStringLiteral("删除当前节点会把它的子节点也删除掉，此操作不可后退，\n\n确定要把选择的[ 验收资料 ]表格删除吗? ")},
    };
    for (const Case &c : cases) {
        rec.clear();
        // The template case runs on TV1, the library tree; the others run on TV3, the project
        // tree.
        QTreeWidget *tree = c.templateTree ? form->TV1 : form->TV3;
        selectNodes(tree, c.select);
        rec.answer(c.answer);
        form->Tree_del();
        ASSERT_EQ(rec.messages().size(), 1) << c.what;
        EXPECT_EQ(rec.last().title, c.title) << c.what;
        EXPECT_EQ(rec.last().text, c.text) << c.what;
        EXPECT_NE(findById(tree, c.select.first()), nullptr) << c.what;
    }
    // The refusals are also checked in the stores: the project root and template 10 still have
    // their rows.
    EXPECT_EQ(treeRow(-1001), 1);
    EXPECT_EQ(libraryInt(QStringLiteral("select count(*) from D_TreeStandard where ID = :id"), 10), 1);

    // The example tree deletes nothing and asks nothing.
    rec.clear();
    // TV2, the example tree, is made current directly, and the delete then neither asks nor
    // reports.
    form->setCurTV(form->TV2);
    form->Tree_del();
    EXPECT_TRUE(rec.messages().isEmpty());
}

// The open table -1003 is modified and then deleted with its folder. The grid drops it (ID -1)
// instead of trying to store it under a row that no longer exists.
TEST_F(TreeEditTest, DeletingTheOpenTableDropsItsEditsInsteadOfFailingToStoreThem)
{
    focusNode(form->TV3, -1003);
    table()->SetCellString(1, 1, 0, QStringLiteral("将被删除"));
    ASSERT_TRUE(form->Grid_Frame().Modified());
    selectNodes(form->TV3, {-1002});
    rec.answer(MsgButton::Ok);
    form->Tree_del();
    EXPECT_EQ(treeRow(-1003), 0);
    EXPECT_EQ(form->Grid_Frame().ID(), -1);

    // Moving on afterwards neither stores nor complains.
    focusNode(form->TV3, -1006);
    EXPECT_EQ(form->Grid_Frame().ID(), -1006);
    // The single message is the delete question recorded earlier; opening -1006 afterwards added
    // no store error.
    ASSERT_EQ(rec.messages().size(), 1) << rec.texts().join(QLatin1Char('|')).toStdString();
}

// The open, modified table -1006 lies outside the deleted folder, so its edit must reach the store
// while folder -1002 is removed.
TEST_F(TreeEditTest, AnOpenTableThatStaysIsStoredBeforeOthersAreDeleted)
{
    focusNode(form->TV3, -1006);
    table()->SetCellString(1, 1, 0, QStringLiteral("保留"));
    selectNodes(form->TV3, {-1002});
    rec.answer(MsgButton::Ok);
    form->Tree_del();
    EXPECT_EQ(storedFirstCell(-1006), QStringLiteral("保留"));
    EXPECT_EQ(treeRow(-1002), 0);
}

// --- Move up and down ----------------------------------------------------------------------------

TEST_F(TreeEditTest, MovingSiblingsRenumbersEveryChildFromZero)
{
    // The cases run in order on the same tree, each starting from the previous case's order.
    struct Case {
        const char *what;
        QList<int> select;
        bool up;
        QList<int> order;
    };
    // Start: -1002, -1005, -1008, -1009 with SortNo 1 to 4. Moving the last three up sends -1002
    // to the end; moving -1005 and -1008 down puts -1009 before them; moving -1002 up swaps it
    // with -1008. After each move all four siblings are renumbered 0 to 3.
    const QList<Case> cases{
        {"three up by one", {-1005, -1008, -1009}, true, {-1005, -1008, -1009, -1002}},
        {"two down by one", {-1005, -1008}, false, {-1009, -1005, -1008, -1002}},
        {"one up", {-1002}, true, {-1009, -1005, -1002, -1008}},
    };
    for (const Case &c : cases) {
        selectNodes(form->TV3, c.select);
        if (c.up)
            form->Tree_MoveUp();
        else
            form->Tree_MoveDown();
        EXPECT_EQ(childIds(form->TV3, project()), c.order) << c.what;
        for (int i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(projectInt(QStringLiteral("select SortNo from D_TreeStandard where ID = :id"), c.order.at(i)), i)
                << c.what << " " << c.order.at(i);
        // The moved block stays selected.
        for (int id : c.select)
            EXPECT_TRUE(findById(form->TV3, id)->isSelected()) << c.what;
    }
    // Moving a block that has a neighbour on the moving side asks and reports nothing.
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.texts().join(QLatin1Char('|')).toStdString();

    // After a reload the stored order is the shown one.
    reload();
    EXPECT_EQ(childIds(form->TV3, project()), cases.last().order);
}

// A block already at the top or bottom is refused with a hint, and nothing is renumbered: -1009
// keeps its SortNo 4 instead of getting 3.
TEST_F(TreeEditTest, TheFirstNodeDoesNotMoveUpNorTheLastDown)
{
    selectNodes(form->TV3, {-1002});
    form->Tree_MoveUp();
    selectNodes(form->TV3, {-1008, -1009});
    form->Tree_MoveDown();
    EXPECT_EQ(rec.texts(), (QStringList{QStringLiteral("没有上一级节点,不能上移."),
                                        QStringLiteral("没有下一级节点,不能下移.")}));
    EXPECT_EQ(rec.last().title, QStringLiteral("提示"));
    EXPECT_EQ(childIds(form->TV3, project()), (QList<int>{-1002, -1005, -1008, -1009}));
    EXPECT_EQ(projectInt(QStringLiteral("select SortNo from D_TreeStandard where ID = :id"), -1009), 4);
}

// Without administrator mode the move-up on template 13 leaves the order 10, 11, 13. With SuperMan
// set it swaps 13 with 11, storing SortNo 1 and 2.
TEST_F(TreeEditTest, TemplatesMoveOnlyInAdministratorMode)
{
    selectNodes(form->TV1, {13});
    form->Tree_MoveUp();
    EXPECT_EQ(childIds(form->TV1, findById(form->TV1, 1)), (QList<int>{10, 11, 13}));

    ini->SuperMan = true;
    form->Tree_MoveUp();
    EXPECT_EQ(childIds(form->TV1, findById(form->TV1, 1)), (QList<int>{10, 13, 11}));
    EXPECT_EQ(libraryInt(QStringLiteral("select SortNo from D_TreeStandard where ID = :id"), 13), 1);
    EXPECT_EQ(libraryInt(QStringLiteral("select SortNo from D_TreeStandard where ID = :id"), 11), 2);
}

// --- Drag and drop -------------------------------------------------------------------------------

TEST_F(TreeEditTest, DropsOntoTheDraggedSubtreeItsParentOrAProjectFolderAreRefused)
{
    // The drag lock is opened first, so each TV3DragOver result reflects only the drop rules.
    form->TV3CankDragDrop = true;
    struct Case {
        const char *what;
        QList<int> dragged;
        int onto;
        bool accepted;
    };
    // Refused: a drop into the dragged subtree, onto the node's own parent, onto a table of its
    // own folder, or with a project node dragged. Accepted: a sibling folder, a table of another
    // folder (which means that folder), and several folders onto a third.
    const QList<Case> cases{
        {"onto its own child", {-1005}, -1006, false},
        {"onto itself", {-1005}, -1005, false},
        {"onto its current parent", {-1008}, -1001, false},
        {"onto a table of its current folder", {-1003}, -1004, false},
        {"a project folder", {-1001}, -1008, false},
        {"onto a sibling folder", {-1008}, -1009, true},
        {"onto a table of another folder (into that folder)", {-1008}, -1003, true},
        {"two folders onto a third", {-1008, -1009}, -1002, true},
    };
    for (const Case &c : cases) {
        selectNodes(form->TV3, c.dragged);
        EXPECT_EQ(form->TV3DragOver(findById(form->TV3, c.onto)), c.accepted) << c.what;
    }
    // A refused drop changes nothing.
    selectNodes(form->TV3, {-1005});
    // The refused drop onto its own child leaves both the row and the item under the project, and
    // shows no message.
    form->TV3DragDrop(findById(form->TV3, -1006));
    EXPECT_EQ(treeRow(-1005), 1);
    EXPECT_EQ(findById(form->TV3, -1005)->parent(), project());
    EXPECT_TRUE(rec.messages().isEmpty());
}

// The drag lock starts closed, so a drop shows only the lock hint and moves nothing.
TEST_F(TreeEditTest, DroppingWhileLockedOnlySaysSo)
{
    ASSERT_FALSE(form->TV3CankDragDrop);
    selectNodes(form->TV3, {-1008});
    form->TV3DragDrop(findById(form->TV3, -1009));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.startsWith(QStringLiteral("目录处于锁定状态，不能拖动")));
    EXPECT_EQ(treeRow(-1008), 1);
    EXPECT_EQ(findById(form->TV3, -1008)->parent(), project());

    // The lock command opens it, and shows it checked.
    form->Tree_LockDragDrop();
    EXPECT_TRUE(form->TV3CankDragDrop);
    EXPECT_TRUE(form->action(QStringLiteral("Tree_LockDragDrop"))->isChecked());
}

// The folder -1005 with its tables -1006 and hidden -1007 is dropped onto table -1003, so it lands
// in folder -1002. It gets new IDs below the smallest old one (-1009), and no row remains under
// the old IDs.
TEST_F(TreeEditTest, ADroppedSubtreeGetsFreshIdsWithItsDocumentsAndSubDivisionRow)
{
    form->TV3CankDragDrop = true;
    const int before = smallestId();
    ASSERT_EQ(before, -1009);
    selectNodes(form->TV3, {-1005});
    // Dropped on a table: it goes into the table's folder, after its tables.
    form->TV3DragDrop(findById(form->TV3, -1003));
    ASSERT_TRUE(rec.messages().isEmpty()) << rec.texts().join(QLatin1Char('|')).toStdString();

    QTreeWidgetItem *folder = findById(form->TV3, -1002);
    ASSERT_EQ(folder->childCount(), 3);
    // Folder -1002 already had two tables, so the moved folder is its third child.
    QTreeWidgetItem *moved = folder->child(2);
    const TNodeData *data = TTreeNode::dataOf(moved);
    EXPECT_EQ(data->Caption[0], QStringLiteral("施工记录"));
    const int newFolder = data->id;
    EXPECT_LT(newFolder, before);
    ASSERT_EQ(moved->childCount(), 1);
    const int newTable = TTreeNode::dataOf(moved->child(0))->id;
    EXPECT_LT(newTable, before);
    EXPECT_NE(newTable, newFolder);

    // No row is left under an old ID.
    for (int old : {-1005, -1006, -1007}) {
        EXPECT_EQ(treeRow(old), 0) << old;
        EXPECT_EQ(documentRow(old), 0) << old;
    }
    // The D_FenBuNode row leaves -1005 and reappears under the new folder ID with LeibieID 7 and
    // VID 3 kept.
    EXPECT_EQ(projectInt(QStringLiteral("select count(*) from D_FenBuNode where ID = :id"), -1005, 0), 0);
    // The folder follows the target's tables; its children keep their order from 1.
    EXPECT_EQ(projectText(QStringLiteral("select UID || '/' || SortNo from D_TreeStandard where ID = :id"), newFolder),
              QStringLiteral("-1002/3"));
    EXPECT_EQ(projectText(QStringLiteral("select UID || '/' || SortNo from D_TreeStandard where ID = :id"), newTable),
              QStringLiteral("%1/1").arg(newFolder));
    EXPECT_EQ(projectText(QStringLiteral("select LeibieID || '/' || VID from D_FenBuNode where ID = :id"), newFolder),
              QStringLiteral("7/3"));
    EXPECT_EQ(storedFirstCell(newTable), QStringLiteral("记录内容"));
    // The hidden table went along, still below the folder and still hidden.
    EXPECT_EQ(projectInt(QStringLiteral("select count(*) from D_TreeStandard where UID = :id and ishide = 1"), newFolder, 0), 1);
    // Rows -1001 to -1004, -1008 and -1009 are the only ones left at or above -1009, which makes
    // 6, so all three new rows got IDs below it.
    EXPECT_EQ(projectInt(QStringLiteral("select count(*) from D_TreeStandard where ID >= :id"), before, 0), 6);
    EXPECT_TRUE(folder->isExpanded());

    // What was shown is what loads.
    reload();
    // After a reload the stored UID and SortNo give the same order the drop showed.
    EXPECT_EQ(childIds(form->TV3, findById(form->TV3, -1002)), (QList<int>{-1003, -1004, newFolder}));
}

// The open table -1006 is moved inside its folder. The grid follows it to its new ID, stores the
// pending edit there, and later saves also go to the new ID.
TEST_F(TreeEditTest, TheOpenTableIsStoredUnderItsNewIdAfterADrop)
{
    form->TV3CankDragDrop = true;
    focusNode(form->TV3, -1006);
    table()->SetCellString(1, 1, 0, QStringLiteral("拖前"));
    // The folder is added to the selection (ctrl-click): the table stays open and is dragged
    // along inside its folder.
    findById(form->TV3, -1005)->setSelected(true);
    ASSERT_EQ(form->Grid_Frame().ID(), -1006);
    form->TV3DragDrop(findById(form->TV3, -1008));
    QTreeWidgetItem *moved = findById(form->TV3, -1008)->child(0)->child(0);
    const int newTable = TTreeNode::dataOf(moved)->id;
    EXPECT_EQ(form->Grid_Frame().ID(), newTable);
    EXPECT_EQ(storedFirstCell(newTable), QStringLiteral("拖前"));

    table()->SetCellString(1, 1, 0, QStringLiteral("拖后"));
    EXPECT_TRUE(form->FinishAndSaveEdit());
    EXPECT_EQ(storedFirstCell(newTable), QStringLiteral("拖后"));
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.texts().join(QLatin1Char('|')).toStdString();
    // The recent-tables list names the table by its new ID.
    EXPECT_TRUE(recent->entry(0).contains(QStringLiteral("]%1:5:").arg(newTable)));
    // None of the TMru::kSize recent entries may still name the old ID -1006.
    for (int p = 0; p < TMru::kSize; ++p)
        EXPECT_FALSE(recent->entry(p).contains(QStringLiteral("]-1006:")));
}

// Folder -1002 and its two tables, moved under project -1020, take -1020 as PJid both in the node
// data and in the stored rows.
TEST_F(TreeEditTest, ANodeDroppedIntoAnotherProjectJoinsIt)
{
    addProjectRow(-1020, -1, 150, 2, QStringLiteral("工程二"), -1020, 0);
    addProjectRow(-1021, -1020, 4, 1, QStringLiteral("二的资料"), -1020, 0);
    reload();
    form->TV3CankDragDrop = true;
    selectNodes(form->TV3, {-1002});
    form->TV3DragDrop(findById(form->TV3, -1021));
    QTreeWidgetItem *moved = findById(form->TV3, -1021)->child(0);
    for (QTreeWidgetItem *item : {moved, moved->child(0), moved->child(1)}) {
        const TNodeData *data = TTreeNode::dataOf(item);
        EXPECT_EQ(data->PJid, -1020);
        EXPECT_EQ(projectInt(QStringLiteral("select PJID from D_TreeStandard where ID = :id"), data->id), -1020);
    }
}

// --- Copy and paste ------------------------------------------------------------------------------

TEST_F(TreeEditTest, CopiedFolderIsPastedWithItsTablesAndDocuments)
{
    // The paste goes into folder -1008. The copies carry the "(1)" suffix and their own documents,
    // and the original folder stays.
    selectNodes(form->TV3, {-1002});
    form->Tree_Copy();
    selectNodes(form->TV3, {-1008});
    EXPECT_TRUE(form->action(QStringLiteral("Tree_Paste"))->isEnabled());
    form->Tree_Paste();
    ASSERT_TRUE(rec.messages().isEmpty()) << rec.texts().join(QLatin1Char('|')).toStdString();
    QTreeWidgetItem *target = findById(form->TV3, -1008);
    ASSERT_EQ(target->childCount(), 1);
    QTreeWidgetItem *copy = target->child(0);
    EXPECT_EQ(copy->text(0), QStringLiteral("开工资料(1)"));
    ASSERT_EQ(copy->childCount(), 2);
    EXPECT_EQ(copy->child(0)->text(0), QStringLiteral("开工报告(1)"));
    EXPECT_EQ(storedFirstCell(TTreeNode::dataOf(copy->child(0))->id), QStringLiteral("原值"));
    EXPECT_EQ(storedFirstCell(TTreeNode::dataOf(copy->child(1))->id), QStringLiteral("第二张"));
    EXPECT_EQ(treeRow(-1002), 1);
}

// Table -1006 lies inside the copied folder -1005, so the paste target is the source itself. The
// paste is refused and the row count does not change.
TEST_F(TreeEditTest, PastingIntoTheCopiedNodeOrItsSubtreeIsRefused)
{
    selectNodes(form->TV3, {-1005});
    form->Tree_Copy();
    // Always-true clause, so that every row is counted through the helper's bound parameter.
    const int rows = int(projectInt(QStringLiteral("select count(*) from D_TreeStandard where :id = :id"), 0));
    // Pasting on a table goes into its folder: here the copied folder itself.
    selectNodes(form->TV3, {-1006});
    form->Tree_Paste();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().title, QStringLiteral("错误！"));
    EXPECT_EQ(rec.last().text, QStringLiteral("无法粘贴: 施工记录 : 目标节点与源节点相同."));
    EXPECT_EQ(projectInt(QStringLiteral("select count(*) from D_TreeStandard where :id = :id"), 0), rows);
    EXPECT_EQ(findById(form->TV3, -1005)->childCount(), 1);
}

// --- Rename --------------------------------------------------------------------------------------

TEST_F(TreeEditTest, RenameStoresTheNameBeforeTheCaptionChanges)
{
    // The stub records the name offered for editing, replaces it with `answer` and reports
    // acceptance, so no dialog is opened.
    QStringList asked;
    QString answer = QStringLiteral("开工报告(改)");
    form->askName = [&](const QString &, const QString &, QString &text) {
        asked << text;
        text = answer;
        return true;
    };
    focusNode(form->TV3, -1003);
    form->Tree_RenameName();
    // The offered text is the node's current caption. The new name then reaches the item, its node
    // data, the stored row and the open grid's name.
    EXPECT_EQ(asked, QStringList{QStringLiteral("开工报告")});
    EXPECT_EQ(findById(form->TV3, -1003)->text(0), answer);
    EXPECT_EQ(TTreeNode::dataOf(findById(form->TV3, -1003))->Caption[0], answer);
    EXPECT_EQ(projectText(QStringLiteral("select NodeName from D_TreeStandard where ID = :id"), -1003), answer);
    EXPECT_EQ(form->Grid_Frame().nodeName, answer);

    // A row that is gone is reported and the caption stays.
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("delete from D_TreeStandard where ID = -1004")));
    // The row of -1004 was deleted behind the tree's back: the rename reports an error and the
    // item keeps its old caption.
    focusNode(form->TV3, -1004);
    answer = QStringLiteral("新名");
    form->Tree_RenameName();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().title, QStringLiteral("错误"));
    EXPECT_EQ(findById(form->TV3, -1004)->text(0), QStringLiteral("开工报审表"));

    // A template is renamed in the library.
    rec.clear();
    // On TV1 the rename is written to the template library's D_TreeStandard, with no message.
    focusNode(form->TV1, 10);
    answer = QStringLiteral("模板新名");
    form->Tree_RenameName();
    EXPECT_EQ(server->TemplateFileConn.queryInt(QStringLiteral("select count(*) from D_TreeStandard where NodeName = '模板新名' and ID = 10")), 1);
    EXPECT_TRUE(rec.messages().isEmpty());
}

// --- Region flag and sort numbers of templates ---------------------------------------------------

TEST_F(TreeEditTest, RegionFlagIsWrittenToTableTemplatesOnly)
{
    // All library rows first get hasAre 5, so any row the command writes shows up as changed.
    ini->SuperMan = true;
    ASSERT_TRUE(server->TemplateFileConn.exec(QStringLiteral("update D_TreeStandard set hasAre = 5")));
    const QString flag = QStringLiteral("select hasAre from D_TreeStandard where ID = :id");
    selectNodes(form->TV1, {1});

    // Cancel writes nothing. No writes 0 and Yes writes -1, but only to table templates 10, 11 and
    // 14; folders 1 and 13 keep 5.
    rec.answer(MsgButton::Cancel);
    form->SetAredata();
    EXPECT_EQ(libraryInt(flag, 10), 5);

    rec.answer(MsgButton::No);
    form->SetAredata();
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_EQ(rec.last().text, QStringLiteral("是真的要把选择的节点(含子级)设置地区特性吗? \"是\"为新建表时加入页脚"));
    EXPECT_EQ(rec.last().buttons, MsgButtons(MsgButton::Yes) | MsgButton::No | MsgButton::Cancel);
    for (int id : {10, 11, 14})
        EXPECT_EQ(libraryInt(flag, id), 0) << id;
    for (int id : {1, 13}) // folders are walked, not written
        EXPECT_EQ(libraryInt(flag, id), 5) << id;

    rec.answer(MsgButton::Yes);
    form->SetAredata();
    for (int id : {10, 11, 14})
        EXPECT_EQ(libraryInt(flag, id), -1) << id;
}

// Administrator mode is needed. Below the start node 1, each child gets its index among its
// siblings: 10, 11 and 13 get 0, 1 and 2, and 14, the only child of 13, gets 0.
TEST_F(TreeEditTest, TemplateSortNumbersFollowTheTree)
{
    ini->SuperMan = true;
    selectNodes(form->TV1, {1});
    form->UpdateTemplateNodeStor();
    EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("完成")});
    const QString sortNo = QStringLiteral("select SortNo from D_TreeStandard where ID = :id");
    EXPECT_EQ(libraryInt(sortNo, 10), 0);
    EXPECT_EQ(libraryInt(sortNo, 11), 1);
    EXPECT_EQ(libraryInt(sortNo, 13), 2);
    EXPECT_EQ(libraryInt(sortNo, 14), 0);
    EXPECT_EQ(libraryInt(sortNo, 1), 1); // the start node keeps its own
}
