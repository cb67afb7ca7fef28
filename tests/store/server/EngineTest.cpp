#include "ServerProjectFixture.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "store/ProjectSchema.h"
#include "store/ProjectSchemaGate.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

namespace lumora::db {
namespace {

using test::ServerProject;

// Expands to statements, not an expression: the server check comes first so nothing is built when
// it stops the test, and the do/while only scopes makeError. ASSERT_TRUE returns from the
// enclosing function, so the macro suits only a void test body.
#define MAKE_PROJECT(p)                                                                            \
    LUMORA_REQUIRE_PG_SERVER();                                                                    \
    ServerProject p;                                                                               \
    do {                                                                                           \
        QString makeError;                                                                         \
        ASSERT_TRUE(p.make(&makeError)) << makeError.toStdString();                               \
    } while (false)

TEST(EngineTest, OpensInTheProjectSchema)
{
    MAKE_PROJECT(p);
    Connection &c = p.connection;
    EXPECT_TRUE(c.isOpen());
    EXPECT_TRUE(c.isServer());
    EXPECT_EQ(c.schema(), QStringLiteral("proj"));
    EXPECT_EQ(c.server(), p.address);
    // A live session has a positive server id; after close() it is expected back at zero.
    EXPECT_GT(c.serverSessionId(), 0);
    EXPECT_FALSE(c.inTransaction());
    // current_schema() proves the server's search path really points at the project schema, not
    // only that the Connection records the name.
    Statement s = c.prepare(QStringLiteral("SELECT current_schema()"));
    ASSERT_TRUE(s.next()) << c.lastError().toStdString();
    EXPECT_EQ(s.text(0), QStringLiteral("proj"));
    // File-only operations refuse clearly instead of pretending.
    EXPECT_FALSE(c.quickCheck());
    EXPECT_TRUE(c.lastError().contains(QStringLiteral("服务器")));
    // exportTo is a file operation: on a server it must return false without creating its target,
    // which the existence check right after confirms.
    EXPECT_FALSE(c.exportTo(QStringLiteral("/tmp/never-written.pst"), QString()));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/never-written.pst")));
    // close() also drops the server state, so isServer turns false and the session id returns to
    // zero.
    c.close();
    EXPECT_FALSE(c.isOpen());
    EXPECT_FALSE(c.isServer());
    EXPECT_EQ(c.serverSessionId(), 0);

    // A read-only open cannot write; a schema name of a stranger's choosing is never sent.
    ASSERT_TRUE(c.openServer(p.address, p.schema, Connection::OpenMode::ReadOnly));
    EXPECT_TRUE(c.isReadOnly());
    // The CREATE is refused before it changes anything; code 8 is what the test expects a
    // read-only refusal to report.
    EXPECT_FALSE(c.exec(QStringLiteral("CREATE TABLE t (a INTEGER)")));
    EXPECT_EQ(c.lastErrorCode(), 8 /* read-only */) << c.lastError().toStdString();
    // The name carries a quote, a statement separator and a comment marker; openServer must refuse
    // it outright and leave the connection closed, so the DROP inside it never reaches the server.
    EXPECT_FALSE(c.openServer(p.address, QStringLiteral("proj\"; drop schema proj; --")));
    EXPECT_FALSE(c.isOpen());
    // A well-formed name with no such schema also fails, and the error must carry the
    // missing-project message.
    EXPECT_FALSE(c.openServer(p.address, QStringLiteral("missing")));
    EXPECT_TRUE(c.lastError().contains(QStringLiteral("没有这个工程"))) << c.lastError().toStdString();
}

TEST(EngineTest, ValuesComeBackAsTheyWent)
{
    MAKE_PROJECT(p);
    Connection &c = p.connection;
    ASSERT_TRUE(c.exec(QStringLiteral("CREATE TABLE v (n INTEGER, t TEXT, r REAL, b BLOB, d TEXT)")))
        << c.lastError().toStdString();
    // A 3 MiB blob with every seventh byte set to i % 251 and the rest zero, so a truncated or
    // shifted read would not compare equal.
    QByteArray big(3 * 1024 * 1024, '\0');
    for (int i = 0; i < big.size(); i += 7)
        big[i] = char(i % 251);
    const QList<QVariant> numbers = {QVariant(0), QVariant(-1), QVariant(qint64(1) << 40), QVariant(true),
                                     QVariant(false)};
    // Booleans are expected back as integers, true as -1 and false as 0; the other numbers come
    // back unchanged.
    const QList<qint64> expected = {0, -1, qint64(1) << 40, -1, 0};
    for (int i = 0; i < numbers.size(); ++i) {
        ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO v (n) VALUES (:n)"), {{"n", numbers.at(i)}}))
            << c.lastError().toStdString();
    }
    // This row has NULL in n and text with quotes, backslash and semicolon, which must survive
    // binding untouched. It also holds a full-precision double, the large blob and a QDateTime.
    ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO v (n, t, r, b, d) VALUES (:n, :t, :r, :b, :d)"),
                       {{"n", QVariant()},
                        {"t", QStringLiteral("检验批质量验收记录 \"引号\" 'x' \\ ;")},
                        {"r", 3.141592653589793},
                        {"b", big},
                        {"d", QDateTime(QDate(2026, 5, 4), QTime(13, 2, 1))}}))
        << c.lastError().toStdString();
    // An empty QString and an empty QByteArray are bound here; the reads below expect empty text
    // and an empty blob, not NULL. The date column gets a bare QDate.
    ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO v (t, b, d) VALUES (:t, :b, :d)"),
                       {{"t", QString()}, {"b", QByteArray()}, {"d", QDate(2026, 1, 2)}}));

    // Rows are expected in insertion order by rowid: the five integer rows first, then the two
    // mixed rows.
    Statement s = c.prepare(QStringLiteral("SELECT n, t, r, b, d FROM v ORDER BY rowid"));
    ASSERT_TRUE(s.isValid()) << c.lastError().toStdString();
    EXPECT_EQ(s.columnNames().join(QLatin1Char(',')), QStringLiteral("n,t,r,b,d"));
    for (qint64 want : expected) {
        ASSERT_TRUE(s.next());
        EXPECT_EQ(s.type(0), Statement::FieldType::Integer);
        EXPECT_EQ(s.integer(0), want);
        // value() finds a column by name regardless of case, so "N" reads column n.
        EXPECT_EQ(s.value(QStringLiteral("N")), QVariant(want));
        EXPECT_TRUE(s.isNull(1));
    }
    ASSERT_TRUE(s.next());
    EXPECT_TRUE(s.isNull(0));
    EXPECT_EQ(s.value(0), QVariant());
    EXPECT_EQ(s.text(1), QStringLiteral("检验批质量验收记录 \"引号\" 'x' \\ ;"));
    EXPECT_EQ(s.type(2), Statement::FieldType::Real);
    EXPECT_DOUBLE_EQ(s.real(2), 3.141592653589793);
    EXPECT_EQ(s.type(3), Statement::FieldType::Blob);
    EXPECT_EQ(s.blobView(3).size(), big.size());
    EXPECT_TRUE(s.blob(3) == big);
    // A QDateTime is expected to be stored as text with a space between date and time and whole
    // seconds. A bare QDate gives only the date part.
    EXPECT_EQ(s.text(4), QStringLiteral("2026-05-04 13:02:01"));
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.type(1), Statement::FieldType::Text); // an empty text is not NULL
    EXPECT_EQ(s.text(1), QString());
    EXPECT_EQ(s.type(3), Statement::FieldType::Blob); // an empty blob is not NULL
    EXPECT_TRUE(s.blob(3).isEmpty());
    EXPECT_EQ(s.text(4), QStringLiteral("2026-01-02"));
    // Stepping past the last row returns false without setting an error.
    EXPECT_FALSE(s.next());
    EXPECT_FALSE(s.hasError());

    // Repeated and rebound parameters; reset runs the query again with the values kept.
    Statement q = c.prepare(
        QStringLiteral("SELECT count(*), min(n) FROM v WHERE n = :a OR n = :b OR n = :A"));
    // ":A" and "a" name the same parameter, and the leading colon is optional. With a = -1 and b =
    // 0, the rows -1 and stored true match, and so do 0 and stored false: count 4, min -1.
    ASSERT_TRUE(q.bindInt(QStringLiteral(":A"), -1) && q.bindInt(QStringLiteral("b"), 0));
    ASSERT_TRUE(q.next()) << q.lastError().toStdString();
    EXPECT_EQ(q.integer(0), 4);
    EXPECT_EQ(q.integer(1), -1);
    // reset() reruns the query with the bindings kept, so the same count of 4 comes back.
    ASSERT_TRUE(q.reset() && q.next());
    EXPECT_EQ(q.integer(0), 4);
    // Rebinding a to 2^40 while b stays 0 matches the two zero rows and the one 2^40 row, giving
    // 3. next() after the bind is expected to run the query anew without an explicit reset.
    ASSERT_TRUE(q.bindInt(QStringLiteral("a"), 1LL << 40));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(0), 3);
    // Binding a name the statement does not use fails rather than being ignored.
    EXPECT_FALSE(q.bindInt(QStringLiteral("nosuch"), 1));
    // sum() of integers is a whole number, as the file engine gives it.
    EXPECT_EQ(c.queryInt(QStringLiteral("SELECT sum(n) FROM v WHERE n > 0")), (1LL << 40));
}

TEST(EngineTest, CaseRulesOfTheFileEngine)
{
    MAKE_PROJECT(p);
    Connection &c = p.connection;
    // The table and column are created with quoted mixed-case names, yet later statements reach
    // them as [Names], names and NodeName. This relies on the file engine's case-insensitive
    // identifiers and its bracket quoting.
    ASSERT_TRUE(c.exec(QStringLiteral("CREATE TABLE \"Names\" (\"NodeName\" TEXT)")));
    for (const char *name : {"Abc", "abc", "ABD", "施工单位"})
        ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO [Names] (NodeName) VALUES (:n)"),
                           {{"n", QString::fromUtf8(name)}}));
    // Each case is a WHERE clause, the value bound as :v, and how many of the four inserted rows
    // it must match.
    const struct {
        const char *where;
        const char *value;
        int count;
    } cases[] = {
        {"NodeName = :v", "abc", 1},
        {"NodeName = :v COLLATE NOCASE", "ABC", 2},
        {"NodeName LIKE :v", "ab%", 3},
        {"NodeName LIKE :v", "施工%", 1},
        {"NodeName NOT LIKE :v", "a%", 1},
    };
    // Traced: = is case-sensitive, so only abc; NOCASE matches Abc and abc; LIKE 'ab%' ignores
    // ASCII case and matches Abc, abc and ABD. The non-ASCII prefix matches its single row, and
    // NOT LIKE 'a%' leaves only the non-ASCII name.
    for (const auto &k : cases) {
        bool ok = false;
        // %1 splices only the fixed clause text from the table; the value itself is bound. ok is
        // checked separately, so a failing query shows its error rather than a wrong count.
        const qint64 n = c.queryInt(QStringLiteral("SELECT count(*) FROM names WHERE %1")
                                        .arg(QString::fromUtf8(k.where)),
                                    {{"v", QString::fromUtf8(k.value)}}, -1, &ok);
        EXPECT_TRUE(ok) << k.where << " " << c.lastError().toStdString();
        EXPECT_EQ(n, k.count) << k.where << " " << k.value;
    }
    // typeof must report 'text' for all four values, as the file engine does.
    EXPECT_EQ(c.queryInt(QStringLiteral("SELECT count(*) FROM names WHERE typeof(NodeName) = 'text'")), 4);
    // tableExists and columnExists match names regardless of case. rowid can be used in queries
    // but is not reported as a column.
    EXPECT_TRUE(c.tableExists(QStringLiteral("NAMES")));
    EXPECT_TRUE(c.columnExists(QStringLiteral("Names"), QStringLiteral("NODENAME")));
    EXPECT_FALSE(c.columnExists(QStringLiteral("Names"), QStringLiteral("rowid")));
}

TEST(EngineTest, ProjectTablesOnTheServer)
{
    MAKE_PROJECT(p);
    Connection &c = p.connection;
    ASSERT_TRUE(store::ProjectSchema::create(c, store::ProjectSchema::Kind::Project))
        << c.lastError().toStdString();
    // The expected list is the schema's own table order with lowercased names, which tableNames
    // must return exactly.
    const auto tables = store::ProjectSchema::tables(store::ProjectSchema::Kind::Project);
    QStringList expected;
    for (const auto &table : tables)
        expected << table.name.toLower();
    EXPECT_EQ(c.tableNames(), expected);
    QStringList columns;
    // The first table of the schema is compared below as D_TreeStandard's column list.
    for (const auto &column : tables.first().columns)
        columns << column.name.toLower();
    EXPECT_EQ(c.columnNames(QStringLiteral("D_TreeStandard")), columns);

    // Rows read back in insertion order (rowid is the key for D_TreeStandard).
    for (int id : {30, 10, 20}) {
        // ID and SortNo share :id, so one binding fills both places.
        ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO D_TreeStandard (ID, UID, NodeType, SortNo, NodeName) "
                                          "VALUES (:id, 0, 1, :id, :name)"),
                           {{"id", id}, {"name", QStringLiteral("节点%1").arg(id)}}))
            << c.lastError().toStdString();
        // ID serves as rowid here, so lastInsertRowId gives the inserted ID. Inserting 30, 10, 20
        // and reading back by rowid therefore sorts them to 10, 20, 30.
        EXPECT_EQ(c.lastInsertRowId(), id);
    }
    Statement tree = c.prepare(QStringLiteral("SELECT * FROM D_TreeStandard ORDER BY rowid"));
    ASSERT_TRUE(tree.isValid()) << c.lastError().toStdString();
    EXPECT_EQ(tree.columnNames(), columns); // "*" brings no rowid, as in a file
    QList<qint64> ids;
    while (tree.next()) {
        ids << tree.integer(QStringLiteral("ID"));
        EXPECT_EQ(tree.integer(QStringLiteral("Uid1")), -2); // the default
    }
    EXPECT_EQ(ids, (QList<qint64>{10, 20, 30}));

    for (int id : {7, 3}) {
        // Each document is 100 bytes, all equal to its ID. Inserted as 7 then 3, ordering by rowid
        // puts 3 first, so this table is ordered by ID as well.
        ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO D_DataResources (ID, postfix, oletype, OLE) "
                                          "VALUES (:id, '.CLL', 6, :ole)"),
                           {{"id", id}, {"ole", QByteArray(100, char(id))}}));
    }
    Statement docs = c.prepare(QStringLiteral("SELECT ID, OLE FROM D_DataResources ORDER BY rowid"));
    ASSERT_TRUE(docs.next());
    EXPECT_EQ(docs.integer(0), 3);
    EXPECT_EQ(docs.blob(1), QByteArray(100, char(3)));

    // A table without an integer key numbers its rows in insertion order.
    ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO D_ItemInfo (ID, NodeName) VALUES (5, 'b')")));
    const qint64 first = c.lastInsertRowId();
    ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO D_ItemInfo (ID, NodeName) VALUES (4, 'a')")));
    EXPECT_EQ(c.lastInsertRowId(), first + 1);
    // ID 5 was inserted first, so its rowid is lower even though its ID is larger.
    EXPECT_EQ(c.queryInt(QStringLiteral("SELECT ID FROM D_ItemInfo ORDER BY rowid LIMIT 1")), 5);
    // The update by the captured rowid touches exactly one row. changes() then counts affected
    // rows: 1 here, 2 for the unfiltered update and 0 for a delete that matches nothing.
    ASSERT_TRUE(c.exec(QStringLiteral("UPDATE D_ItemInfo SET Value = 'x' WHERE rowid = :row"),
                       {{"row", first}}));
    EXPECT_EQ(c.changes(), 1);
    ASSERT_TRUE(c.exec(QStringLiteral("UPDATE D_ItemInfo SET Value = 'y'")));
    EXPECT_EQ(c.changes(), 2);
    ASSERT_TRUE(c.exec(QStringLiteral("DELETE FROM D_ItemInfo WHERE ID = 99")));
    EXPECT_EQ(c.changes(), 0);
}

TEST(EngineTest, TransactionsSavepointsAndFailures)
{
    MAKE_PROJECT(p);
    Connection &c = p.connection;
    ASSERT_TRUE(c.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)")));
    // Queries afresh on each call, so it always reflects the committed state at that point.
    const auto count = [&] { return c.queryInt(QStringLiteral("SELECT count(*) FROM t"), {}, -1); };
    {
        // Traced: outer inserts 1; the first inner inserts 2, fails on a duplicate 1 and is
        // dropped uncommitted, which undoes 2. Outer then inserts 3, and the second inner inserts
        // 4 and commits. Outer commits and leaves 1, 3 and 4, a count of 3.
        Transaction outer(c);
        ASSERT_TRUE(outer.isActive()) << outer.lastError().toStdString();
        EXPECT_TRUE(c.inTransaction());
        ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO t (id) VALUES (1)")));
        {
            // A Transaction opened inside another is expected to act as a savepoint: leaving scope
            // without commit() rolls back only its own work.
            Transaction inner(c);
            ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO t (id) VALUES (2)")));
            // A failed statement is undone alone (as on a file); the inner rollback undoes
            // the rest of the inner transaction and the outer goes on.
            EXPECT_FALSE(c.exec(QStringLiteral("INSERT INTO t (id) VALUES (1)")));
            EXPECT_EQ(c.lastErrorCode(), 19 /* constraint */) << c.lastError().toStdString();
            EXPECT_TRUE(c.lastError().contains(QStringLiteral("数据违反约束")));
        }
        // This insert succeeding shows the outer transaction survived both the failed statement
        // and the inner rollback.
        ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO t (id) VALUES (3)"))) << c.lastError().toStdString();
        {
            Transaction inner(c);
            ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO t (id) VALUES (4)")));
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_TRUE(outer.commit()) << outer.lastError().toStdString();
    }
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(count(), 3);
    {
        // Never committed, so the DELETE is rolled back when the object leaves scope and the count
        // stays 3.
        Transaction dropped(c);
        ASSERT_TRUE(c.exec(QStringLiteral("DELETE FROM t")));
    }
    EXPECT_EQ(count(), 3);
    // In a transaction given up as a whole, a failed statement ends it on the server: the
    // commit after it is a failure, never a silent rollback.
    {
        // With Failure::WholeTransaction a failed statement aborts the server transaction, so row
        // 5 is lost. commit() must then report failure with an error text.
        Transaction failed(c, Transaction::Failure::WholeTransaction);
        ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO t (id) VALUES (5)")));
        EXPECT_FALSE(c.exec(QStringLiteral("INSERT INTO nosuch VALUES (1)")));
        EXPECT_FALSE(failed.commit());
        EXPECT_FALSE(failed.lastError().isEmpty());
    }
    // After the failed commit the connection is outside any transaction and row 5 is absent.
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(count(), 3);
    // Explicit BEGIN ... COMMIT as the file engine takes it.
    ASSERT_TRUE(c.exec(QStringLiteral("BEGIN IMMEDIATE")));
    // Raw BEGIN IMMEDIATE and COMMIT are taken as the file engine takes them; row 6 brings the
    // count to 4.
    ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO t (id) VALUES (6)")));
    ASSERT_TRUE(c.exec(QStringLiteral("COMMIT")));
    EXPECT_EQ(count(), 4);
}

// Inside a transaction a statement that fails (a key taken, a NOT NULL, a table that is not
// there) is reported as failed and has no effect; the statements before and after it are kept
// at COMMIT, on a server as on a file, through Transaction as through BEGIN ... COMMIT.
TEST(EngineTest, AFailedStatementInATransactionFailsAloneAsOnAFile)
{
    MAKE_PROJECT(p);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A file database in a temporary folder lets the same steps run on both engines in one loop.
    Connection file;
    ASSERT_TRUE(file.open(folder.filePath(QStringLiteral("t.db")), QString(), Connection::OpenMode::Create))
        << file.lastError().toStdString();
    // The file runs first, then the server; SCOPED_TRACE labels each failure with the engine it
    // came from.
    for (Connection *c : {&file, &p.connection}) {
        SCOPED_TRACE(c->isServer() ? "server" : "file");
        ASSERT_TRUE(c->exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL)")));
        // Reads all ids in key order, to show after each commit which inserts survived.
        const auto ids = [c] {
            QList<qint64> found;
            Statement q = c->prepare(QStringLiteral("SELECT id FROM t ORDER BY id"));
            while (q.next())
                found << q.integer(0);
            return found;
        };
        // Each statement must fail and report the given code, unless code is 0, which skips the
        // code check. The connection must still be inside its transaction afterwards.
        const auto failsAlone = [c](const QString &sql, int code) {
            EXPECT_FALSE(c->exec(sql, {{"v", QStringLiteral("x")}})) << sql.toStdString();
            if (code)
                EXPECT_EQ(c->lastErrorCode(), code) << c->lastError().toStdString();
            EXPECT_TRUE(c->inTransaction());
        };
        {
            Transaction transaction(*c);
            ASSERT_TRUE(c->exec(QStringLiteral("INSERT INTO t (id, v) VALUES (1, :v)"), {{"v", QStringLiteral("a")}}));
            failsAlone(QStringLiteral("INSERT INTO t (id, v) VALUES (1, :v)"), 19 /* constraint */);
            // Row 1 holds 'a', which differs from the bound 'x', so the WHERE matches and the
            // update tries to set NULL, breaking NOT NULL.
            failsAlone(QStringLiteral("UPDATE t SET v = NULL WHERE id = 1 AND v <> :v"), 19);
            failsAlone(QStringLiteral("INSERT INTO nosuch (id) VALUES (:v)"), 0);
            ASSERT_TRUE(c->exec(QStringLiteral("INSERT INTO t (id, v) VALUES (2, :v)"), {{"v", QStringLiteral("b")}}))
                << c->lastError().toStdString();
            // The commit keeps rows 1 and 2, the statements around the three failures.
            EXPECT_TRUE(transaction.commit()) << transaction.lastError().toStdString();
        }
        EXPECT_EQ(ids(), (QList<qint64>{1, 2}));
        EXPECT_EQ(c->queryInt(QStringLiteral("SELECT count(*) FROM t WHERE v IS NULL")), 0);

        // A transaction given up as a whole leaves the next one as ever.
        {
            // Dropped without commit, so row 3 is undone; the raw BEGIN after it must still start
            // cleanly.
            Transaction whole(*c, Transaction::Failure::WholeTransaction);
            ASSERT_TRUE(c->exec(QStringLiteral("INSERT INTO t (id, v) VALUES (3, 'c')")));
        }
        ASSERT_TRUE(c->exec(QStringLiteral("BEGIN IMMEDIATE")));
        ASSERT_TRUE(c->exec(QStringLiteral("INSERT INTO t (id, v) VALUES (4, 'd')")));
        // Under a raw BEGIN the duplicate 4 also fails alone. Row 5 goes in after it and COMMIT
        // keeps 4 and 5, leaving 1, 2, 4, 5.
        failsAlone(QStringLiteral("INSERT INTO t (id, v) VALUES (4, :v)"), 19);
        ASSERT_TRUE(c->exec(QStringLiteral("INSERT INTO t (id, v) VALUES (5, 'e')"))) << c->lastError().toStdString();
        ASSERT_TRUE(c->exec(QStringLiteral("COMMIT"))) << c->lastError().toStdString();
        EXPECT_FALSE(c->inTransaction());
        EXPECT_EQ(ids(), (QList<qint64>{1, 2, 4, 5}));
    }
}

TEST(EngineTest, ConnectionsNotifyEachOther)
{
    MAKE_PROJECT(p);
    Connection other;
    // A second session on the same schema; the fixture's own connection is the one that sends.
    ASSERT_TRUE(other.openServer(p.address, p.schema)) << other.lastError().toStdString();
    // The channel name has a space and capitals, and it must come back unchanged in the
    // notification.
    ASSERT_TRUE(other.listen(QStringLiteral("Node changes")));
    // A socket descriptor is exposed for waiting, and nothing is queued before anything is sent.
    EXPECT_GE(other.notificationSocket(), 0);
    EXPECT_TRUE(other.takeNotifications().isEmpty());
    ASSERT_TRUE(p.connection.exec(QStringLiteral("SELECT pg_notify(:channel, :payload)"),
                                  {{"channel", QStringLiteral("Node changes")},
                                   {"payload", QStringLiteral("12 节点")}}))
        << p.connection.lastError().toStdString();
    QList<Connection::Notification> arrived;
    QElapsedTimer clock;
    clock.start();
    // Delivery is asynchronous, so this polls for up to five seconds with 10 ms sleeps between
    // empty reads.
    while (arrived.isEmpty() && clock.elapsed() < 5000) {
        arrived = other.takeNotifications();
        if (arrived.isEmpty())
            QThread::msleep(10);
    }
    ASSERT_EQ(arrived.size(), 1);
    EXPECT_EQ(arrived.first().channel, QStringLiteral("Node changes"));
    EXPECT_EQ(arrived.first().payload, QStringLiteral("12 节点"));
    // senderPid names the sending session and must equal its serverSessionId.
    EXPECT_EQ(arrived.first().senderPid, p.connection.serverSessionId());
}

TEST(EngineTest, TheStoresSchemaGateReadsTheServersCatalog)
{
    MAKE_PROJECT(p);
    Connection &c = p.connection;
    ASSERT_TRUE(store::ProjectSchema::create(c, store::ProjectSchema::Kind::Project));
    QString error;
    // The gate accepts tables just created by ProjectSchema.
    EXPECT_TRUE(store::ProjectSchemaGate::check(c, store::ProjectSchema::Kind::Project, &error))
        << error.toStdString();
    Statement info = c.prepare(QStringLiteral("PRAGMA table_info(\"D_DataResources\")"));
    ASSERT_TRUE(info.next()) << c.lastError().toStdString();
    EXPECT_EQ(info.text(QStringLiteral("name")), QStringLiteral("id"));
    EXPECT_EQ(info.text(QStringLiteral("type")), QStringLiteral("INTEGER"));
    // sqlite_master is answered the same way and lists exactly the schema's tables.
    EXPECT_EQ(c.queryInt(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")),
              store::ProjectSchema::tables(store::ProjectSchema::Kind::Project).size());

    // What the gate refuses in a file it refuses on the server.
    const struct {
        // SQL that puts something into the schema that the gate must refuse.
        const char *change;
        // SQL that restores the schema so the next case starts from an accepted state.
        const char *undo;
    } foreign[] = {
        {"CREATE TABLE Stranger (a TEXT)", "DROP TABLE stranger"},
        {"ALTER TABLE D_VerInfo ADD Extra TEXT", "ALTER TABLE d_verinfo DROP COLUMN extra"},
        {"CREATE INDEX ix_stranger ON D_ItemInfo (Value)", "DROP INDEX ix_stranger"},
        {"ALTER TABLE D_NearGrid ALTER COLUMN NaerFileID TYPE bytea USING NaerFileID::bytea",
         "ALTER TABLE d_neargrid ALTER COLUMN naerfileid TYPE text"},
    };
    // Each change is applied and must be refused with a message, then undone. The final check
    // shows that every undo restored an accepted schema.
    for (const auto &f : foreign) {
        ASSERT_TRUE(c.exec(QString::fromUtf8(f.change))) << c.lastError().toStdString();
        EXPECT_FALSE(store::ProjectSchemaGate::check(c, store::ProjectSchema::Kind::Project, &error)) << f.change;
        EXPECT_FALSE(error.isEmpty());
        ASSERT_TRUE(c.exec(QString::fromUtf8(f.undo))) << c.lastError().toStdString();
    }
    EXPECT_TRUE(store::ProjectSchemaGate::check(c, store::ProjectSchema::Kind::Project, &error))
        << error.toStdString();
}

} // namespace
} // namespace lumora::db
