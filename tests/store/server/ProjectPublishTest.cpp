/*
 * Publishes a copy of the bundled sample project file to a PostgreSQL test database through
 * ProjectPublisher and checks the result end to end. The fixture skips without a test server,
 * initialises the server layout and copies the sample into a temporary folder. Tests take the
 * project home with ProjectTakeHome and compare every table row by row, and they watch the
 * notifications the project's triggers send. They also check that a stopped or refused transfer
 * leaves no project behind, and that ServerLayout::checkProject refuses each kind of object the
 * publisher never creates.
 */
#include "store/server/ProjectPublisher.h"
#include "store/server/ProjectTriggers.h"
#include "store/server/ServerLayout.h"

#include "platform/db/DatabaseHelpers.h"
#include "store/PrivateProjectCopy.h"
#include "store/ProjectCheck.h"
#include "store/ProjectListing.h"
#include "store/ProjectSchema.h"
#include "store/SchemaUpgrade.h"

#include "ServerTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QTextStream>

namespace lumora::store::server {
namespace {

using test::PgTestDatabase;
using test::PgTestServer;

// Every row of every project table, in row order, as the values a reader gets.
QList<QVariantList> rowsOf(db::Connection &connection, const ProjectSchema::Table &table)
{
    // Columns are named explicitly instead of using *, so both copies are read in the schema's
    // column order.
    QStringList columns;
    for (const ProjectSchema::Column &c : table.columns)
        columns << c.name;
    // ORDER BY rowid makes the comparison also check that rows kept their order.
    db::Statement rows = connection.prepare(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(QStringLiteral(", ")), table.name));
    QList<QVariantList> all;
    while (rows.next()) {
        QVariantList row;
        for (int i = 0; i < columns.size(); ++i)
            row << rows.value(i);
        all << row;
    }
    EXPECT_FALSE(rows.hasError()) << rows.lastError().toStdString();
    return all;
}

// Renders a file's project tree as text, so two files can be compared by their listings.
QString listing(const QString &file)
{
    QString text;
    QTextStream out(&text);
    QString error;
    EXPECT_TRUE(listProjectTree(file, out, &error)) << error.toStdString();
    return text;
}

struct Published {
    db::ServerAddress address;
    ServerProjectInfo info;
};

class ProjectPublishTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        // Skips instead of failing when no PostgreSQL test server is reachable.
        if (!PgTestServer::available(&why))
            GTEST_SKIP() << "no PostgreSQL test server: " << why.toStdString();
        ASSERT_TRUE(mDatabase.isValid()) << mDatabase.error().toStdString();
        mAddress = test::serverAddressOf(mDatabase);
        ASSERT_TRUE(mServer.openServer(mAddress)) << mServer.lastError().toStdString();
        QString error;
        // The shared server layout must exist before any project can be published.
        ASSERT_TRUE(ServerLayout::init(mServer, &error)) << error.toStdString();
        // Works on a copy, so the tests can check that publishing leaves it unchanged and can
        // write new files beside it.
        mProject = mDir.file(QStringLiteral("示例工程.PST"));
        ASSERT_TRUE(QFile::copy(test::sampleProjectFile(), mProject));
    }

    // Without an error pointer a failure is recorded with its message, so callers need only the
    // result; with one, the caller inspects the error itself. Every publish here passes
    // Roles::Skip.
    bool publish(ServerProjectInfo *info, const TransferProgress &progress = {}, QString *error = nullptr)
    {
        QString why;
        const bool ok = ProjectPublisher::publish(mProject, db::kDatabasePassword, mServer,
                                                  QStringLiteral("示例工程 一号楼"), progress, info,
                                                  error ? error : &why, ProjectPublisher::Roles::Skip);
        if (!ok && !error)
            ADD_FAILURE() << why.toStdString();
        return ok;
    }

    // ok is checked, so a failed query shows its server error.
    qint64 serverCount(const QString &sql)
    {
        bool ok = false;
        const qint64 n = mServer.queryInt(sql, {}, -1, &ok);
        EXPECT_TRUE(ok) << mServer.lastError().toStdString();
        return n;
    }

    // Projects and project schemas on the server.
    qint64 projectsLeft()
    {
        // Counts both registry rows and schemas with the project prefix; zero means no publish
        // left any trace.
        return serverCount(QStringLiteral("SELECT count(*) FROM public.lumora_projects"))
               + serverCount(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_namespace WHERE "
                                            "nspname LIKE 'lumora_p_%'"));
    }

    test::TempDir mDir;
    PgTestDatabase mDatabase;
    db::ServerAddress mAddress;
    db::Connection mServer;
    QString mProject;
};

TEST_F(ProjectPublishTest, TheSampleGoesToTheServerAndComesHomeTheSame)
{
    const QByteArray before = test::readAll(mProject);
    const QStringList filesBefore = QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden);
    qint64 lastDone = -1;
    qint64 lastTotal = 0;
    bool monotonic = true;
    ServerProjectInfo info;
    // Each report must keep done from falling and from passing total; returning true lets the
    // transfer go on.
    ASSERT_TRUE(publish(&info, [&](qint64 done, qint64 total) {
        monotonic = monotonic && done >= lastDone && done <= total;
        lastDone = done;
        lastTotal = total;
        return true;
    }));
    EXPECT_TRUE(monotonic);
    // More than 50 units were reported, and the last report reached the total.
    EXPECT_GT(lastTotal, 50);
    EXPECT_EQ(lastDone, lastTotal);
    // The file is only read: not a byte changed, nothing made beside it.
    EXPECT_EQ(test::readAll(mProject), before);
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden), filesBefore);

    // The returned id must be a valid project id, and the server must list exactly this one
    // project under the given name.
    EXPECT_TRUE(ServerLayout::isProjectId(info.id));
    bool ok = false;
    QString error;
    const QList<ServerProjectInfo> list = ServerLayout::projects(mServer, &ok, &error);
    ASSERT_TRUE(ok) << error.toStdString();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().id, info.id);
    EXPECT_EQ(list.first().name, QStringLiteral("示例工程 一号楼"));
    // The project's row records the version of its schema.
    EXPECT_EQ(list.first().schemaVersion, store::SchemaUpgrade::kVersion);

    db::Connection project;
    // The project's own schema is opened by name and must pass the layout check straight after
    // publishing.
    ASSERT_TRUE(project.openServer(mAddress, ServerLayout::schemaName(info.id))) << project.lastError().toStdString();
    EXPECT_TRUE(ServerLayout::checkProject(project, &error)) << error.toStdString();

    // Taken home over an older file of that name, which it replaces whole.
    const QString home = mDir.write(QStringLiteral("带回.PST"), "an older file");
    qint64 homeDone = -1;
    // The target already exists with other content, and it must be replaced whole. The progress
    // reaches the same total as the publish did.
    ASSERT_TRUE(ProjectTakeHome::write(project, home, db::kDatabasePassword,
                                       [&](qint64 done, qint64) {
                                           homeDone = done;
                                           return true;
                                       },
                                       &error))
        << error.toStdString();
    EXPECT_EQ(homeDone, lastTotal);
    // Exactly one new file, the target: nothing temporary is left beside it.
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden).size(), filesBefore.size() + 1);

    QString report;
    QTextStream out(&report);
    // The file taken home must pass the project check and list the same tree as the original.
    EXPECT_TRUE(checkProjectFile(home, out)) << report.toStdString();
    EXPECT_EQ(listing(home), listing(mProject));

    // Every row of every table, stored documents byte for byte, in the original row order.
    PrivateProjectCopy original;
    // Both files are opened through PrivateProjectCopy so their tables can be read side by side.
    PrivateProjectCopy back;
    ASSERT_TRUE(original.open(mProject, &error)) << error.toStdString();
    ASSERT_TRUE(back.open(home, &error)) << error.toStdString();
    int documents = 0;
    for (const ProjectSchema::Table &table : ProjectSchema::tables(ProjectSchema::Kind::Project)) {
        const QList<QVariantList> a = rowsOf(original.connection(), table);
        const QList<QVariantList> b = rowsOf(back.connection(), table);
        EXPECT_EQ(a, b) << table.name.toStdString();
        // The D_DataResources row count shows that documents really were carried; the sample has
        // more than 10.
        if (table.name == tbl::D_DataResources)
            documents = int(b.size());
    }
    EXPECT_GT(documents, 10);
}

// Every change of a tree node, a stored document or an information item reaches the sessions
// listening on the project as "<table>:<I|U|D>:<ID>".
TEST_F(ProjectPublishTest, ChangesAreAnnouncedOnTheProjectChannel)
{
    ServerProjectInfo info;
    ASSERT_TRUE(publish(&info));
    // The notification channel is named after the project schema.
    const QString schema = ServerLayout::schemaName(info.id);
    db::Connection listener;
    db::Connection writer;
    ASSERT_TRUE(listener.openServer(mAddress, schema)) << listener.lastError().toStdString();
    ASSERT_TRUE(writer.openServer(mAddress, schema)) << writer.lastError().toStdString();
    // The listener is a separate session from the writer, so senderPid can tell the sender apart.
    ASSERT_TRUE(listener.listen(schema)) << listener.lastError().toStdString();
    // Picks an ID present in D_DataResources. The test expects the same ID in D_TreeStandard, so
    // that the UPDATE touches a row and announces it.
    const qint64 node = writer.queryInt(QStringLiteral("SELECT max(ID) FROM D_DataResources"));

    ASSERT_TRUE(writer.exec(QStringLiteral("UPDATE D_TreeStandard SET NodeName = :name WHERE ID = :id"),
                            {{"name", QStringLiteral("改名")}, {"id", node}}));
    ASSERT_TRUE(writer.exec(QStringLiteral("INSERT INTO D_ItemInfo (ID, UID, NodeName) VALUES (:id, -1, :name)"),
                            {{"id", 99001}, {"name", QStringLiteral("新项")}}));
    ASSERT_TRUE(writer.exec(QStringLiteral("DELETE FROM D_DataResources WHERE ID = :id"), {{"id", node}}));
    // Rows of other tables say nothing.
    ASSERT_TRUE(writer.exec(QStringLiteral("DELETE FROM D_NearGrid")));

    // Each payload is the lowercased table name, I, U or D, and the row ID, in the order the
    // statements ran. The D_NearGrid delete must add nothing.
    const QStringList expected{QStringLiteral("d_treestandard:U:%1").arg(node), QStringLiteral("d_iteminfo:I:99001"),
                               QStringLiteral("d_dataresources:D:%1").arg(node)};
    QStringList payloads;
    QElapsedTimer waited;
    waited.start();
    // Polls for up to five seconds until three payloads arrive; each must come on the schema's
    // channel from the writer's session.
    while (payloads.size() < expected.size() && waited.elapsed() < 5000) {
        for (const db::Connection::Notification &n : listener.takeNotifications()) {
            EXPECT_EQ(n.channel, schema);
            EXPECT_EQ(n.senderPid, writer.serverSessionId());
            payloads << n.payload;
        }
        QThread::msleep(20);
    }
    EXPECT_EQ(payloads, expected);
}

TEST_F(ProjectPublishTest, AStoppedOrFailedTransferLeavesNothing)
{
    QString error;
    ServerProjectInfo info;
    // The callback stops the transfer once done reaches half the total. publish must fail with the
    // stopped message and leave no project row or schema.
    EXPECT_FALSE(publish(&info, [](qint64 done, qint64 total) { return done < total / 2; }, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("中止"))) << error.toStdString();
    EXPECT_EQ(projectsLeft(), 0);

    // A name no one could find the project by.
    EXPECT_FALSE(ProjectPublisher::publish(mProject, db::kDatabasePassword, mServer, QStringLiteral("  "), {},
                                           &info, &error, ProjectPublisher::Roles::Skip));
    // A file that is not a project of ours.
    const QString bogus = mDir.write(QStringLiteral("坏.PST"), QByteArray(8192, 'x'));
    // 8192 bytes of 'x' are not a project file, so publishing them fails with a message.
    EXPECT_FALSE(ProjectPublisher::publish(bogus, db::kDatabasePassword, mServer, QStringLiteral("坏"), {},
                                           &info, &error, ProjectPublisher::Roles::Skip));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(projectsLeft(), 0);

    // The server refuses a row half way (a check the administrator added): the whole transfer
    // is undone.
    ASSERT_TRUE(PgTestServer::adminExec(mDatabase.name(),
                                        QStringLiteral("ALTER TABLE public.lumora_projects ADD CONSTRAINT "
                                                       "no_more CHECK (name <> 'voll')")));
    // The constraint added as administrator makes the registry insert fail for the name 'voll'.
    // The error must name the server, and nothing may be left behind.
    EXPECT_FALSE(ProjectPublisher::publish(mProject, db::kDatabasePassword, mServer, QStringLiteral("voll"), {},
                                           &info, &error, ProjectPublisher::Roles::Skip));
    EXPECT_TRUE(error.contains(mAddress.displayName())) << error.toStdString();
    EXPECT_EQ(projectsLeft(), 0);

    // Taking home stopped half way leaves neither the target nor a temporary file.
    ASSERT_TRUE(publish(&info));
    db::Connection project;
    ASSERT_TRUE(project.openServer(mAddress, ServerLayout::schemaName(info.id))) << project.lastError().toStdString();
    const QStringList filesBefore = QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden);
    // Taking home stopped at half must leave the folder exactly as before, with neither the target
    // nor a temporary file.
    EXPECT_FALSE(ProjectTakeHome::write(project, mDir.file(QStringLiteral("半.PST")), db::kDatabasePassword,
                                        [](qint64 done, qint64 total) { return done < total / 2; }, &error));
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
}

TEST_F(ProjectPublishTest, TheGateRefusesWhatWeNeverMake)
{
    ServerProjectInfo info;
    ASSERT_TRUE(publish(&info));
    // Schema name of the published project; each case below is formatted into it.
    const QString s = ServerLayout::schemaName(info.id);
    db::Connection project;
    ASSERT_TRUE(project.openServer(mAddress, s)) << project.lastError().toStdString();
    QString error;
    ASSERT_TRUE(ServerLayout::checkProject(project, &error)) << error.toStdString();

    // The first trigger statement creates the notify function. Turned into CREATE OR REPLACE, it
    // restores the original after the case that replaces that function.
    QString ourFunction = ProjectTriggers::createStatements(s).first();
    ourFunction.replace(QStringLiteral("CREATE FUNCTION"), QStringLiteral("CREATE OR REPLACE FUNCTION"));
    const struct {
        QString change;
        QString undo;
        QString named; // what the message must name
    } cases[] = {
        {QStringLiteral("CREATE TABLE %1.extra (a int)"), QStringLiteral("DROP TABLE %1.extra"),
         QStringLiteral("数据表 \"extra\"")},
        {QStringLiteral("CREATE VIEW %1.seen AS SELECT 1 AS one"), QStringLiteral("DROP VIEW %1.seen"),
         QStringLiteral("视图 \"seen\"")},
        {QStringLiteral("CREATE FUNCTION %1.helper() RETURNS int LANGUAGE sql AS 'SELECT 1'"),
         QStringLiteral("DROP FUNCTION %1.helper()"), QStringLiteral("函数 \"helper\"")},
        {QStringLiteral("CREATE TRIGGER spy BEFORE INSERT ON %1.d_neargrid FOR EACH ROW EXECUTE FUNCTION "
                        "%1.lumora_notify()"),
         QStringLiteral("DROP TRIGGER spy ON %1.d_neargrid"), QStringLiteral("触发器 \"spy\"")},
        {QStringLiteral("CREATE OR REPLACE FUNCTION %1.lumora_notify() RETURNS trigger LANGUAGE plpgsql AS "
                        "'BEGIN RETURN NEW; END'"),
         ourFunction, QStringLiteral("函数 \"lumora_notify\"")},
        {QStringLiteral("CREATE TYPE %1.mood AS ENUM ('calm')"), QStringLiteral("DROP TYPE %1.mood"),
         QStringLiteral("类型 \"mood\"")},
        {QStringLiteral("CREATE RULE quiet AS ON INSERT TO %1.d_neargrid DO INSTEAD NOTHING"),
         QStringLiteral("DROP RULE quiet ON %1.d_neargrid"), QStringLiteral("规则 \"quiet\"")},
        {QStringLiteral("CREATE INDEX ix_lower ON %1.d_neargrid (lower(naerfileid))"),
         QStringLiteral("DROP INDEX %1.ix_lower"), QStringLiteral("索引 \"ix_lower\"")},
        {QStringLiteral("ALTER TABLE %1.d_neargrid ADD COLUMN extra text"),
         QStringLiteral("ALTER TABLE %1.d_neargrid DROP COLUMN extra"), QStringLiteral("extra")},
        {QStringLiteral("ALTER TABLE %1.d_neargrid ALTER COLUMN naerfileid SET DEFAULT current_user"),
         QStringLiteral("ALTER TABLE %1.d_neargrid ALTER COLUMN naerfileid DROP DEFAULT"),
         QStringLiteral("字段默认值")},
        {QStringLiteral("ALTER TABLE %1.d_neargrid ADD CONSTRAINT short CHECK (length(naerfileid) < 5)"),
         QStringLiteral("ALTER TABLE %1.d_neargrid DROP CONSTRAINT short"), QStringLiteral("约束 \"short\"")},
        {QStringLiteral("DROP TRIGGER lumora_notify_d_iteminfo ON %1.d_iteminfo"),
         ProjectTriggers::createStatements(s).at(3), QStringLiteral("lumora_notify_d_iteminfo")},
        {QStringLiteral("CREATE SEQUENCE %1.counter"), QStringLiteral("DROP SEQUENCE %1.counter"),
         QStringLiteral("序列 \"counter\"")},
    };
    // Each case is applied as administrator and must make the check fail with an error naming the
    // server and the object. It is then undone and the check must pass again, so no case leaks
    // into the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change.toStdString());
        ASSERT_TRUE(PgTestServer::adminExec(mDatabase.name(), c.change.arg(s), &error)) << error.toStdString();
        error.clear();
        EXPECT_FALSE(ServerLayout::checkProject(project, &error));
        EXPECT_TRUE(error.contains(mAddress.displayName())) << error.toStdString();
        EXPECT_TRUE(error.contains(c.named)) << error.toStdString();
        // Undo SQL taken from createStatements already contains the schema; only the literal
        // templates carry %1 to fill.
        const QString undo = c.undo.contains(QStringLiteral("%1")) ? c.undo.arg(s) : c.undo;
        ASSERT_TRUE(PgTestServer::adminExec(mDatabase.name(), undo, &error)) << error.toStdString();
        EXPECT_TRUE(ServerLayout::checkProject(project, &error)) << error.toStdString();
    }

    // Far more objects than a project of ours has: refused before they are read one by one.
    ASSERT_TRUE(PgTestServer::adminExec(
        mDatabase.name(),
        QStringLiteral("DO 'BEGIN FOR i IN 1..600 LOOP EXECUTE format(''CREATE SEQUENCE %1.s%s'', i); END LOOP; END'")
            .arg(s)));
    // 600 extra sequences push the object count past the limit, so the check fails with the
    // too-many-objects message instead of naming each one.
    EXPECT_FALSE(ServerLayout::checkProject(project, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("对象多于"))) << error.toStdString();

    // With the schema dropped, the check must report the project as missing and still name the
    // server.
    ASSERT_TRUE(PgTestServer::adminExec(mDatabase.name(), QStringLiteral("DROP SCHEMA %1 CASCADE").arg(s)));
    EXPECT_FALSE(ServerLayout::checkProject(project, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("工程不存在或已被删除"))) << error.toStdString();
    EXPECT_TRUE(error.contains(mAddress.displayName())) << error.toStdString();
}

} // namespace
} // namespace lumora::store::server
