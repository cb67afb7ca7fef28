#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectSchema.h"
#include "store/ui/TNearGridS.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

using namespace lumora;

using test::visibleCaptions;

TEST(TNearGridS, SavesFiveAndLoadsInStoredOrder)
{
    test::TempDir tmp;
    db::Connection c;
    ASSERT_TRUE(c.open(tmp.file(QStringLiteral("p.PST")), db::kDatabasePassword, db::Connection::OpenMode::Create));
    ASSERT_TRUE(store::ProjectSchema::create(c, store::ProjectSchema::Kind::Project));

    QMenu menu;
    TNearGridS list(&c);
    list.setParentMenu(&menu);
    for (int i = 1; i <= 7; ++i)
        list.Add(TNearGridS::entryFor(0, -1000 - i, 31, QStringLiteral("表%1").arg(i)));
    ASSERT_TRUE(list.SaveNearGridList());
    EXPECT_EQ(c.queryInt(QStringLiteral("select count(*) from D_NearGrid")), 5);
    EXPECT_EQ(c.queryInt(QStringLiteral("select max(Id) from D_NearGrid")), 4);

    // Rows A, B, C replace whatever the list held; A ends on top.
    ASSERT_TRUE(c.exec(QStringLiteral("delete from D_NearGrid")));
    int id = 0;
    for (const char *name : {"[0]-1001:31:A", "[0]-1002:31:B", "[1]-1003:32:C"})
        ASSERT_TRUE(c.exec(QStringLiteral("insert into D_NearGrid (Id, NaerFileID) values (:id, :e)"),
                           {{"id", id++}, {"e", QString::fromLatin1(name)}}));
    ASSERT_TRUE(list.LoadNearGridList());
    EXPECT_EQ(visibleCaptions(menu), (QStringList{QStringLiteral("&0 [0]-1001:31:A"), QStringLiteral("&1 [0]-1002:31:B"),
                                        QStringLiteral("&2 [1]-1003:32:C")}));
}

TEST(TNearGridS, ParsesEntries)
{
    int lib = 0, id = 0, type = 0;
    EXPECT_TRUE(TNearGridS::parseEntry(QStringLiteral("[2]-1005:31:钢筋:检验批"), &lib, &id, &type));
    EXPECT_EQ(lib, 2);
    EXPECT_EQ(id, -1005);
    EXPECT_EQ(type, 31);
    for (const char *bad : {"", "2]-1:3:x", "[x]-1:3:x", "[1]", "[1]abc:3:x", "[1]-1"})
        EXPECT_FALSE(TNearGridS::parseEntry(QString::fromLatin1(bad), &lib, &id, &type)) << bad;
}
