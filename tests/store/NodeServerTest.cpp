/*
 * Tests TNodeServer's services other than creation: the static helpers SetNameSuffix and
 * parseClipEntry, loading and saving documents in the database that holds each node type, ID
 * bounds and template look-ups, renaming and re-sorting, and refusing to read or overwrite a
 * document on a damaged database page. Fixture tests seed rows in the project file and the
 * template library, then check return values, the Modified flag, recorded messages and the stored
 * rows.
 */
#include "NodeStoreFixture.h"
#include "DbFixtures.h"
#include "platform/db/DatabaseHelpers.h"

#include "store/NodeTypes.h"

using namespace lumora;
using test::NodeStoreFixture;

namespace {

class NodeServer : public NodeStoreFixture
{
};

} // namespace

// SetNameSuffix replaces a trailing complete "(…)" with "(n)", or appends "(n)" otherwise. For
// example, "a(b)c(d)" with 7 keeps "a(b)c" and gives "a(b)c(7)", and "表格(旧)" with 1 gives "表格(1)".
TEST(NodeServerNames, SetNameSuffix)
{
    const struct {
        const char16_t *name;
        int n;
        const char16_t *expected;
    } cases[] = {
        {u"表格", 3, u"表格(3)"},
        {u"表格(2)", 5, u"表格(5)"},
        {u"表格(旧)", 1, u"表格(1)"},
        {u"a(b)c(d)", 7, u"a(b)c(7)"},
        {u"", 1, u"(1)"},
        {u"()", 2, u"(2)"},
        // A name that merely ends in ")" keeps every character.
        {u"附件)", 4, u"附件)(4)"},
        {u")", 9, u")(9)"},
        // Only the end counts: a "(…)" in the middle stays.
        {u"(甲)乙", 2, u"(甲)乙(2)"},
    };
    for (const auto &c : cases) {
        // The streamed name identifies the failing case in the test output.
        EXPECT_EQ(TNodeServer::SetNameSuffix(QString::fromUtf16(c.name), c.n), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.name).toStdString();
    }
}

// Splits at the first two commas only, so "表,一" keeps its comma. A single field or a non-numeric
// ID fails.
TEST(NodeServerNames, ParseClipEntry)
{
    int id = 0;
    int type = 0;
    QString caption;
    ASSERT_TRUE(TNodeServer::parseClipEntry(QStringLiteral("-1001,5,表,一"), &id, &type, &caption));
    EXPECT_EQ(id, -1001);
    EXPECT_EQ(type, 5);
    EXPECT_EQ(caption, QStringLiteral("表,一"));
    EXPECT_FALSE(TNodeServer::parseClipEntry(QStringLiteral("-1001"), &id, &type, &caption));
    EXPECT_FALSE(TNodeServer::parseClipEntry(QStringLiteral("x,5,a"), &id, &type, &caption));
}

// LoadNodeDocument picks the table by node type: 31 reads the library's D_TreeStandard, 202 reads
// T_Example, 5 and 139 read the project's D_DataResources, and 4 returns false with an emptied
// output. SaveNodeDocument writes library documents only when its last argument is true.
TEST_F(NodeServer, DocumentsAreReadAndWrittenWhereTheirKindLives)
{
    addTemplateRow(31, -1, 31, QStringLiteral("检验批"), "template");
    // T_Example rows are inserted directly, because the fixture has no helper for them.
    ASSERT_TRUE(server->TemplateFileConn.exec(
        QStringLiteral("insert into T_Example (ID, UID, NodeType, ModelID, NodeName, OLE) values (7, -1, 202, 31, 'e', :o)"),
        {{"o", QByteArray("example")}}));
    addProjectRow(-1001, -1, 5, 1, QStringLiteral("表"));
    addDocumentRow(-1001, "project");
    addProjectRow(-1002, -1, 139, 2, QStringLiteral("嵌入"));
    addDocumentRow(-1002, "embedded");

    QByteArray doc;
    EXPECT_TRUE(server->LoadNodeDocument(31, 31, &doc));
    EXPECT_EQ(doc, QByteArray("template"));
    EXPECT_TRUE(server->LoadNodeDocument(7, 202, &doc));
    EXPECT_EQ(doc, QByteArray("example"));
    EXPECT_TRUE(server->LoadNodeDocument(-1001, 5, &doc));
    EXPECT_EQ(doc, QByteArray("project"));
    EXPECT_TRUE(server->LoadNodeDocument(-1002, 139, &doc)); // storage class -1
    EXPECT_EQ(doc, QByteArray("embedded"));
    EXPECT_FALSE(server->LoadNodeDocument(-1001, 4, &doc)); // folders have none
    EXPECT_TRUE(doc.isEmpty());

    EXPECT_FALSE(server->Modified);
    EXPECT_TRUE(server->SaveNodeDocument(-1001, 5, "edited", false));
    EXPECT_TRUE(server->Modified);
    EXPECT_EQ(projectDocument(-1001), QByteArray("edited"));
    // A project save sets Modified and also stamps modifytime.
    EXPECT_FALSE(projectText(QStringLiteral("select modifytime from D_DataResources where ID = :id"), -1001).isEmpty());
    // Template documents and examples are read-only outside administrator mode.
    EXPECT_FALSE(server->SaveNodeDocument(31, 31, "changed", false));
    EXPECT_TRUE(server->SaveNodeDocument(31, 31, "changed", true));
    EXPECT_TRUE(server->LoadOLEFromCoreTreeStandardTable(31, &doc));
    EXPECT_EQ(doc, QByteArray("changed"));
}

// A row whose OLE is NULL loads as false and clears the output, whose "left over" contents could
// otherwise pass for a document. An ID with no row also returns false.
TEST_F(NodeServer, LoadOfANullDocumentIsFalseAndEmpty)
{
    addProjectRow(-1001, -1, 5, 1, QStringLiteral("表"));
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("insert into D_DataResources (ID) values (-1001)")));
    QByteArray doc("left over");
    EXPECT_FALSE(server->LoadOLEFromDataResources(-1001, &doc));
    EXPECT_TRUE(doc.isEmpty());
    EXPECT_FALSE(server->LoadOLEFromDataResources(-4711, &doc));
}

// Each save path, including the generic SaveOLEtoTable, returns false when no row exists for the
// ID, and the failed project save leaves Modified false.
TEST_F(NodeServer, SavingToAMissingRowIsAFailure)
{
    // The table's document row is gone: the save must say so, or the user believes the work
    // is stored.
    addProjectRow(-1001, -1, 5, 1, QStringLiteral("表"));
    EXPECT_FALSE(server->SaveOLEtoDataResourcesTable(-1001, "work"));
    EXPECT_FALSE(server->Modified);
    EXPECT_FALSE(server->SaveOLEtoT_ExampleTable(99, "work"));
    EXPECT_FALSE(server->SaveOLEtoCoreTreeStandardTable(99, "work"));
    EXPECT_FALSE(server->SaveOLEtoTable(-1001, "work", server->PJFileConn, QStringLiteral("D_DataResources")));
}

// UserTreeNodeMinID is at most -1000 and ignores positive IDs such as 5, and CoreTreeNodeMaxID is
// 0 for an empty library. GetModelIdandTid gives 31 for library row 31 and the ModelID stored on
// project row -1200, and fails for an unknown ID. getVolumes returns a template's marks, and empty
// marks for an unknown ID.
TEST_F(NodeServer, IdsAndLookUps)
{
    EXPECT_EQ(server->UserTreeNodeMinID(), -1000);
    addProjectRow(5, -1, 150, 1, QStringLiteral("工程"), 5, 0);
    EXPECT_EQ(server->UserTreeNodeMinID(), -1000);
    addProjectRow(-1200, 5, 5, 1, QStringLiteral("表"), 5, 31);
    EXPECT_EQ(server->UserTreeNodeMinID(), -1200);
    EXPECT_EQ(server->CoreTreeNodeMaxID(), 0);
    addTemplateRow(31, -1, 31, QStringLiteral("检验批"), "t", QStringLiteral("●"));
    EXPECT_EQ(server->CoreTreeNodeMaxID(), 31);

    int model = 0;
    EXPECT_TRUE(server->GetModelIdandTid(31, 31, &model));
    EXPECT_EQ(model, 31);
    EXPECT_TRUE(server->GetModelIdandTid(-1200, 5, &model));
    EXPECT_EQ(model, 31);
    EXPECT_FALSE(server->GetModelIdandTid(-4711, 5, &model));

    const TVolumeMarks marks = server->getVolumes(31);
    EXPECT_EQ(marks.shigong_zj, QStringLiteral("●"));
    EXPECT_EQ(marks.shiji_zj, QStringLiteral("●"));
    EXPECT_TRUE(server->getVolumes(4711).jianli_zj.isEmpty());
    EXPECT_EQ(server->GetTemplateModelSign(), QStringLiteral("JZ-TEST"));

    // F_SUBENTRYCELLID is given text that isn't a number, and the expectation below pins what
    // GetModelFenBUTid returns for it.
    ASSERT_TRUE(server->TemplateFileConn.exec(QStringLiteral(
        "update D_TreeStandard set F_SUBSECTIONCELLID = 32, F_SUBSECTIONCELLNAME = '分部', "
        "F_CHILDSUBSECTIONCELLID = 0, F_CHILDSUBSECTIONNAME = '子分部', F_SUBENTRYCELLID = 'x' where ID = 31")));
    TFenBuLinks links;
    ASSERT_TRUE(server->GetModelFenBUTid(31, &links));
    EXPECT_EQ(links.SubSectionId, 32);
    EXPECT_EQ(links.ChildSubSectionId, 0);
    EXPECT_EQ(links.SubEntryId, 943); // not a number
    QList<int> ids{1, 2};
    QStringList names{QStringLiteral("old")};
    // Both lists are replaced rather than appended to, and the link whose ID is 0 is left out of
    // them.
    server->GetLinkTableID(31, &ids, &names);
    EXPECT_EQ(ids, QList<int>{32}); // the sub-division link has ID 0
    EXPECT_EQ(names, QStringList{QStringLiteral("分部")});
    EXPECT_FALSE(server->GetModelFenBUTid(4711, &links));
    // None of these look-ups shows a message, not even the failed one for 4711.
    EXPECT_TRUE(rec.messages().isEmpty());
}

// Renaming picks the database by node type, not by the ID's sign. Type 4 with ID 5 changes the
// project row while library row 5 keeps its name, and type 1 changes the library row. An unknown
// ID returns false.
TEST_F(NodeServer, RenameAndResortGoWhereTheNodeLives)
{
    // A node of the project template has an ID above 0 and still lives in the project; the
    // library has a node with the same ID that must stay untouched.
    addProjectRow(5, -1, 4, 1, QStringLiteral("目录"));
    addTemplateRow(5, -1, 1, QStringLiteral("模板目录"));
    TNodeData data;
    data.id = 5;
    data.NodeType = 4;
    EXPECT_TRUE(server->EditedNodeName(data, QStringLiteral("新\"名\"")));
    EXPECT_TRUE(server->Modified);
    EXPECT_EQ(projectText(QStringLiteral("select NodeName from D_TreeStandard where ID = :id"), 5),
              QStringLiteral("新\"名\""));
    EXPECT_EQ(server->TemplateFileConn.queryInt(QStringLiteral("select count(*) from D_TreeStandard where NodeName = '模板目录'")), 1);
    data.NodeType = 1;
    EXPECT_TRUE(server->EditedNodeName(data, QStringLiteral("库目录")));
    EXPECT_EQ(server->TemplateFileConn.queryInt(QStringLiteral("select count(*) from D_TreeStandard where NodeName = '库目录'")), 1);
    data.id = 4711;
    EXPECT_FALSE(server->EditedNodeName(data, QStringLiteral("x")));

    // The arguments are the new SortNo, the ID and the node type, as the read-back of row 5 shows.
    EXPECT_TRUE(server->UpdateNodeSortNo(9, 5, 4));
    EXPECT_EQ(projectText(QStringLiteral("select SortNo from D_TreeStandard where ID = :id"), 5), QStringLiteral("9"));
    EXPECT_FALSE(server->UpdateNodeSortNo(9, 4711, 4));
}

// A page of the project file is damaged. The document on it must fail to load with a reason and
// must not be saved over, and the file must stay byte-identical, while the intact table beside it
// still loads and saves.
TEST_F(NodeServer, ADocumentOnADamagedPageIsNamedAndNeverStoredOver)
{
    addProjectRow(-1001, -1, 5, 1, QStringLiteral("表一"));
    addDocumentRow(-1001, "intact");
    addProjectRow(-1002, -1, 5, 2, QStringLiteral("表二"));
    // Written last, so its pages end the file.
    addDocumentRow(-1002, test::pseudoRandomBytes(60000));
    const QString path = server->PJFileConn.path();
    // The damage is done with the file closed, and the file is opened again before the checks.
    server->PJFileConn.close();
    ASSERT_TRUE(test::damagePageFromEnd(path, 3));
    ASSERT_TRUE(server->PJFileConn.open(path, db::kDatabasePassword));
    // The snapshot is taken after reopening, so the comparison below catches any write made by the
    // failed load or saves.
    const QByteArray before = test::readAll(path);

    QByteArray doc("left over");
    QString why;
    EXPECT_FALSE(server->LoadNodeDocument(-1002, 5, &doc, &why));
    EXPECT_TRUE(doc.isEmpty());
    // Only the reason's fixed prefix is compared.
    EXPECT_TRUE(why.startsWith(QStringLiteral("表格数据不能读取"))) << why.toStdString();
    EXPECT_FALSE(server->SaveNodeDocument(-1002, 5, "typed over it", false));
    EXPECT_FALSE(server->SaveOLEtoDataResourcesTable(-1002, "typed over it"));
    EXPECT_FALSE(server->Modified);
    EXPECT_EQ(test::readAll(path), before);

    // The table beside it reads and stores as ever.
    EXPECT_TRUE(server->LoadNodeDocument(-1001, 5, &doc, &why));
    EXPECT_EQ(doc, QByteArray("intact"));
    // A successful load leaves the reason empty, clearing the text from the failed load.
    EXPECT_TRUE(why.isEmpty());
    EXPECT_TRUE(server->SaveNodeDocument(-1001, 5, "edited", false));
    EXPECT_EQ(projectDocument(-1001), QByteArray("edited"));
}
