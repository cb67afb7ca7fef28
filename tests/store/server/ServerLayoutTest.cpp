/*
 * Runs the server init command and the layout checks against a fresh test database per test.
 * Running init twice must leave one layout row and the lock table columns listed below. A layout
 * version set above or below kServerLayoutVersion must be refused by both check and init, naming
 * the server and both versions. Project rows come back sorted by name, and rows whose id fails the
 * id rule are left out. Bad connection strings and unreachable servers make init exit 1 with a
 * Chinese message on the error stream and nothing on the output stream.
 */
#include "store/server/ServerInitCommand.h"
#include "store/server/ServerLayout.h"

#include "ServerTestSupport.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <QTextStream>

namespace lumora::store::server {
namespace {

using test::PgTestDatabase;
using test::PgTestServer;

// Holds the exit code of one command run and what it wrote to each of its two streams.
struct CommandRun {
    int code = 0;
    QString out;
    QString err;
};

// Sends the command's output and error streams into the returned strings, so tests can read both
// texts without a console.
CommandRun serverInit(const QString &conninfo)
{
    CommandRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.code = ServerInitCommand::run(conninfo, out, err);
    return run;
}

TEST(ServerLayoutTest, InitTwiceMakesTheLayoutOnce)
{
    LUMORA_REQUIRE_PG_SERVER();
    PgTestDatabase database;
    ASSERT_TRUE(database.isValid()) << database.error().toStdString();

    // Both runs exit 0, so the two runs are told apart only by the message each prints.
    const CommandRun first = serverInit(database.conninfo());
    EXPECT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("已在服务器"))) << first.out.toStdString();
    const CommandRun second = serverInit(database.conninfo());
    EXPECT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_TRUE(second.out.contains(QStringLiteral("已有工程布局"))) << second.out.toStdString();

    db::Connection server;
    ASSERT_TRUE(server.openServer(test::serverAddressOf(database))) << server.lastError().toStdString();
    QString error;
    EXPECT_TRUE(ServerLayout::check(server, &error)) << error.toStdString();
    // After two inits the version table still has exactly one row.
    EXPECT_EQ(server.queryInt(QStringLiteral("SELECT count(*) FROM public.lumora_layout")), 1);
    // The lock table's columns are the ones the table locks read and write.
    db::Statement columns = server.prepare(QStringLiteral(
        "SELECT column_name, data_type FROM information_schema.columns WHERE table_schema = "
        "'public' AND table_name = 'lumora_locks' ORDER BY ordinal_position"));
    QStringList found;
    while (columns.next())
        found << columns.text(0) + QLatin1Char(' ') + columns.text(1);
    // The order comes from ordinal_position, so both the column order and the type names must
    // match.
    EXPECT_EQ(found, (QStringList{QStringLiteral("project_id text"), QStringLiteral("node_id bigint"),
                                  QStringLiteral("user_name text"), QStringLiteral("host text"),
                                  QStringLiteral("since timestamp with time zone"),
                                  QStringLiteral("session_pid integer"), QStringLiteral("rowid bigint")}));
}

TEST(ServerLayoutTest, OlderNewerOrMissingLayoutIsRefusedByName)
{
    LUMORA_REQUIRE_PG_SERVER();
    PgTestDatabase database;
    ASSERT_TRUE(database.isValid()) << database.error().toStdString();
    db::Connection server;
    ASSERT_TRUE(server.openServer(test::serverAddressOf(database))) << server.lastError().toStdString();
    const QString name = test::serverAddressOf(database).displayName();

    QString error;
    // A database with no layout fails check, and the error names the server and points to the
    // --server-init option.
    EXPECT_FALSE(ServerLayout::check(server, &error));
    EXPECT_TRUE(error.contains(name) && error.contains(QStringLiteral("--server-init"))) << error.toStdString();
    // ok starts true, so the result shows that projects itself set it to false.
    bool ok = true;
    EXPECT_TRUE(ServerLayout::projects(server, &ok, &error).isEmpty());
    EXPECT_FALSE(ok);

    ASSERT_TRUE(ServerLayout::init(server, &error)) << error.toStdString();
    // One version is newer than the code knows and one is older. Each case has a word its error
    // must contain.
    const struct {
        int version;
        const char *says;
    } cases[] = {{kServerLayoutVersion + 1, "较新"}, {0, "较旧"}};
    for (const auto &c : cases) {
        // The version is rewritten through the admin path, outside the connection under test.
        ASSERT_TRUE(PgTestServer::adminExec(database.name(),
                                            QStringLiteral("UPDATE public.lumora_layout SET version = %1").arg(c.version)));
        // Both check and a second init must refuse, and each must name both versions and the
        // server.
        for (const bool initAgain : {false, true}) {
            error.clear();
            EXPECT_FALSE(initAgain ? ServerLayout::init(server, &error) : ServerLayout::check(server, &error));
            EXPECT_TRUE(error.contains(name)) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("版本 %1").arg(c.version))) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("版本 %1").arg(kServerLayoutVersion))) << error.toStdString();
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        }
        // The command line init fails with exit code 1 and puts the server name on its error
        // stream.
        const CommandRun run = serverInit(database.conninfo());
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains(name)) << run.err.toStdString();
    }
    // The refused init left the version row as it was.
    EXPECT_EQ(server.queryInt(QStringLiteral("SELECT version FROM public.lumora_layout")), 0);
}

TEST(ServerLayoutTest, ProjectsAreListedByNameAndIdsNameSchemasOnly)
{
    LUMORA_REQUIRE_PG_SERVER();
    PgTestDatabase database;
    ASSERT_TRUE(database.isValid()) << database.error().toStdString();
    db::Connection server;
    ASSERT_TRUE(server.openServer(test::serverAddressOf(database))) << server.lastError().toStdString();
    QString error;
    ASSERT_TRUE(ServerLayout::init(server, &error)) << error.toStdString();
    // Two rows have well-formed ids; one of them has a fixed creation time to check later. The
    // third id holds a semicolon and spaces, so it cannot be a project id.
    ASSERT_TRUE(PgTestServer::adminExec(
        database.name(),
        QStringLiteral("INSERT INTO public.lumora_projects (id, name, created, created_by, schema_version) VALUES "
                       "('bbbbbbbbbbbbbbbb', '乙工程', '2026-01-02 03:04:05+00', 'clerk', 1), "
                       "('aaaaaaaaaaaaaaaa', '甲工程', now(), 'clerk', 1), "
                       "('x; drop schema', '丙工程', now(), 'evil', 1)")));
    // ok starts false, so passing the assertion shows that projects set it.
    bool ok = false;
    const QList<ServerProjectInfo> list = ServerLayout::projects(server, &ok, &error);
    ASSERT_TRUE(ok) << error.toStdString();
    // The row whose ID could not be one of ours is left out.
    ASSERT_EQ(list.size(), 2);
    QStringList names;
    for (const ServerProjectInfo &p : list)
        names << p.name;
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    // The returned order must match QString's own ordering of the same names.
    EXPECT_EQ(names, sorted);
    // Only the row with the fixed timestamp has its fields checked exactly.
    for (const ServerProjectInfo &p : list) {
        if (p.id == QLatin1String("bbbbbbbbbbbbbbbb")) {
            EXPECT_EQ(p.created.toUTC(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
            EXPECT_EQ(p.createdBy, QStringLiteral("clerk"));
            EXPECT_EQ(p.schemaVersion, 1);
        }
    }

    QSet<QString> ids;
    // Every one of 200 generated ids must pass the id rule, and the set must end up with 200
    // members, so none repeat.
    for (int i = 0; i < 200; ++i) {
        const QString id = ServerLayout::newProjectId();
        EXPECT_TRUE(ServerLayout::isProjectId(id)) << id.toStdString();
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 200);
    // The schema name is the fixed prefix followed by the id, unchanged.
    EXPECT_EQ(ServerLayout::schemaName(QStringLiteral("abc")), QStringLiteral("lumora_p_abc"));
    // The accepted ids above are sixteen lowercase letters. These are refused for being empty,
    // uppercase, fifteen or seventeen long, or holding a semicolon.
    for (const char *bad : {"", "ABCDEFGHIJKLMNOP", "abcdefghijklmno", "abcdefghijklmno;", "abcdefghijklmnopq"})
        EXPECT_FALSE(ServerLayout::isProjectId(QString::fromLatin1(bad))) << bad;
}

TEST(ServerLayoutTest, BadConnectionStringAndUnreachableServerSayWhyInChinese)
{
    const struct {
        QString conninfo;
    } cases[] = {
        {QStringLiteral("dbname='open")},
        {QStringLiteral("dbname=x options=-c")},
        // Nothing listens on port 1 of the loopback.
        {QStringLiteral("host=127.0.0.1 port=1 dbname=company user=clerk sslmode=disable")},
        {QStringLiteral("host=/nonexistent/socket/folder dbname=company user=clerk")},
    };
    // Matches any character in the CJK unified ideographs block, so any Chinese message passes.
    static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    for (const auto &c : cases) {
        const CommandRun run = serverInit(c.conninfo);
        // Parse errors and connection failures end the same way: exit code 1, nothing printed on
        // the output stream.
        EXPECT_EQ(run.code, 1) << c.conninfo.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(chinese)) << run.err.toStdString();
    }
}

} // namespace
} // namespace lumora::store::server
