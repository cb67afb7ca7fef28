// The node store's own operations on a project kept on the server: the same calls as on a
// project file, through a server connection whose schema holds the project tables.
#include "../NodeStoreFixture.h"
#include "ServerProjectFixture.h"

#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"
#include "store/TStreamZip.h"
#include "store/ui/TBuildTV.h"
#include "store/ui/TTreeNode.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace lumora;

namespace {

// Runs the node store's calls against a server schema instead of a file. SetUp makes the project
// schema, creates the project tables in it and reopens the store's project connection on that
// schema, so every store call below reads and writes the server.
class NodeStoreOnServer : public test::NodeStoreFixture
{
protected:
    void SetUp() override
    {
        // Placed first, so no fixture work is done when the server check stops the test.
        LUMORA_REQUIRE_PG_SERVER();
        NodeStoreFixture::SetUp();
        QString error;
        ASSERT_TRUE(project.make(&error)) << error.toStdString();
        ASSERT_TRUE(store::ProjectSchema::create(project.connection, store::ProjectSchema::Kind::Project))
            << project.connection.lastError().toStdString();
        // PJFileConn is reopened only after the tables exist; from then on the store talks to the
        // schema through it.
        ASSERT_TRUE(server->PJFileConn.openServer(project.address, project.schema))
            << server->PJFileConn.lastError().toStdString();
    }

    // A short name for projectCount, so the assertions read as row counts.
    int rows(const QString &table, const QString &where, int id = 0)
    {
        return projectCount(table, where, id);
    }

    test::ServerProject project;
};

TEST_F(NodeStoreOnServer, DocumentsAreStoredAndReadBack)
{
    addProjectRow(-1001, -1, 5, 1, QStringLiteral("表"));
    addDocumentRow(-1001, "project");
    QByteArray doc;
    EXPECT_TRUE(server->LoadNodeDocument(-1001, 5, &doc));
    EXPECT_EQ(doc, QByteArray("project"));
    // Four three-byte characters plus a NUL make the 13-byte unit. Repeated 5000 times, that is
    // 65000 bytes before compression.
    const QByteArray stored = TStreamZip::CompressStream(QByteArray("表格内容\0", 13).repeated(5000));
    // Saving must mark the store Modified and set modifytime, and both are checked next.
    EXPECT_TRUE(server->SaveNodeDocument(-1001, 5, stored, false));
    EXPECT_TRUE(server->Modified);
    EXPECT_EQ(projectDocument(-1001), stored);
    EXPECT_FALSE(projectText(QStringLiteral("select modifytime from D_DataResources where ID = :id"), -1001).isEmpty());
    // A row that is gone is a failed store, never a silent one.
    EXPECT_FALSE(server->SaveOLEtoDataResourcesTable(-4711, "work"));
    // Loading from an ID that was never inserted fails as well.
    EXPECT_FALSE(server->LoadOLEFromDataResources(-4711, &doc));
}

TEST_F(NodeStoreOnServer, CreateRenameResortAndLookUps)
{
    const QByteArray stored = TStreamZip::CompressStream(QByteArray("表格内容").repeated(50));
    addTemplateRow(31, -1, 31, QStringLiteral("检验批记录表"), stored, QStringLiteral("●"));
    addProjectRow(-1001, -1, 150, 1, QStringLiteral("工程1"), -1001);
    // The lowest user node ID is -1001, and new nodes are numbered downward from it.
    EXPECT_EQ(server->UserTreeNodeMinID(), -1001);
    const TNodeTarget folder{-1001, 150, -1001, 0, -1};
    // The name holds double quotes that must reach the row intact. The document, the mark and the
    // resource type come from template 31.
    const auto node = server->addCellFileNode2(&folder, true, true, -1, QStringLiteral("表\"一\""), 31, 156);
    ASSERT_TRUE(node) << (rec.messages().isEmpty() ? std::string() : rec.messages().last().text.toStdString());
    // The first new node takes -1002 with SortNo 1 and the second takes -1003 with SortNo 2: IDs
    // count down from the minimum while sort numbers count up within the folder.
    EXPECT_EQ(node->id, -1002);
    EXPECT_EQ(node->SortNo, 1);
    EXPECT_EQ(projectDocument(-1002), stored);
    EXPECT_EQ(projectText(QStringLiteral("select jianshe_zj from D_TreeStandard where ID = :id"), -1002),
              QStringLiteral("●"));
    EXPECT_EQ(projectText(QStringLiteral("select postfix || '/' || oletype from D_DataResources where ID = :id"), -1002),
              QStringLiteral(".CLL/6"));
    const auto second = server->addCellFileNode2(&folder, true, true, -1, QStringLiteral("表二"), 31, 156);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id, -1003);
    EXPECT_EQ(second->SortNo, 2);

    int model = 0;
    // The node is traced back to template 31, the one it was made from.
    EXPECT_TRUE(server->GetModelIdandTid(-1002, 156, &model));
    EXPECT_EQ(model, 31);
    TNodeData data;
    data.id = -1002;
    data.NodeType = 156;
    EXPECT_TRUE(server->EditedNodeName(data, QStringLiteral("新名")));
    EXPECT_EQ(projectText(QStringLiteral("select NodeName from D_TreeStandard where ID = :id"), -1002),
              QStringLiteral("新名"));
    EXPECT_TRUE(server->UpdateNodeSortNo(9, -1002, 156));
    EXPECT_EQ(projectText(QStringLiteral("select SortNo from D_TreeStandard where ID = :id"), -1002), QStringLiteral("9"));
    // Renaming an ID that has no row fails.
    data.id = -4711;
    EXPECT_FALSE(server->EditedNodeName(data, QStringLiteral("x")));
}

TEST_F(NodeStoreOnServer, MoveAndDeleteSubtrees)
{
    makeFolderWithTables();
    const int before = rows(QStringLiteral("D_TreeStandard"), QStringLiteral("ID < 0"));
    QString error;
    // Moves a folder and its two tables under -1005, with new IDs taken below the current minimum:
    // -1002 becomes -1006, -1003 becomes -1007 and -1004 becomes -1008. The row count stays the
    // same, so the old rows are gone, not copied.
    const auto moved = server->MoveSubtreeRows(
        {source(-1002, 105, QStringLiteral("地基(3)"),
                {source(-1003, 5, QStringLiteral("表A")), source(-1004, 156, QStringLiteral("表B"))})},
        -1005, -1000, &error);
    ASSERT_TRUE(moved) << error.toStdString();
    EXPECT_EQ(moved->value(-1002), -1006);
    EXPECT_EQ(moved->value(-1003), -1007);
    EXPECT_EQ(rows(QStringLiteral("D_TreeStandard"), QStringLiteral("ID < 0")), before);
    const QString where = QStringLiteral("select UID || '/' || SortNo || '/' || NodeName from D_TreeStandard where ID = :id");
    EXPECT_EQ(projectText(where, -1006), QStringLiteral("-1005/1/地基(3)"));
    EXPECT_EQ(projectText(where, -1008), QStringLiteral("-1006/2/表B"));
    EXPECT_EQ(projectDocument(-1007), QByteArray("document A"));
    EXPECT_EQ(rows(QStringLiteral("D_FenBuNode"), QStringLiteral("ID = :id"), -1006), 1);
    // The document moved to -1007 with its bytes, and none is left under -1003.
    EXPECT_EQ(rows(QStringLiteral("D_DataResources"), QStringLiteral("ID = :id"), -1003), 0);

    // Deleting the moved folder removes its tree rows, documents and D_FenBuNode row. Three
    // negative tree rows remain, and no transaction is left open.
    ASSERT_TRUE(server->DeleteSubtreeRows(-1006, 105, &error)) << error.toStdString();
    EXPECT_EQ(rows(QStringLiteral("D_TreeStandard"), QStringLiteral("ID <= -1006")), 0);
    EXPECT_EQ(rows(QStringLiteral("D_DataResources"), QStringLiteral("ID < 0")), 0);
    EXPECT_EQ(rows(QStringLiteral("D_FenBuNode"), QStringLiteral("ID < 0")), 0);
    EXPECT_EQ(rows(QStringLiteral("D_TreeStandard"), QStringLiteral("ID < 0")), 3);
    EXPECT_FALSE(server->PJFileConn.inTransaction());
}

TEST_F(NodeStoreOnServer, TheTreeIsReadAsFromAFile)
{
    makeFolderWithTables();
    QTreeWidget tree;
    TBuildTV builder;
    ASSERT_TRUE(builder.BuildProjectTree(server->PJFileConn, &tree)) << server->PJFileConn.lastError().toStdString();
    QStringList seen;
    // The iterator walks depth first in pre-order, so the expected list is the tree in that order,
    // each entry with its node ID and shown text.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        seen << QStringLiteral("%1 %2").arg(TTreeNode::dataOf(*it)->id).arg((*it)->text(0));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("-1000 工程"), QStringLiteral("-1001 资料"),
                                 QStringLiteral("-1002 地基(3)"), QStringLiteral("-1003 表A"),
                                 QStringLiteral("-1004 表B"), QStringLiteral("-1005 目标")}));
}

} // namespace
