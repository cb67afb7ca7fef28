#include "DbFixtures.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectSchema.h"
#include "store/TreeReader.h"
#include "store/TreeRules.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace lumora;
using namespace lumora::test;
using namespace lumora::store;
using db::Connection;

namespace {

// A project file with the given nodes (ID, UID, SortNo), opened.
struct Project {
    TempDir dir;
    Connection c;
    explicit Project(const QList<std::array<int, 3>> &nodes)
    {
        const QString path = dir.file(QStringLiteral("p.PST"));
        EXPECT_TRUE(makeProjectFile(path));
        EXPECT_TRUE(c.open(path, db::kDatabasePassword));
        for (const auto &n : nodes)
            insertNode(c, n[0], n[1], 4, n[2], QStringLiteral("n%1").arg(n[0]));
    }
    QList<int> sortNos(int parent)
    {
        QList<int> out;
        db::Statement s = c.prepare(QStringLiteral(
            "select SortNo from D_TreeStandard where UID = :p order by ID desc"));
        s.bindInt(QStringLiteral("p"), parent);
        while (s.next())
            out << int(s.integer(0));
        return out;
    }
};

} // namespace

TEST(TreeRules, NewIds)
{
    const struct {
        QList<std::array<int, 3>> nodes;
        int project;  // next project ID
        int library;  // next template ID, the same table read as a library
    } cases[] = {
        {{}, -1001, 1},
        {{{-5, -1, 1}}, -1001, -4},
        {{{-1001, -1, 1}}, -1002, -1000},
        {{{-1000, -1, 1}}, -1001, -999},
        {{{-999, -1, 1}}, -1001, -998},
        {{{-1200, -1, 1}, {7, -1, 2}}, -1201, 8},
        {{{41, -1, 1}, {12, 41, 1}}, -1001, 42},
        {{{std::numeric_limits<int>::max() - 1, -1, 1}}, -1001, std::numeric_limits<int>::max()},
    };
    for (const auto &k : cases) {
        Project p(k.nodes);
        const auto project = TreeRules::nextProjectNodeId(p.c);
        ASSERT_TRUE(project.has_value());
        EXPECT_EQ(*project, k.project) << k.nodes.size();
        const auto library = TreeRules::nextTemplateNodeId(p.c);
        ASSERT_TRUE(library.has_value());
        EXPECT_EQ(*library, k.library) << k.nodes.size();
    }

    // At the ends of the range there is no next ID, rather than a wrapped one.
    Project full({{std::numeric_limits<int>::min(), -1, 1}, {std::numeric_limits<int>::max(), -1, 1}});
    QString error;
    EXPECT_FALSE(TreeRules::nextProjectNodeId(full.c, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(TreeRules::nextTemplateNodeId(full.c).has_value());

    // A closed connection or a file without the table gives no ID either.
    Connection closed;
    EXPECT_FALSE(TreeRules::nextProjectNodeId(closed, &error).has_value());
    TempDir dir;
    const QString other = dir.file(QStringLiteral("o.db"));
    ASSERT_TRUE(makeDatabase(other, kTestKey, {QStringLiteral("create table T (x)")}));
    Connection o;
    ASSERT_TRUE(o.open(other, kTestKey));
    EXPECT_FALSE(TreeRules::nextTemplateNodeId(o, &error).has_value());
}

TEST(TreeRules, AppendAndInsertSortNumbers)
{
    // Children -1001..-1005 of -1 with SortNo 1..5 (and -2000 with 9), and children of -2000
    // that must not move. Listed by ID, newest last.
    Project p({{-1001, -1, 1}, {-1002, -1, 2}, {-1003, -1, 3}, {-1004, -1, 4}, {-1005, -1, 5},
               {-2000, -1, 9}, {-2001, -2000, 4}, {-2002, -2000, 5}});
    const QString tree = tbl::D_TreeStandard;

    EXPECT_EQ(TreeRules::appendSortNo(p.c, tree, -1005), 1); // no children yet
    EXPECT_EQ(TreeRules::appendSortNo(p.c, tree, -2000), 6);
    EXPECT_EQ(TreeRules::appendSortNo(p.c, tree, -1), 10);

    // Insert after SortNo 3 among 1..5: 1, 2, 3, the new node 4, the old 4 and 5 as 6 and 7.
    const auto s = TreeRules::insertAfterSortNo(p.c, tree, -1, 3);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(*s, 4);
    ASSERT_TRUE(insertNode(p.c, -1006, -1, 4, *s, QStringLiteral("new")));
    EXPECT_EQ(p.sortNos(-1), (QList<int>{1, 2, 3, 6, 7, 4, 11}));
    EXPECT_EQ(p.sortNos(-2000), (QList<int>{4, 5}));

    // After the last sibling nothing moves.
    EXPECT_EQ(TreeRules::insertAfterSortNo(p.c, tree, -2000, 5), 6);
    EXPECT_EQ(p.sortNos(-2000), (QList<int>{4, 5}));
    EXPECT_FALSE(TreeRules::insertAfterSortNo(p.c, tree, -2000,
                                              std::numeric_limits<int>::max())
                     .has_value());
    EXPECT_FALSE(TreeRules::appendSortNo(p.c, QStringLiteral("NoSuchTable"), -1).has_value());

    // The pure rules.
    EXPECT_EQ(TreeRules::projectIdBelow(0), -1001);
    EXPECT_EQ(TreeRules::projectIdBelow(-5000), -5001);
    EXPECT_EQ(TreeRules::templateIdAbove(0), 1);
    EXPECT_EQ(TreeRules::sortNoAfter(0), 1);
}

// Parents come before their children in both passes; hidden rows are left out.
TEST(TreeReader, ProjectTreeInTwoPasses)
{
    // Template rows (ID >= 0): 10 root, 20 and 21 below 10 (out of SortNo order by ID), 30
    // below 21. Project rows: -1001 below 20, -1002 below -1001, -1003 below 10 (SortNo 1),
    // -1004 hidden, -1005 with ishide NULL (not shown, as a root without it would vanish).
    Project p({});
    insertNode(p.c, 10, -1, 150, 1, QStringLiteral("工程"));
    insertNode(p.c, 21, 10, 4, 1, QStringLiteral("b"));
    insertNode(p.c, 20, 10, 4, 2, QStringLiteral("a"));
    insertNode(p.c, 30, 21, 5, 1, QStringLiteral("t"));
    insertNode(p.c, -1001, 20, 4, 1, QStringLiteral("u1"));
    insertNode(p.c, -1002, -1001, 5, 1, QStringLiteral("u2"));
    insertNode(p.c, -1003, 10, 5, 3, QStringLiteral("u3"));
    insertNode(p.c, -1004, 10, 5, 4, QStringLiteral("hidden"), 1);
    insertNode(p.c, -1005, 10, 5, 5, QStringLiteral("null"));
    ASSERT_TRUE(p.c.exec(QStringLiteral("update D_TreeStandard set ishide = NULL where ID = -1005")));

    QList<TreeRow> rows;
    QString error;
    ASSERT_TRUE(TreeReader::readProjectTree(p.c, &rows, &error)) << error.toStdString();
    QList<int> ids;
    for (const TreeRow &r : rows)
        ids << r.ID;
    EXPECT_EQ(ids, (QList<int>{10, 21, 20, 30, -1001, -1003, -1002}));
    QSet<int> seen;
    for (const TreeRow &r : rows) {
        EXPECT_TRUE(r.UID == -1 || seen.contains(r.UID)) << r.ID;
        seen.insert(r.ID);
    }
    EXPECT_EQ(rows.first().NodeName, QStringLiteral("工程"));
    EXPECT_EQ(rows.first().NodeType, 150);
    EXPECT_EQ(rows.first().Uid1, -2); // column default
}

TEST(TreeReader, TemplateTreeAndForeignValues)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("core.mdb"));
    ASSERT_TRUE(ProjectSchema::createFile(path, ProjectSchema::Kind::TemplateLibrary));
    Connection c;
    ASSERT_TRUE(c.open(path, db::kDatabasePassword));
    for (const auto &n : QList<std::array<int, 4>>{{3, 1, 2, 2}, {1, -1, 1, 1}, {2, 1, 1, 2},
                                                  {4, -1, 2, 1}}) {
        ASSERT_TRUE(c.exec(QStringLiteral("insert into D_TreeStandard (ID, UID, SortNo, NodeType) "
                                          "values (:id, :uid, :s, :t)"),
                           {{"id", n[0]}, {"uid", n[1]}, {"s", n[2]}, {"t", n[3]}}));
    }
    // Values no program of ours writes: numbers beyond 32 bits, a blob for a name.
    ASSERT_TRUE(c.exec(QStringLiteral("insert into D_TreeStandard (ID, UID, SortNo, NodeType, "
                                      "NodeName) values (5, 1, 8589934592, -8589934592, "
                                      "x'ff00fe')")));
    QList<TreeRow> rows;
    ASSERT_TRUE(TreeReader::readTemplateTree(c, &rows));
    QList<int> ids;
    for (const TreeRow &r : rows)
        ids << r.ID;
    EXPECT_EQ(ids, (QList<int>{1, 4, 2, 3, 5}));
    EXPECT_EQ(rows[0].ishide, 0);
    EXPECT_EQ(rows[0].PJID, 0);
    const TreeRow &odd = rows.last();
    EXPECT_EQ(odd.UID, 1);
    EXPECT_EQ(odd.SortNo, std::numeric_limits<int>::max());
    EXPECT_EQ(odd.NodeType, std::numeric_limits<int>::min());

    // Text or a real number where a number of the tree belongs is refused, never read as 0.
    for (const char *value : {"'abc'", "2.5", "'7'"}) {
        ASSERT_TRUE(c.exec(QStringLiteral("update D_TreeStandard set UID = %1 where ID = 5")
                               .arg(QString::fromLatin1(value))));
        QString refused;
        const bool read = TreeReader::readTemplateTree(c, &rows, &refused);
        // '7' in an INTEGER column is stored as the integer 7: that one is fine.
        EXPECT_EQ(read, QByteArray(value) == "'7'") << value;
        if (!read)
            EXPECT_TRUE(refused.contains(QStringLiteral("UID"))) << refused.toStdString();
    }

    // A project read on a library (no ishide column) fails with a reason rather than guessing.
    QString error;
    EXPECT_FALSE(TreeReader::readProjectTree(c, &rows, &error));
    EXPECT_FALSE(error.isEmpty());
}
