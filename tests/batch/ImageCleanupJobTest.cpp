// The image clean-up of every stored table of a project, run by the batch runner with checked,
// grouped stores: which rows it walks, what it writes back, what it leaves byte for byte, what
// it lists, and that a store which does not read back as written keeps the old document.
#include "BatchFixture.h"

#include "batch/BatchRunner.h"
#include "batch/ImageCleanupJob.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "store/TStreamZip.h"

#include <QSet>

namespace lumora::test {
namespace {

using batch::BatchRunner;
using batch::BatchSummary;
using batch::ImageCleanupJob;

class ImageCleanupJobTest : public BatchFixture
{
protected:
    void SetUp() override
    {
        BatchFixture::SetUp();
        // Tables 表1 … 表4 hold `k` unused images beside one used by a cell; the others none.
        for (int k = 1; k <= 4; ++k) {
            cell::TCell t;
            form(t, QStringLiteral("表%1").arg(k));
            for (int n = 0; n <= k; ++n)
                t.AddImageData(QByteArray(3000 + n, char('a' + n)));
            t.SetCellImage(2, 4, 0, 0, 2, 2, 2);
            putTable(item1Tables.at(k - 1), t);
        }
        cell::TCell withUnused;
        form(withUnused, QStringLiteral("链接"));
        withUnused.AddImageData(QByteArray(5000, 'z'));
        const QByteArray tableStream = TStreamZip::CompressStream(withUnused.SaveToBuffer());
        // A linked table file (.CLL) with an unused image: a file of the user's, never touched.
        addOther(-3001, 6, QStringLiteral("外部表格.CLL"), 6, tableStream);
        // An embedded document, a stored drawing and a picture link (its bytes stay outside).
        addOther(-3002, 139, QStringLiteral("嵌入文档"), 3, QByteArray("DOC bytes of some embedded file"));
        addOther(-3003, 20, QStringLiteral("其他文件"), 6, tableStream);
        addOther(-3004, 6, QStringLiteral("照片.JPG"), 2, QByteArray());
        // A table whose stream is damaged, and one whose bytes are no document at all.
        QByteArray damaged = tableStream;
        damaged.truncate(damaged.size() / 2);
        addOther(-3005, 5, QStringLiteral("损坏表格"), 6, damaged);
        addOther(-3006, 156, QStringLiteral("不是表格"), 6, QByteArray("\x01\x02 not a table", 15));
        // A table with FileType 0 (an outside file that happened to be stored as a table node).
        addOther(-3007, 5, QStringLiteral("类型0"), 0, tableStream);
    }
    void addOther(int id, int nodeType, const QString &name, int fileType, const QByteArray &ole)
    {
        addProjectRow(id, -1002, nodeType, 50 - id, name, -1001);
        ASSERT_TRUE(server->PJFileConn.exec(
            QStringLiteral("insert into D_DataResources (ID, postfix, oletype, OLE) values (:id, '', :t, :ole)"),
            {{"id", id}, {"t", fileType}, {"ole", ole.isNull() ? QVariant() : QVariant(ole)}}));
    }
    BatchSummary clean(ImageCleanupJob &job, int groupMillis = 400)
    {
        BatchRunner runner(*server, false);
        runner.verifyStores = true;
        runner.groupMillis = groupMillis;
        return runner.run(ImageCleanupJob::tables(*server), job);
    }
    QHash<int, QByteArray> storedAll()
    {
        QHash<int, QByteArray> all;
        db::Statement q = server->PJFileConn.prepare(QStringLiteral("select ID, OLE from D_DataResources"));
        while (q.next())
            all.insert(int(q.integer(0)), q.blob(1));
        return all;
    }
};

TEST_F(ImageCleanupJobTest, WalksTheProjectTablesOnlyInTreeOrder)
{
    // Hidden from the tree, still a stored table of the project: walked after the others.
    addProjectRow(-3100, -1002, 5, 99, QStringLiteral("隐藏表"), -1001);
    addDocumentRow(-3100, TStreamZip::CompressStream(cell::TCell().SaveToBuffer()));
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("update D_TreeStandard set ishide = 1 where ID = -3100")));
    QList<int> expected = allTables;
    expected.insert(item1Tables.size(), -3005);  // the damaged table, a table node, is walked
    expected.insert(item1Tables.size() + 1, -3006);
    expected << -3100;
    const QList<int> tables = ImageCleanupJob::tables(*server);
    EXPECT_EQ(QSet<int>(tables.cbegin(), tables.cend()), QSet<int>(expected.cbegin(), expected.cend()));
    for (int other : {-3001, -3002, -3003, -3004, -3007})
        EXPECT_FALSE(tables.contains(other)) << other;
    EXPECT_EQ(tables.last(), -3100);
    EXPECT_LT(tables.indexOf(item1Tables.first()), tables.indexOf(item2Tables.first()));
}

TEST_F(ImageCleanupJobTest, CleansAndWritesBackEveryTableAndLeavesTheRestByteForByte)
{
    const QHash<int, QByteArray> before = storedAll();
    ImageCleanupJob job;
    const BatchSummary s = clean(job);
    EXPECT_TRUE(s.failure.isEmpty()) << s.failure.toStdString();
    EXPECT_FALSE(s.stopped);
    // Every table that reads is written back; the damaged ones are listed with a reason.
    EXPECT_EQ(QSet<int>(s.changed.cbegin(), s.changed.cend()),
              QSet<int>(allTables.cbegin(), allTables.cend()));
    ASSERT_EQ(s.skipped.size(), 2) << s.skipped.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(s.skipped.at(0).startsWith(QStringLiteral("损坏表格: ")) || s.skipped.at(1).startsWith(QStringLiteral("损坏表格: ")));

    const QHash<int, QByteArray> after = storedAll();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!allTables.contains(it.key()))
            EXPECT_EQ(after.value(it.key()), it.value()) << "untouched: " << it.key();
    for (int k = 1; k <= 4; ++k) {
        const int id = item1Tables.at(k - 1);
        EXPECT_EQ(job.imagesRemoved(id), k);
        cell::TCell t;
        ASSERT_TRUE(readTable(id, &t));
        EXPECT_EQ(t.GetImageCount(), 1);
        EXPECT_EQ(t.GetImageData(t.GetCellImageIndex(2, 4, 0)), QByteArray(3000, 'a'));
        EXPECT_EQ(t.GetCellString(2, 2, 0), QStringLiteral("表%1").arg(k));
        EXPECT_EQ(s.sizes.value(id).before, before.value(id).size());
        EXPECT_EQ(s.sizes.value(id).after, after.value(id).size());
        EXPECT_LT(s.sizes.value(id).after, s.sizes.value(id).before);
    }
    EXPECT_TRUE(server->Modified);

    // The report: a row per table that changed, the skipped ones with their reason, the totals.
    const QList<ImageCleanupJob::ReportRow> report = job.report(s);
    ASSERT_EQ(report.size(), 4 + 2 + 1);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(report.at(k - 1).name, QStringLiteral("表%1").arg(k));
        EXPECT_EQ(report.at(k - 1).imagesRemoved, k);
    }
    EXPECT_FALSE(report.at(4).reason.isEmpty());
    EXPECT_FALSE(report.at(5).reason.isEmpty());
    EXPECT_TRUE(report.last().total);
    EXPECT_EQ(report.last().imagesRemoved, 1 + 2 + 3 + 4);

    // A second run finds nothing more to remove and changes no table's document.
    ImageCleanupJob again;
    const BatchSummary s2 = clean(again);
    EXPECT_EQ(again.report(s2).size(), 2 + 1);
    for (int id : allTables) {
        cell::TCell t;
        ASSERT_TRUE(readTable(id, &t));
    }
}

// A store that does not read back as written (here the stream of one table is cut short right
// after it is written) is rolled back: that table keeps its old document and is listed; the
// others of the same group are stored.
TEST_F(ImageCleanupJobTest, AStoreThatDoesNotReadBackKeepsTheOldDocument)
{
    const int spoiled = item1Tables.at(1);
    const QByteArray old = projectDocument(spoiled);
    BatchRunner runner(*server, false);
    runner.verifyStores = true;
    runner.groupMillis = 60000;
    runner.afterWrite = [&](int id) {
        if (id == spoiled)
            ASSERT_TRUE(server->PJFileConn.exec(
                QStringLiteral("update D_DataResources set OLE = substr(OLE, 1, 40) where ID = :id"), {{"id", id}}));
    };
    ImageCleanupJob job;
    const BatchSummary s = runner.run(ImageCleanupJob::tables(*server), job);
    EXPECT_TRUE(s.failure.isEmpty());
    EXPECT_FALSE(s.changed.contains(spoiled));
    EXPECT_EQ(projectDocument(spoiled), old);
    EXPECT_TRUE(s.skipped.join(QLatin1Char('\n')).contains(QStringLiteral("表2: "))) << s.skipped.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(s.changed.size(), allTables.size() - 1);
    cell::TCell t;
    ASSERT_TRUE(readTable(item1Tables.at(2), &t));
    EXPECT_EQ(t.GetImageCount(), 1) << "the table after it in the same group is stored";
}

// Grouped stores: progress, which lets window messages run, comes only between groups, never
// with a transaction open; one table per group reports every table.
TEST_F(ImageCleanupJobTest, ProgressComesBetweenGroupsWithNoTransactionOpen)
{
    for (int groupMillis : {0, 60000}) {
        BatchRunner runner(*server, false);
        runner.verifyStores = true;
        runner.groupMillis = groupMillis;
        int calls = 0;
        runner.progress = [&](int, int, const QString &) {
            ++calls;
            EXPECT_FALSE(server->PJFileConn.inTransaction()) << groupMillis;
            return true;
        };
        ImageCleanupJob job;
        const QList<int> tables = ImageCleanupJob::tables(*server);
        const BatchSummary s = runner.run(tables, job);
        EXPECT_TRUE(s.failure.isEmpty());
        EXPECT_FALSE(server->PJFileConn.inTransaction());
        if (groupMillis == 0)
            EXPECT_EQ(calls, tables.size());
        else
            EXPECT_LT(calls, 4) << "one group holds the whole small project";
    }
}

// Stopping: the run ends at a table boundary; tables done stay cleaned, the rest as they were.
TEST_F(ImageCleanupJobTest, StoppingKeepsTheTablesDone)
{
    BatchRunner runner(*server, false);
    runner.verifyStores = true;
    int calls = 0;
    runner.progress = [&](int, int, const QString &) { return ++calls <= 2; };
    ImageCleanupJob job;
    const BatchSummary s = runner.run(ImageCleanupJob::tables(*server), job);
    EXPECT_TRUE(s.stopped);
    EXPECT_EQ(s.changed, QList<int>({item1Tables.at(0), item1Tables.at(1)}));
    cell::TCell t;
    ASSERT_TRUE(readTable(item1Tables.at(2), &t));
    EXPECT_EQ(t.GetImageCount(), 4) << "not reached: as it was";
}

} // namespace
} // namespace lumora::test
