/*
 * Checks two things: that a backup of an encrypted database taken while another connection is
 * mid-transaction holds only committed rows and the schema version, and that a database's
 * companion files are listed and removed. makeDatabase builds the source each test starts from.
 */
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Transaction.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

using namespace lumora;
using namespace lumora::db;

namespace {

// Creates a database with one text table holding the strings "0" to rows-1, one statement per row;
// failures are only EXPECTed, so the path is returned either way.
QString makeDatabase(const QString &path, int rows)
{
    Connection c;
    EXPECT_TRUE(c.open(path, kDatabasePassword, Connection::OpenMode::Create));
    EXPECT_TRUE(c.exec(QStringLiteral("create table t (v text)")));
    for (int i = 0; i < rows; ++i)
        EXPECT_TRUE(c.exec(QStringLiteral("insert into t values (:v)"), {{"v", QString::number(i)}}));
    return path;
}

} // namespace

// A backup taken while another connection is in the middle of a transaction holds the last
// committed state, keyed like the source, with its schema version.
TEST(DatabaseFiles, BackupHoldsTheCommittedStateOnly)
{
    test::TempDir tmp;
    const QString file = makeDatabase(tmp.file(QStringLiteral("a.db")), 3);
    Connection source;
    ASSERT_TRUE(source.open(file, kDatabasePassword));
    ASSERT_TRUE(source.exec(QStringLiteral("PRAGMA user_version = 7")));
    Connection writer;
    ASSERT_TRUE(writer.open(file, kDatabasePassword));
    // The writer's insert is left uncommitted through the backup, so the copy must count 3 rows,
    // not 4.
    Transaction busy(writer);
    ASSERT_TRUE(writer.exec(QStringLiteral("insert into t values ('uncommitted')")));

    QString error;
    const QString copy = tmp.file(QStringLiteral("copy.db"));
    ASSERT_TRUE(DatabaseFiles::backupTo(source, copy, kDatabasePassword, &error)) << error.toStdString();
    ASSERT_TRUE(busy.commit());
    Connection c;
    // Opening the copy with the same password shows it is keyed like the source.
    ASSERT_TRUE(c.open(copy, kDatabasePassword, Connection::OpenMode::ReadOnly)) << c.lastError().toStdString();
    EXPECT_TRUE(c.quickCheck());
    EXPECT_EQ(c.queryInt(QStringLiteral("select count(*) from t")), 3);
    EXPECT_EQ(c.queryInt(QStringLiteral("PRAGMA user_version")), 7);
    // The backup leaves no -journal or -shm file beside the copy.
    EXPECT_TRUE(DatabaseFiles::existingCompanions(copy).isEmpty());

    // Refused: a target that exists, and a source inside its own transaction.
    EXPECT_FALSE(DatabaseFiles::backupTo(source, copy, kDatabasePassword, &error));
    const QString second = tmp.file(QStringLiteral("second.db"));
    {
        // The source is inside its own open transaction here, so the backup is refused and
        // second.db must not appear.
        Transaction own(source);
        ASSERT_TRUE(source.exec(QStringLiteral("insert into t values ('mine')")));
        EXPECT_FALSE(DatabaseFiles::backupTo(source, second, kDatabasePassword, &error));
    }
    EXPECT_FALSE(QFileInfo::exists(second));
}

TEST(DatabaseFiles, CompanionsAreFoundAndRemoved)
{
    test::TempDir tmp;
    // The main file holds no real database, so companions are found by file name alone, listed as
    // journal then shm.
    const QString file = tmp.write(QStringLiteral("x.PS$"), "db");
    tmp.write(QStringLiteral("x.PS$-journal"), "j");
    tmp.write(QStringLiteral("x.PS$-shm"), "s");
    EXPECT_EQ(DatabaseFiles::existingCompanions(file),
              (QStringList{file + QStringLiteral("-journal"), file + QStringLiteral("-shm")}));
    EXPECT_TRUE(DatabaseFiles::removeCompanions(file));
    EXPECT_TRUE(DatabaseFiles::existingCompanions(file).isEmpty());
    // Removing companions leaves the main file in place.
    EXPECT_TRUE(QFileInfo::exists(file));
}
