// The node lists, renaming many nodes and renumbering the tables of a folder.
#include "BatchFixture.h"

#include "batch/BatchScope.h"
#include "batch/RenameAll.h"
#include "batch/TableRenumber.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"

namespace lumora::test {
namespace {

using namespace lumora::batch;

// This empty subclass gives these tests their own suite name over the fixture's project.
class BatchNodes : public BatchFixture
{
};

TEST_F(BatchNodes, ScopesListIdsInDisplayOrder)
{
    const BatchScope scope = BatchScope::project(*server);
    // The filter passes only tables, so all twelve come in display order and no folder appears.
    EXPECT_EQ(scope.all(BatchScope::isProjectTable), allTables);
    EXPECT_EQ(scope.subtrees({-2001}, BatchScope::isProjectTable), item2Tables);
    // A root listed twice and a root inside another give each node once.
    EXPECT_EQ(scope.subtrees({-2002, -2103, -2002}, BatchScope::isProjectTable), item2Tables);
    // The siblings include -1103 itself, so the result is the whole folder.
    EXPECT_EQ(scope.siblings(-1103, BatchScope::isProjectTable), item1Tables);
    // Going forward from -1107 excludes it: -1108 first, then into item 2's folder.
    EXPECT_EQ(scope.from(-1107, true, BatchScope::isProjectTable), (QList<int>{-1108} + item2Tables));
    // Going backward from -2101 excludes it and runs through item 1's tables in reverse, from
    // -1108.
    EXPECT_EQ(scope.from(-2101, false, BatchScope::isProjectTable).mid(0, 2), (QList<int>{-1108, -1107}));
    // Folders are never visited.
    EXPECT_FALSE(BatchScope::isProjectTable(4));
    EXPECT_FALSE(BatchScope::isProjectTable(105));
    // Type 2 is the type the runner tests give their template table. It counts for search but not
    // as a project table.
    EXPECT_TRUE(BatchScope::isSearchedTable(2));
    EXPECT_FALSE(BatchScope::isProjectTable(2));
}

TEST_F(BatchNodes, RenameAllNamesAndRefusals)
{
    const QList<RenameAll::Node> nodes{{-2101, 5, QStringLiteral("二号表1")},
                                       {-2102, 5, QStringLiteral("二号表2")},
                                       {-2103, 5, QStringLiteral("二号表3")}};
    struct Case {
        RenameAll::Fields fields;
        // Fields are prefix, base, step, then two more. With 第, 1, 1, 层, 00 the nodes get 第01层,
        // 第02层, 第03层. With step 0 every node gets 表甲.
        QStringList names; // empty entries: not renamed
        QString error;
    } cases[] = {
        {{QStringLiteral("第"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("层"), QStringLiteral("00")},
         {QStringLiteral("第01层"), QStringLiteral("第02层"), QStringLiteral("第03层")}, {}},
        {{QStringLiteral("表"), QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("甲"), QStringLiteral("00")},
         {QStringLiteral("表甲"), QStringLiteral("表甲"), QStringLiteral("表甲")}, {}},
        {{QStringLiteral("二号表"), QStringLiteral("1"), QStringLiteral("1"), {}, QString()},
         {QString(), QString(), QString()}, {}},  // the same names: nothing stored
        {{QStringLiteral("x"), QStringLiteral("1.5"), QStringLiteral("1"), {}, {}}, {}, QStringLiteral("“基数”必须是整数。")},
        {{QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("abc"), {}, {}}, {}, QStringLiteral("“增幅”必须是整数。")},
        {{QStringLiteral("x"), QStringLiteral("1000000000"), QStringLiteral("1"), {}, {}}, {},
         QStringLiteral("“基数”超出范围(-999,999,999 到 999,999,999)。")},
    };
    for (const Case &c : cases) {
        QString error;
        // plan returns a false result, with the message, on a bad field; otherwise it returns only
        // the names that differ.
        const auto planned = RenameAll::plan(nodes, c.fields, &error);
        if (!c.error.isEmpty()) {
            EXPECT_FALSE(planned);
            EXPECT_EQ(error, c.error);
            continue;
        }
        ASSERT_TRUE(planned);
        // The list starts with three empty strings, so a node left out of the plan stays empty.
        QStringList names(3);
        for (const RenameAll::Renamed &r : *planned)
            names[-2101 - r.id] = r.name;
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(BatchNodes, RenameAllStoresNamesAsTypedOrNothing)
{
    const QList<RenameAll::Node> nodes{{-2101, 5, QStringLiteral("二号表1")}, {-2102, 5, QStringLiteral("二号表2")}};
    // The prefix holds quotes and SQL text. It must be stored exactly as typed, so -2102's name is
    // the prefix plus 2 (base 1, step 1).
    RenameAll::Fields fields{QStringLiteral("a'); drop table D_TreeStandard; --\""), QStringLiteral("1"),
                             QStringLiteral("1"), QString(), QString()};
    QString error;
    const auto renamed = RenameAll::apply(*server, false, nodes, fields, &error);
    ASSERT_TRUE(renamed) << error.toStdString();
    EXPECT_EQ(nodeName(-2102), fields.prefix + QStringLiteral("2"));

    // 一 is not an integer, so apply fails and -2101 keeps the name from the first apply.
    fields.base = QStringLiteral("一");
    EXPECT_FALSE(RenameAll::apply(*server, false, nodes, fields, &error));
    EXPECT_EQ(nodeName(-2101), fields.prefix + QStringLiteral("1"));
}

class Renumber : public BatchFixture
{
protected:
    void SetUp() override
    {
        BatchFixture::SetUp();
        // 表1 numbers on both sheets, 表2 by classification code, 表3 has no numbered cell.
        cell::TCell one;
    form(one, QStringLiteral("表1"));
        // Cells noted 顺序码 are numbered: 表1 has E1 on sheet 0 and D2 on sheet 1. 表2 uses a 分类编码
        // cell holding C1-02-007. 表3 has none and adds no row.
        one.SetCellNote(5, 1, 0, QStringLiteral("顺序码"));
        one.SetCellString(5, 1, 0, QStringLiteral("001"));
        one.SetCellNote(4, 2, 1, QStringLiteral("顺序码"));
        putTable(-1101, one);
        cell::TCell two;
    form(two, QStringLiteral("表2"));
        two.SetCellNote(5, 1, 0, QStringLiteral("分类编码"));
        two.SetCellString(5, 1, 0, QStringLiteral("C1-02-007"));
        putTable(-1102, two);
    }
};

TEST_F(Renumber, ReadGenerateAndWriteInOneGo)
{
    QString prefix = QStringLiteral("旧"), error;
    // Read on folder -1002 gives one row per numbered cell. The prefix passed in is replaced by
    // one taken from the classification code.
    auto rows = TableRenumber::read(*server, -1002, &prefix, &error);
    ASSERT_TRUE(rows) << error.toStdString();
    ASSERT_EQ(rows->size(), 3);
    EXPECT_EQ(rows->at(0).name, QStringLiteral("表1"));
    EXPECT_EQ(rows->at(0).oldText, QStringLiteral("001"));
    EXPECT_EQ(rows->at(1).cell, (CellPos{1, 4, 2}));
    EXPECT_EQ(rows->at(2).oldText, QStringLiteral("C1-02-007"));
    // The prefix is 表2's code up to its last dash.
    EXPECT_EQ(prefix, QStringLiteral("C1-02-"));

    TableRenumber::Numbering numbering;
    numbering.prefix = prefix;
    numbering.start = QStringLiteral("10");
    numbering.step = QStringLiteral("2");
    numbering.descending = true;
    // Descending from 10 by 2 gives 10, 8, 6. Each is padded to three digits and prefixed, for
    // example C1-02-010.
    ASSERT_TRUE(TableRenumber::generate(*rows, numbering, &error));
    EXPECT_EQ(rows->at(0).newText, QStringLiteral("C1-02-010"));
    EXPECT_EQ(rows->at(1).newText, QStringLiteral("C1-02-008"));
    EXPECT_EQ(rows->at(2).newText, QStringLiteral("C1-02-006"));

    (*rows)[1].name = QStringLiteral("新表1");  // the last row of 表1 names it
    (*rows)[2].name = QStringLiteral("  ");    // blank keeps the caption
    // write returns the changed table ids in order; 表3 has no row, so it is not among them.
    const auto changed = TableRenumber::write(*server, *rows, &error);
    ASSERT_TRUE(changed) << error.toStdString();
    EXPECT_EQ(*changed, (QList<int>{-1101, -1102}));
    EXPECT_EQ(cellText(-1101, 5, 1, 0), QStringLiteral("C1-02-010"));
    EXPECT_EQ(cellText(-1101, 4, 2, 1), QStringLiteral("C1-02-008"));
    EXPECT_EQ(cellText(-1102, 5, 1, 0), QStringLiteral("C1-02-006"));
    // 表1's name comes from its last row. 表2's blank name leaves its caption as it was.
    EXPECT_EQ(nodeName(-1101), QStringLiteral("新表1"));
    EXPECT_EQ(nodeName(-1102), QStringLiteral("表2"));
}

TEST_F(Renumber, NoChildrenBadFieldsAndAFailedWriteChangeNothing)
{
    QString prefix, error;
    // -1101 is a table with no children, so read refuses it with this message.
    EXPECT_FALSE(TableRenumber::read(*server, -1101, &prefix, &error));
    EXPECT_EQ(error, QStringLiteral("没有找到子目录,请先选择上一级目录再试!"));

    auto rows = TableRenumber::read(*server, -1002, &prefix, &error);
    ASSERT_TRUE(rows);
    TableRenumber::Numbering bad;
    bad.start = QStringLiteral("x");
    EXPECT_FALSE(TableRenumber::generate(*rows, bad, &error));
    // Default numbering has no prefix, so the first row gets 001.
    ASSERT_TRUE(TableRenumber::generate(*rows, TableRenumber::Numbering{}, &error));
    EXPECT_EQ(rows->at(0).newText, QStringLiteral("001"));

    // Another program holds the file's write lock: nothing is stored, no table, no name.
    db::Connection other;
    ASSERT_TRUE(other.open(server->PJFileConn.path(), db::kDatabasePassword));
    // The other connection holds the write lock, so write fails on its first table, 表1. Nothing is
    // stored, not even the rename on 表2's row.
    ASSERT_TRUE(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
    (*rows)[2].name = QStringLiteral("改名");
    EXPECT_FALSE(TableRenumber::write(*server, *rows, &error));
    // The lock is released before cellText and nodeName read the file.
    other.exec(QStringLiteral("ROLLBACK"));
    EXPECT_TRUE(error.contains(QStringLiteral("表1"))) << error.toStdString();
    EXPECT_EQ(cellText(-1101, 5, 1, 0), QStringLiteral("001"));
    EXPECT_EQ(cellText(-1102, 5, 1, 0), QStringLiteral("C1-02-007"));
    EXPECT_EQ(nodeName(-1102), QStringLiteral("表2"));
    EXPECT_EQ(nodeName(-1101), QStringLiteral("表1"));
}

} // namespace
} // namespace lumora::test
