/*
 * Checks how a server Connection reports failure and recovers from it. Refused passwords, missing
 * databases, closed ports and missing grants give messages naming the server. A terminated session
 * sets connectionLost but leaves the connection open until reconnect, and invalidates its
 * statements and transaction. A statement over the step budget fails with code 9, alone inside a
 * transaction. A project schema holding foreign objects is refused. A row held by another
 * transaction fails with code 5. Each test begins with LUMORA_REQUIRE_PG_SERVER and builds its own
 * ServerProject.
 */
#include "ServerProjectFixture.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

#include <QCoreApplication>


namespace lumora::db {
namespace {

using test::PgTestServer;
using test::ServerProject;

// A login role for one test, dropped at the end (after the test's database is gone).
class TestRole
{
public:
    // The name goes into the SQL unquoted, so it must be a plain identifier. The test builds it
    // from "clerk_" and the process ID.
    explicit TestRole(const QString &name) : mName(name)
    {
        PgTestServer::adminExec(QStringLiteral("postgres"),
                                QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'right_one'").arg(name));
    }
    ~TestRole()
    {
        // IF EXISTS lets the drop run even when the create failed.
        PgTestServer::adminExec(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS %1").arg(mName));
    }
    QString name() const { return mName; }

private:
    QString mName;
};

// Unlike p.address, this reaches the project's database over TCP as the given user with the given
// password.
ServerAddress overTcp(const ServerProject &p, const QString &user, const QString &password)
{
    return ServerAddress::fromConninfo(PgTestServer::tcpConninfo(p.database.name(), user, password));
}

TEST(EngineErrorsTest, RefusedConnectionsSayWhyAndNameTheServer)
{
    LUMORA_REQUIRE_PG_SERVER();
    // Declared before the project, so it is destroyed after the project's database is gone.
    TestRole role(QStringLiteral("clerk_%1").arg(QCoreApplication::applicationPid()));
    ServerProject p;
    QString error;
    ASSERT_TRUE(p.make(&error)) << error.toStdString();

    Connection c;
    ServerAddress wrong = overTcp(p, role.name(), QStringLiteral("wrong"));
    ASSERT_TRUE(wrong.isValid());
    EXPECT_FALSE(c.openServer(wrong, p.schema));
    EXPECT_FALSE(c.isOpen());
    // The message starts with the server's display name and the role whose password was refused.
    EXPECT_TRUE(c.lastError().startsWith(QStringLiteral("不能连接服务器 %1：服务器拒绝了用户 %2 的密码")
                                             .arg(wrong.displayName(), role.name())))
        << c.lastError().toStdString();
    EXPECT_TRUE(c.lastError().contains(QLatin1Char('\n'))); // the server's own words follow

    ServerAddress missing = overTcp(p, role.name(), QStringLiteral("right_one"));
    missing.database = QStringLiteral("no_such_database");
    // The same valid login, aimed at a database the server lacks.
    EXPECT_FALSE(c.openServer(missing));
    EXPECT_TRUE(c.lastError().contains(QStringLiteral("服务器上没有数据库 no_such_database")))
        << c.lastError().toStdString();

    // A port where nothing listens (a privileged port no test server takes).
    ServerAddress closed = missing;
    closed.port = 1;
    EXPECT_FALSE(c.openServer(closed));
    EXPECT_TRUE(c.lastError().startsWith(QStringLiteral("不能连接服务器 %1：").arg(closed.displayName())))
        << c.lastError().toStdString();

    // The right password, but no grant on a table.
    ASSERT_TRUE(p.connection.exec(QStringLiteral("CREATE TABLE secret (a INTEGER)")));
    // The role may use the schema but has no grant on the table, so the insert fails with code 3.
    // It is not counted as a lost connection.
    ASSERT_TRUE(PgTestServer::adminExec(p.database.name(),
                                        QStringLiteral("GRANT USAGE ON SCHEMA proj TO %1").arg(role.name())));
    const ServerAddress right = overTcp(p, role.name(), QStringLiteral("right_one"));
    ASSERT_TRUE(c.openServer(right, p.schema)) << c.lastError().toStdString();
    EXPECT_FALSE(c.exec(QStringLiteral("INSERT INTO secret (a) VALUES (1)")));
    EXPECT_EQ(c.lastErrorCode(), 3 /* permission */);
    EXPECT_TRUE(c.lastError().startsWith(QStringLiteral("不能执行数据库命令（服务器 %1）：没有权限")
                                             .arg(right.displayName())))
        << c.lastError().toStdString();
    EXPECT_FALSE(c.connectionLost());
    c.close();
}

TEST(EngineErrorsTest, ALostConnectionIsToldAndReconnects)
{
    LUMORA_REQUIRE_PG_SERVER();
    ServerProject p;
    QString error;
    ASSERT_TRUE(p.make(&error)) << error.toStdString();
    Connection &c = p.connection;
    ASSERT_TRUE(c.exec(QStringLiteral("CREATE TABLE t (a INTEGER)")));
    // Prepared before the session is ended, to show it is invalid after reconnecting.
    Statement before = c.prepare(QStringLiteral("SELECT count(*) FROM t"));
    ASSERT_TRUE(before.isValid());
    // Ends this connection's own backend from an admin session, by the ID the connection reports.
    ASSERT_TRUE(PgTestServer::adminExec(
        p.database.name(), QStringLiteral("SELECT pg_terminate_backend(%1)").arg(c.serverSessionId())));
    EXPECT_FALSE(c.exec(QStringLiteral("INSERT INTO t (a) VALUES (1)")));
    EXPECT_TRUE(c.connectionLost());
    EXPECT_TRUE(c.lastError().contains(QStringLiteral("服务器连接中断"))) << c.lastError().toStdString();
    EXPECT_TRUE(c.isOpen()); // the project stays open for the store to retry

    ASSERT_TRUE(c.reconnect()) << c.lastError().toStdString();
    EXPECT_FALSE(c.connectionLost());
    EXPECT_FALSE(before.isValid()); // prepared on the lost session
    ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO t (a) VALUES (1)")));
    EXPECT_EQ(c.queryInt(QStringLiteral("SELECT count(*) FROM t")), 1);
    // Reconnecting restores the project schema.
    EXPECT_EQ(c.schema(), QStringLiteral("proj"));
    {
        // A transaction of the session left behind is gone: its commit fails, never a
        // silent success.
        Transaction gone(c);
        ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO t (a) VALUES (2)")));
        ASSERT_TRUE(c.reconnect()) << c.lastError().toStdString();
        EXPECT_FALSE(gone.commit());
        EXPECT_FALSE(gone.lastError().isEmpty());
    }
    // Only the first row counts: the second belonged to the abandoned transaction.
    EXPECT_EQ(c.queryInt(QStringLiteral("SELECT count(*) FROM t")), 1);

    // A statement over its step budget is stopped and says so; the budget outlives a
    // reconnection.
    c.setStepBudget(100);
    EXPECT_FALSE(c.exec(QStringLiteral("SELECT pg_sleep(2)")));
    EXPECT_EQ(c.lastErrorCode(), 9 /* interrupted */) << c.lastError().toStdString();
    EXPECT_TRUE(c.lastError().contains(QStringLiteral("超时"))) << c.lastError().toStdString();
    EXPECT_FALSE(c.connectionLost());
    ASSERT_TRUE(c.reconnect());
    EXPECT_FALSE(c.exec(QStringLiteral("SELECT pg_sleep(2)")));
    EXPECT_EQ(c.lastErrorCode(), 9);
    // With the default budget restored, a 0.2-second sleep completes.
    c.setStepBudget(kStepBudgetMs);
    EXPECT_TRUE(c.exec(QStringLiteral("SELECT pg_sleep(0.2)"))) << c.lastError().toStdString();
}

// Inside a transaction each statement runs under its own savepoint: a statement stopped over
// its step budget fails alone and the transaction goes on; a lost connection ends the
// transaction, is told as such, and its commit fails.
TEST(EngineErrorsTest, InsideATransactionATimeOutFailsAloneAndALostConnectionEndsIt)
{
    LUMORA_REQUIRE_PG_SERVER();
    ServerProject p;
    QString error;
    ASSERT_TRUE(p.make(&error)) << error.toStdString();
    Connection &c = p.connection;
    ASSERT_TRUE(c.exec(QStringLiteral("CREATE TABLE t (a INTEGER)")));
    {
        Transaction transaction(c);
        ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO t (a) VALUES (1)")));
        c.setStepBudget(100);
        // Stopped over the budget inside the transaction. The next insert and the commit must
        // still succeed, giving rows 1 and 2.
        EXPECT_FALSE(c.exec(QStringLiteral("SELECT pg_sleep(2)")));
        EXPECT_EQ(c.lastErrorCode(), 9 /* interrupted */) << c.lastError().toStdString();
        c.setStepBudget(kStepBudgetMs);
        ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO t (a) VALUES (2)"))) << c.lastError().toStdString();
        EXPECT_TRUE(transaction.commit()) << transaction.lastError().toStdString();
    }
    EXPECT_EQ(c.queryInt(QStringLiteral("SELECT count(*) FROM t")), 2);
    {
        Transaction transaction(c);
        ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO t (a) VALUES (3)")));
        // The session is ended mid-transaction. Rows 3 and 4 are lost with it, so the count after
        // reconnecting stays at 2.
        ASSERT_TRUE(PgTestServer::adminExec(
            p.database.name(), QStringLiteral("SELECT pg_terminate_backend(%1)").arg(c.serverSessionId())));
        EXPECT_FALSE(c.exec(QStringLiteral("INSERT INTO t (a) VALUES (4)")));
        EXPECT_TRUE(c.connectionLost());
        EXPECT_TRUE(c.lastError().contains(QStringLiteral("服务器连接中断"))) << c.lastError().toStdString();
        EXPECT_FALSE(transaction.commit());
    }
    ASSERT_TRUE(c.reconnect()) << c.lastError().toStdString();
    EXPECT_EQ(c.queryInt(QStringLiteral("SELECT count(*) FROM t")), 2);
    ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO t (a) VALUES (5)"))) << c.lastError().toStdString();
}

TEST(EngineErrorsTest, AProjectSchemaWithForeignObjectsIsRefused)
{
    LUMORA_REQUIRE_PG_SERVER();
    ServerProject p;
    QString error;
    ASSERT_TRUE(p.make(&error)) << error.toStdString();
    // A table and an index made through the project's own connection are not foreign. The final
    // open succeeds with both present.
    ASSERT_TRUE(p.connection.exec(QStringLiteral("CREATE TABLE t (a INTEGER PRIMARY KEY)")));
    ASSERT_TRUE(p.connection.exec(QStringLiteral("CREATE INDEX ix_t ON t (a)")));
    Connection c;
    ASSERT_TRUE(c.openServer(p.address, p.schema)) << c.lastError().toStdString();
    // Each entry gives the SQL that adds a foreign object, the SQL that removes it, and the name
    // with kind the refusal must mention. The trigger's function sits in the public schema, while
    // the trigger is on proj.t.
    const struct {
        const char *create;
        const char *drop;
        const char *named;
    } foreign[] = {
        {"CREATE VIEW proj.v AS SELECT 1", "DROP VIEW proj.v", "视图 \"v\""},
        {"CREATE FUNCTION proj.f() RETURNS int LANGUAGE sql AS 'SELECT 1'", "DROP FUNCTION proj.f()",
         "函数 \"f\""},
        {"CREATE FUNCTION public.tf() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END'; "
         "CREATE TRIGGER trg BEFORE INSERT ON proj.t FOR EACH ROW EXECUTE FUNCTION public.tf()",
         "DROP TRIGGER trg ON proj.t; DROP FUNCTION public.tf()", "触发器 \"trg\""},
        {"CREATE TYPE proj.mood AS ENUM ('a')", "DROP TYPE proj.mood", "类型 \"mood\""},
    };
    for (const auto &f : foreign) {
        ASSERT_TRUE(PgTestServer::adminExec(p.database.name(), QString::fromUtf8(f.create))) << f.create;
        // Each object makes the open fail with isForeign set. It is dropped before the next one is
        // tried, so one object is present at a time.
        EXPECT_FALSE(c.openServer(p.address, p.schema)) << f.create;
        EXPECT_TRUE(c.isForeign());
        EXPECT_TRUE(c.lastError().contains(QString::fromUtf8(f.named))) << c.lastError().toStdString();
        ASSERT_TRUE(PgTestServer::adminExec(p.database.name(), QString::fromUtf8(f.drop))) << f.drop;
    }
    EXPECT_TRUE(c.openServer(p.address, p.schema)) << c.lastError().toStdString();
    EXPECT_FALSE(c.isForeign());
}

} // namespace
} // namespace lumora::db

namespace lumora::db {
namespace {

TEST(EngineErrorsTest, ARowAnotherClientHoldsIsAConflictToRetry)
{
    LUMORA_REQUIRE_PG_SERVER();
    test::ServerProject p;
    QString error;
    ASSERT_TRUE(p.make(&error)) << error.toStdString();
    ASSERT_TRUE(p.connection.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)")));
    ASSERT_TRUE(p.connection.exec(QStringLiteral("INSERT INTO t (id, v) VALUES (1, 'a')")));
    Connection other;
    ASSERT_TRUE(other.openServer(p.address, p.schema));
    // This transaction holds the row's lock until its commit.
    Transaction holding(p.connection);
    ASSERT_TRUE(p.connection.exec(QStringLiteral("UPDATE t SET v = 'b' WHERE id = 1")));
    // The other client's update of the held row returns false with code 5 and the conflict text.
    // The same update succeeds once the holder commits.
    EXPECT_FALSE(other.exec(QStringLiteral("UPDATE t SET v = 'c' WHERE id = 1")));
    EXPECT_EQ(other.lastErrorCode(), 5 /* busy */) << other.lastError().toStdString();
    EXPECT_TRUE(other.lastError().contains(QStringLiteral("冲突")));
    ASSERT_TRUE(holding.commit());
    EXPECT_TRUE(other.exec(QStringLiteral("UPDATE t SET v = 'c' WHERE id = 1"))) << other.lastError().toStdString();
}

} // namespace
} // namespace lumora::db
