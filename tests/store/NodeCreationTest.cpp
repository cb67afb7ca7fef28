/*
 * Exercises the TNodeServer calls that create tree nodes: tables from templates or copies, clones,
 * sub-division tables, linked files, plain and sub-division folders, project folders and template
 * library nodes. Each test seeds rows through the NodeStoreFixture helpers, describes the selected
 * node with a TNodeTarget, calls one creation method, then checks the returned node and the rows
 * left in D_TreeStandard, D_DataResources, D_FenBuNode or D_ItemInfo. Failure cases also check the
 * `rec` messages, unchanged row counts and that `server->Modified` stayed false, so a failed
 * creation must leave no partial rows behind.
 */
#include "NodeStoreFixture.h"

#include "store/NodeTypes.h"
#include "store/TStreamZip.h"

using namespace lumora;
using test::NodeStoreFixture;

namespace {

class NodeCreation : public NodeStoreFixture
{
protected:
    // Reads one node's SortNo. For a missing ID, projectText returns "<no row>", which toInt turns
    // into 0, so a vanished row reads as SortNo 0.
    int sortNoOf(int id)
    {
        return projectText(QStringLiteral("select SortNo from D_TreeStandard where ID = :id"), id).toInt();
    }
};

// TNodeTarget's field order is (id, type, pjid, model, parent), which differs from this helper's
// parameter order. model comes last with a default of 0 so most calls can leave it out.
TNodeTarget targetFor(int id, int type, int pjid, int parent, int model = 0)
{
    return TNodeTarget{id, type, pjid, model, parent};
}

} // namespace

TEST_F(NodeCreation, TableFromTemplateCarriesDocumentSignAndMarks)
{
    // The template blob is compressed before it is stored, and the new node's document must equal
    // it exactly (checked below).
    const QByteArray stored = TStreamZip::CompressStream(QByteArray("表格内容").repeated(50));
    addTemplateRow(31, -1, 31, QStringLiteral("检验批记录表"), stored, QStringLiteral("●"));
    addProjectRow(-1001, -1, 150, 1, QStringLiteral("工程1"), -1001);
    const TNodeTarget folder = targetFor(-1001, 150, -1001, -1);
    // The name holds double quotes and must come back verbatim. With the third argument true, the
    // node is appended inside the target folder, so afterTarget stays false and SortNo is 1 in the
    // empty folder.
    const auto node = server->addCellFileNode2(&folder, true, true, -1, QStringLiteral("表\"一\""), 31, 156);
    ASSERT_TRUE(node);
    // Project IDs count down from the lowest in use: only -1001 exists, so the new node gets
    // -1002. UID is -1001 because the target is the folder itself.
    EXPECT_EQ(node->id, -1002);
    EXPECT_EQ(node->UID, -1001);
    EXPECT_EQ(node->SortNo, 1);
    EXPECT_EQ(node->PJid, -1001);
    // The sign comes from the library's model info written in SetUp, not from the project.
    EXPECT_EQ(node->ModelSign, QStringLiteral("JZ-TEST"));
    EXPECT_FALSE(node->afterTarget);
    EXPECT_TRUE(server->Modified);
    EXPECT_EQ(projectDocument(-1002), stored);
    EXPECT_EQ(projectText(QStringLiteral("select NodeName from D_TreeStandard where ID = :id"), -1002), QStringLiteral("表\"一\""));
    // The template's "●" in jianshe_zj is carried onto the new tree row.
    EXPECT_EQ(projectText(QStringLiteral("select jianshe_zj from D_TreeStandard where ID = :id"), -1002), QStringLiteral("●"));
    EXPECT_EQ(projectText(QStringLiteral("select postfix || '/' || oletype from D_DataResources where ID = :id"), -1002),
              QStringLiteral(".CLL/6"));
    // A volume column the creation doesn't fill keeps -2, as NodeRecordsTest also shows for a bare
    // folder record.
    EXPECT_EQ(projectText(QStringLiteral("select Uid1 from D_TreeStandard where ID = :id"), -1002), QStringLiteral("-2"));
}

// Five tables -1002..-1006 have SortNo 1..5. Inserting after -1004 (SortNo 3) gives the new node 4
// and moves -1005 from 4 to 6 and -1006 from 5 to 7. Rows at or before the target keep their
// numbers, and SortNo 5 is left free.
TEST_F(NodeCreation, TableAfterATableOpensAGap)
{
    addProjectRow(-1001, -1, 4, 1, QStringLiteral("目录"), 0);
    for (int i = 1; i <= 5; ++i)
        addProjectRow(-1001 - i, -1001, 5, i, QStringLiteral("表%1").arg(i));
    addTemplateRow(2, -1, 2, QStringLiteral("模板"), "x");
    // The target is the table itself, with parent -1001, so the new node becomes its sibling with
    // UID -1001 rather than a child of the table.
    const TNodeTarget third = targetFor(-1004, 5, 0, -1001);
    const auto node = server->addCellFileNode2(&third, true, false, -1, QStringLiteral("新"), 2, 5);
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->afterTarget);
    EXPECT_EQ(node->UID, -1001);
    EXPECT_EQ(node->SortNo, 4);
    EXPECT_EQ(sortNoOf(-1002), 1);
    EXPECT_EQ(sortNoOf(-1004), 3);
    EXPECT_EQ(sortNoOf(-1005), 6);
    EXPECT_EQ(sortNoOf(-1006), 7);

    // Appended instead: below the same folder, after the largest SortNo.
    const auto last = server->addCellFileNode2(&third, true, true, -1, QStringLiteral("末"), 2, 5);
    ASSERT_TRUE(last);
    // Appending takes the largest SortNo among the siblings plus one: after the shift that is 7,
    // so the new node gets 8.
    EXPECT_EQ(last->SortNo, 8);
    EXPECT_FALSE(last->afterTarget);
}

// With a null target and the second argument false, the source ID -1001 names an existing project
// table. The copy takes that table's document and all four Uid volume columns, and is placed at
// the top level (UID -1).
TEST_F(NodeCreation, CopyOfAProjectTableTakesItsDocumentAndVolumes)
{
    addProjectRow(-1001, -1, 5, 1, QStringLiteral("原表"));
    addDocumentRow(-1001, "original document");
    // The update touches every tree row, which here is only the source table, so "1234" on the new
    // row can only come from copying.
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("update D_TreeStandard set Uid1 = 1, Uid2 = 2, Uid3 = 3, Uid4 = 4")));
    const auto node = server->addCellFileNode2(nullptr, false, true, -1, QStringLiteral("复制"), -1001, 5);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->UID, -1);
    EXPECT_EQ(projectDocument(node->id), QByteArray("original document"));
    EXPECT_EQ(projectText(QStringLiteral("select Uid1 || Uid2 || Uid3 || Uid4 from D_TreeStandard where ID = :id"), node->id),
              QStringLiteral("1234"));
}

// The tree row, sibling SortNo shifts and the Modified flag must all be as before when the
// document insert fails.
TEST_F(NodeCreation, AFailedInsertCreatesNothingAndSaysSo)
{
    // A document row left behind under the next free ID makes the document insert fail.
    addProjectRow(-1001, -1, 4, 1, QStringLiteral("目录"));
    // -1002 is the ID the new node takes, since the lowest ID in use is -1001.
    addDocumentRow(-1002, "stale");
    addTemplateRow(2, -1, 2, QStringLiteral("模板"), "x");
    const TNodeTarget folder = targetFor(-1001, 4, 0, -1);
    EXPECT_FALSE(server->addCellFileNode2(&folder, true, true, -1, QStringLiteral("新"), 2, 5));
    ASSERT_FALSE(rec.messages().isEmpty());
    // Only the prefix is compared, because more text may follow the server's table-insert error
    // constant.
    EXPECT_TRUE(rec.last().text.startsWith(TNodeServer::kTableInsertError));
    // Only the folder row remains and the stale document is unchanged, so the tree row written
    // before the failing document insert was undone.
    EXPECT_EQ(projectCount(QStringLiteral("D_TreeStandard")), 1);
    EXPECT_EQ(projectDocument(-1002), QByteArray("stale"));
    EXPECT_FALSE(server->Modified);

    // Inserting after a table: the siblings' SortNo shift is undone with the rest.
    addProjectRow(-1003, -1001, 5, 1, QStringLiteral("表1"));
    addProjectRow(-1004, -1001, 5, 2, QStringLiteral("表2"));
    // Clears the earlier stale row. The lowest ID is now -1004, so the next node takes -1005, and
    // a stale row there repeats the collision.
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("delete from D_DataResources")));
    addDocumentRow(-1005, "stale");
    const TNodeTarget table = targetFor(-1003, 5, 0, -1001);
    // Inserting after -1003 with the third argument false would first move -1004 from SortNo 2.
    // Its SortNo still being 2 afterwards shows the shift was rolled back.
    EXPECT_FALSE(server->CloningCellFileNode(&table, true, false, -1, QStringLiteral("克隆"), 2, 5));
    EXPECT_EQ(sortNoOf(-1004), 2);
}

// addUserFenBUFileNode puts a copy of template 32's document under the folder.
// addUserFenxiangFileNode refuses template 33, whose document is empty, and the unknown ID 4711.
// Neither refusal adds a row, so the count stays at the folder plus the one new node.
TEST_F(NodeCreation, SubDivisionTablesNeedATemplateDocument)
{
    addProjectRow(-1001, -1, 105, 1, QStringLiteral("分部"), -1001);
    addTemplateRow(32, -1, 32, QStringLiteral("分部工程"), "summary");
    // QByteArray("") is empty but not null, so the fixture stores an empty blob rather than NULL.
    // The refusal therefore covers an empty document and not only a missing one.
    addTemplateRow(33, -1, 33, QStringLiteral("子分部"), QByteArray(""));
    const TNodeTarget folder = targetFor(-1001, 105, -1001, -1);
    const auto node = server->addUserFenBUFileNode(folder, QStringLiteral("分部记录"), 109, 32);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->UID, -1001);
    EXPECT_EQ(node->PJid, -1001);
    EXPECT_EQ(projectDocument(node->id), QByteArray("summary"));
    EXPECT_FALSE(server->addUserFenxiangFileNode(folder, QStringLiteral("空"), 108, 33));
    EXPECT_FALSE(server->addUserFenxiangFileNode(folder, QStringLiteral("无"), 108, 4711));
    EXPECT_EQ(projectCount(QStringLiteral("D_TreeStandard")), 2);
}

// A linked file's bytes become the node's document. A table target places the node beside the
// table, in its folder, with the table's ModelID. A folder target places it inside that folder.
TEST_F(NodeCreation, LinkedFilesKeepTheirBytesPicturesIncluded)
{
    addProjectRow(-1001, -1, 4, 1, QStringLiteral("目录"), 0, 1);
    addProjectRow(-1002, -1001, 5, 1, QStringLiteral("表"), 0, 2);
    const TNodeTarget table = targetFor(-1002, 5, 0, -1001, 2);
    // The explicit length 9 keeps every byte of the literal, high bytes included, for the exact
    // comparison below.
    const QByteArray picture("\xff\xd8\xff\xe0 jpeg", 9);
    const QString jpg = tmp.write(QStringLiteral("照片.jpg"), picture);
    const auto node = server->addLinkFileNode(&table, jpg, QStringLiteral("照片"), 6);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->UID, -1001); // beside the table, in its folder
    EXPECT_EQ(node->ModelID, 2);
    EXPECT_EQ(projectDocument(node->id), picture);
    // The postfix is the file's extension upper-cased, and the oletype depends on the file kind: 2
    // here and 13 for the PDF below, both unlike a template table's 6.
    EXPECT_EQ(projectText(QStringLiteral("select postfix || '/' || oletype from D_DataResources where ID = :id"), node->id),
              QStringLiteral(".JPG/2"));

    const QString pdf = tmp.write(QStringLiteral("说明.pdf"), "%PDF-1.4");
    const TNodeTarget folder = targetFor(-1001, 4, 0, -1, 1);
    const auto second = server->addLinkFileNode(&folder, pdf, QStringLiteral("说明"), 6);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->UID, -1001);
    EXPECT_EQ(projectText(QStringLiteral("select oletype from D_DataResources where ID = :id"), second->id), QStringLiteral("13"));

    // Cleared so that the single-message check below counts only the missing-file failure.
    rec.clear();
    const QString missing = tmp.file(QStringLiteral("没有.doc"));
    EXPECT_FALSE(server->addLinkFileNode(&folder, missing, QStringLiteral("没有"), 6));
    ASSERT_EQ(rec.messages().size(), 1);
    // The text is compared exactly, including the two spaces and two carriage returns before the
    // path.
    EXPECT_EQ(rec.last().text, QStringLiteral("没找到文件:  \r\r") + missing);
    // A null target is refused here, unlike addFolderNode. The final count of 4 is the two seeded
    // rows plus the two linked files, so neither failure wrote a row.
    EXPECT_FALSE(server->addLinkFileNode(nullptr, pdf, QStringLiteral("无目标"), 6));
    EXPECT_EQ(projectCount(QStringLiteral("D_TreeStandard")), 4);
}

// Folder creation relative to a table, at the top level, with an explicit ModelID, and as a
// sub-division folder that also writes a D_FenBuNode row.
TEST_F(NodeCreation, FoldersAndSubDivisionFolders)
{
    addProjectRow(-1001, -1, 150, 1, QStringLiteral("工程"), -1001);
    addProjectRow(-1002, -1001, 5, 1, QStringLiteral("表"), -1001, 31);
    const TNodeTarget table = targetFor(-1002, 5, -1001, -1001, 31);
    const auto folder = server->addFolderNode(&table, QStringLiteral("资料"), 4);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->UID, -1001); // a sibling of the selected table
    EXPECT_EQ(folder->ModelID, 31);
    // Both columns are expected to hold -1001, which here is both the parent folder and the
    // project ID. Uid2 and Uid3 are not checked.
    EXPECT_EQ(projectText(QStringLiteral("select Uid1 || ',' || Uid4 from D_TreeStandard where ID = :id"), folder->id),
              QStringLiteral("-1001,-1001"));
    const auto top = server->addFolderNode(nullptr, QStringLiteral("顶层"), 4);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->UID, -1);
    // A top-level folder made without a target gets PJid 0.
    EXPECT_EQ(top->PJid, 0);

    const auto second = server->addFolderNode2(&table, QStringLiteral("二"), 4, 99);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->UID, -1001);
    // addFolderNode2 takes the ModelID from its last argument instead of from the table.
    EXPECT_EQ(second->ModelID, 99);

    const TNodeTarget project = targetFor(-1001, 150, -1001, -1);
    // The third number (3) is stored as LeibieID and the second (77) as VID, together with the
    // name. The first argument is not checked here.
    const auto fenbu = server->addFenBuFolderNode(&project, 1, 77, 3, QStringLiteral("地基与基础"), 105);
    ASSERT_TRUE(fenbu);
    EXPECT_EQ(projectText(QStringLiteral("select LeibieID || ',' || VID || ',' || NodeName from D_FenBuNode where ID = :id"), fenbu->id),
              QStringLiteral("3,77,地基与基础"));
    // Each of the four Uid columns is 77, the VID argument. ishide is 1, and both marks are "●".
    EXPECT_EQ(projectText(QStringLiteral("select Uid1 || Uid2 || Uid3 || Uid4 || ishide || shigong_zj || shiji_zj from D_TreeStandard where ID = :id"),
                          fenbu->id),
              QStringLiteral("77777777") + QStringLiteral("1●●"));
}

// With D_FenBuNode dropped the sub-division row can't be written, and the tree row must go with
// it: only the project row remains, a message was shown and Modified stays false.
TEST_F(NodeCreation, SubDivisionFolderNeverStandsWithoutItsRow)
{
    addProjectRow(-1001, -1, 150, 1, QStringLiteral("工程"), -1001);
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("drop table D_FenBuNode")));
    const TNodeTarget project = targetFor(-1001, 150, -1001, -1);
    EXPECT_FALSE(server->addFenBuFolderNode(&project, 0, 1, 1, QStringLiteral("主体结构"), 105));
    EXPECT_EQ(projectCount(QStringLiteral("D_TreeStandard")), 1);
    EXPECT_FALSE(rec.messages().isEmpty());
    EXPECT_FALSE(server->Modified);
}

// addPJFolderNode makes a top-level node whose PJID is its own ID. It copies the items of the
// source project to new IDs shifted past the largest existing ID, and points each copy's UID at
// the copy of its parent. With a null target the source is PJID 0.
TEST_F(NodeCreation, ProjectFolderCopiesTheDefaultItemsPastEveryId)
{
    // Default items (PJID 0), one with a child, and an item of another project.
    addItem(1, -1, 1, QStringLiteral("工程名称"), 0, QStringLiteral("默认"));
    addItem(2, 1, 2, QStringLiteral("子项"), 0);
    addItem(200, -1, 3, QStringLiteral("建设单位"), 0);
    const auto node = server->addPJFolderNode(nullptr, QStringLiteral("工程2"), 150);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->UID, -1);
    EXPECT_EQ(node->PJid, node->id);
    // PJID is also written to the row, not only returned on the node.
    EXPECT_EQ(projectText(QStringLiteral("select PJID from D_TreeStandard where ID = :id"), node->id), QString::number(node->id));
    // Largest ID 200: the offset is 1001 (at least), and NodeType comes along by name.
    EXPECT_EQ(projectCount(QStringLiteral("D_ItemInfo"), QStringLiteral("PJID = :id"), node->id), 3);
    EXPECT_EQ(projectText(QStringLiteral("select NodeName || '/' || Value || '/' || NodeType || '/' || UID from D_ItemInfo where ID = :id"), 1002),
              QStringLiteral("工程名称/默认/1/-1"));
    // Item 2's UID is moved from 1 to 1002, the copy of its parent. F_FILTER and SortNo are copied
    // unchanged.
    EXPECT_EQ(projectText(QStringLiteral("select UID || '/' || NodeType || '/' || F_FILTER || '/' || SortNo from D_ItemInfo where ID = :id"), 1003),
              QStringLiteral("1002/2/Project/2"));
    // Item 200 becomes 1201, so the same offset of 1001 applies to every copied ID.
    EXPECT_EQ(projectCount(QStringLiteral("D_ItemInfo"), QStringLiteral("ID = :id"), 1201), 1);

    // A project folder made from that project copies its items, past the largest ID (5000).
    addItem(5000, -1, 4, QStringLiteral("大"), 4711);
    const TNodeTarget from = targetFor(node->id, 150, node->id, -1);
    const auto copy = server->addPJFolderNode(&from, QStringLiteral("工程3"), 150);
    ASSERT_TRUE(copy);
    EXPECT_EQ(projectCount(QStringLiteral("D_ItemInfo"), QStringLiteral("PJID = :id"), copy->id), 3);
    // Items 1002, 1003 and 1201 reappear shifted by 5400, and the child still points at the copy
    // of its parent.
    EXPECT_EQ(projectText(QStringLiteral("select NodeName from D_ItemInfo where ID = :id"), 1002 + 5400), QStringLiteral("工程名称"));
    EXPECT_EQ(projectText(QStringLiteral("select UID from D_ItemInfo where ID = :id"), 1003 + 5400), QString::number(1002 + 5400));
}

// Library IDs count up from the largest in use: root 1 gives folder 2, then file 3. The file
// node's document is the file read from disk. A missing file gives one message and no row, so the
// count stays at 3.
TEST_F(NodeCreation, TemplateLibraryNodes)
{
    addTemplateRow(1, -1, 1, QStringLiteral("根目录"));
    const TNodeTarget root = targetFor(1, 1, 0, -1);
    const auto folder = server->addCoreFOlderNode(&root, QStringLiteral("新目录"), 1);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->id, 2);
    EXPECT_EQ(folder->UID, 1);
    // Library nodes carry PJid -1, not a project ID.
    EXPECT_EQ(folder->PJid, -1);
    const QString file = tmp.write(QStringLiteral("t.cll"), "cell file");
    const TNodeTarget inFolder = targetFor(2, 1, 0, 1);
    const auto document = server->addCoreFileNode(&inFolder, file, QStringLiteral("新模板"), 2);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->id, 3);
    QByteArray bytes;
    EXPECT_TRUE(server->LoadOLEFromCoreTreeStandardTable(3, &bytes));
    EXPECT_EQ(bytes, QByteArray("cell file"));
    // A missing file: the record's message, and no node.
    EXPECT_FALSE(server->addCoreFileNode(&inFolder, tmp.file(QStringLiteral("no.cll")), QStringLiteral("无"), 2));
    EXPECT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(server->TemplateFileConn.queryInt(QStringLiteral("select count(*) from D_TreeStandard")), 3);
}
