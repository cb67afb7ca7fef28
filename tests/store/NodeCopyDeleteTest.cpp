#include "NodeStoreFixture.h"

#include "store/NodeTypes.h"

using namespace lumora;
using test::NodeStoreFixture;

namespace {

class NodeCopyDelete : public NodeStoreFixture
{
protected:
    TCopySource folderWithTables()
    {
        return source(-1002, 105, QStringLiteral("地基(3)"),
                      {source(-1003, 5, QStringLiteral("表A")), source(-1004, 156, QStringLiteral("表B"))});
    }

    int treeRows() { return projectCount(QStringLiteral("D_TreeStandard")); }
};

} // namespace

TEST_F(NodeCopyDelete, PasteCopiesRowsDocumentsAndSubDivisionRows)
{
    makeFolderWithTables();
    const TNodeTarget target{-1005, 4, -1000, 0, -1000};
    const auto pasted = server->PasteSubtrees({folderWithTables()}, &target, 0);
    ASSERT_TRUE(pasted) << rec.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(pasted->size(), 1);
    const TCopiedNode &folder = pasted->first();
    EXPECT_EQ(folder.id, -1006);
    EXPECT_EQ(folder.caption, QStringLiteral("地基(1)"));
    EXPECT_EQ(folder.PJid, -1000);
    ASSERT_EQ(folder.children.size(), 2);
    EXPECT_EQ(folder.children.at(0).caption, QStringLiteral("表A(1)"));
    EXPECT_EQ(folder.children.at(1).caption, QStringLiteral("表B(2)"));
    const int a = folder.children.at(0).id;
    const int b = folder.children.at(1).id;
    EXPECT_LT(a, -1006);
    EXPECT_LT(b, a);
    EXPECT_EQ(projectDocument(a), QByteArray("document A"));
    EXPECT_EQ(projectDocument(b), QByteArray("document B"));
    EXPECT_EQ(projectText(QStringLiteral("select UID || '/' || NodeName || '/' || ModelID || '/' || NodeType from D_TreeStandard where ID = :id"), a),
              QStringLiteral("-1006/表A(1)/41/5"));
    EXPECT_EQ(projectText(QStringLiteral("select LeibieID || '/' || VID from D_FenBuNode where ID = :id"), -1006), QStringLiteral("2/9"));
    // The sources are untouched.
    EXPECT_EQ(projectText(QStringLiteral("select NodeName from D_TreeStandard where ID = :id"), -1002), QStringLiteral("地基(3)"));
    EXPECT_EQ(projectDocument(-1003), QByteArray("document A"));
    EXPECT_TRUE(server->Modified);

    // Pasted again: the next SortNo below the target names the copy.
    const auto again = server->PasteSubtrees({source(-1003, 5, QStringLiteral("表A"))}, &target, 0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->first().caption, QStringLiteral("表A(2)"));
}

TEST_F(NodeCopyDelete, AFailedPasteWritesNothing)
{
    makeFolderWithTables();
    const int before = treeRows();
    // The second table's row has vanished since it was copied.
    TCopySource broken = folderWithTables();
    broken.children[1].id = -4711;
    const TNodeTarget target{-1005, 4, -1000, 0, -1000};
    EXPECT_FALSE(server->PasteSubtrees({broken}, &target, 0));
    EXPECT_EQ(treeRows(), before);
    EXPECT_EQ(projectCount(QStringLiteral("D_DataResources")), 2);
    EXPECT_EQ(projectCount(QStringLiteral("D_FenBuNode")), 1);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.startsWith(QStringLiteral("粘贴时发生错误")));
    EXPECT_FALSE(server->Modified);
}

TEST_F(NodeCopyDelete, PastingAProjectFolderMakesANewProject)
{
    makeFolderWithTables();
    addItem(10, -1, 1, QStringLiteral("工程名称"), -1000, QStringLiteral("甲"));
    addItem(1, -1, 1, QStringLiteral("工程名称"), 0, QStringLiteral("默认"));
    const auto pasted = server->PasteSubtrees(
        {source(-1000, 150, QStringLiteral("工程"), {source(-1005, 4, QStringLiteral("目标"))})}, nullptr, 0);
    ASSERT_TRUE(pasted);
    const TCopiedNode &project = pasted->first();
    EXPECT_TRUE(project.topLevel);
    EXPECT_EQ(project.PJid, project.id);
    EXPECT_EQ(project.caption, QStringLiteral("工程"));
    EXPECT_EQ(projectCount(QStringLiteral("D_ItemInfo"), QStringLiteral("PJID = :id"), project.id), 1);
    EXPECT_EQ(projectText(QStringLiteral("select Value from D_ItemInfo where PJID = :id"), project.id), QStringLiteral("甲"));
    ASSERT_EQ(project.children.size(), 1);
    EXPECT_EQ(project.children.first().PJid, project.id);
    EXPECT_EQ(projectText(QStringLiteral("select UID || '/' || PJID from D_TreeStandard where ID = :id"), project.children.first().id),
              QStringLiteral("%1/%1").arg(project.id));
}

TEST_F(NodeCopyDelete, DeleteTakesEveryRowOfTheSubtree)
{
    makeFolderWithTables();
    // Embedded documents and other kinds of storage class -1, and a hidden child.
    const int kinds[] = {12, 13, 14, 15, 16, 21, 139};
    int id = -1100;
    for (int type : kinds) {
        addProjectRow(id, -1002, type, 10, QStringLiteral("其他%1").arg(type), -1000);
        addDocumentRow(id, "embedded");
        --id;
    }
    addProjectRow(id, -1003, 5, 1, QStringLiteral("隐藏"), -1000);
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("update D_TreeStandard set ishide = 1 where ID = :id"), {{"id", id}}));
    addDocumentRow(id, "hidden");

    QString error;
    ASSERT_TRUE(server->DeleteSubtreeRows(-1002, 105, &error)) << error.toStdString();
    EXPECT_TRUE(server->Modified);
    EXPECT_EQ(projectCount(QStringLiteral("D_TreeStandard"), QStringLiteral("ID <= -1002 and ID <> -1005")), 0);
    EXPECT_EQ(projectCount(QStringLiteral("D_DataResources")), 0);
    EXPECT_EQ(projectCount(QStringLiteral("D_FenBuNode")), 0);
    EXPECT_EQ(treeRows(), 3); // the project, its folder and the empty folder stay
}

TEST_F(NodeCopyDelete, DeletingAProjectFolderTakesOnlyItsOwnInformation)
{
    // The root made by the upgrade belongs to no project (PJID 0), like the default items.
    addProjectRow(-1001, -1, 150, 1, QStringLiteral("工程1"), 0);
    addProjectRow(-1002, -1, 150, 2, QStringLiteral("工程2"), -1002);
    addItem(1, -1, 1, QStringLiteral("默认"), 0);
    addItem(1001, -1, 1, QStringLiteral("工程2的"), -1002);
    addItem(1002, -1, 1, QStringLiteral("别的工程"), -1003);
    for (const char *table : {"D_ItemInfoSub", "D_ItemInfoGZ"}) {
        ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("insert into %1 (ID, PJID) values (1, -1002)").arg(QLatin1String(table))));
        ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("insert into %1 (ID, PJID) values (2, -1003)").arg(QLatin1String(table))));
        ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("insert into %1 (ID, PJID) values (3, 0)").arg(QLatin1String(table))));
    }

    ASSERT_TRUE(server->DeleteSubtreeRows(-1001, 150));
    EXPECT_EQ(projectCount(QStringLiteral("D_ItemInfo")), 3);
    EXPECT_EQ(projectCount(QStringLiteral("D_ItemInfoSub")), 3);

    ASSERT_TRUE(server->DeleteSubtreeRows(-1002, 150));
    EXPECT_EQ(projectCount(QStringLiteral("D_ItemInfo"), QStringLiteral("PJID = -1002")), 0);
    EXPECT_EQ(projectCount(QStringLiteral("D_ItemInfo")), 2);
    for (const QString table : {QStringLiteral("D_ItemInfoSub"), QStringLiteral("D_ItemInfoGZ")}) {
        EXPECT_EQ(projectCount(table, QStringLiteral("PJID = -1002")), 0) << table.toStdString();
        EXPECT_EQ(projectCount(table), 2) << table.toStdString();
    }
    EXPECT_EQ(treeRows(), 0);
}

TEST_F(NodeCopyDelete, AFailedDeleteSaysSoAndKeepsEveryRow)
{
    makeFolderWithTables();
    const int before = treeRows();
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("drop table D_FenBuNode")));
    QString error;
    EXPECT_FALSE(server->DeleteSubtreeRows(-1002, 105, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(treeRows(), before);
    EXPECT_EQ(projectCount(QStringLiteral("D_DataResources")), 2);
    EXPECT_FALSE(server->Modified);
}

TEST_F(NodeCopyDelete, DeleteKeepsToTheDatabaseOfTheNode)
{
    // The same ID in the library, in the project and among the examples.
    addTemplateRow(5, -1, 1, QStringLiteral("模板目录"));
    addTemplateRow(6, 5, 2, QStringLiteral("模板"), "t");
    addProjectRow(5, -1, 4, 1, QStringLiteral("项目目录"));
    addProjectRow(6, -1, 5, 2, QStringLiteral("项目表"));
    addDocumentRow(6, "project");

    ASSERT_TRUE(server->DeleteSubtreeRows(6, 202)); // an example: nothing of ours goes
    EXPECT_EQ(treeRows(), 2);
    ASSERT_TRUE(server->DeleteSubtreeRows(5, 1));
    EXPECT_EQ(server->TemplateFileConn.queryInt(QStringLiteral("select count(*) from D_TreeStandard")), 0);
    EXPECT_EQ(treeRows(), 2);
    EXPECT_EQ(projectDocument(6), QByteArray("project"));
}

TEST_F(NodeCopyDelete, MovedSubtreeTakesFreshIdsWithItsDocumentsAndSubDivisionRow)
{
    makeFolderWithTables();
    // A row below the folder that the tree does not show moves along.
    addProjectRow(-1009, -1002, 5, 3, QStringLiteral("隐藏"), -1000, 43);
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("update D_TreeStandard set ishide = 1 where ID = -1009")));
    const int before = treeRows();
    QString error;
    const auto moved = server->MoveSubtreeRows({folderWithTables()}, -1005, -1000, &error);
    ASSERT_TRUE(moved) << error.toStdString();
    // Fresh IDs below the smallest one, parents first, shown children in their order.
    EXPECT_EQ(moved->value(-1002), -1010);
    EXPECT_EQ(moved->value(-1003), -1011);
    EXPECT_EQ(moved->value(-1004), -1012);
    EXPECT_EQ(moved->value(-1009), -1013);
    EXPECT_EQ(treeRows(), before);
    const QString where = QStringLiteral("select UID || '/' || SortNo || '/' || NodeName from D_TreeStandard where ID = :id");
    EXPECT_EQ(projectText(where, -1010), QStringLiteral("-1005/1/地基(3)"));
    EXPECT_EQ(projectText(where, -1011), QStringLiteral("-1010/1/表A"));
    EXPECT_EQ(projectText(where, -1012), QStringLiteral("-1010/2/表B"));
    EXPECT_EQ(projectText(where, -1013), QStringLiteral("-1010/3/隐藏"));
    EXPECT_EQ(projectDocument(-1011), QByteArray("document A"));
    EXPECT_EQ(projectDocument(-1012), QByteArray("document B"));
    EXPECT_EQ(projectText(QStringLiteral("select LeibieID || '/' || VID from D_FenBuNode where ID = :id"), -1010),
              QStringLiteral("2/9"));
    for (int old : {-1002, -1003, -1004, -1009}) {
        EXPECT_EQ(projectCount(QStringLiteral("D_TreeStandard"), QStringLiteral("ID = :id"), old), 0) << old;
        EXPECT_EQ(projectCount(QStringLiteral("D_DataResources"), QStringLiteral("ID = :id"), old), 0) << old;
        EXPECT_EQ(projectCount(QStringLiteral("D_FenBuNode"), QStringLiteral("ID = :id"), old), 0) << old;
    }
    EXPECT_TRUE(server->Modified);
}

TEST_F(NodeCopyDelete, AMoveThatCannotBeCompletedMovesNothing)
{
    makeFolderWithTables();
    // The second source is not in the project: the first one must not move either.
    const auto moved = server->MoveSubtreeRows({source(-1003, 5, QStringLiteral("表A")), source(-1999, 5, QStringLiteral("无"))},
                                               -1005, -1000);
    EXPECT_FALSE(moved);
    EXPECT_EQ(projectText(QStringLiteral("select UID from D_TreeStandard where ID = :id"), -1003), QStringLiteral("-1002"));
    EXPECT_EQ(projectDocument(-1003), QByteArray("document A"));
    EXPECT_FALSE(server->Modified);
}

TEST_F(NodeCopyDelete, SortNumbersAndRegionFlagsAreWrittenWhereTheNodeLives)
{
    addTemplateRow(5, -1, 1, QStringLiteral("模板目录"));
    addTemplateRow(6, 5, 2, QStringLiteral("模板"), "t");
    addProjectRow(6, -1, 4, 9, QStringLiteral("同号目录"));
    QString error;
    ASSERT_TRUE(server->UpdateNodeSortNos({{6, 2, 0}, {5, 1, 3}}, &error)) << error.toStdString();
    EXPECT_EQ(server->TemplateFileConn.queryInt(QStringLiteral("select SortNo from D_TreeStandard where ID = 6")), 0);
    EXPECT_EQ(server->TemplateFileConn.queryInt(QStringLiteral("select SortNo from D_TreeStandard where ID = 5")), 3);
    EXPECT_EQ(projectText(QStringLiteral("select SortNo from D_TreeStandard where ID = :id"), 6), QStringLiteral("9"));

    ASSERT_TRUE(server->SetRegionFlag({6}, true, &error)) << error.toStdString();
    EXPECT_EQ(server->TemplateFileConn.queryInt(QStringLiteral("select hasAre from D_TreeStandard where ID = 6")), -1);
    ASSERT_TRUE(server->SetRegionFlag({6}, false, &error));
    EXPECT_EQ(server->TemplateFileConn.queryInt(QStringLiteral("select hasAre from D_TreeStandard where ID = 6")), 0);
}
