/*
 * Exercises UnsentTables, which stores a table's unsent document as one file per table in a
 * folder. keep writes the file and returns its path, and read loads it back. find lists one server
 * and schema's files oldest first and names the damaged ones. forget deletes a stored file, and
 * setAside keeps a declined file where find no longer offers it. Each test works in its own
 * QTemporaryDir, so files from one test never reach another.
 */
#include "store/server/UnsentTables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumora::store::server {
namespace {

// Builds a table whose fields test the file format. The name holds '=', '%' and a line break. The
// document starts with 21 bytes holding a NUL, a blank line and a header-like line, then 70000
// 'x', so it is 70021 bytes in all. That is the size=70021 value the damage cases below rewrite.
UnsentTables::Table sample(qint64 node, const QString &schema = QStringLiteral("p_0a1b2c"))
{
    UnsentTables::Table t;
    t.server = QStringLiteral("db.example/acme");
    t.schema = schema;
    t.nodeId = node;
    t.nodeType = 5;
    t.nodeName = QStringLiteral("检验批质量验收记录 = 1%\n第二行");
    // Seconds come from node % 60, so sample(3) is kept at 08:30:03 and sample(7) at 08:30:07. The
    // oldest-first check in find rests on this.
    t.kept = QDateTime(QDate(2026, 3, 1), QTime(8, 30, node % 60));
    t.document = QByteArray("\x00\x01zip\n\nLUMORA-UNSENT 1\n", 21) + QByteArray(70000, 'x');
    return t;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when the file opened and every byte was written. Opening WriteOnly truncates a
    // file that already exists.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(UnsentTablesTest, KeepsATableAndReadsItBackByteForByte)
{
    QTemporaryDir dir;
    // A subfolder that does not exist yet and has a non-Latin name, so keep must create it before
    // writing.
    const QString folder = dir.filePath(QStringLiteral("恢复"));
    QString error;
    const QString path = UnsentTables::keep(folder, sample(42), &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    // Only the finished file is there: no temporary file beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);

    UnsentTables::Table back;
    ASSERT_TRUE(UnsentTables::read(path, &back, &error)) << error.toStdString();
    const UnsentTables::Table kept = sample(42);
    EXPECT_EQ(back.server, kept.server);
    EXPECT_EQ(back.schema, kept.schema);
    EXPECT_EQ(back.nodeId, 42);
    EXPECT_EQ(back.nodeType, 5);
    EXPECT_EQ(back.nodeName, kept.nodeName);
    EXPECT_EQ(back.kept, kept.kept);
    EXPECT_EQ(back.document, kept.document);
    EXPECT_EQ(back.path, path);

    // Keeping the same table again replaces its file with the newer state.
    UnsentTables::Table newer = sample(42);
    newer.document = QByteArrayLiteral("newer");
    // Same server, schema and node as before, so the file at path is overwritten rather than a
    // second file added.
    ASSERT_FALSE(UnsentTables::keep(folder, newer).isEmpty());
    ASSERT_TRUE(UnsentTables::read(path, &back));
    EXPECT_EQ(back.document, QByteArrayLiteral("newer"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

TEST(UnsentTablesTest, FindsOnlyTheProjectsTablesAndNamesDamagedFiles)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_FALSE(UnsentTables::keep(folder, sample(7)).isEmpty());
    ASSERT_FALSE(UnsentTables::keep(folder, sample(3)).isEmpty());
    ASSERT_FALSE(UnsentTables::keep(folder, sample(9, QStringLiteral("p_other"))).isEmpty());
    UnsentTables::Table elsewhere = sample(11);
    elsewhere.server = QStringLiteral("other.example/acme");
    ASSERT_FALSE(UnsentTables::keep(folder, elsewhere).isEmpty());

    // Damaged and foreign files in the folder: each is named, none is loaded or removed.
    const QByteArray good = [&] {
        // The bytes of node 7's valid file, copied and altered below to make each damaged case.
        QFile f(UnsentTables::pathFor(folder, QStringLiteral("p_0a1b2c"), 7));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Offset just past the blank line that ends the header. left(headerEnd - 1) keeps the header
    // but drops its final newline.
    const qsizetype headerEnd = good.indexOf("\n\n") + 2;
    const struct {
        const char *name;
        QByteArray bytes;
    } damaged[] = {
        {"empty.unsent", QByteArray()},
        {"foreign.unsent", QByteArrayLiteral("SQLite format 3\0")},
        {"truncated.unsent", good.left(good.size() - 10)},
        {"longer.unsent", good + "tail"},
        {"no-end-of-header.unsent", good.left(headerEnd - 1)},
        {"size-huge.unsent", QByteArray(good).replace("size=70021", "size=99999999999")},
        {"node-not-a-number.unsent", QByteArray(good).replace("node=7\n", "node=x\n")},
        {"header-without-end.unsent", QByteArrayLiteral("LUMORA-UNSENT 1\n") + QByteArray(20000, 'a')},
    };
    for (const auto &d : damaged)
        ASSERT_TRUE(writeFile(QDir(folder).filePath(QString::fromLatin1(d.name)), d.bytes));

    QStringList problems;
    // Node 9 (other schema) and node 11 (other server) are left out without being reported.
    // Problems therefore holds just the eight damaged files.
    const QList<UnsentTables::Table> found =
        UnsentTables::find(folder, QStringLiteral("db.example/acme"), QStringLiteral("p_0a1b2c"), &problems);
    ASSERT_EQ(found.size(), 2);
    // Oldest first.
    EXPECT_EQ(found.at(0).nodeId, 3);
    EXPECT_EQ(found.at(1).nodeId, 7);
    EXPECT_EQ(problems.size(), qsizetype(std::size(damaged))) << problems.join(QLatin1Char('\n')).toStdString();
    for (const auto &d : damaged) {
        EXPECT_TRUE(problems.join(QLatin1Char('\n')).contains(QString::fromLatin1(d.name))) << d.name;
        EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QString::fromLatin1(d.name)))) << d.name;
    }
}

TEST(UnsentTablesTest, ForgetsStoredTablesAndSetsDeclinedOnesAside)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString path = UnsentTables::keep(folder, sample(5));
    ASSERT_FALSE(path.isEmpty());
    // Another server's project of the same schema name is not this table.
    EXPECT_FALSE(UnsentTables::forget(folder, QStringLiteral("other/db"), QStringLiteral("p_0a1b2c"), 5));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(UnsentTables::forget(folder, QStringLiteral("db.example/acme"), QStringLiteral("p_0a1b2c"), 5));
    EXPECT_FALSE(QFile::exists(path));
    // The file is already gone, so a second forget finds nothing and returns false.
    EXPECT_FALSE(UnsentTables::forget(folder, QStringLiteral("db.example/acme"), QStringLiteral("p_0a1b2c"), 5));

    ASSERT_FALSE(UnsentTables::keep(folder, sample(6)).isEmpty());
    QList<UnsentTables::Table> found =
        UnsentTables::find(folder, QStringLiteral("db.example/acme"), QStringLiteral("p_0a1b2c"));
    ASSERT_EQ(found.size(), 1);
    // Returns the file's new path, which read can still load.
    const QString aside = UnsentTables::setAside(found.first());
    ASSERT_FALSE(aside.isEmpty());
    EXPECT_TRUE(QFile::exists(aside));
    // Set aside, it stays for the user but is not offered again.
    EXPECT_TRUE(UnsentTables::find(folder, QStringLiteral("db.example/acme"), QStringLiteral("p_0a1b2c")).isEmpty());
    UnsentTables::Table back;
    ASSERT_TRUE(UnsentTables::read(aside, &back));
    EXPECT_EQ(back.document, sample(6).document);
}

TEST(UnsentTablesTest, AFolderThatCannotBeMadeIsReported)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    // A regular file stands where a folder is needed, so creating blocker/sub has to fail.
    ASSERT_TRUE(writeFile(blocker, "x"));
    QString error;
    EXPECT_TRUE(UnsentTables::keep(blocker + QStringLiteral("/sub"), sample(1), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace lumora::store::server
