/*
 * Tests of TNodeTree's tree operations (copy and paste, delete, node creation, the current project
 * and static helpers) against a QTreeWidget that mirrors rows written into the fixture's project
 * database. Each test builds its tree with node(), which first writes a D_TreeStandard row (and,
 * if given, a document row) and then attaches a TTreeNode with the same id, type, project and
 * name. The widget and the store therefore start out in agreement. Assertions then check both
 * sides: captions, parents and the current item in the widget, and row counts or stored documents
 * through the fixture's query helpers.
 */
#include "NodeStoreFixture.h"

#include "base/TAppIni.h"
#include "store/NodeTypes.h"
#include "store/ui/TNodeTree.h"
#include "store/ui/TTreeNode.h"

#include <QTreeWidget>

using namespace lumora;
using test::NodeStoreFixture;

namespace {

class NodeTreeTest : public NodeStoreFixture
{
protected:
    void SetUp() override
    {
        NodeStoreFixture::SetUp();
        // TNodeTree is built on the server that NodeStoreFixture::SetUp creates, so the base SetUp
        // must run first.
        ops = std::make_unique<TNodeTree>(*server);
    }

    // A project row and its tree node.
    QTreeWidgetItem *node(QTreeWidgetItem *parent, int id, int type, const QString &name,
                          int pjid = -1000, const QByteArray &document = QByteArray())
    {
        // The row's UID is the parent item's id, or -1 for a top-level node.
        const int uid = parent ? TTreeNode::dataOf(parent)->id : -1;
        // The sort number is the item's 1-based position among its siblings, counted before it is
        // added: the third child of a folder is written with SortNo 3.
        addProjectRow(id, uid, type, parent ? parent->childCount() + 1 : tree.topLevelItemCount() + 1, name, pjid);
        // The default QByteArray() is null, so no document row is written; a literal such as "A"
        // is not null and is stored under the node's id.
        if (!document.isNull())
            addDocumentRow(id, document);
        TNodeData data;
        data.id = id;
        data.NodeType = type;
        data.PJid = pjid;
        // Only the first caption is set, and the tests read this name back as the item's text(0).
        data.Caption[0] = name;
        auto *item = new TTreeNode(data);
        if (parent)
            parent->addChild(item);
        else
            tree.addTopLevelItem(item);
        return item;
    }

    // Column-0 texts of the direct children only, in tree order; grandchildren are not included.
    static QStringList captions(QTreeWidgetItem *parent)
    {
        QStringList out;
        for (int i = 0; i < parent->childCount(); ++i)
            out << parent->child(i)->text(0);
        return out;
    }

    QTreeWidget tree;
    std::unique_ptr<TNodeTree> ops;
};

} // namespace

TEST_F(NodeTreeTest, CopyAndPasteAFolderWithItsTables)
{
    // Project -1000 holds folder -1001 with tables -1002 and -1003, and folder -1004 with table
    // -1005, which has the lowest id before the paste.
    QTreeWidgetItem *project = node(nullptr, -1000, 150, QStringLiteral("工程"));
    QTreeWidgetItem *folder = node(project, -1001, 4, QStringLiteral("资料"));
    node(folder, -1002, 5, QStringLiteral("表A"), -1000, "A");
    QTreeWidgetItem *b = node(folder, -1003, 5, QStringLiteral("表B"), -1000, "B");
    QTreeWidgetItem *target = node(project, -1004, 4, QStringLiteral("目标"));
    QTreeWidgetItem *inTarget = node(target, -1005, 5, QStringLiteral("已有"), -1000, "C");

    folder->setSelected(true);
    ops->Copy(&tree);
    EXPECT_EQ(server->ClipBarFMode, 1);
    // The clipboard entry for the folder is "id,type,caption".
    EXPECT_EQ(server->ClipBarFlist, QStringList{QStringLiteral("-1001,4,资料")});

    // Pasting onto a table pastes into its folder.
    ASSERT_TRUE(ops->Paste(&tree, inTarget)) << rec.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(target->childCount(), 2);
    QTreeWidgetItem *copy = target->child(1);
    // The pasted folder and its tables carry numbered suffixes, so the copies are distinguishable
    // from the originals.
    EXPECT_EQ(copy->text(0), QStringLiteral("资料(2)"));
    EXPECT_EQ(captions(copy), (QStringList{QStringLiteral("表A(1)"), QStringLiteral("表B(2)")}));
    const TNodeData *copied = TTreeNode::dataOf(copy->child(1));
    ASSERT_TRUE(copied);
    // New ids lie below -1005, the lowest id already in the tree.
    EXPECT_LT(copied->id, -1005);
    EXPECT_EQ(copied->PJid, -1000);
    EXPECT_EQ(copied->ModelSign, QStringLiteral("JZ-TEST"));
    EXPECT_EQ(projectDocument(copied->id), QByteArray("B"));
    // Six rows were written by node(), and the paste adds three (the folder and its two tables),
    // giving 9.
    EXPECT_EQ(projectCount(QStringLiteral("D_TreeStandard")), 9);

    // The clipboard stays: a second paste works as well.
    ASSERT_TRUE(ops->Paste(&tree, target));
    EXPECT_EQ(target->childCount(), 3);
    Q_UNUSED(b);
}

TEST_F(NodeTreeTest, PasteIntoItsOwnSubtreeIsRefused)
{
    QTreeWidgetItem *project = node(nullptr, -1000, 150, QStringLiteral("工程"));
    QTreeWidgetItem *folder = node(project, -1001, 4, QStringLiteral("资料"));
    QTreeWidgetItem *child = node(folder, -1002, 4, QStringLiteral("子目录"));
    folder->setSelected(true);
    ops->Copy(&tree);
    const int rows = projectCount(QStringLiteral("D_TreeStandard"));
    // Both the folder itself and a folder below it count as its own subtree, and each refusal
    // records exactly one error message.
    for (QTreeWidgetItem *target : {child, folder}) {
        rec.clear();
        EXPECT_FALSE(ops->Paste(&tree, target));
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.last().title, QStringLiteral("错误！"));
        EXPECT_EQ(rec.last().text, QStringLiteral("无法粘贴: 资料 : 目标节点与源节点相同."));
    }
    // A refused paste writes no rows and adds no tree items.
    EXPECT_EQ(projectCount(QStringLiteral("D_TreeStandard")), rows);
    EXPECT_EQ(child->childCount(), 0);
    EXPECT_EQ(folder->childCount(), 1);

    // Nothing on the clipboard, or no target: nothing happens.
    server->ClipBarFMode = -1;
    // With ClipBarFMode -1, even a valid target such as the project is refused.
    EXPECT_FALSE(ops->Paste(&tree, project));
}

TEST_F(NodeTreeTest, DeleteRemovesTheTreeNodeOnlyWhenTheRowsWent)
{
    QTreeWidgetItem *project = node(nullptr, -1000, 150, QStringLiteral("工程"));
    QTreeWidgetItem *folder = node(project, -1001, 4, QStringLiteral("资料"));
    // Type 139 with a document row, so deleting the folder must also remove a D_DataResources row.
    node(folder, -1002, 139, QStringLiteral("嵌入"), -1000, "E");
    QTreeWidgetItem *other = node(project, -1003, 4, QStringLiteral("其他"));

    ASSERT_TRUE(ops->DeleteTreeS(&tree, folder));
    EXPECT_EQ(project->childCount(), 1);
    // Only -1000 and -1003 remain: the folder and its child are gone, and so is the child's
    // document row.
    EXPECT_EQ(projectCount(QStringLiteral("D_TreeStandard")), 2);
    EXPECT_EQ(projectCount(QStringLiteral("D_DataResources")), 0);

    // Once D_FenBuNode is gone, the test expects the next deletion to fail, to leave the item in
    // the tree and to report one message.
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("drop table D_FenBuNode")));
    EXPECT_FALSE(ops->DeleteTreeS(&tree, other));
    EXPECT_EQ(project->childCount(), 1); // still shown: it is still stored
    EXPECT_EQ(rec.messages().size(), 1);
}

TEST_F(NodeTreeTest, CreatedNodesAppearWhereTheyWereStored)
{
    QTreeWidgetItem *project = node(nullptr, -1000, 150, QStringLiteral("工程"));
    QTreeWidgetItem *first = node(project, -1001, 5, QStringLiteral("表1"), -1000, "1");
    node(project, -1002, 5, QStringLiteral("表2"), -1000, "2");
    // Template id 2 in the library, used as the source of the new table below.
    addTemplateRow(2, -1, 2, QStringLiteral("模板"), "t");

    QTreeWidgetItem *after = ops->addCellFileNode2(&tree, first, true, false, -1, QStringLiteral("新表"), 2, 5);
    ASSERT_TRUE(after);
    // The new table is placed right after the selected one, not at the end of the project.
    EXPECT_EQ(captions(project), (QStringList{QStringLiteral("表1"), QStringLiteral("新表"), QStringLiteral("表2")}));
    EXPECT_EQ(tree.currentItem(), after);
    // The new node takes the template library's sign.
    EXPECT_EQ(TTreeNode::dataOf(after)->ModelSign, QStringLiteral("JZ-TEST"));

    QTreeWidgetItem *folder = ops->addFolderNode(&tree, first, QStringLiteral("目录"), 4);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->parent(), project); // a sibling of the selected table
    EXPECT_EQ(folder->checkState(0), Qt::Unchecked);

    QTreeWidgetItem *fenbu = ops->addFenBuFolderNode(&tree, project, 0, 5, 1, QStringLiteral("分部"), 105);
    ASSERT_TRUE(fenbu);
    EXPECT_EQ(fenbu->parent(), project);

    // A failed insert adds no tree node.
    addDocumentRow(server->UserTreeNodeMinID() - 1, "stale");
    const int shown = project->childCount();
    EXPECT_FALSE(ops->addCellFileNode2(&tree, folder, true, true, -1, QStringLiteral("失败"), 2, 5));
    EXPECT_EQ(project->childCount(), shown);
    // No item is added to the project or to the folder passed in.
    EXPECT_EQ(folder->childCount(), 0);
}

TEST_F(NodeTreeTest, ProjectFolderBecomesTheCurrentProject)
{
    TAppIni ini(tmp.file(QStringLiteral("settings.ini")), 1000, tmp.path());
    TAppIni *previous = TAppIni::instance();
    // The global TAppIni is swapped for a local one, so CURPJID can be read after the call; the
    // previous instance is put back at the end.
    TAppIni::setInstance(&ini);
    QTreeWidgetItem *made = ops->addPJFolderNode(&tree, nullptr, QStringLiteral("工程2"), 150);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->parent(), nullptr);
    // Creating a project folder makes its id the current project id, and GetCURPJNode then finds
    // that item.
    EXPECT_EQ(ini.CURPJID, TTreeNode::dataOf(made)->id);
    EXPECT_EQ(TNodeTree::GetCURPJNode(&tree), made);
    TAppIni::setInstance(previous);
}

TEST_F(NodeTreeTest, NodeHelpers)
{
    QTreeWidgetItem *project = node(nullptr, -1000, 150, QStringLiteral("工程"));
    QTreeWidgetItem *folder = node(project, -1001, 4, QStringLiteral("资料"));
    // ParentinChild(a, b) holds when b is a itself or lies below a, and not the other way round.
    EXPECT_TRUE(TNodeTree::ParentinChild(project, folder));
    EXPECT_TRUE(TNodeTree::ParentinChild(folder, folder));
    EXPECT_FALSE(TNodeTree::ParentinChild(folder, project));
    // findNode matches on both id and type: the right id with type 5 finds nothing.
    EXPECT_EQ(TNodeTree::findNode(&tree, -1001, 4), folder);
    EXPECT_EQ(TNodeTree::findNode(&tree, -1001, 5), nullptr);
    const TNodeTarget target = TNodeTree::targetOf(folder);
    // For a folder directly under the project, both the parent id and the project id are -1000.
    EXPECT_EQ(target.parentId, -1000);
    EXPECT_EQ(target.PJid, -1000);

    TNodeData from;
    from.id = 3;
    from.PJid = 4;
    from.NodeType = 5;
    from.ModelID = 6;
    from.ModelSign = QStringLiteral("S");
    from.FIleName = QStringLiteral("f");
    from.ModiftType = TModiftType::MTChanged;
    from.Caption = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    TNodeData to;
    TNodeTree::CopyPData(from, to);
    EXPECT_EQ(to.id, 3);
    EXPECT_EQ(to.ModelSign, QStringLiteral("S"));
    EXPECT_EQ(to.FIleName, QStringLiteral("f"));
    EXPECT_EQ(to.ModiftType, TModiftType::MTChanged);
    EXPECT_EQ(to.Caption[3], QStringLiteral("3"));
    // Caption[4] is expected to stay empty although the source has "4", so CopyPData does not copy
    // the whole caption array.
    EXPECT_TRUE(to.Caption[4].isEmpty());
}
