/*
 * Tests the record classes that write one node straight into tables, without TNodeServer's
 * placement logic. TLM_NotFileNodeDate writes a tree row, TLM_FileNodeDate writes a tree row
 * together with its document row, and the TLM_Core classes write the template library. Each test
 * fills the public fields, calls insertToTable and reads the rows back. Failures are checked
 * through lastError, the recorded message and the absence of any partial row.
 */
#include "NodeStoreFixture.h"

#include "store/ProjectSchema.h"
#include "store/TLM_CoreFileNodeDate.h"
#include "store/TLM_CoreFolderNodeDate.h"
#include "store/TLM_FileNodeDate.h"

#include <QDateTime>

using namespace lumora;
using test::NodeStoreFixture;

namespace {

class NodeRecords : public NodeStoreFixture
{
};

} // namespace

TEST_F(NodeRecords, FolderRecordStoresEveryValueAsGiven)
{
    // The name holds quotes and SQL text. Reading it back unchanged, with the table still present,
    // shows it is stored as data and not run as SQL.
    TLM_NotFileNodeDate record(&server->PJFileConn, QStringLiteral("D_TreeStandard"));
    record.FID = -1001;
    record.FUID = -1;
    record.FNodeType = 4;
    record.FSortNo = 3;
    record.FNodeName = QStringLiteral("地基\"基础\" 'x'; drop table D_TreeStandard --");
    record.FModelID = 77;
    record.FModelSign = QStringLiteral("JZ-TEST");
    record.FPJID = -1000;
    record.Shiji_zj = QStringLiteral("●");
    ASSERT_TRUE(record.insertToTable()) << record.lastError().toStdString();

    db::Statement q = server->PJFileConn.prepare(QStringLiteral("select * from D_TreeStandard where ID = -1001"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(QStringLiteral("NodeName")), record.FNodeName);
    EXPECT_EQ(q.integer(QStringLiteral("UID")), -1);
    EXPECT_EQ(q.integer(QStringLiteral("SortNo")), 3);
    EXPECT_EQ(q.integer(QStringLiteral("ModelID")), 77);
    EXPECT_EQ(q.text(QStringLiteral("ModelSign")), QStringLiteral("JZ-TEST"));
    EXPECT_EQ(q.integer(QStringLiteral("PJID")), -1000);
    EXPECT_EQ(q.text(QStringLiteral("shiji_zj")), QStringLiteral("●"));
    // A mark column that was never set reads back empty.
    EXPECT_EQ(q.text(QStringLiteral("shigong_zj")), QString());
    // Without volume parents the node is not placed in any volume view.
    for (const char *column : {"Uid1", "Uid2", "Uid3", "Uid4"})
        EXPECT_EQ(q.integer(QString::fromLatin1(column)), -2) << column;
}

// A single insertToTable writes both rows. Binary bytes, including a zero byte, survive. Both
// times are stored as "yyyy-MM-dd HH:mm:ss" text.
TEST_F(NodeRecords, FileRecordWritesTreeAndDocumentRowsTogether)
{
    const QDateTime before = QDateTime::currentDateTime();
    TLM_FileNodeDate record(&server->PJFileConn, QStringLiteral("D_DataResources"),
                            QStringLiteral("D_TreeStandard"));
    record.FID = -1002;
    record.FNodeType = 5;
    record.FNodeName = QStringLiteral("表一");
    record.postfix = QStringLiteral(".CLL");
    record.FileType = 6;
    // Today's date at 09:08:07 gives a fixed stamp, to the second, that the text comparison below
    // can match.
    record.createtime = record.modifytime = QDateTime(before.date(), QTime(9, 8, 7));
    record.Stream = QByteArray("\0doc\xff", 5);
    ASSERT_TRUE(record.insertToTable()) << record.lastError().toStdString();
    EXPECT_EQ(projectDocument(-1002), QByteArray("\0doc\xff", 5));
    const QString stamp = before.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:08:07");
    EXPECT_EQ(projectText(QStringLiteral("select createtime from D_DataResources where ID = :id"), -1002), stamp);
    EXPECT_EQ(projectText(QStringLiteral("select modifytime from D_DataResources where ID = :id"), -1002), stamp);
    EXPECT_EQ(projectCount(QStringLiteral("D_TreeStandard"), QStringLiteral("ID = :id"), -1002), 1);

    // An empty document is stored as an empty document, not as "no document".
    TLM_FileNodeDate empty(&server->PJFileConn, QStringLiteral("D_DataResources"), QStringLiteral("D_TreeStandard"));
    empty.FID = -1003;
    empty.FNodeType = 5;
    ASSERT_TRUE(empty.insertToTable());
    // "is not null" proves the empty array was written as a value and not as NULL.
    EXPECT_EQ(projectCount(QStringLiteral("D_DataResources"), QStringLiteral("ID = :id and OLE is not null"), -1003), 1);
}

// A half-written node is refused in both directions: a stale document row or an existing tree row
// under the same ID must fail the whole insert with nothing new written.
TEST_F(NodeRecords, FileRecordWritesNeitherRowWhenOneFails)
{
    // A document row left behind under the ID the new node takes: the document insert fails,
    // and the tree row must not stay without it.
    addDocumentRow(-1005, "stale");
    TLM_FileNodeDate record(&server->PJFileConn, QStringLiteral("D_DataResources"),
                            QStringLiteral("D_TreeStandard"));
    record.FID = -1005;
    record.FNodeType = 5;
    record.Stream = "new";
    EXPECT_FALSE(record.insertToTable());
    EXPECT_FALSE(record.lastError().isEmpty());
    // No tree row remains, so the tree insert was undone when the document insert failed.
    EXPECT_EQ(projectCount(QStringLiteral("D_TreeStandard")), 0);
    EXPECT_EQ(projectDocument(-1005), QByteArray("stale"));

    // And the reverse: the tree row exists already, so no document row is written either.
    addProjectRow(-1006, -1, 5, 1, QStringLiteral("已有"));
    TLM_FileNodeDate second(&server->PJFileConn, QStringLiteral("D_DataResources"),
                            QStringLiteral("D_TreeStandard"));
    second.FID = -1006;
    second.FNodeType = 5;
    // This time the tree insert collides, with the -1006 row seeded just above.
    EXPECT_FALSE(second.insertToTable());
    EXPECT_EQ(projectCount(QStringLiteral("D_DataResources"), QStringLiteral("ID = :id"), -1006), 0);
}

// A library file record reads the file named by FFileName into the OLE column, while a folder
// record needs no file. A missing file shows one message titled kTitleMessage and writes no row,
// so the count stays at 2.
TEST_F(NodeRecords, TemplateRecordsWriteTheLibrary)
{
    const QString file = tmp.write(QStringLiteral("模板.cll"), QByteArray("template bytes"));
    TLM_CoreFileNodeDate document(&server->TemplateFileConn, QStringLiteral("D_TreeStandard"));
    document.FID = 10;
    document.FUID = -1;
    document.FNodeType = 2;
    document.FNodeName = QStringLiteral("模板");
    document.FFileName = file;
    ASSERT_TRUE(document.insertToTable()) << document.lastError().toStdString();
    QByteArray stored;
    ASSERT_TRUE(server->LoadOLEFromCoreTreeStandardTable(10, &stored));
    EXPECT_EQ(stored, QByteArray("template bytes"));

    TLM_CoreFolderNodeDate folder(&server->TemplateFileConn, QStringLiteral("D_TreeStandard"));
    folder.FID = 11;
    folder.FNodeType = 1;
    folder.FNodeName = QStringLiteral("目录");
    ASSERT_TRUE(folder.insertToTable());
    EXPECT_EQ(server->TemplateFileConn.queryInt(QStringLiteral("select count(*) from D_TreeStandard")), 2);

    TLM_CoreFileNodeDate missing(&server->TemplateFileConn, QStringLiteral("D_TreeStandard"));
    missing.FID = 12;
    missing.FFileName = tmp.file(QStringLiteral("没有.cll"));
    EXPECT_FALSE(missing.insertToTable());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().title, kTitleMessage);
    // The message text is compared exactly, with the path between a fixed prefix and a fixed
    // suffix.
    EXPECT_EQ(rec.last().text, QStringLiteral("错误: ") + missing.FFileName + QStringLiteral("文件不存在!"));
    EXPECT_EQ(server->TemplateFileConn.queryInt(QStringLiteral("select count(*) from D_TreeStandard")), 2);
}

// The base record refuses to write, and its Vid_SG and Vid_DA start at -2, the same value unset
// Uid columns get.
TEST_F(NodeRecords, BaseRecordWritesNothing)
{
    TLM_CustomNodeDate record(&server->PJFileConn, QStringLiteral("D_TreeStandard"));
    EXPECT_FALSE(record.insertToTable());
    EXPECT_EQ(record.Vid_SG, -2);
    EXPECT_EQ(record.Vid_DA, -2);
    EXPECT_EQ(record.TableName(), QStringLiteral("D_TreeStandard"));
}
