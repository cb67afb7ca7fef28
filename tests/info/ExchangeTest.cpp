// Export and import of one project item's information through the exchange file.
#include "InfoFixture.h"

#include "info/PmlWriter.h"

#include <QFile>
#include <QSet>

namespace lumora::test {
namespace {

class ExchangeTest : public InfoFixture
{
protected:
    // The rows of item 1001 are inserted out of ID order (1403 before 1402), so an export that
    // relies on insert order would show it. The last argument of addItem is SortNo.
    void SetUp() override
    {
        InfoFixture::SetUp();
        // The default set and a project item copied from it.
        addItem(1, -1, 0, QStringLiteral("工程信息"), QString(), 0);
        addItem(2, 1, 0, QStringLiteral("工程信息工程名称"), QString(), 0);
        addItem(3, -1, 0, QStringLiteral("施工单位"), QString(), 1);
        addItem(4, 3, 0, QStringLiteral("施工单位名称"), QString(), 0);
        addItem(1401, -1, 1001, QStringLiteral("工程信息"), QString(), 0);
        addItem(1403, 1401, 1001, QStringLiteral("工程信息层数"), QStringLiteral("18"), 1);
        addItem(1402, 1401, 1001, QStringLiteral("工程信息工程名称"), QStringLiteral("一号楼\n备选\"%"), 0);
        addItem(1404, -1, 1001, QStringLiteral("施工单位"), QString(), 1);
        addItem(1405, 1404, 1001, QStringLiteral("施工单位名称"), QStringLiteral("某建设集团\U00020000"), 0);
        // A row whose full name is not its parent's name followed by its own.
        addItem(1406, 1404, 1001, QStringLiteral("项目经理"), QStringLiteral("张三"), 1);
        // An old learned row: no filter, not exported.
        addItem(1407, 0, 1001, QStringLiteral("旧学习"), QStringLiteral("旧"), 0, QVariant());
    }

    // EXPECT rather than ASSERT, so the path is returned even when the export fails and the
    // caller's checks still run.
    QString exported()
    {
        const QString path = mDir.file(QStringLiteral("基本信息.PML"));
        QString error;
        EXPECT_TRUE(mInfo->exportItem(1001, path, &error)) << error.toStdString();
        return path;
    }

    // rowid is part of each line, so rows that are deleted and inserted again with the same
    // contents still show up as a change.
    QStringList itemDump(int pjid)
    {
        QStringList out;
        for (const InfoRow &r : rowsOf(pjid))
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7").arg(r.rowId).arg(r.ID).arg(r.UID).arg(r.SortNo)
                       .arg(r.NodeName, r.Value, r.F_FILTER);
        return out;
    }

    QString value(const QString &name, int pjid)
    {
        QString v;
        // "<not found>" marks a name for which ProjectItemValue returns false.
        return mInfo->ProjectItemValue(name, pjid, &v) ? v : QStringLiteral("<not found>");
    }
};

TEST_F(ExchangeTest, ExportWritesEveryGroupAndImportBringsTheFullNamesBack)
{
    const QString path = exported();
    const QByteArray bytes = readAll(path);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<I0>"));
    EXPECT_TRUE(bytes.contains("&#x20000;"));
    // The learned row's name, encoded the way the file is, must not appear in the file.
    EXPECT_FALSE(bytes.contains(PmlWriter::encodeGb2312(QStringLiteral("旧学习"))));

    const QStringList defaults = itemDump(0);
    ASSERT_EQ(defaults.size(), 4);
    QString error;
    ASSERT_TRUE(mInfo->importItem(2001, path, &error)) << error.toStdString();

    // ProjectItemValue gives only the first line, while FindInfoValue below returns every line,
    // including the quote and percent sign.
    EXPECT_EQ(value(QStringLiteral("工程信息工程名称"), 2001), QStringLiteral("一号楼"));
    EXPECT_EQ(value(QStringLiteral("工程信息层数"), 2001), QStringLiteral("18"));
    EXPECT_EQ(value(QStringLiteral("施工单位名称"), 2001), QStringLiteral("某建设集团\U00020000"));
    // The name 项目经理 is found by its own name, even though it is not its group name followed by its
    // own.
    EXPECT_EQ(value(QStringLiteral("项目经理"), 2001), QStringLiteral("张三"));
    QStringList lines;
    ASSERT_TRUE(mInfo->FindInfoValue(QStringLiteral("0"), QStringLiteral("工程信息工程名称"), 2001, &lines));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("一号楼"), QStringLiteral("备选\"%")}));

    // Fresh IDs above those of every item, parent links kept, rows of the kind the dialog writes.
    const QList<InfoRow> rows = rowsOf(2001);
    // Item 1001 has seven rows (1401 to 1407). Row 1407 has no filter and is not exported, so six
    // rows come back.
    ASSERT_EQ(rows.size(), 6);
    QSet<int> ids;
    for (const InfoRow &row : rows) {
        // The highest ID over all items is 1407, so every imported ID must be at least 1408. The
        // set size of six shows none of them repeat.
        EXPECT_GE(row.ID, 1408);
        EXPECT_EQ(row.NodeType, 1);
        EXPECT_EQ(row.F_FILTER, QStringLiteral("Project"));
        ids.insert(row.ID);
    }
    EXPECT_EQ(ids.size(), 6);
    for (const InfoRow &row : rows) {
        if (row.NodeName == QStringLiteral("工程信息层数")) {
            const auto parent = std::find_if(rows.begin(), rows.end(), [&](const InfoRow &r) { return r.ID == row.UID; });
            ASSERT_NE(parent, rows.end());
            EXPECT_EQ(parent->NodeName, QStringLiteral("工程信息"));
        }
    }
    // The exporting item and the default set are untouched.
    EXPECT_EQ(value(QStringLiteral("工程信息工程名称"), 1001), QStringLiteral("一号楼"));
    EXPECT_EQ(itemDump(0), defaults);
}

TEST_F(ExchangeTest, ImportReplacesTheGroupsTheFileHoldsAndKeepsTheOthers)
{
    // A file of an older version: one group as the document element.
    const QString path = mDir.write(QStringLiteral("old.PML"),
                                    PmlWriter::encodeGb2312(QStringLiteral(
                                        "<?xml version=\"1.0\" encoding=\"GB2312\"?>"
                                        "<I1 名称=\"工程信息\" 内容=\"\"><I2 名称=\"工程名称\" 内容=\"新楼\"/>"
                                        "<I3 名称=\"建设地点\" 内容=\"某市\"/></I1>")));
    QString error;
    // The file's only group is 工程信息, so importing replaces that group in item 1001. Its name field
    // takes the new value and 建设地点 is added.
    ASSERT_TRUE(mInfo->importItem(1001, path, &error)) << error.toStdString();
    EXPECT_EQ(value(QStringLiteral("工程信息工程名称"), 1001), QStringLiteral("新楼"));
    EXPECT_EQ(value(QStringLiteral("工程信息建设地点"), 1001), QStringLiteral("某市"));
    // The replaced group's old rows are gone with it; other groups stay.
    EXPECT_EQ(value(QStringLiteral("工程信息层数"), 1001), QStringLiteral("<not found>"));
    EXPECT_EQ(value(QStringLiteral("施工单位名称"), 1001), QStringLiteral("某建设集团\U00020000"));
    // The old learned row has UID 0 and belongs to no group, so the import leaves it in place.
    EXPECT_EQ(value(QStringLiteral("旧学习"), 1001), QStringLiteral("旧"));
    // The new group keeps its place among the item's groups.
    const QList<InfoRow> rows = rowsOf(1001);
    for (const InfoRow &row : rows) {
        if (row.NodeName == QStringLiteral("工程信息"))
            EXPECT_EQ(row.SortNo, 0);
    }
}

TEST_F(ExchangeTest, ABadFileChangesNothingAndSaysWhy)
{
    // A snapshot of the whole table: every bad file must leave it unchanged, byte for byte in text
    // form.
    const QStringList before = dump();
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    // Each case is refused for a different reason: bytes that are not XML, a document type
    // declaration, an element without a name, and a document cut short.
    const QList<Case> cases{
        {"not XML", QByteArray("PK\x03\x04 a zip file", 18)},
        {"a DTD", "<!DOCTYPE I1 [<!ENTITY a \"x\">]><I1 \xE5\x90\x8D\xE7\xA7\xB0=\"&a;\"/>"},
        {"an inner element without a name", "<I1 \xE5\x90\x8D\xE7\xA7\xB0=\"a\"><I2/></I1>"},
        {"cut short", "<I0><I1 \xE5\x90\x8D\xE7\xA7\xB0=\"a\"/>"},
    };
    for (const Case &c : cases) {
        const QString path = mDir.write(QStringLiteral("bad.PML"), c.bytes);
        QString error;
        EXPECT_FALSE(mInfo->importItem(1001, path, &error)) << c.what;
        EXPECT_TRUE(error.startsWith(QStringLiteral("导入的文件不是有效的工程基本信息文件: "))) << error.toStdString();
        EXPECT_EQ(dump(), before) << c.what;
    }
    QString error;
    // A missing file is refused as well and changes nothing. No message text is checked here.
    EXPECT_FALSE(mInfo->importItem(1001, mDir.file(QStringLiteral("missing.PML")), &error));
    EXPECT_EQ(dump(), before);
}

TEST_F(ExchangeTest, ADatabaseFailureHalfWayLeavesTheItemAsItWas)
{
    const QString path = exported();
    // A table that refuses one of the file's values, after the old rows were deleted.
    ASSERT_TRUE(mProject.exec(QStringLiteral("ALTER TABLE D_ItemInfo RENAME TO old_info")));
    // The CHECK refuses '张三' only for item 1001. The existing 张三 row is left out of the copy so
    // the new table accepts the current rows. The import can then delete the item's old rows and
    // fail later, when it inserts the file's 张三.
    ASSERT_TRUE(mProject.exec(QStringLiteral(
        "CREATE TABLE D_ItemInfo (ID INTEGER, UID INTEGER, NodeType INTEGER, NodeName TEXT, "
        "Value TEXT CHECK (Value <> '张三' OR PJID <> 1001), F_FILTER TEXT, SortNo INTEGER, PJID INTEGER DEFAULT 0)")));
    ASSERT_TRUE(mProject.exec(QStringLiteral("INSERT INTO D_ItemInfo SELECT ID, UID, NodeType, NodeName, Value, "
                                             "F_FILTER, SortNo, PJID FROM old_info WHERE NOT (PJID = 1001 AND Value = '张三') "
                                             "ORDER BY rowid")));
    const QStringList before = dump();
    QString error;
    EXPECT_FALSE(mInfo->importItem(1001, path, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error in import"))) << error.toStdString();
    // The failure must undo the deletes too: the table matches the snapshot taken before the
    // import.
    EXPECT_EQ(dump(), before);
}

TEST_F(ExchangeTest, ExportReplacesTheOldFileOnlyWhenComplete)
{
    const QString path = mDir.write(QStringLiteral("基本信息.PML"), "old contents");
    // With mProjectOpen false, the connection source returns null, so the export has no project to
    // read and fails. The old file must keep its contents.
    mProjectOpen = false;
    QString error;
    EXPECT_FALSE(mInfo->exportItem(1001, path, &error));
    EXPECT_EQ(readAll(path), QByteArray("old contents"));
    mProjectOpen = true;
    // Once the project is open again, the same path is overwritten with the XML export.
    EXPECT_TRUE(mInfo->exportItem(1001, path, &error)) << error.toStdString();
    EXPECT_TRUE(readAll(path).startsWith("<?xml"));
}

} // namespace
} // namespace lumora::test
