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

using namespace lumora;

namespace {

// Rows (ID, UID, NodeType, SortNo, NodeName) in a bare tree table.
void makeTree(db::Connection &c, const QList<std::tuple<int, int, int, int, const char *>> &rows)
{
    ASSERT_TRUE(c.exec(QStringLiteral("create table T (ID integer, UID integer, NodeType integer, "
                                      "SortNo integer, NodeName text, ishide integer default 0)")));
    for (const auto &[id, uid, type, sort, name] : rows)
        ASSERT_TRUE(c.exec(QStringLiteral("insert into T (ID, UID, NodeType, SortNo, NodeName) "
                                          "values (:i, :u, :t, :s, :n)"),
                           {{"i", id}, {"u", uid}, {"t", type}, {"s", sort}, {"n", QString::fromUtf8(name)}}));
}

QString dump(QTreeWidgetItem *item, int depth = 0)
{
    QString out = QString(depth * 2, QLatin1Char(' ')) + item->text(0) + QLatin1Char('\n');
    for (int i = 0; i < item->childCount(); ++i)
        out += dump(item->child(i), depth + 1);
    return out;
}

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
    makeTree(c, {{1, -1, 150, 1, "工程1"}, {2, 1, 7, 1, "地基与基础"}, {-1001, 2, 7, 1, "用户文件夹"},
                 {-1002, -1001, 31, 1, "检验批"}, {-1003, 999, 31, 2, "孤儿"}});
    QTreeWidget tree;
    TBuildTV builder;
    ASSERT_TRUE(builder.BuildMVCTree(c, &tree, nullptr,
                                     QStringLiteral("select * from T where ID > -1 order by UID, SortNo"), -1, nullptr));
    ASSERT_TRUE(builder.BuildMVCTree(c, &tree, nullptr,
                                     QStringLiteral("select * from T where ID < 0 order by UID desc, SortNo"), -1, nullptr));
    EXPECT_EQ(dump(tree), QStringLiteral("工程1\n  地基与基础\n    用户文件夹\n      检验批\n"));
    EXPECT_TRUE(builder.FullLoad());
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
    const QString sql = QStringLiteral("select * from T order by rowid");
    {
        QTreeWidget tree;
        TBuildTV builder;
        ASSERT_TRUE(builder.BuildMVCTree(c, &tree, nullptr, sql, -1, nullptr));
        EXPECT_EQ(dump(tree), QStringLiteral("A\n  B\n"));
    }
    {
        QTreeWidget tree;
        TBuildTV builder;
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

TEST(TTemplateFileInfo, ListsLibrariesInPathOrderWithTheirCaptions)
{
    test::TempDir tmp;
    MessageRecorder rec;
    ScopedMessageService scope(&rec);
    const QString root = tmp.file(QStringLiteral("Template"));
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
    QDir().mkpath(root + QStringLiteral("/c"));
    tmp.write(QStringLiteral("Template/c/core2.mdb"), QByteArray("not a database"));
    tmp.write(QStringLiteral("Template/c/other.mdb"), QByteArray("ignored"));

    db::Connection conn;
    TTemplateFileInfo info(conn, root);
    ASSERT_EQ(info.TemplateCount(), 3);
    EXPECT_TRUE(info.FileNameS.at(0).endsWith(QStringLiteral("/a/core1.mdb")));
    EXPECT_EQ(info.CaptionS.at(0), QStringLiteral("市政工程[北京]"));
    EXPECT_EQ(info.ModelSignS.at(1), QStringLiteral("GB50300-2013"));
    EXPECT_TRUE(info.CaptionS.at(2).isEmpty()); // cannot be opened: keeps its place
    EXPECT_FALSE(conn.isOpen());

    QMenu menu;
    menu.addAction(QStringLiteral("first"));
    fillTemplateMenu(&menu, info, 1);
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions().at(0)->text(), QStringLiteral("市政工程[北京]      "));
    EXPECT_TRUE(menu.actions().at(1)->isChecked());

    TTemplateFileInfo none(conn, tmp.file(QStringLiteral("nowhere")));
    EXPECT_EQ(none.TemplateCount(), 0);
}
