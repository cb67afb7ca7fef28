#include "DbFixtures.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/db/engine/KeyDerivationCache.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <limits>

using namespace lumora;
using namespace lumora::test;
using db::Connection;
using db::Statement;
using db::Transaction;

namespace {

const QStringList kSmallSchema = {
    QStringLiteral("CREATE TABLE D_TreeStandard (ID INTEGER PRIMARY KEY, UID INTEGER, "
                   "NodeName TEXT, Value TEXT)"),
    QStringLiteral("INSERT INTO D_TreeStandard VALUES (1, -1, '一', 'a')"),
    QStringLiteral("INSERT INTO D_TreeStandard VALUES (2, 1, '二', 'b')"),
};

// A keyed file holding more than one page of rows, so that damage past the first page can be
// placed in the rows rather than the schema.
QString makeRowsFile(const TempDir &dir, const QString &name)
{
    QStringList sql = kSmallSchema;
    sql << QStringLiteral("CREATE TABLE Big (ID INTEGER PRIMARY KEY, Data BLOB)");
    for (int i = 0; i < 20; ++i)
        sql << QStringLiteral("INSERT INTO Big VALUES (%1, randomblob(3000))").arg(i);
    const QString path = dir.file(name);
    EXPECT_TRUE(makeDatabase(path, kTestKey, sql));
    return path;
}

// Reads every row of every table; must never crash, whatever the file holds.
bool readEverything(Connection &c)
{
    bool ok = true;
    for (const QString &table : c.tableNames()) {
        Statement s = c.prepare(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        if (!s.isValid()) {
            ok = false;
            continue;
        }
        while (s.next()) {
            for (int i = 0; i < s.columnCount(); ++i)
                (void)s.value(i);
        }
        ok = ok && !s.hasError();
    }
    return ok;
}

} // namespace

TEST(DbConnection, OpensItsOwnKeyedFileAndReadsByName)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("a.PST"));
    ASSERT_TRUE(makeDatabase(path, kTestKey, kSmallSchema));
    // The bytes on disk are encrypted: no trace of the schema in clear text.
    EXPECT_FALSE(readAll(path).contains("D_TreeStandard"));

    Connection c;
    ASSERT_TRUE(c.open(path, kTestKey)) << c.lastError().toStdString();
    Statement s = c.prepare(QStringLiteral("select * from D_TreeStandard order by id"));
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.integer(QStringLiteral("id")), 1);
    EXPECT_EQ(s.integer(QStringLiteral("Uid")), -1);
    EXPECT_EQ(s.text(QStringLiteral("NODENAME")), QStringLiteral("一"));
    EXPECT_TRUE(s.value(QStringLiteral("NoSuchColumn")).isNull());
    EXPECT_FALSE(s.lastError().isEmpty());
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.text(2), QStringLiteral("二"));
    EXPECT_FALSE(s.next());
    EXPECT_FALSE(s.next()); // stays at the end instead of starting over
    EXPECT_FALSE(s.hasError());
}

// Every kind of file that is not ours (or not ours with this key) is refused at open, with a
// reason, and leaves the connection closed.
TEST(DbConnection, RefusesWhatIsNotAKeyedDatabaseOfOurs)
{
    TempDir dir;
    const QString good = makeRowsFile(dir, QStringLiteral("good.PST"));
    const qint64 goodSize = QFileInfo(good).size();
    ASSERT_GT(goodSize, 4 * 4096);

    struct Case {
        const char *what;
        QString path;
        QString key;
    };
    QList<Case> cases;
    cases.append({"wrong key", good, QStringLiteral("工程档案2013(Projects)")});
    cases.append({"empty key on a keyed file", good, QString()});
    cases.append({"key differing in case", good, kTestKey.toUpper()});

    const QString plain = dir.file(QStringLiteral("plain.PST"));
    makeDatabase(plain, QString(), kSmallSchema);
    cases.append({"plain SQLite file", plain, kTestKey});

    for (qint64 size : {qint64(100), qint64(1024), qint64(4095)}) {
        const QString cut = dir.file(QStringLiteral("cut%1.PST").arg(size));
        QFile::copy(good, cut);
        truncateFile(cut, size);
        cases.append({"truncated inside the first page", cut, kTestKey});
    }
    cases.append({"random bytes", dir.write(QStringLiteral("random.PST"),
                                            pseudoRandomBytes(5 * 4096)), kTestKey});
    cases.append({"random bytes, one page", dir.write(QStringLiteral("random1.PST"),
                                                      pseudoRandomBytes(4096, 7)), kTestKey});
    cases.append({"text file", dir.write(QStringLiteral("text.PST"),
                                         QByteArray("SQLite format 3\0 but not really", 31)),
                  kTestKey});
    const QString firstPage = dir.file(QStringLiteral("page1.PST"));
    QFile::copy(good, firstPage);
    damageBytes(firstPage, 100, 8);
    cases.append({"damaged first page", firstPage, kTestKey});
    const QString salt = dir.file(QStringLiteral("salt.PST"));
    QFile::copy(good, salt);
    damageBytes(salt, 0, 4);
    cases.append({"damaged salt", salt, kTestKey});
    cases.append({"missing file", dir.file(QStringLiteral("missing.PST")), kTestKey});
    cases.append({"a folder", dir.path(), kTestKey});

    for (const Case &c : cases) {
        Connection conn;
        EXPECT_FALSE(conn.open(c.path, c.key)) << c.what;
        EXPECT_FALSE(conn.isOpen()) << c.what;
        EXPECT_FALSE(conn.lastError().isEmpty()) << c.what;
        EXPECT_FALSE(conn.prepare(QStringLiteral("select 1")).isValid()) << c.what;
    }
    // Nothing was created for the missing file.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("missing.PST"))));
    // The refused opens changed nothing.
    EXPECT_EQ(QFileInfo(good).size(), goodSize);
    Connection again;
    EXPECT_TRUE(again.open(good, kTestKey)) << again.lastError().toStdString();
}

// Damage past the first page, truncation after it, and files crafted by someone who knows the
// key: opening either fails or succeeds, but reading reports the problem and never crashes.
TEST(DbConnection, DamagedAndCraftedKeyedFilesFailCleanly)
{
    TempDir dir;
    const QString good = makeRowsFile(dir, QStringLiteral("good.PST"));
    const qint64 size = QFileInfo(good).size();

    QStringList damaged;
    for (qint64 offset : {qint64(4096 + 50), size / 2, size - 40}) {
        const QString p = dir.file(QStringLiteral("d%1.PST").arg(offset));
        QFile::copy(good, p);
        damageBytes(p, offset, 8);
        damaged << p;
    }
    for (qint64 cut : {qint64(4096), qint64(4096 + 2000), size / 2}) {
        const QString p = dir.file(QStringLiteral("t%1.PST").arg(cut));
        QFile::copy(good, p);
        truncateFile(p, cut);
        damaged << p;
    }
    for (const QString &p : damaged) {
        Connection c;
        if (!c.open(p, kTestKey)) {
            EXPECT_FALSE(c.lastError().isEmpty());
            continue;
        }
        EXPECT_FALSE(readEverything(c) && c.quickCheck()) << p.toStdString();
    }

    // Crafted: a schema row whose SQL is garbage.
    {
        const QString p = dir.file(QStringLiteral("schema.PST"));
        ASSERT_TRUE(makeDatabase(p, kTestKey,
                                 kSmallSchema + QStringList{
                                     QStringLiteral("PRAGMA writable_schema = ON"),
                                     QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE "
                                                    "TABLE D_TreeStandard (((' WHERE name = "
                                                    "'D_TreeStandard'")}));
        Connection c;
        EXPECT_FALSE(c.open(p, kTestKey));
        EXPECT_FALSE(c.isOpen());
    }
    // Crafted: tables whose root pages point past the end of the file, at page 0, or at
    // another table's page.
    for (const char *root : {"100000", "0", "-5", "1"}) {
        const QString p = dir.file(QStringLiteral("root%1.PST").arg(QLatin1String(root)));
        ASSERT_TRUE(makeDatabase(
            p, kTestKey,
            kSmallSchema + QStringList{
                QStringLiteral("PRAGMA writable_schema = ON"),
                QStringLiteral("UPDATE sqlite_master SET rootpage = %1 WHERE name = "
                               "'D_TreeStandard'")
                    .arg(QLatin1String(root))}));
        Connection c;
        if (c.open(p, kTestKey)) {
            Statement s = c.prepare(QStringLiteral("select * from D_TreeStandard"));
            while (s.next())
                (void)s.text(QStringLiteral("NodeName"));
            c.exec(QStringLiteral("insert into D_TreeStandard (ID) values (:id)"), {{"id", 9}});
        }
        SUCCEED() << root;
    }
}

// We never make views or virtual tables; a file holding one is refused before anything can read
// through it, however its schema row is dressed up.
TEST(DbConnection, RefusesViewsAndVirtualTables)
{
    TempDir dir;
    const struct {
        const char *what;
        QStringList sql;
    } cases[] = {
        {"view", {QStringLiteral("CREATE VIEW V AS SELECT 1 AS ID")}},
        {"temporary-looking view",
         {QStringLiteral("CREATE TABLE x (a)"), QStringLiteral("PRAGMA writable_schema = ON"),
          QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE TEMP VIEW x AS SELECT 1' "
                         "WHERE name = 'x'")}},
        // The engine is built without these modules, so the rows are written by hand.
        {"full-text table",
         {QStringLiteral("CREATE TABLE F (a)"), QStringLiteral("PRAGMA writable_schema = ON"),
          QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE VIRTUAL TABLE F USING fts3(a)', "
                         "rootpage = 0 WHERE name = 'F'")}},
        {"r-tree",
         {QStringLiteral("CREATE TABLE R (a)"), QStringLiteral("PRAGMA writable_schema = ON"),
          QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE VIRTUAL TABLE R USING "
                         "rtree(id, x0, x1)', rootpage = 0 WHERE name = 'R'")}},
        {"view dressed as a table",
         {QStringLiteral("CREATE VIEW D_Tree AS SELECT 1 AS ID"),
          QStringLiteral("PRAGMA writable_schema = ON"),
          QStringLiteral("UPDATE sqlite_master SET type = 'table' WHERE name = 'D_Tree'")}},
        {"virtual table behind comments",
         {QStringLiteral("CREATE TABLE F (a)"), QStringLiteral("PRAGMA writable_schema = ON"),
          QStringLiteral("UPDATE sqlite_master SET sql = 'create /* c */virtual -- x\n "
                         "table F using fts3(a)', rootpage = 0 WHERE name = 'F'")}},
    };
    int n = 0;
    for (const auto &k : cases) {
        const QString path = dir.file(QStringLiteral("f%1.PST").arg(++n));
        ASSERT_TRUE(makeDatabase(path, kTestKey, kSmallSchema + k.sql)) << k.what;
        Connection c;
        EXPECT_FALSE(c.open(path, kTestKey)) << k.what;
        EXPECT_FALSE(c.isOpen()) << k.what;
        EXPECT_FALSE(c.lastError().isEmpty()) << k.what;
    }
    // A table that merely has a keyword-like name is fine.
    const QString plain = dir.file(QStringLiteral("named.PST"));
    ASSERT_TRUE(makeDatabase(plain, kTestKey, {QStringLiteral("CREATE TABLE \"VIEW\" (x)"),
                                               QStringLiteral("CREATE TABLE virtual (x)")}));
    Connection c;
    EXPECT_TRUE(c.open(plain, kTestKey)) << c.lastError().toStdString();
}

// A file may carry triggers; they must not run on our statements.
TEST(DbConnection, TriggersStoredInAFileNeverFire)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("trap.PST"));
    ASSERT_TRUE(makeDatabase(
        path, kTestKey,
        kSmallSchema + QStringList{QStringLiteral(
            "CREATE TRIGGER trap AFTER INSERT ON D_TreeStandard BEGIN DELETE FROM "
            "D_TreeStandard; END")}));
    // A file holding a trigger is not ours: refused at open, naming the trigger.
    Connection c;
    EXPECT_FALSE(c.open(path, kTestKey));
    EXPECT_TRUE(c.isForeign());
    EXPECT_TRUE(c.lastError().startsWith(db::kNotOurFile + QLatin1Char('\n')));
    EXPECT_TRUE(c.lastError().contains(QStringLiteral("触发器 \"trap\""))) << c.lastError().toStdString();

    // And triggers are off in the engine itself: one made on an open connection never fires.
    const QString clean = dir.file(QStringLiteral("clean.PST"));
    ASSERT_TRUE(makeDatabase(clean, kTestKey, kSmallSchema));
    ASSERT_TRUE(c.open(clean, kTestKey)) << c.lastError().toStdString();
    ASSERT_TRUE(c.exec(QStringLiteral("CREATE TRIGGER trap AFTER INSERT ON D_TreeStandard "
                                      "BEGIN DELETE FROM D_TreeStandard; END")));
    ASSERT_TRUE(c.exec(QStringLiteral("insert into D_TreeStandard (ID, NodeName) values (:id, :n)"),
                       {{"id", 3}, {"n", QStringLiteral("三")}}));
    EXPECT_EQ(c.queryInt(QStringLiteral("select count(*) from D_TreeStandard")), 3);
}

// Values go in as parameters and come back exactly, whatever they hold.
TEST(DbConnection, ValuesRoundTripExactly)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("v.PST"));
    ASSERT_TRUE(makeDatabase(path, kTestKey,
                             {QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT, "
                                             "Num, Data BLOB)")}));
    Connection c;
    ASSERT_TRUE(c.open(path, kTestKey));

    const QStringList names = {
        QStringLiteral("He said \"yes\""), QStringLiteral("it's"), QStringLiteral("\"\""),
        QStringLiteral("Value"), QStringLiteral("ID"), QStringLiteral("NodeName"),
        QStringLiteral("x\" or \"1\"=\"1"), QStringLiteral("'; drop table T; --"),
        QStringLiteral("工程资料“引号”"), QStringLiteral(":OLE"), QStringLiteral("a\nb\tc"),
        QString(), QStringLiteral("  lead and trail  "), QStringLiteral("%s %d %1")};
    Statement insert = c.prepare(QStringLiteral("insert into T (ID, Name) values (:ID, :Name)"));
    ASSERT_TRUE(insert.isValid());
    for (int i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(insert.bindInt(QStringLiteral("ID"), i + 1));
        ASSERT_TRUE(insert.bindText(QStringLiteral("name"), names.at(i)));
        ASSERT_TRUE(insert.exec()) << insert.lastError().toStdString();
    }
    for (int i = 0; i < names.size(); ++i) {
        Statement find = c.prepare(QStringLiteral("select ID, Name from T where Name = :n"));
        find.bindText(QStringLiteral(":n"), names.at(i));
        ASSERT_TRUE(find.next()) << names.at(i).toStdString();
        EXPECT_EQ(find.integer(0), i + 1);
        EXPECT_EQ(find.text(1), names.at(i).isNull() ? QString() : names.at(i));
        EXPECT_EQ(find.type(1), Statement::FieldType::Text); // empty text, not NULL
        EXPECT_FALSE(find.next());
    }

    struct NumCase {
        QVariant in;
        Statement::FieldType type;
        QVariant out;
    } nums[] = {
        {QVariant(std::numeric_limits<qint64>::min()), Statement::FieldType::Integer,
         QVariant(std::numeric_limits<qint64>::min())},
        {QVariant(std::numeric_limits<qint64>::max()), Statement::FieldType::Integer,
         QVariant(std::numeric_limits<qint64>::max())},
        {QVariant(-1001), Statement::FieldType::Integer, QVariant(qint64(-1001))},
        {QVariant(true), Statement::FieldType::Integer, QVariant(qint64(-1))},
        {QVariant(false), Statement::FieldType::Integer, QVariant(qint64(0))},
        {QVariant(2.5), Statement::FieldType::Real, QVariant(2.5)},
        {QVariant(), Statement::FieldType::Null, QVariant()},
        {QVariant(QByteArray("\0\1\2", 3)), Statement::FieldType::Blob,
         QVariant(QByteArray("\0\1\2", 3))},
        {QVariant(QByteArray("")), Statement::FieldType::Blob, QVariant(QByteArray())},
        {QVariant(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))), Statement::FieldType::Text,
         QVariant(QStringLiteral("2026-03-04 05:06:07"))},
    };
    int id = 100;
    for (const NumCase &n : nums) {
        ++id;
        ASSERT_TRUE(c.exec(QStringLiteral("insert into T (ID, Num) values (:id, :num)"),
                           {{"id", id}, {"num", n.in}}))
            << c.lastError().toStdString();
        Statement s = c.prepare(QStringLiteral("select Num from T where ID = :id"));
        s.bindInt(QStringLiteral("id"), id);
        ASSERT_TRUE(s.next());
        EXPECT_EQ(s.type(0), n.type) << id;
        if (n.type != Statement::FieldType::Null) {
            EXPECT_EQ(s.value(0), n.out) << id;
        }
    }

    // A large blob with every byte value survives unchanged.
    QByteArray big(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    ASSERT_TRUE(c.exec(QStringLiteral("insert into T (ID, Data) values (500, :OLE)"),
                       {{"ole", big}}));
    Statement s = c.prepare(QStringLiteral("select Data from T where ID = 500"));
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.blob(QStringLiteral("data")), big);
    EXPECT_EQ(s.blobView(0).size(), big.size());
}

TEST(DbConnection, StatementMisuseIsReportedNotRun)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("m.PST"));
    ASSERT_TRUE(makeDatabase(path, kTestKey, kSmallSchema));
    Connection c;
    ASSERT_TRUE(c.open(path, kTestKey));

    // Only one statement at a time: a second one is refused, not silently ignored or run.
    EXPECT_FALSE(c.prepare(QStringLiteral("select 1; delete from D_TreeStandard")).isValid());
    EXPECT_FALSE(c.exec(QStringLiteral("delete from D_TreeStandard where ID = 1; "
                                       "delete from D_TreeStandard")));
    EXPECT_EQ(c.queryInt(QStringLiteral("select count(*) from D_TreeStandard")), 2);
    EXPECT_TRUE(c.prepare(QStringLiteral("select 1;")).isValid());

    EXPECT_FALSE(c.prepare(QStringLiteral("select * from NoSuchTable")).isValid());
    EXPECT_FALSE(c.lastError().isEmpty());
    EXPECT_FALSE(c.prepare(QStringLiteral("   ")).isValid());

    Statement s = c.prepare(QStringLiteral("select * from D_TreeStandard where ID = :id"));
    EXPECT_FALSE(s.bindInt(QStringLiteral("other"), 1));
    EXPECT_TRUE(s.hasError());
    EXPECT_EQ(s.parameterCount(), 1);

    // A failing statement inside exec reports; the connection stays usable.
    EXPECT_FALSE(c.exec(QStringLiteral("insert into D_TreeStandard (ID) values (:id)"),
                        {{"id", 1}}));
    EXPECT_NE(c.lastErrorCode(), 0);
    EXPECT_TRUE(c.exec(QStringLiteral("insert into D_TreeStandard (ID) values (:id)"),
                       {{"id", 7}}));
    EXPECT_EQ(c.lastErrorCode(), 0);

    bool ok = true;
    EXPECT_EQ(c.queryInt(QStringLiteral("select max(ID) from D_TreeStandard where ID > 99"), {},
                         -5, &ok),
              -5);
    EXPECT_TRUE(ok);
    EXPECT_EQ(c.queryInt(QStringLiteral("select nothing from nowhere"), {}, -7, &ok), -7);
    EXPECT_FALSE(ok);

    // A statement re-runs with new bindings and can be re-read after reset.
    Statement q = c.prepare(QStringLiteral("select NodeName from D_TreeStandard where ID = :id"));
    q.bindInt(QStringLiteral("id"), 1);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("一"));
    q.bindInt(QStringLiteral("id"), 2); // rebinding mid-read starts over
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("二"));
    q.reset();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("二"));

    // Closing the connection invalidates its statements instead of leaving them dangling.
    Statement open = c.prepare(QStringLiteral("select * from D_TreeStandard"));
    ASSERT_TRUE(open.next());
    Statement moved = std::move(open);
    c.close();
    EXPECT_FALSE(moved.isValid());
    EXPECT_FALSE(moved.next());
    EXPECT_TRUE(moved.text(0).isEmpty());
}

TEST(DbConnection, TransactionsCommitOrRollBack)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("t.PST"));
    ASSERT_TRUE(makeDatabase(path, kTestKey, kSmallSchema));
    Connection c;
    ASSERT_TRUE(c.open(path, kTestKey));
    const QString count = QStringLiteral("select count(*) from D_TreeStandard");
    const QString insert = QStringLiteral("insert into D_TreeStandard (ID) values (:id)");

    {
        Transaction t(c);
        ASSERT_TRUE(t.isActive());
        EXPECT_TRUE(c.inTransaction());
        c.exec(insert, {{"id", 10}});
        c.exec(QStringLiteral("alter table D_TreeStandard add column Extra TEXT"));
    } // not committed
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(c.queryInt(count), 2);
    EXPECT_FALSE(c.columnExists(QStringLiteral("D_TreeStandard"), QStringLiteral("Extra")));

    {
        Transaction outer(c);
        c.exec(insert, {{"id", 11}});
        {
            Transaction inner(c);
            c.exec(insert, {{"id", 12}});
        } // inner rolled back, outer goes on
        {
            Transaction inner(c);
            c.exec(insert, {{"id", 13}});
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_TRUE(outer.commit());
        EXPECT_FALSE(outer.isActive());
        EXPECT_FALSE(outer.commit());
    }
    EXPECT_EQ(c.queryInt(count), 4);
    EXPECT_EQ(c.queryInt(QStringLiteral("select count(*) from D_TreeStandard where ID = 12")), 0);

    // Committed changes are in the file for the next connection.
    c.close();
    Connection d;
    ASSERT_TRUE(d.open(path, kTestKey));
    EXPECT_EQ(d.queryInt(count), 4);

    // A transaction outliving its connection's close does no harm.
    {
        Transaction t(d);
        d.close();
    }
    Transaction closed(d);
    EXPECT_FALSE(closed.isActive());
    EXPECT_FALSE(closed.commit());
}

TEST(DbConnection, ReadOnlyOpenNeverWrites)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("ro.PST"));
    ASSERT_TRUE(makeDatabase(path, kTestKey, kSmallSchema));
    const QByteArray before = readAll(path);
    Connection c;
    ASSERT_TRUE(c.open(path, kTestKey, Connection::OpenMode::ReadOnly));
    EXPECT_TRUE(c.isReadOnly());
    EXPECT_FALSE(c.exec(QStringLiteral("delete from D_TreeStandard")));
    EXPECT_EQ(c.queryInt(QStringLiteral("select count(*) from D_TreeStandard")), 2);
    c.close();
    EXPECT_EQ(readAll(path), before);
}

TEST(DbConnection, TablesAndColumnsAreFoundWithoutRegardToCase)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("s.PST"));
    ASSERT_TRUE(makeDatabase(path, kTestKey,
                             kSmallSchema + QStringList{
                                 QStringLiteral("CREATE TABLE \"odd \"\"name\" (x)")}));
    Connection c;
    ASSERT_TRUE(c.open(path, kTestKey));
    EXPECT_EQ(c.tableNames(),
              (QStringList{QStringLiteral("D_TreeStandard"), QStringLiteral("odd \"name")}));
    EXPECT_TRUE(c.tableExists(QStringLiteral("d_treestandard")));
    EXPECT_FALSE(c.tableExists(QStringLiteral("sqlite_master")));
    EXPECT_TRUE(c.tableExists(QStringLiteral("ODD \"NAME")));
    EXPECT_EQ(c.columnNames(QStringLiteral("D_TreeStandard")),
              (QStringList{QStringLiteral("ID"), QStringLiteral("UID"), QStringLiteral("NodeName"),
                           QStringLiteral("Value")}));
    EXPECT_TRUE(c.columnExists(QStringLiteral("d_treestandard"), QStringLiteral("nodename")));
    EXPECT_FALSE(c.columnExists(QStringLiteral("D_TreeStandard"), QStringLiteral("PJID")));
    EXPECT_TRUE(c.columnExists(QStringLiteral("odd \"name"), QStringLiteral("X")));
    EXPECT_TRUE(c.columnNames(QStringLiteral("missing\"); drop table D_TreeStandard; --"))
                    .isEmpty());
    EXPECT_TRUE(c.tableExists(QStringLiteral("D_TreeStandard")));
}

TEST(DbConnection, CompactionWritesAKeyedCopyWithOurPageSize)
{
    TempDir dir;
    const QString path = makeRowsFile(dir, QStringLiteral("src.PS$"));
    Connection c;
    ASSERT_TRUE(c.open(path, kTestKey));
    ASSERT_TRUE(c.exec(QStringLiteral("PRAGMA user_version = 7")));
    ASSERT_TRUE(c.exec(QStringLiteral("create index IX_Tree on D_TreeStandard (UID)")));
    ASSERT_TRUE(c.exec(QStringLiteral("delete from Big where ID >= 5")));
    const qint64 sourceSize = QFileInfo(path).size();

    // The target path is a value like any other: quotes in it do no harm.
    const QString target = dir.file(QStringLiteral("temp'DB\".db1"));
    ASSERT_TRUE(c.exportTo(target, kTestKey)) << c.lastError().toStdString();
    EXPECT_LT(QFileInfo(target).size(), sourceSize);
    EXPECT_FALSE(readAll(target).contains("D_TreeStandard"));
    // The source is untouched and still usable.
    EXPECT_EQ(c.queryInt(QStringLiteral("select count(*) from Big")), 5);

    Connection copy;
    ASSERT_TRUE(copy.open(target, kTestKey)) << copy.lastError().toStdString();
    EXPECT_TRUE(copy.quickCheck());
    EXPECT_EQ(copy.queryInt(QStringLiteral("select count(*) from Big")), 5);
    EXPECT_EQ(copy.queryInt(QStringLiteral("PRAGMA user_version")), 7);
    Statement a = c.prepare(QStringLiteral("select Data from Big order by ID"));
    Statement b = copy.prepare(QStringLiteral("select Data from Big order by ID"));
    while (a.next()) {
        ASSERT_TRUE(b.next());
        EXPECT_EQ(a.blob(0), b.blob(0));
    }
    EXPECT_EQ(copy.queryInt(QStringLiteral(
                  "select count(*) from sqlite_master where name = 'IX_Tree'")),
              1);
    copy.close();

    // Encrypted with 4 KB pages (and only readable so), and the wrong key is refused.
    EXPECT_EQ(QFileInfo(target).size() % db::kCipherPageSize, 0);
    EXPECT_TRUE(readsWithPageSize(target, kTestKey, 4096));
    EXPECT_FALSE(readsWithPageSize(target, kTestKey, 1024));
    EXPECT_TRUE(readsWithPageSize(path, kTestKey, 4096));
    EXPECT_FALSE(readsWithPageSize(path, kTestKey, 1024));
    EXPECT_FALSE(copy.open(target, QStringLiteral("other")));

    // Never over an existing file, never inside a transaction; an unwritable target fails and
    // leaves nothing behind.
    EXPECT_FALSE(c.exportTo(target, kTestKey));
    {
        Transaction t(c);
        EXPECT_FALSE(c.exportTo(dir.file(QStringLiteral("in-tx.db1")), kTestKey));
    }
    EXPECT_FALSE(c.exportTo(dir.file(QStringLiteral("no/such/folder/x.db1")), kTestKey));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("in-tx.db1"))));

    // A connection that may not write its own file still writes the compact copy, and the
    // source file stays byte for byte as it was.
    {
        const QByteArray before = readAll(path);
        Connection ro;
        ASSERT_TRUE(ro.open(path, kTestKey, Connection::OpenMode::ReadOnly));
        const QString fromReadOnly = dir.file(QStringLiteral("from-ro.db1"));
        ASSERT_TRUE(ro.exportTo(fromReadOnly, kTestKey)) << ro.lastError().toStdString();
        ro.close();
        Connection check;
        ASSERT_TRUE(check.open(fromReadOnly, kTestKey)) << check.lastError().toStdString();
        EXPECT_EQ(check.queryInt(QStringLiteral("select count(*) from Big")), 5);
        EXPECT_TRUE(readsWithPageSize(fromReadOnly, kTestKey, 4096));
        EXPECT_EQ(readAll(path), before);
    }

    // A plain export (empty key) is a plain SQLite file.
    const QString plain = dir.file(QStringLiteral("plain.db"));
    ASSERT_TRUE(c.exportTo(plain, QString()));
    EXPECT_TRUE(readAll(plain).startsWith("SQLite format 3"));
}

// The page key is derived from the password and the file's salt once per process: later
// connections to the file, or to a byte copy of it, take it from the engine's cache. The cache
// tells passwords and salts apart: a wrong key stays wrong after the right one was used, and
// a file with a salt of its own derives its own key.
TEST(DbConnection, TheKeyIsDerivedOncePerPasswordAndSalt)
{
    TempDir dir;
    const QString path = makeRowsFile(dir, QStringLiteral("a.PST"));
    const QString copyPath = dir.file(QStringLiteral("copy.PST"));
    ASSERT_TRUE(QFile::copy(path, copyPath));
    const auto opens = [](const QString &file, const QString &key, Connection::OpenMode mode) {
        Connection c;
        return c.open(file, key, mode) && c.queryInt(QStringLiteral("select count(*) from Big")) == 20;
    };

    ASSERT_TRUE(opens(path, kTestKey, Connection::OpenMode::ReadWrite));
    const int derived = lumora_key_derivations();
    for (const auto mode : {Connection::OpenMode::ReadWrite, Connection::OpenMode::ReadOnly,
                            Connection::OpenMode::Immutable}) {
        EXPECT_TRUE(opens(path, kTestKey, mode));
        EXPECT_TRUE(opens(copyPath, kTestKey, mode));
    }
    EXPECT_EQ(lumora_key_derivations(), derived);

    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(opens(path, kTestKey.toUpper(), Connection::OpenMode::ReadOnly));
        EXPECT_FALSE(opens(path, QStringLiteral("x"), Connection::OpenMode::ReadOnly));
        EXPECT_TRUE(opens(path, kTestKey, Connection::OpenMode::ReadOnly));
    }
    EXPECT_EQ(lumora_key_derivations(), derived + 2);

    // Another file has another salt: its key is its own, and both keep opening.
    const QString other = makeRowsFile(dir, QStringLiteral("b.PST"));
    EXPECT_NE(readAll(other).left(16), readAll(path).left(16));
    const int withOther = lumora_key_derivations();
    EXPECT_TRUE(opens(other, kTestKey, Connection::OpenMode::ReadOnly));
    EXPECT_TRUE(opens(path, kTestKey, Connection::OpenMode::ReadOnly));
    EXPECT_EQ(lumora_key_derivations(), withOther);

    // A compacted copy keeps the salt; a copy with another key has a new one and still opens
    // with that key only.
    Connection source;
    ASSERT_TRUE(source.open(path, kTestKey, Connection::OpenMode::ReadOnly));
    const QString same = dir.file(QStringLiteral("same.db1"));
    const QString rekeyed = dir.file(QStringLiteral("rekeyed.db1"));
    ASSERT_TRUE(source.exportTo(same, kTestKey)) << source.lastError().toStdString();
    ASSERT_TRUE(source.exportTo(rekeyed, QStringLiteral("另一个密码"))) << source.lastError().toStdString();
    EXPECT_EQ(readAll(same).left(16), readAll(path).left(16));
    EXPECT_TRUE(opens(same, kTestKey, Connection::OpenMode::ReadOnly));
    EXPECT_TRUE(opens(rekeyed, QStringLiteral("另一个密码"), Connection::OpenMode::ReadOnly));
    EXPECT_FALSE(opens(rekeyed, kTestKey, Connection::OpenMode::ReadOnly));
    EXPECT_TRUE(opens(path, kTestKey, Connection::OpenMode::ReadOnly));
}
