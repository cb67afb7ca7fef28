/*
 * Tests that TBuildTV turns rows of a tree table into QTreeWidget items, and that
 * TTemplateFileInfo finds template libraries and fills a menu from them. Each tree test writes
 * rows into a fresh SQLite file, has the builder read them with one or two select statements, and
 * compares an indented text dump of the widget against the expected shape. Where the builder is
 * called twice on one widget, the second pass attaches its rows to items made by the first. The
 * single-statement project build is checked against that two-pass build.
 */
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectSchema.h"
#include "store/TTemplateFileInfo.h"
#include "store/ui/TBuildTV.h"
#include "store/ui/TTreeNode.h"
#include "store/ui/TemplateMenu.h"
#include "platform/MessageRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace lumora;

namespace {

// Rows (ID, UID, NodeType, SortNo, NodeName) in a bare tree table.
void makeTree(db::Connection &c, const QList<std::tuple<int, int, int, int, const char *>> &rows)
{
    // The table has no ModelID column, and ishide defaults to 0, so the rows given here never need
    // to set it.
    ASSERT_TRUE(c.exec(QStringLiteral("create table T (ID integer, UID integer, NodeType integer, "
                                      "SortNo integer, NodeName text, ishide integer default 0)")));
    // A fatal assertion in this void helper returns only from the helper, so the calling test goes
    // on after a failed insert. Each tuple is unpacked in the column order of the insert.
    for (const auto &[id, uid, type, sort, name] : rows)
        ASSERT_TRUE(c.exec(QStringLiteral("insert into T (ID, UID, NodeType, SortNo, NodeName) "
                                          "values (:i, :u, :t, :s, :n)"),
                           {{"i", id}, {"u", uid}, {"t", type}, {"s", sort}, {"n", QString::fromUtf8(name)}}));
}

// Renders an item and its descendants one per line, two spaces per depth level; a grandchild of a
// top-level item gets four spaces. The expected strings below are written in this form.
QString dump(QTreeWidgetItem *item, int depth = 0)
{
    QString out = QString(depth * 2, QLatin1Char(' ')) + item->text(0) + QLatin1Char('\n');
    for (int i = 0; i < item->childCount(); ++i)
        out += dump(item->child(i), depth + 1);
    return out;
}

// Concatenates the dumps of the top-level items in widget order, so the order of the roots is
// checked as well.
QString dump(QTreeWidget &tree)
{
    QString out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        out += dump(tree.topLevelItem(i));
    return out;
}

} // namespace

TEST(TBuildTV, TwoPassesShareTheIdMap)
{
    test::TempDir tmp;
    db::Connection c;
    ASSERT_TRUE(c.open(tmp.file(QStringLiteral("t.db")), QString(), db::Connection::OpenMode::Create));
    // Rows 1 and 2 are template nodes. -1001 hangs under template node 2, -1002 under -1001, and
    // -1003 names a parent 999 that no row has.
    makeTree(c, {{1, -1, 150, 1, "工程1"}, {2, 1, 7, 1, "地基与基础"}, {-1001, 2, 7, 1, "用户文件夹"},
                 {-1002, -1001, 31, 1, "检验批"}, {-1003, 999, 31, 2, "孤儿"}});
    QTreeWidget tree;
    TBuildTV builder;
    ASSERT_TRUE(builder.BuildMVCTree(c, &tree, nullptr,
                                     QStringLiteral("select * from T where ID > -1 order by UID, SortNo"), -1, nullptr));
    // Ordered by UID descending, -1003 (UID 999) is read first and finds no parent. -1001 (UID 2)
    // then finds node 2 from the first pass, and -1002 (UID -1001) finds -1001. The orphan is
    // absent from the expected dump.
    ASSERT_TRUE(builder.BuildMVCTree(c, &tree, nullptr,
                                     QStringLiteral("select * from T where ID < 0 order by UID desc, SortNo"), -1, nullptr));
    EXPECT_EQ(dump(tree), QStringLiteral("工程1\n  地基与基础\n    用户文件夹\n      检验批\n"));
    EXPECT_TRUE(builder.FullLoad());
    // nodeFor looks up the item built for a row ID, here one made only by the second pass.
    const TNodeData *d = TTreeNode::dataOf(builder.nodeFor(-1002));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->NodeType, 31);
    EXPECT_EQ(d->ModelID, -1002); // no ModelID column: its own id
}

TEST(TBuildTV, OrphansGoBelowTheHolderWhenAsked)
{
    test::TempDir tmp;
    db::Connection c;
    ASSERT_TRUE(c.open(tmp.file(QStringLiteral("t.db")), QString(), db::Connection::OpenMode::Create));
    // Row 3's parent (4) comes later: it is an orphan when it is read.
    makeTree(c, {{1, -1, 7, 1, "A"}, {3, 4, 31, 1, "早到的子节点"}, {4, 1, 7, 2, "B"}});
    // Insertion order gives A (a root), then row 3, whose parent 4 has not been read yet, then B
    // under A.
    const QString sql = QStringLiteral("select * from T order by rowid");
    {
        QTreeWidget tree;
        TBuildTV builder;
        ASSERT_TRUE(builder.BuildMVCTree(c, &tree, nullptr, sql, -1, nullptr));
        // By default the orphan is dropped even though its parent B arrives later in the same
        // statement; it is not attached afterwards.
        EXPECT_EQ(dump(tree), QStringLiteral("A\n  B\n"));
    }
    {
        QTreeWidget tree;
        TBuildTV builder;
        // With VisbNotPanter set, orphans go under an extra top-level holder item, which the
        // expected dump shows before A.
        builder.VisbNotPanter = true;
        ASSERT_TRUE(builder.BuildMVCTree(c, &tree, nullptr, sql, -1, nullptr));
        EXPECT_EQ(dump(tree), QStringLiteral("V4.01表格\n  早到的子节点\nA\n  B\n"));
    }
    // A closed connection builds nothing.
    QTreeWidget tree;
    TBuildTV builder;
    c.close();
    EXPECT_FALSE(builder.BuildMVCTree(c, &tree, nullptr, sql, -1, nullptr));
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

// The project tree read by one statement is the tree the two passes built: the same nodes in
// the same places and order, ties of sort numbers, hidden rows and orphans of either pass
// included, with and without the holder node.
TEST(TBuildTV, OneStatementBuildsTheProjectTreeTheTwoPassesBuilt)
{
    using Row = std::tuple<int, int, int, int, const char *, int>; // ID, UID, type, SortNo, name, ishide
    // Each fixture is a row set for D_TreeStandard. The tuple order matches the columns before
    // PJID and ModelID, which the insert fills with 0.
    const struct {
        const char *name;
        QList<Row> rows;
    } fixtures[] = {
        {"template and user nodes",
         {{1, -1, 150, 1, "工程1", 0}, {3, 1, 7, 2, "主体", 0}, {2, 1, 7, 2, "地基", 0}, {4, 1, 7, 1, "装饰", 0},
          {5, 77, 7, 1, "模板孤儿", 0}, {6, 2, 7, 1, "隐藏", 1}, {7, 6, 31, 1, "隐藏之下", 0},
          {-1001, 2, 7, 3, "用户文件夹", 0}, {-1004, -1001, 31, 1, "表B", 0}, {-1003, -1001, 31, 1, "表A", 0},
          {-1002, -1001, 31, 1, "表0", 0}, {-1005, 999, 31, 1, "用户孤儿", 0}, {-1006, -1, 150, 2, "工程2", 0},
          {-1007, -1006, 5, 1, "表", 1}}},
        {"only user nodes",
         {{-1001, -1, 150, 1, "工程", 0}, {-1002, -1001, 4, 1, "目录", 0}, {-1003, -1002, 5, 1, "表", 0},
          {-1004, -5000, 5, 1, "孤儿", 0}, {-1005, -1002, 5, 1, "表2", 0}}},
        {"only template nodes", {{10, -1, 7, 1, "甲", 0}, {11, 10, 2, 1, "乙", 0}, {12, 40, 2, 1, "丙", 0}}},
        {"empty", {}},
    };
    // The first fixture covers sort-number ties (IDs 3 and 2 share SortNo 2 under node 1; -1004,
    // -1003 and -1002 share SortNo 1), a template orphan (5), a hidden node 6 whose child 7 is not
    // hidden, a user orphan (-1005), and a second user root (-1006) with a hidden child.
    for (const auto &fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        test::TempDir tmp;
        db::Connection c;
        ASSERT_TRUE(c.open(tmp.file(QStringLiteral("t.db")), QString(), db::Connection::OpenMode::Create));
        // The column order must match the eight-value insert below. The index covers UID and
        // SortNo, the columns both statements order by.
        ASSERT_TRUE(c.exec(QStringLiteral("create table D_TreeStandard (ID integer primary key, UID integer, "
                                          "NodeType integer, SortNo integer, NodeName text, ishide integer, "
                                          "PJID integer, ModelID integer)")));
        ASSERT_TRUE(c.exec(QStringLiteral("create index IX_T on D_TreeStandard (UID, SortNo)")));
        for (const auto &[id, uid, type, sort, name, hide] : fixture.rows)
            ASSERT_TRUE(c.exec(QStringLiteral("insert into D_TreeStandard values (:i, :u, :t, :s, :n, :h, 0, 0)"),
                               {{"i", id}, {"u", uid}, {"t", type}, {"s", sort}, {"n", QString::fromUtf8(name)},
                                {"h", hide}}));
        // Appends every item's id, in the iterator's pre-order walk, to the text dump. Two trees
        // then match only if shape, captions and ids all agree, so two same-named nodes in swapped
        // places would not pass.
        const auto idsOf = [](QTreeWidget &tree) {
            QString out = dump(tree);
            for (QTreeWidgetItemIterator it(&tree); *it; ++it)
                out += QString::number(TTreeNode::dataOf(*it)->id) + QLatin1Char(' ');
            return out;
        };
        // Each fixture is built with and without the holder, and the single-statement build is
        // compared to the two passes under the same setting.
        for (const bool holder : {true, false}) {
            QTreeWidget twoPasses;
            TBuildTV old;
            old.VisbNotPanter = holder;
            // The reference build uses the same two statements as TwoPassesShareTheIdMap, plus a
            // filter on hidden rows in each pass.
            ASSERT_TRUE(old.BuildMVCTree(c, &twoPasses, nullptr,
                                         QStringLiteral("SELECT * FROM D_TreeStandard WHERE ((ID > -1) AND (ishide = 0)) "
                                                        "ORDER BY UID, SortNo"),
                                         -1, nullptr));
            ASSERT_TRUE(old.BuildMVCTree(c, &twoPasses, nullptr,
                                         QStringLiteral("SELECT * FROM D_TreeStandard WHERE ((ID < 0) AND (ishide = 0)) "
                                                        "ORDER BY UID DESC, SortNo"),
                                         -1, nullptr));
            QTreeWidget one;
            TBuildTV builder;
            builder.VisbNotPanter = holder;
            // BuildProjectTree is given only the connection and the widget, with no statement.
            ASSERT_TRUE(builder.BuildProjectTree(c, &one));
            EXPECT_EQ(idsOf(one), idsOf(twoPasses)) << "holder " << holder;
            EXPECT_TRUE(builder.FullLoad());
            // The empty fixture may yield no items. Every other fixture has at least one root that
            // is neither hidden nor orphaned.
            if (!fixture.rows.isEmpty())
                EXPECT_GT(one.topLevelItemCount(), 0);
        }
    }
}

TEST(TTemplateFileInfo, ListsLibrariesInPathOrderWithTheirCaptions)
{
    test::TempDir tmp;
    MessageRecorder rec;
    ScopedMessageService scope(&rec);
    const QString root = tmp.file(QStringLiteral("Template"));
    // Libraries are made in directories b and then a. The expectation that a comes first shows the
    // list follows path order, not creation order.
    for (const auto &[dir, name, region, sign] :
         {std::tuple{"b", "建筑工程", "全国", "GB50300-2013"}, std::tuple{"a", "市政工程", "北京", "SZ-BJ"}}) {
        QDir().mkpath(root + QLatin1Char('/') + QString::fromLatin1(dir));
        const QString file = root + QLatin1Char('/') + QString::fromLatin1(dir) + QStringLiteral("/core1.mdb");
        ASSERT_TRUE(store::ProjectSchema::createFile(file, store::ProjectSchema::Kind::TemplateLibrary));
        db::Connection c;
        ASSERT_TRUE(c.open(file, db::kDatabasePassword));
        ASSERT_TRUE(store::ProjectSchema::writeModelInfo(c, QString::fromUtf8(name), QString::fromUtf8(region),
                                                         QStringLiteral("2013"), QString::fromUtf8(sign)));
    }
    // Directory c holds two files that are not databases. With the count expected at 3, exactly
    // one of them is listed, at index 2 with an empty caption.
    QDir().mkpath(root + QStringLiteral("/c"));
    tmp.write(QStringLiteral("Template/c/core2.mdb"), QByteArray("not a database"));
    tmp.write(QStringLiteral("Template/c/other.mdb"), QByteArray("ignored"));

    db::Connection conn;
    // conn is lent to the scan and is expected closed again afterwards.
    TTemplateFileInfo info(conn, root);
    ASSERT_EQ(info.TemplateCount(), 3);
    EXPECT_TRUE(info.FileNameS.at(0).endsWith(QStringLiteral("/a/core1.mdb")));
    // The caption is the model name followed by the region in brackets: 市政工程 and 北京 give 市政工程[北京].
    EXPECT_EQ(info.CaptionS.at(0), QStringLiteral("市政工程[北京]"));
    // Index 1 is directory b, whose sign was written as GB50300-2013.
    EXPECT_EQ(info.ModelSignS.at(1), QStringLiteral("GB50300-2013"));
    EXPECT_TRUE(info.CaptionS.at(2).isEmpty()); // cannot be opened: keeps its place
    EXPECT_FALSE(conn.isOpen());

    QMenu menu;
    menu.addAction(QStringLiteral("first"));
    // The menu starts with one unrelated action. After filling, it holds three and the first
    // carries library 0's caption, so the earlier action is not kept. The last argument picks the
    // checked entry.
    fillTemplateMenu(&menu, info, 1);
    ASSERT_EQ(menu.actions().size(), 3);
    // The menu text is the caption padded with trailing spaces.
    EXPECT_EQ(menu.actions().at(0)->text(), QStringLiteral("市政工程[北京]      "));
    EXPECT_TRUE(menu.actions().at(1)->isChecked());

    // A root that does not exist yields an empty list rather than a failure.
    TTemplateFileInfo none(conn, tmp.file(QStringLiteral("nowhere")));
    EXPECT_EQ(none.TemplateCount(), 0);
}
