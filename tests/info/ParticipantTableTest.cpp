// The participant lists: loading a discipline, storing it back (what is kept, what is never
// touched, failures that change nothing) and writing a chosen row into a sheet.
#include "InfoFixture.h"

#include "cell/TCell.h"
#include "info/ParticipantTable.h"

namespace lumora::test {
namespace {

// Four subcontractor rows are seeded, with IDs 5, 7, 9 and 11. IDs 5 and 7 are electrical on item
// 0, 9 is the other discipline on item 0, and 11 is electrical on item 1001. Only the first row
// names people, and only it has the mark "no".
class ParticipantTableTest : public InfoFixture
{
protected:
    void SetUp() override
    {
        InfoFixture::SetUp();
        addSubcontractor(5, QStringLiteral("电气"), 0, QStringLiteral("电气甲"), QStringLiteral("张"),
                         QStringLiteral("李"), QStringLiteral("王"), QStringLiteral("no"));
        addSubcontractor(7, QStringLiteral("电气"), 0, QStringLiteral("电气乙"), QString(), QString(), QString(),
                         QStringLiteral("yes"));
        addSubcontractor(9, QStringLiteral("给排水"), 0, QStringLiteral("水务"), QString(), QString(), QString(),
                         QStringLiteral("yes"));
        addSubcontractor(11, QStringLiteral("电气"), 1001, QStringLiteral("一号楼电气"), QString(), QString(),
                         QString(), QStringLiteral("yes"));
    }

    // Flattens every row of a table, ordered by ID, into one pipe-joined string. Whole-table
    // snapshots taken before and after a store can then be compared as plain string lists.
    QStringList stored(const QString &table = QStringLiteral("D_ItemInfoSub"))
    {
        QStringList rows;
        db::Statement s = mProject.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table));
        while (s.next()) {
            QStringList fields;
            for (int i = 0; i < s.columnCount(); ++i)
                fields << s.text(i);
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }

    // The table is built on the fixture's connections. The tests set mProjectOpen to false to make
    // load and store fail.
    ParticipantTable mTable{mConnections};
};

// Electrical rows of item 0 are IDs 5 and 7. Each row is laid out as ID, name, three people, then
// the mark. ID 11 belongs to item 1001 and ID 9 to another discipline, so neither appears. Crews
// have no stored rows, so load returns one blank row carrying the mark "yes".
TEST_F(ParticipantTableTest, LoadsOneDisciplineOfOneItemOrOneBlankDefaultRow)
{
    QList<QStringList> rows;
    QString error;
    ASSERT_TRUE(mTable.load(ParticipantTable::Subcontractors, QStringLiteral("电气"), 0, &rows, &error));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0), (QStringList{QStringLiteral("5"), QStringLiteral("电气甲"), QStringLiteral("张"),
                                       QStringLiteral("李"), QStringLiteral("王"), QStringLiteral("no")}));
    EXPECT_EQ(rows.at(1).last(), QStringLiteral("yes"));

    ASSERT_TRUE(mTable.load(ParticipantTable::Crews, QStringLiteral("电气"), 0, &rows, &error));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0), (QStringList{QString(), QString(), QString(), QStringLiteral("yes")}));

    // rows still holds the crew default row here. The failed load must leave it empty rather than
    // keep that stale content.
    mProjectOpen = false;
    EXPECT_FALSE(mTable.load(ParticipantTable::Subcontractors, QStringLiteral("电气"), 0, &rows, &error));
    EXPECT_TRUE(rows.isEmpty());
}

// The stored row 5 is rewritten with a quote, a percent sign and an apostrophe in its manager
// field. The second row has only blanks and a mark, so it is dropped. The third is new and holds a
// character beyond the BMP. Row 7 is not passed in.
TEST_F(ParticipantTableTest, StoringKeepsRowsWithDataAndTouchesNothingElse)
{
    const QStringList before = stored();
    QList<QStringList> rows{
        {QStringLiteral("5"), QStringLiteral("新电气"), QStringLiteral("经理\"%'"), QString(), QString(),
         QStringLiteral("no")},
        // Only the mark: not worth a row, whatever the mark says.
        {QString(), QString(), QStringLiteral("  "), QString(), QString(), QStringLiteral("yes")},
        {QString(), QString(), QString(), QString(), QStringLiteral("\U00020000技术"), QStringLiteral("yes")},
    };
    QString error;
    ASSERT_TRUE(mTable.store(ParticipantTable::Subcontractors, QStringLiteral("电气"), 0, &rows, &error))
        << error.toStdString();
    // IDs are written back into rows. Even the existing row 5 comes back as 12, and the new row as
    // 13, both following the largest stored ID 11. The discipline's rows are therefore deleted and
    // inserted again, not updated. The dropped row gets no ID.
    EXPECT_EQ(rows.at(0).at(0), QStringLiteral("12"));
    EXPECT_EQ(rows.at(1).at(0), QString());
    EXPECT_EQ(rows.at(2).at(0), QStringLiteral("13"));
    const QStringList after = stored();
    // The other discipline and the other item as they were.
    EXPECT_TRUE(after.contains(before.at(2)));
    EXPECT_TRUE(after.contains(before.at(3)));
    // Rows 5 and 7 are gone and 9 and 11 are untouched. Rows 12 and 13 are added, which makes
    // four.
    EXPECT_EQ(after.size(), 4);

    // The default value is read through a full marker key. The fifth column of the stored row is
    // what the technical-lead key returns, character beyond the BMP included. The other
    // discipline's unit name still reads as seeded.
    QString value;
    EXPECT_TRUE(mInfo->DefaultSubcontractorValue(QStringLiteral("不同专业信息设置电气分包技术负责人"), 0, &value));
    EXPECT_EQ(value, QStringLiteral("\U00020000技术"));
    EXPECT_TRUE(mInfo->DefaultSubcontractorValue(QStringLiteral("不同专业信息设置给排水分包单位"), 0, &value));
    EXPECT_EQ(value, QStringLiteral("水务"));

    // A fresh load sees the two kept rows. The manager text with quote, percent and apostrophe
    // comes back exactly as written.
    QList<QStringList> back;
    ASSERT_TRUE(mTable.load(ParticipantTable::Subcontractors, QStringLiteral("电气"), 0, &back, &error));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.at(0).at(2), QStringLiteral("经理\"%'"));
}

TEST_F(ParticipantTableTest, AFailedStoreChangesNothing)
{
    const QStringList before = stored();
    QList<QStringList> rows{{QString(), QStringLiteral("甲"), QString(), QString(), QString(), QStringLiteral("yes")}};
    QString error;
    // With the project closed, store fails before touching anything, and the error starts with the
    // save prefix.
    mProjectOpen = false;
    EXPECT_FALSE(mTable.store(ParticipantTable::Subcontractors, QStringLiteral("电气"), 0, &rows, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error in save")));
    mProjectOpen = true;

    // The insert fails after the delete ran: the delete is undone with it.
    ASSERT_TRUE(mProject.exec(QStringLiteral("ALTER TABLE D_ItemInfoSub RENAME COLUMN JSFJR TO JSFJR_OLD")))
        << mProject.lastError().toStdString();
    // The renamed column makes the insert fail after the delete. The snapshot must equal the one
    // taken at the start. The row's ID must also stay empty, so nothing is written back into rows
    // on failure.
    EXPECT_FALSE(mTable.store(ParticipantTable::Subcontractors, QStringLiteral("电气"), 0, &rows, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error in save"))) << error.toStdString();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(rows.at(0).at(0), QString());
}

TEST_F(ParticipantTableTest, WritesOnlyTheChosenDisciplineIntoTheCurrentSheet)
{
    // Sheet 0 has 6 columns and 4 rows, and sheet 1 has 3 by 3. A cell note holds the key that
    // decides what a cell receives.
    cell::TCell cell;
    cell.SetCols(6, 0);
    cell.SetRows(4, 0);
    cell.InsertSheet(1, 1);
    cell.SetCols(3, 1);
    cell.SetRows(3, 1);
    const struct {
        int col, row;
        QString note;
    } notes[] = {
        {1, 1, QStringLiteral("不同专业信息设置电气分包单位")},
        {2, 1, QStringLiteral("不同专业信息设置电气分包项目经理")},
        {3, 1, QStringLiteral(" 不同专业信息设置电气分包单位负责人 ")},
        {4, 1, QStringLiteral("电气分包技术负责人不同专业信息设置")},
        {1, 2, QStringLiteral("不同专业信息设置给排水分包单位")},
        {2, 2, QStringLiteral("不同专业信息设置电气施工班组长")},
        {3, 2, QStringLiteral("施工单位名称")},
        // The last column and row of the sheet (column and row 0 are the labels).
        {5, 3, QStringLiteral("不同专业信息设置电气分包单位")},
    };
    // Keys with the marker first match, and so does one padded with spaces. The one with the
    // marker placed after the label also matches. The other discipline, a crew key and an
    // unrelated note do not. Sheet 1 carries a matching note but is not the current sheet.
    for (const auto &note : notes)
        cell.SetCellNote(note.col, note.row, 0, note.note);
    cell.SetCellNote(1, 1, 1, QStringLiteral("不同专业信息设置电气分包单位"));
    cell.SetCurSheet(0);
    // Undo history is cleared, so any undo step seen later can only come from writeIntoSheet.
    cell.DiscardUndo();

    // Row layout is ID, unit name, manager, head, technical lead, then the mark. The ID and the
    // mark are never written into cells.
    const QStringList row{QStringLiteral("12"), QStringLiteral("电气公司"), QStringLiteral("经理"),
                          QStringLiteral("负责人"), QStringLiteral("技术"), QStringLiteral("yes")};
    // A read-only workbook gets nothing: the return value is 0 and no undo step is recorded.
    cell.WorkbookReadonly = true;
    EXPECT_EQ(ParticipantTable::writeIntoSheet(cell, ParticipantTable::Subcontractors, QStringLiteral("电气"), row), 0);
    EXPECT_FALSE(cell.CanUndo());
    cell.WorkbookReadonly = false;

    // The return value counts filled cells: (1,1), (2,1), (3,1) and (4,1), plus the last cell
    // (5,3), makes 5.
    EXPECT_EQ(ParticipantTable::writeIntoSheet(cell, ParticipantTable::Subcontractors, QStringLiteral("电气"), row), 5);
    EXPECT_EQ(cell.GetCellString(1, 1, 0), QStringLiteral("电气公司"));
    EXPECT_EQ(cell.GetCellString(5, 3, 0), QStringLiteral("电气公司"));
    EXPECT_EQ(cell.GetCellString(2, 1, 0), QStringLiteral("经理"));
    EXPECT_EQ(cell.GetCellString(3, 1, 0), QStringLiteral("负责人"));
    EXPECT_EQ(cell.GetCellString(4, 1, 0), QStringLiteral("技术"));
    EXPECT_EQ(cell.GetCellString(1, 2, 0), QString());
    EXPECT_EQ(cell.GetCellString(2, 2, 0), QString());
    EXPECT_EQ(cell.GetCellString(1, 1, 1), QString());
    // One undo step takes all of it back.
    cell.Undo();
    EXPECT_EQ(cell.GetCellString(1, 1, 0), QString());
    EXPECT_EQ(cell.GetCellString(4, 1, 0), QString());

    const QStringList crew{QString(), QStringLiteral("班组长"), QStringLiteral("工长"), QStringLiteral("no")};
    // A crew row is ID, two people, then the mark. Only (2,2) holds the electrical crew key, so
    // one cell is filled, with the second field.
    EXPECT_EQ(ParticipantTable::writeIntoSheet(cell, ParticipantTable::Crews, QStringLiteral("电气"), crew), 1);
    EXPECT_EQ(cell.GetCellString(2, 2, 0), QStringLiteral("班组长"));
}

} // namespace
} // namespace lumora::test
