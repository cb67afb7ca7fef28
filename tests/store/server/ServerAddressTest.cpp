/*
 * Checks that a server address becomes a connection string with every text value quoted and
 * escaped, that it parses back to the same address, and that texts it cannot fully read are
 * refused with a reason. A last test checks that two test databases on the test server get
 * different names and that each one takes SQL.
 */
#include "platform/db/ServerAddress.h"

#include "PgTestServer.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace lumora::db {
namespace {

TEST(ServerAddressTest, ConninfoQuotesEveryValueAndReadsBack)
{
    ServerAddress a;
    // The values hold a space, a quote, a backslash and text shaped like another key. Only quoting
    // with backslash escapes keeps these inside their own value.
    a.host = QStringLiteral("db.example");
    a.port = 5433;
    a.database = QStringLiteral("acme docs");
    a.user = QStringLiteral("o'brien");
    a.password = QStringLiteral("p\\w' host=evil");
    const QString text = a.conninfo();
    // Traced: the password p\w' host=evil is written as 'p\\w\' host=evil'. The port stays
    // unquoted, and sslmode 'prefer' is appended although it was never set.
    EXPECT_EQ(text, QStringLiteral("host='db.example' port=5433 dbname='acme docs' user='o\\'brien' "
                                   "password='p\\\\w\\' host=evil' sslmode='prefer'"));
    QString error;
    const ServerAddress b = ServerAddress::fromConninfo(text, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(b, a);
    // The entry test expects addresses to compare equal when one has no password, so the password
    // is compared on its own here.
    EXPECT_EQ(b.password, a.password);
    EXPECT_FALSE(a.conninfo(false).contains(QStringLiteral("password")));
    EXPECT_EQ(a.displayName(), QStringLiteral("db.example/acme docs"));
}

TEST(ServerAddressTest, RefusesWhatItDoesNotKnow)
{
    // The texts cover a port out of range, a key it does not know, a host alone, an unclosed quote
    // and a key with no value.
    const QStringList bad = {QStringLiteral("dbname=x port=99999"), QStringLiteral("dbname=x options=-c"),
                             QStringLiteral("host=a"), QStringLiteral("dbname='open"),
                             QStringLiteral("dbname")};
    for (const QString &text : bad) {
        QString error;
        EXPECT_FALSE(ServerAddress::fromConninfo(text, &error).isValid()) << text.toStdString();
        EXPECT_FALSE(error.isEmpty()) << text.toStdString();
    }
}

TEST(PgTestServerTest, GivesEachTestADatabase)
{
    LUMORA_REQUIRE_PG_SERVER();
    test::PgTestDatabase one;
    test::PgTestDatabase two;
    ASSERT_TRUE(one.isValid()) << one.error().toStdString();
    ASSERT_TRUE(two.isValid()) << two.error().toStdString();
    EXPECT_NE(one.name(), two.name());
    // Creating a table proves the database behind the name exists and takes statements.
    EXPECT_TRUE(test::PgTestServer::adminExec(one.name(), QStringLiteral("CREATE TABLE t (a int)")));
}

} // namespace
} // namespace lumora::db
