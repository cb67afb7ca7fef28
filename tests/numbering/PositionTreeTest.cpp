/*
 * Tests how position trees are built from rows that may break the tree rules, how full names and
 * axis numbers are formed, how a tree is stored to and loaded from a project database, and how the
 * numbering catalogue is read. Tree tests compare a tree as a flat string made by shape(). The
 * StoredPositions fixture creates a new project file in a temporary folder and opens it before
 * each test. Its names() reads D_BuWeiInfo back as "ID/UID/SortNo/NodeName" strings, so the stored
 * state can be compared before and after a store.
 */
#include "numbering/NumberingCatalogue.h"
#include "numbering/PositionTree.h"
#include "numbering/TAxisServer.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Statement.h"
#include "store/ProjectSchema.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

using store::ProjectSchema;

// name(child, child …) in display order.
QString shape(const QList<PositionNode> &nodes)
{
    // Recursive: a node with children is written as name(children), siblings are joined by commas.
    // For example a root 部位设置 with one child 第1层 gives "部位设置(第1层)". An empty list gives an empty
    // string, which the "no rows" case expects.
    QStringList parts;
    for (const PositionNode &n : nodes)
        parts << (n.children.isEmpty() ? n.name : n.name + QLatin1Char('(') + shape(n.children) + QLatin1Char(')'));
    return parts.join(QLatin1Char(','));
}

PositionRow row(int id, int uid, const char *name, int type)
{
    // Fields go in the order id, uid, name, type, and the name is read as UTF-8 so the Chinese
    // literals survive.
    return PositionRow{id, uid, QString::fromUtf8(name), type};
}

TEST(PositionTree, BuildsWhatDamagedRowsAllow)
{
    // Each case gives the rows, the expected shape() string and how many problems build() must
    // report.
    struct Case {
        const char *what;
        QList<PositionRow> rows;
        const char *expected;
        int problems;
    };
    // The root row has uid -1. Each damaged case breaks one rule and expects exactly one problem.
    const QList<Case> cases = {
        {"sound", {row(0, -1, "部位设置", 0), row(1, 0, "第1层", 1), row(2, 1, "1区", 2), row(3, 0, "第2层", 1)},
         "部位设置(第1层(1区),第2层)", 0},
        {"missing parent: under the root",
         {row(0, -1, "部位设置", 0), row(1, 0, "第1层", 1), row(5, 77, "孤立", 2)}, "部位设置(第1层,孤立)", 1},
        {"own parent", {row(0, -1, "部位设置", 0), row(4, 4, "自环", 1)}, "部位设置(自环)", 1},
        {"loop of two",
         {row(0, -1, "部位设置", 0), row(1, 2, "甲", 1), row(2, 1, "乙", 1)}, "部位设置(甲(乙))", 1},
        {"repeated ID: children go to the first",
         {row(0, -1, "部位设置", 0), row(1, 0, "第1层", 1), row(1, 0, "第1层副本", 1), row(2, 1, "1区", 2)},
         "部位设置(第1层(1区),第1层副本)", 1},
        {"only a loop, no root", {row(1, 2, "甲", 1), row(2, 1, "乙", 1)}, "甲(乙)", 1},
        {"no rows", {}, "", 0},
    };
    for (const Case &c : cases) {
        QStringList problems;
        const QList<PositionNode> roots = PositionTree::build(c.rows, &problems);
        EXPECT_EQ(shape(roots), QString::fromUtf8(c.expected)) << c.what;
        EXPECT_EQ(problems.size(), c.problems) << c.what;
        // What was loaded always stores as a sound tree: parents before children, IDs 0 … n-1.
        const QList<PositionRow> stored = PositionTree::rowsOf(roots);
        // IDs must come out as 0 … n-1, and each uid must be below its row's own index, so every
        // parent is written before its children. The root's uid of -1 passes at index 0.
        for (int i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored.at(i).id, i) << c.what;
            EXPECT_LT(stored.at(i).uid, i) << c.what;
        }
    }
}

TEST(PositionTree, FullNameLeavesOutTheTopNode)
{
    // fullName drops the first name and joins the rest with no separator. A list holding only the
    // top node gives an empty string.
    EXPECT_EQ(PositionTree::fullName({QStringLiteral("部位设置"), QStringLiteral("第1层"), QStringLiteral("1区"),
                                      QStringLiteral("梁")}),
              QStringLiteral("第1层1区梁"));
    EXPECT_EQ(PositionTree::fullName({QStringLiteral("部位设置")}), QString());
}

TEST(PositionTree, ConvertsAxisNumbersAndDashes)
{
    QString error;
    // convertName relies on the special-character table loaded here; if the table does not load,
    // ASSERT ends the test.
    ASSERT_TRUE(TAxisServer::instance().load(QStringLiteral(LUMORA_STAGE_DIR "/Fonts/特殊字符.Txt"), &error))
        << error.toStdString();
    const struct {
        const char *typed;
        QString expected;
    } cases[] = {
        {"1-2[3]轴", QStringLiteral("1～2③轴")},
        {"[7]", QStringLiteral("⑦")},
        {"[b]", QStringLiteral("Ⓑ")},
        {"[B]", QStringLiteral("Ⓑ")},
        {"[M]", QStringLiteral("Ⓜ")}, // letters in alphabetical order: M, not N
        {"[101]", QStringLiteral("[101]")},
        {"[0]", QStringLiteral("[0]")},
        {"3-4轴", QStringLiteral("3～4轴")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PositionTree::convertName(QString::fromUtf8(c.typed), true, true), c.expected) << c.typed;
    // With both flags false the typed text comes back unchanged.
    EXPECT_EQ(PositionTree::convertName(QStringLiteral("1-2[3]"), false, false), QStringLiteral("1-2[3]"));
}

class StoredPositions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets its own file. tmp is declared before c, so c is destroyed, closing the
        // file, before the folder is removed.
        const QString file = tmp.file(QStringLiteral("p.PST"));
        ASSERT_TRUE(ProjectSchema::createFile(file, ProjectSchema::Kind::Project));
        ASSERT_TRUE(c.open(file, db::kDatabasePassword));
    }
    QStringList names()
    {
        QStringList out;
        db::Statement q = c.prepare(QStringLiteral("select ID, UID, SortNo, NodeName from D_BuWeiInfo order by ID"));
        while (q.next())
            out << QStringLiteral("%1/%2/%3/%4").arg(q.integer(0)).arg(q.integer(1)).arg(q.integer(2)).arg(q.text(3));
        return out;
    }
    test::TempDir tmp;
    db::Connection c;
};

TEST_F(StoredPositions, StoresAllOrNothing)
{
    // The name holds quotes and SQL text; the test expects it back verbatim from names().
    const QString quoted = QStringLiteral("第\"1\"层'; drop table D_BuWeiInfo; --");
    QList<PositionNode> roots{{QStringLiteral("部位设置"), 0, {{quoted, 1, {{QStringLiteral("1区"), 2, {}}}}}}};
    QString error;
    ASSERT_TRUE(PositionTree::store(c, roots, &error)) << error.toStdString();
    const QStringList first = names();
    EXPECT_EQ(first, (QStringList{QStringLiteral("0/-1/0/部位设置"), QStringLiteral("1/0/1/") + quoted,
                                  QStringLiteral("2/1/2/1区")}));
    QList<PositionNode> loaded;
    ASSERT_TRUE(PositionTree::load(c, &loaded, &error));
    EXPECT_EQ(shape(loaded), shape(roots));

    // A row that cannot be written leaves the stored tree as it was.
    ASSERT_TRUE(c.exec(QStringLiteral("create unique index one_name on D_BuWeiInfo (NodeName)")));
    // This second "1区" clashes with the existing one under the unique NodeName index, so the store
    // fails partway through. The check below expects every row unchanged.
    roots.first().children.append({QStringLiteral("1区"), 1, {}});
    EXPECT_FALSE(PositionTree::store(c, roots, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(names(), first);
}

TEST_F(StoredPositions, CatalogueListsLastRowFirst)
{
    ASSERT_TRUE(c.exec(QStringLiteral("create table T_BianHao (ID integer, UID integer, VID integer, NodeName text, "
                                      "NodeType integer)")));
    // Before any rows are inserted, the lookup gives an empty list.
    EXPECT_TRUE(NumberingCatalogue::children(c, -300).isEmpty());
    // Only the rows with uid -300 are children of -300. The row with uid -337 is left out, and the
    // one with uid 3 counts only under ID 3.
    for (const auto &[id, uid, name] : {std::tuple{3, -300, "01地基与基础"}, std::tuple{2, -300, "02主体结构"},
                                        std::tuple{1, 3, "0101土方"}, std::tuple{5, -337, "C"}})
        ASSERT_TRUE(c.exec(QStringLiteral("insert into T_BianHao values (:id, :uid, 7, :name, 3)"),
                           {{"id", id}, {"uid", uid}, {"name", QString::fromUtf8(name)}}));
    const QList<TItemDate> works = NumberingCatalogue::children(c, -300);
    ASSERT_EQ(works.size(), 2);
    EXPECT_EQ(works.at(0).Name, QStringLiteral("01地基与基础"));
    EXPECT_EQ(works.at(0).ID, 3);
    EXPECT_EQ(works.at(0).vid, 7);
    EXPECT_EQ(NumberingCatalogue::children(c, 3).size(), 1);
    EXPECT_EQ(NumberingCatalogue::categoryCode(QStringLiteral("C1 施工管理文件")), QStringLiteral("C1"));
    // A connection that was never opened gives an empty list rather than a failure.
    db::Connection closed;
    EXPECT_TRUE(NumberingCatalogue::children(closed, -300).isEmpty());
}

} // namespace
} // namespace lumora
