// The job runner: tree order, nodes looked up at their turn, undecodable and read-only documents,
// progress and stop at a table boundary, stores that fail, the summary.
#include "BatchFixture.h"

#include "batch/BatchRunner.h"
#include "batch/FindTextJob.h"
#include "batch/ReplaceJob.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/TStreamZip.h"
#include "support/FakeTableLocks.h"

namespace lumora::test {
namespace {

using namespace lumora::batch;

// Writes "改" into A1 of every table it visits and remembers what it saw.
class MarkJob : public BatchJob
{
public:
    // The id and index are recorded before onVisit runs, so a table whose callback takes a lock
    // still counts in seen.
    Verdict visit(const BatchTable &table, cell::TCell &cell) override
    {
        seen << table.id;
        indices << table.index;
        if (onVisit)
            onVisit(table.id);
        cell.SetCellString(1, 1, 0, QStringLiteral("改"));
        // Changed makes the runner store the edited cell and any rename.
        return Verdict::Changed;
    }
    // An empty name means the node keeps its caption.
    QString newName(const BatchTable &table) const override { return rename ? table.name + QStringLiteral("*") : QString(); }
    QList<int> seen, indices;
    bool rename = false;
    std::function<void(int id)> onVisit;
};

class BatchRunnerTest : public BatchFixture
{
};

TEST_F(BatchRunnerTest, VisitsInOrderCountsFromOneAndStoresWithTheRename)
{
    MarkJob job;
    job.rename = true;
    BatchRunner runner(*server, false);
    QStringList texts;
    // The progress index counts from one, while BatchTable::index counts from zero. So the first
    // text reads 第1个 and the indices are 0 to 3.
    runner.progress = [&](int index, int count, const QString &) {
        texts << BatchRunner::progressText(index, count);
        return true;
    };
    const BatchSummary s = runner.run(item2Tables, job);
    EXPECT_EQ(job.seen, item2Tables);
    EXPECT_EQ(job.indices, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(texts.first(), QStringLiteral("正在操作共[第1个共4个]"));
    EXPECT_EQ(texts.last(), QStringLiteral("正在操作共[第4个共4个]"));
    EXPECT_EQ(s.changed, item2Tables);
    EXPECT_TRUE(s.skipped.isEmpty());
    for (int id : item2Tables)
        EXPECT_EQ(cellText(id, 1, 1), QStringLiteral("改"));
    EXPECT_EQ(nodeName(-2101), QStringLiteral("二号表1*"));
    // A run that stores marks the project modified.
    EXPECT_TRUE(server->Modified);
}

TEST_F(BatchRunnerTest, EmptyListAndFailedSaveOfTheOpenTableRunNothing)
{
    MarkJob job;
    BatchRunner runner(*server, false);
    // An empty list is refused with kNoNodes before anything runs.
    BatchSummary s = runner.run({}, job);
    EXPECT_TRUE(s.refused);
    EXPECT_EQ(s.failure, BatchRunner::kNoNodes);
    EXPECT_EQ(s.failure, QStringLiteral("没有可操作节点!"));

    // If the open table cannot be saved first, the run is refused and no table is visited.
    runner.saveOpenTable = [] { return false; };
    s = runner.run(item1Tables, job);
    EXPECT_TRUE(s.refused);
    EXPECT_TRUE(job.seen.isEmpty());
    EXPECT_EQ(cellText(-1101, 1, 1), QString());
}

TEST_F(BatchRunnerTest, VanishedUndecodableAndEmptyNodesAreSkippedByNameNeverWritten)
{
    // A node deleted after the list was made, a damaged stream and a table without a document.
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("delete from D_TreeStandard where ID = -1102")));
    cell::TCell x;
    form(x, QStringLiteral("x"));
    QByteArray damaged = TStreamZip::CompressStream(x.SaveToBuffer());
    // -1103 gets half a valid compressed stream; -1104 gets bytes that are not a stream at all.
    damaged.truncate(damaged.size() / 2);
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("update D_DataResources set OLE = :b where ID = -1103"),
                                        {{"b", damaged}}));
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("update D_DataResources set OLE = :b where ID = -1104"),
                                        {{"b", QByteArray("not a table")}}));
    MarkJob job;
    const BatchSummary s = BatchRunner(*server, false).run(item1Tables.mid(0, 5), job);
    EXPECT_EQ(job.seen, (QList<int>{-1101, -1105}));
    EXPECT_EQ(s.changed, (QList<int>{-1101, -1105}));
    ASSERT_EQ(s.skipped.size(), 3);
    // The vanished node has no caption left, so it is listed by id; the others are listed by
    // caption.
    EXPECT_TRUE(s.skipped.at(0).startsWith(QStringLiteral("-1102: ")));
    EXPECT_TRUE(s.skipped.at(1).startsWith(QStringLiteral("表3: ")));
    EXPECT_TRUE(s.skipped.at(2).startsWith(QStringLiteral("表4: ")));
    // Skipped documents are left byte for byte as they were.
    EXPECT_EQ(projectDocument(-1103), damaged);
    EXPECT_EQ(projectDocument(-1104), QByteArray("not a table"));
    EXPECT_TRUE(s.text().contains(QStringLiteral("表3")));
}

TEST_F(BatchRunnerTest, StopAtATableBoundaryLeavesEveryTableWhollyOldOrNew)
{
    ReplaceJob job({{QStringLiteral("甲建筑公司"), QStringLiteral("乙建筑公司"), false}}, MatchOptions{});
    BatchRunner runner(*server, false);
    // Progress is asked before each table: index 6 returns false, so only the first five are
    // worked, and each of them completely.
    runner.progress = [](int index, int, const QString &) { return index <= 5; };
    const BatchSummary s = runner.run(allTables, job);
    EXPECT_TRUE(s.stopped);
    EXPECT_EQ(s.changed, allTables.mid(0, 5));
    for (int k = 0; k < allTables.size(); ++k)
        EXPECT_EQ(cellText(allTables.at(k), 3, 3), k < 5 ? QStringLiteral("乙建筑公司") : QStringLiteral("甲建筑公司"));
}

TEST_F(BatchRunnerTest, CancelInsideATableLeavesThatTableAsItWas)
{
    // Two cells match in the third table; the question is cancelled on its second cell.
    cell::TCell third;
    form(third, QStringLiteral("表3"));
    third.SetCellString(4, 5, 1, QStringLiteral("甲建筑公司"));
    putTable(-1103, third);
    int asked = 0;
    // -1101 and -1102 ask once each, for C3. In -1103, C3 is ask 3 and sheet 1's D5 is ask 4,
    // which cancels. That discards -1103's earlier Yes too.
    ReplaceJob job({{QStringLiteral("甲建筑公司"), QStringLiteral("乙"), true}}, MatchOptions{},
                   [&](const BatchTable &t, const CellPos &, const QString &) {
                       ++asked;
                       return t.id == -1103 && asked == 4 ? ReplaceJob::Answer::Cancel : ReplaceJob::Answer::Yes;
                   });
    const BatchSummary s = BatchRunner(*server, false).run(item1Tables, job);
    EXPECT_TRUE(s.stopped);
    EXPECT_EQ(s.changed, (QList<int>{-1101, -1102}));
    EXPECT_EQ(cellText(-1103, 3, 3), QStringLiteral("甲建筑公司"));
}

TEST_F(BatchRunnerTest, TemplatesOutsideMaintenanceAreSearchedNeverWritten)
{
    addTemplateRow(10, -1, 1, QStringLiteral("库"));
    cell::TCell t;
    form(t, QStringLiteral("模板表"));
    addTemplateRow(11, 10, 2, QStringLiteral("模板"), TStreamZip::CompressStream(t.SaveToBuffer()));
    FindTextJob find(QStringLiteral("模板表"), MatchOptions{}, true);
    // Tree::Template makes the runner read nodes from the template tree, where only searching is
    // allowed unless the second argument is true.
    BatchSummary s = BatchRunner(*server, false, BatchRunner::Tree::Template).run({11}, find);
    EXPECT_EQ(s.foundId, 11);
    EXPECT_EQ(find.foundCell(), (CellPos{0, 2, 2}));

    MarkJob mark;
    s = BatchRunner(*server, false, BatchRunner::Tree::Template).run({11}, mark);
    EXPECT_TRUE(mark.seen.isEmpty());
    // When the second argument is false, a template is listed as read-only and visit is never
    // called.
    EXPECT_EQ(s.skipped, QStringList{QStringLiteral("模板: 只读表格")});
    s = BatchRunner(*server, true, BatchRunner::Tree::Template).run({11}, mark);
    EXPECT_EQ(s.changed, QList<int>{11});
}

TEST_F(BatchRunnerTest, AFailedStoreStopsTheRunNamingTheTableAndKeepsItOld)
{
    // Another program takes the file's write lock while the third table is worked on.
    db::Connection other;
    ASSERT_TRUE(other.open(server->PJFileConn.path(), db::kDatabasePassword));
    MarkJob job;
    // The lock is taken inside -1103's visit, so its store fails. The run stops there, and -1104
    // is never visited.
    job.onVisit = [&](int id) {
        if (id == -1103)
            ASSERT_TRUE(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
    };
    const BatchSummary s = BatchRunner(*server, false).run(item1Tables, job);
    // The lock is released before cellText reads the file.
    other.exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(s.changed, (QList<int>{-1101, -1102}));
    EXPECT_TRUE(s.failure.contains(QStringLiteral("表3"))) << s.failure.toStdString();
    EXPECT_EQ(job.seen.size(), 3);
    EXPECT_EQ(cellText(-1103, 1, 1), QString());
    EXPECT_EQ(cellText(-1104, 1, 1), QString());
}

TEST_F(BatchRunnerTest, OnAServerProjectTablesOthersEditAreSkippedAndListedAndEveryLockGoesBack)
{
    FakeTableLocks locks;
    const QDateTime since(QDate(2026, 3, 2), QTime(9, 30));
    // others maps a table id to whoever holds it elsewhere; mine lists the ids this program holds.
    locks.others.insert(-1102, {QStringLiteral("张三"), QStringLiteral("pc-7"), since});
    // The open table is this program's own: its lock stays with it.
    locks.mine.insert(-1101);
    // With 0, each lock is taken and given back around its own table. With 60000, the order is not
    // checked, but the count of entries is.
    for (const int groupMillis : {0, 60000}) {
        SCOPED_TRACE(groupMillis);
        locks.log.clear();
        MarkJob job;
        BatchRunner runner(*server, false);
        runner.locks = &locks;
        runner.groupMillis = groupMillis;
        const BatchSummary s = runner.run(item1Tables.mid(0, 4), job);
        EXPECT_EQ(job.seen, (QList<int>{-1101, -1103, -1104}));
        EXPECT_EQ(s.changed, (QList<int>{-1101, -1103, -1104}));
        ASSERT_EQ(s.skipped.size(), 1);
        // The skip line gives the caption, the holder and the time since the lock was held.
        EXPECT_EQ(s.skipped.first(), QStringLiteral("表2: 正在被 张三 编辑（2026-03-02 09:30 起）"));
        EXPECT_EQ(cellText(-1102, 1, 1), QString());
        // Each table's lock is taken at its turn and given back once its store is committed.
        EXPECT_EQ(locks.mine, (QSet<qint64>{-1101}));
        if (groupMillis == 0)
            EXPECT_EQ(locks.log, (QStringList{QStringLiteral("+-1103"), QStringLiteral("--1103"),
                                              QStringLiteral("+-1104"), QStringLiteral("--1104")}));
        else
            EXPECT_EQ(locks.log.size(), 4);
    }
    // A job that only reads takes no lock and reads what others edit.
    locks.log.clear();
    FindTextJob find(QStringLiteral("没有的字"), MatchOptions{}, true);
    BatchRunner reader(*server, false);
    reader.locks = &locks;
    // FindTextJob only reads, so it takes no lock and searches -1102 too.
    const BatchSummary s = reader.run(item1Tables.mid(0, 4), find);
    EXPECT_TRUE(s.skipped.isEmpty());
    EXPECT_TRUE(locks.log.isEmpty());
}

} // namespace
} // namespace lumora::test
