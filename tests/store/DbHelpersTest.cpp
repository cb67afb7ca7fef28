/*
 * Tests the connection helpers in DatabaseHelpers against small encrypted files made by
 * makeDatabase. A MessageRecorder is installed as the message service, so each report can be
 * counted and its title and text compared. The two SetADOConnectionString variants are checked for
 * what they open, what they leave open after a refusal and which message each refusal produces.
 * TableExists and GetMaxId are checked over a table of cases for the number they return and
 * whether they report.
 */
#include "DbFixtures.h"

#include "platform/MessageRecorder.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/TDM1.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;
using db::Connection;

namespace {

// Two rows: Max(ID) is 5 and Min(ID) is -1200. Only the row -1200 has UID 5, so Max(SortNo) for
// UID 5 is 2.
const QStringList kTree = {
    QStringLiteral("CREATE TABLE D_TreeStandard (ID INTEGER PRIMARY KEY, UID INTEGER, "
                   "SortNo INTEGER)"),
    QStringLiteral("INSERT INTO D_TreeStandard VALUES (5, -1, 1)"),
    QStringLiteral("INSERT INTO D_TreeStandard VALUES (-1200, 5, 2)"),
};

} // namespace

TEST(DbHelpers, SetADOConnectionStringChecksAndReports)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("工程 1.PS$"));
    // The file is keyed with the program's password, so the later opens with db::kDatabasePassword
    // succeed and the one with "wrong" fails.
    ASSERT_TRUE(makeDatabase(path, db::kDatabasePassword, kTree));
    MessageRecorder rec;
    ScopedMessageService scope(&rec);

    Connection c;
    // Set without connecting: nothing is opened, nothing is said.
    EXPECT_TRUE(db::SetADOConnectionString(&c, path, false, db::kDatabasePassword));
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(c.path(), path);
    // With connect true, the same call opens the file, and the success is silent.
    EXPECT_TRUE(db::SetADOConnectionString(&c, path, true, db::kDatabasePassword));
    EXPECT_TRUE(c.isOpen());
    EXPECT_TRUE(rec.messages().isEmpty());

    const QString missing = dir.file(QStringLiteral("none.PS$"));
    // A missing file is reported with the error title and a text ending in its path.
    EXPECT_FALSE(db::SetADOConnectionString(&c, missing, true, db::kDatabasePassword));
    EXPECT_TRUE(c.isOpen()); // checked first: the connection is left as it was
    EXPECT_EQ(c.path(), path);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().title, kTitleError);
    EXPECT_EQ(rec.last().text, QStringLiteral("提示: 没找到文件:  ") + missing);

    // A wrong password fails after the file check has passed, so here the previous connection is
    // closed and nothing is open afterwards.
    EXPECT_FALSE(db::SetADOConnectionString(&c, path, true, QStringLiteral("wrong")));
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(rec.last().title, kTitleInfoWindow);
    // The system's message, and the reason (Chinese first) on the lines below it.
    EXPECT_EQ(rec.last().text.section(QLatin1Char('\n'), 0, 0),
              QStringLiteral(
                  "Error1002,连接数据库时发生错误,这个错误是由于通常mdac驱动错误引起的!!!"));
    EXPECT_TRUE(rec.last().text.section(QLatin1Char('\n'), 1, 1).contains(
        QStringLiteral("密码不对，或文件不是本程序的数据库")))
        << rec.last().text.toStdString();

    // A null connection yields false and a report naming the helper.
    EXPECT_FALSE(db::SetADOConnectionString(nullptr, path, true, db::kDatabasePassword));
    EXPECT_EQ(rec.last().title, kTitleError);
    EXPECT_EQ(rec.last().text, QStringLiteral("Error in SetADOConnectionString"));

    // The data module offers the same operation.
    store::TDM1 dm;
    // Cleared so that texts() holds only what the data module's calls say: nothing for the
    // successful open and one line for the missing file.
    rec.clear();
    EXPECT_TRUE(dm.SetADOConnectionString(&c, path, true, db::kDatabasePassword));
    EXPECT_TRUE(c.isOpen());
    EXPECT_FALSE(dm.SetADOConnectionString(&c, missing, true, db::kDatabasePassword));
    EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("提示: 没找到文件:  ") + missing});
}

TEST(DbHelpers, SetADOConnectionString1OpensFirstAndAllowsPlainFiles)
{
    TempDir dir;
    const QString keyed = dir.file(QStringLiteral("core.mdb"));
    const QString plain = dir.file(QStringLiteral("volume.mdb"));
    ASSERT_TRUE(makeDatabase(keyed, db::kDatabasePassword, kTree));
    // An empty key makes a plain, unencrypted file, which SetADOConnectionString1 opens when it is
    // also given an empty key.
    ASSERT_TRUE(makeDatabase(plain, QString(), kTree));
    MessageRecorder rec;
    ScopedMessageService scope(&rec);

    Connection c;
    EXPECT_TRUE(db::SetADOConnectionString1(&c, keyed, db::kDatabasePassword, true));
    EXPECT_TRUE(c.isOpen());
    // Asked to stay closed, it still tries the file once.
    EXPECT_TRUE(db::SetADOConnectionString1(&c, plain, QString(), false));
    EXPECT_FALSE(c.isOpen());
    EXPECT_TRUE(rec.messages().isEmpty());

    // The encrypted file read with no key fails with the Error1003 text, which differs from the
    // Error1002 text of SetADOConnectionString.
    EXPECT_FALSE(db::SetADOConnectionString1(&c, keyed, QString(), false));
    EXPECT_EQ(rec.last().title, kTitleInfoWindow);
    // The system's message, and the reason (Chinese first) on the lines below it.
    EXPECT_EQ(rec.last().text.section(QLatin1Char('\n'), 0, 0),
              QStringLiteral(
                  "Error1003,连接数据库时发生错误,这个错误通常是由于mdac驱动错误引起的!!"));
    EXPECT_TRUE(rec.last().text.section(QLatin1Char('\n'), 1, 1).contains(
        QStringLiteral("密码不对，或文件不是本程序的数据库")))
        << rec.last().text.toStdString();
    // The reverse mismatch, a plain file opened with the program key, also fails and leaves the
    // connection closed.
    EXPECT_FALSE(db::SetADOConnectionString1(&c, plain, db::kDatabasePassword, true));
    EXPECT_FALSE(c.isOpen());

    const QString missing = dir.file(QStringLiteral("public.mdb"));
    rec.clear();
    // Here a missing file gets the hint title, an error icon and no "提示" prefix, unlike the other
    // helper.
    EXPECT_FALSE(db::SetADOConnectionString1(&c, missing, db::kDatabasePassword, true));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().title, kTitleHint);
    EXPECT_EQ(rec.last().icon, MsgIcon::Error);
    EXPECT_EQ(rec.last().text, QStringLiteral("没找到文件:  ") + missing);

    EXPECT_FALSE(db::SetADOConnectionString1(nullptr, keyed, db::kDatabasePassword, true));
    EXPECT_EQ(rec.last().text, QStringLiteral("Error in SetADOConnectionString1"));
}

TEST(DbHelpers, TableExistsAndGetMaxId)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("p.PS$"));
    ASSERT_TRUE(makeDatabase(path, db::kDatabasePassword,
                             kTree + QStringList{QStringLiteral(
                                         "CREATE TABLE Huge (ID INTEGER, Note TEXT)"),
                                     QStringLiteral("INSERT INTO Huge VALUES (4294967296, 'x')"),
                                     QStringLiteral("INSERT INTO Huge VALUES (NULL, '12abc')")}));
    MessageRecorder rec;
    ScopedMessageService scope(&rec);
    Connection c;
    // TableExists is false both for a closed connection and for no connection at all, and the
    // lookup below ignores case.
    EXPECT_FALSE(db::TableExists(QStringLiteral("D_TreeStandard"), &c)); // not connected
    EXPECT_FALSE(db::TableExists(QStringLiteral("D_TreeStandard"), nullptr));
    ASSERT_TRUE(c.open(path, db::kDatabasePassword));
    EXPECT_TRUE(db::TableExists(QStringLiteral("d_treestandard"), &c));
    EXPECT_FALSE(db::TableExists(QStringLiteral("D_BuWeiInfo"), &c));

    // Each case gives the query, its bindings, the number GetMaxId must return, and whether it
    // must report "Error in  getMaxid". Empty results, NULL maxima and unbound parameters give 0
    // without a word, and a text such as '12abc' counts by its leading digits. A missing table, a
    // binding name the statement lacks, or a value beyond int range each report once.
    struct Case {
        const char *sql;
        db::Bindings values;
        int expected;
        bool reports;
    } cases[] = {
        {"select Max(ID) from D_TreeStandard", {}, 5, false},
        {"select Min(ID) from D_TreeStandard", {}, -1200, false},
        {"select Max(SortNo) from D_TreeStandard where UID = :uid", {{"uid", 5}}, 2, false},
        {"select Max(SortNo) from D_TreeStandard where UID = :uid", {{"uid", 77}}, 0, false},
        {"select ID from D_TreeStandard where ID > :id", {{"id", 100}}, 0, false},
        {"select Note from Huge where ID is null", {}, 12, false},
        {"select Max(ID) from Huge", {}, 0, true}, // beyond 32 bits: not a node ID
        {"select Max(ID) from NoSuchTable", {}, 0, true},
        {"select Max(ID) from D_TreeStandard where UID = :uid", {}, 0, false}, // unbound: NULL
        {"select Max(ID) from D_TreeStandard where UID = :uid", {{"other", 1}}, 0, true},
    };
    for (const Case &k : cases) {
        rec.clear();
        EXPECT_EQ(db::GetMaxId(QString::fromLatin1(k.sql), &c, k.values), k.expected) << k.sql;
        if (k.reports) {
            ASSERT_EQ(rec.messages().size(), 1) << k.sql;
            EXPECT_EQ(rec.last().title, kTitleError);
            EXPECT_EQ(rec.last().text, QStringLiteral("Error in  getMaxid"));
        } else {
            EXPECT_TRUE(rec.messages().isEmpty()) << k.sql;
        }
    }
    rec.clear();
    // A null connection gives 0 and the same report.
    EXPECT_EQ(db::GetMaxId(QStringLiteral("select 1"), nullptr), 0);
    EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("Error in  getMaxid")});
    // queryIntOrReport is the general form: the caller chooses both the report text and the value
    // returned on failure, here -1000.
    EXPECT_EQ(db::queryIntOrReport(QStringLiteral("select Min(ID) from Nowhere"), &c, {},
                                   QStringLiteral("Error in  getMinId"), -1000),
              -1000);
    EXPECT_EQ(rec.last().text, QStringLiteral("Error in  getMinId"));
}
