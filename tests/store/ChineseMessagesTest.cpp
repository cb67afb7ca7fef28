// What the store and the database layer say when they refuse: each case below makes one of
// their refusals happen, and the first line of every message must be Chinese (the engine's or
// a library's English may follow on the second line).
#include "DbFixtures.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Transaction.h"
#include "store/ProjectSchema.h"
#include "store/SchemaUpgrade.h"
#include "store/StoredValue.h"
#include "store/TStreamZip.h"
#include "store/WorkingCopyState.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace lumora;

namespace {

// True when the text before the first newline holds at least one character in the CJK Unified
// Ideographs block U+4E00 to U+9FFF. Text without a newline is checked whole, and an empty first
// line fails.
bool chineseFirstLine(const QString &text)
{
    const QString first = text.section(QLatin1Char('\n'), 0, 0);
    for (const QChar ch : first)
        if (ch.unicode() >= 0x4E00 && ch.unicode() <= 0x9FFF)
            return true;
    return false;
}

// One way to provoke a refusal: a label printed on failure and a callable that returns the
// message.
struct Refusal {
    const char *what;
    std::function<QString()> run; // the message, empty when nothing was refused
};

} // namespace

TEST(ChineseMessages, EveryRefusalOfTheStoreAndTheDatabaseLayer)
{
    test::TempDir tmp;
    const QString project = tmp.file(QStringLiteral("工程.PST"));
    ASSERT_TRUE(test::makeProjectFile(project));
    // The damaged copy gets a 60000-byte value at ID -1003, so that value runs over several pages.
    // A page near the end of the file is then damaged, and the read of -1003 below is expected to
    // fail on it.
    const QString damaged = tmp.file(QStringLiteral("损坏.PST"));
    ASSERT_TRUE(test::makeProjectFile(damaged));
    {
        db::Connection c;
        ASSERT_TRUE(c.open(damaged, db::kDatabasePassword));
        ASSERT_TRUE(c.exec(QStringLiteral("insert into D_DataResources (ID, oletype, OLE) values (-1003, 6, :o)"),
                           {{"o", test::pseudoRandomBytes(60000)}}));
    }
    ASSERT_TRUE(test::damagePageFromEnd(damaged, 3));
    // plain is a database with the project password but only table t, lacking the project's
    // tables. It also serves as an existing target file.
    const QString plain = tmp.file(QStringLiteral("plain.db"));
    {
        db::Connection c;
        ASSERT_TRUE(c.open(plain, db::kDatabasePassword, db::Connection::OpenMode::Create));
        ASSERT_TRUE(c.exec(QStringLiteral("create table t (v text)")));
    }
    // 8192 bytes of 'x', which is not a database.
    const QString garbage = tmp.write(QStringLiteral("garbage.PST"), QByteArray(8192, 'x'));

    // Opens source and backs it up to target, optionally while a Transaction is open on that
    // connection. If the open itself fails, its error is returned as the refusal.
    const auto backup = [&](const QString &source, const QString &target, bool inTransaction) {
        db::Connection c;
        if (!c.open(source, db::kDatabasePassword))
            return c.lastError();
        QString error;
        // Held in a unique_ptr so the transaction, when made, lives until the lambda returns and
        // spans the backup call.
        std::unique_ptr<db::Transaction> open;
        if (inTransaction)
            open = std::make_unique<db::Transaction>(c);
        db::DatabaseFiles::backupTo(c, target, db::kDatabasePassword, &error);
        return error;
    };
    const Refusal refusals[] = {
        {"back up a closed database",
         [&] {
             // A default-constructed connection that was never opened.
             db::Connection closed;
             QString error;
             db::DatabaseFiles::backupTo(closed, tmp.file(QStringLiteral("b0.db")), db::kDatabasePassword, &error);
             return error;
         }},
        {"back up onto an existing file", [&] { return backup(project, plain, false); }},
        {"back up inside a transaction", [&] { return backup(project, tmp.file(QStringLiteral("b1.db")), true); }},
        {"back up a damaged file", [&] { return backup(damaged, tmp.file(QStringLiteral("b2.db")), false); }},
        {"open a file that is no database",
         [&] {
             db::Connection c;
             // The open's result is ignored; only the message it leaves is checked.
             c.open(garbage, db::kDatabasePassword);
             return c.lastError();
         }},
        {"upgrade a database without the project's tables",
         [&] {
             db::Connection c;
             QString error;
             // If plain cannot be opened, error stays empty and the non-empty check below fails
             // for this case.
             if (c.open(plain, db::kDatabasePassword))
                 store::SchemaUpgrade::run(c, &error);
             return error;
         }},
        {"create a project over an existing file",
         [&] {
             QString error;
             // project already exists, made by makeProjectFile at the start.
             store::ProjectSchema::createFile(project, store::ProjectSchema::Kind::Project, &error);
             return error;
         }},
        {"mark a closed working copy",
         [&] {
             db::Connection closed;
             QString error;
             WorkingCopyState::markSaved(closed, &error);
             return error;
         }},
        {"read a value on a damaged page",
         [&] {
             db::Connection c;
             QByteArray bytes;
             QString error;
             if (c.open(damaged, db::kDatabasePassword))
                 StoredValue::read(c, QStringLiteral("D_DataResources"), -1003, &bytes, &error);
             return error;
         }},
        {"read a value of a table that is not there",
         [&] {
             db::Connection c;
             QByteArray bytes;
             QString error;
             if (c.open(plain, db::kDatabasePassword))
                 StoredValue::read(c, QStringLiteral("D_DataResources"), 1, &bytes, &error);
             return error;
         }},
        {"a value longer than the engine reads", [] { return StoredValue::tooLongText(200000000); }},
        {"uncompress a stream cut short",
         [] {
             QByteArray doc;
             QString error;
             // The compressed form of 5000 'a' bytes is cut to its first 20 bytes before
             // uncompressing.
             TStreamZip::UnCompressStream(TStreamZip::CompressStream(QByteArray(5000, 'a')).left(20), &doc, &error);
             return error;
         }},
    };
    // Every case must yield a non-empty message whose first line has Chinese. The label, and for
    // the second check the message too, is printed with any failure.
    for (const Refusal &r : refusals) {
        const QString message = r.run();
        EXPECT_FALSE(message.isEmpty()) << r.what;
        EXPECT_TRUE(chineseFirstLine(message)) << r.what << ": " << message.toStdString();
    }
}
