// The batch jobs over a project of 5,000 real compressed forms (250 folders of 20, and one folder
// of 200 numbered tables), each table's texts varied:
//  - ReadDecode: read, inflate and decode every document (the floor of every job);
//  - ReadDecodeStore: the same, then encode, compress and store every document (the floor of a
//    job that changes every table);
//  - FindMissing: a find of a text no table holds (a whole scan);
//  - ReplaceOneInTen: replace-all where one table in ten holds the text;
//  - ReplaceAll, Refresh, PageSetup: each changing every table;
//  - Renumber200: read, number and write the folder of 200 tables;
//  - Cancel: from a stop asked while a replace-all changes a table to the run's return (the
//    table in progress is finished or left whole, nothing after it starts).
// The ratios to compare: FindMissing ≤ 2 × ReadDecode, ReplaceOneInTen ≤ 2.5 × ReadDecode, the
// three that change every table ≤ 2 × ReadDecodeStore, Renumber200 ≤ 1.5 s, Cancel ≤ 0.2 s.
#include "../cell/TypicalForm.h"

#include "base/TDirServer.h"
#include "batch/BatchRunner.h"
#include "batch/BatchScope.h"
#include "batch/FindTextJob.h"
#include "batch/PageSetupJob.h"
#include "batch/RefreshInfoJob.h"
#include "batch/ReplaceJob.h"
#include "batch/TableRenumber.h"
#include "cell/TCell.h"
#include "info/TConfigConn.h"
#include "info/TInfoServer.h"
#include "platform/MessageRecorder.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Transaction.h"
#include "store/ProjectSchema.h"
#include "store/TNodeServer.h"
#include "store/TStreamZip.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace lumora;
using namespace lumora::batch;

namespace {

constexpr int kFolders = 250, kPerFolder = 20, kNumbered = 200;
const int kNumberedFolder = -900000;

struct Project {
    QTemporaryDir dir;
    std::unique_ptr<TDirServer> dirs;
    std::unique_ptr<TNodeServer> nodes;
    MessageRecorder messages;
    ScopedMessageService scope{&messages};
    QList<int> tables;   // the 5,000, in tree order
    bool ok = false;

    Project()
    {
        const QString file = dir.filePath(QStringLiteral("批量.PST"));
        if (!store::ProjectSchema::createFile(file, store::ProjectSchema::Kind::Project))
            return;
        QDir().mkpath(dir.filePath(QStringLiteral("root/support")));
        dirs = std::make_unique<TDirServer>(dir.filePath(QStringLiteral("root/support")));
        nodes = std::make_unique<TNodeServer>(*dirs, nullptr);
        if (!nodes->PJFileConn.open(file, db::kDatabasePassword))
            return;
        ok = fill();
    }

    bool fill()
    {
        db::Connection &c = nodes->PJFileConn;
        db::Transaction t(c);
        db::Statement node = c.prepare(QStringLiteral(
            "INSERT INTO D_TreeStandard (ID, UID, NodeType, SortNo, ModelID, NodeName, ModelSign, PJID) "
            "VALUES (:id, :uid, :type, :sort, 0, :name, 'GB', -1001)"));
        db::Statement data = c.prepare(QStringLiteral(
            "INSERT INTO D_DataResources (ID, postfix, oletype, OLE, createtime, modifytime) VALUES "
            "(:id, '.CLL', 6, :OLE, '2026-01-01 08:00:00', '2026-01-01 08:00:00')"));
        const auto addNode = [&](int id, int uid, int type, int sort, const QString &name) {
            return node.bindInt(QStringLiteral("id"), id) && node.bindInt(QStringLiteral("uid"), uid)
                && node.bindInt(QStringLiteral("type"), type) && node.bindInt(QStringLiteral("sort"), sort)
                && node.bindText(QStringLiteral("name"), name) && node.exec();
        };
        // A few base forms; each table varies its own texts on one of them.
        QList<QByteArray> bases;
        for (int v = 0; v < 8; ++v)
            bases << bench::typicalA4Form(v);
        const auto addTable = [&](int id, int uid, int sort, int k, bool numbered) {
            cell::TCell cell;
            cell.EnableUndo(false);
            cell.ReadFromBuffer(bases.at(k % bases.size()));
            cell.SetCellString(1, 1, 0, QStringLiteral("检验批%1 第%2层").arg(k).arg(k % 30 + 1));
            // Row 3 is outside the form's merges; even columns are editable.
            cell.SetCellString(2, 3, 0, k % 10 == 0 ? QStringLiteral("甲方单位%1").arg(k) : QStringLiteral("施工单位%1").arg(k));
            cell.SetCellNote(4, 3, 0, QStringLiteral("建设单位名称"));
            if (numbered) {
                cell.SetCellNote(6, 3, 0, QStringLiteral("顺序码"));
                cell.SetCellString(6, 3, 0, QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0')));
            }
            if (!addNode(id, uid, 5, sort, QStringLiteral("检验批记录表%1").arg(k)))
                return false;
            return data.bindInt(QStringLiteral("id"), id)
                && data.bindBlob(QStringLiteral("OLE"), TStreamZip::CompressStream(cell.SaveToBuffer()))
                && data.exec();
        };
        if (!addNode(-1001, -1, 150, 1, QStringLiteral("工程1")))
            return false;
        int id = -1002, k = 0;
        for (int folder = 0; folder < kFolders; ++folder) {
            const int folderId = id--;
            if (!addNode(folderId, -1001, 4, folder + 1, QStringLiteral("分部%1").arg(folder)))
                return false;
            for (int table = 0; table < kPerFolder; ++table, ++k)
                if (!addTable(id--, folderId, table + 1, k, false))
                    return false;
        }
        if (!addNode(kNumberedFolder, -1001, 4, kFolders + 1, QStringLiteral("编号")))
            return false;
        for (int table = 0; table < kNumbered; ++table)
            if (!addTable(kNumberedFolder - 1 - table, kNumberedFolder, table + 1, table, true))
                return false;
        if (!c.exec(QStringLiteral("INSERT INTO D_ItemInfo (ID, UID, NodeType, NodeName, Value, F_FILTER, SortNo, "
                                   "PJID) VALUES (1, -1, 1, '建设单位名称', '建设单位甲', 'Project', 1, -1001)")))
            return false;
        if (!t.commit())
            return false;
        const BatchScope scope = BatchScope::project(*nodes);
        for (int i = 0; i < kFolders; ++i)
            tables << scope.children(-1002 - i * (kPerFolder + 1), BatchScope::isProjectTable);
        return tables.size() == kFolders * kPerFolder;
    }
};

Project &project()
{
    static Project p;
    return p;
}

#define NEED_PROJECT(state)                                                                         \
    Project &p = project();                                                                         \
    if (!p.ok) {                                                                                    \
        state.SkipWithError("cannot make the project");                                             \
        return;                                                                                     \
    }                                                                                               \
    (void)p;

void BM_ReadDecode(benchmark::State &state)
{
    NEED_PROJECT(state)
    for (auto _ : state) {
        for (int id : std::as_const(p.tables)) {
            QByteArray stored, document;
            cell::TCell cell;
            p.nodes->LoadNodeDocument(id, 5, &stored);
            TStreamZip::storedDocument(stored, &document);
            benchmark::DoNotOptimize(cell.ReadFromBuffer(document));
        }
    }
}

void BM_ReadDecodeStore(benchmark::State &state)
{
    NEED_PROJECT(state)
    for (auto _ : state) {
        for (int id : std::as_const(p.tables)) {
            QByteArray stored, document;
            cell::TCell cell;
            p.nodes->LoadNodeDocument(id, 5, &stored);
            TStreamZip::storedDocument(stored, &document);
            cell.ReadFromBuffer(document);
            db::Transaction t(p.nodes->PJFileConn);
            p.nodes->SaveNodeDocument(id, 5, TStreamZip::CompressStream(cell.SaveToBuffer()), false);
            t.commit();
        }
    }
}

// Runs `job` over the 5,000 tables; false (the benchmark marked failed) when a table could not
// be stored or, with `expectChanges`, when nothing changed.
bool runJob(benchmark::State &state, BatchJob &job, bool expectChanges)
{
    Project &p = project();
    const BatchSummary s = BatchRunner(*p.nodes, false).run(p.tables, job);
    state.counters[QStringLiteral("changed").toStdString()] = double(s.changed.size());
    if (!s.failure.isEmpty())
        state.SkipWithError("a table could not be stored");
    else if (expectChanges && s.changed.isEmpty())
        state.SkipWithError("nothing changed");
    else
        return true;
    return false;
}

void BM_FindMissing(benchmark::State &state)
{
    NEED_PROJECT(state)
    for (auto _ : state) {
        FindTextJob job(QStringLiteral("没有这段文字"), MatchOptions{}, true);
        runJob(state, job, false);
    }
}

// Replaces `a` by `b`, then back, one run per iteration.
void replaceBack(benchmark::State &state, const QString &a, const QString &b)
{
    NEED_PROJECT(state)
    bool forth = true;
    for (auto _ : state) {
        ReplaceJob job({{forth ? a : b, forth ? b : a, false}}, MatchOptions{});
        if (!runJob(state, job, true))
            break;
        forth = !forth;
    }
}

void BM_ReplaceOneInTen(benchmark::State &state)
{
    replaceBack(state, QStringLiteral("甲方单位"), QStringLiteral("乙方单位"));
}

void BM_ReplaceAll(benchmark::State &state)
{
    replaceBack(state, QStringLiteral("检验批"), QStringLiteral("验收批"));
}

void BM_Refresh(benchmark::State &state)
{
    NEED_PROJECT(state)
    TConfigConn connections;
    connections.setProjectConnectionSource([&p]() -> db::Connection * { return &p.nodes->PJFileConn; });
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.nodes->PJFileConn.exec(QStringLiteral("UPDATE D_ItemInfo SET Value = :v WHERE ID = 1"),
                                 {{"v", QStringLiteral("建设单位%1").arg(++round)}});
        TInfoServer info(connections);
        state.ResumeTiming();
        RefreshInfoJob job(info, false);
        if (!runJob(state, job, true))
            break;
    }
}

void BM_PageSetup(benchmark::State &state)
{
    NEED_PROJECT(state)
    int orientation = 1;
    for (auto _ : state) {
        PageSetupJob job(PageSetupJob::Margins{25, 2, 20, 2}, orientation);
        if (!runJob(state, job, true))
            break;
        orientation = 1 - orientation;
    }
}

void BM_Renumber200(benchmark::State &state)
{
    NEED_PROJECT(state)
    int start = 1;
    for (auto _ : state) {
        QString prefix, error;
        auto rows = TableRenumber::read(*p.nodes, kNumberedFolder, &prefix, &error);
        TableRenumber::Numbering numbering;
        numbering.start = QString::number(start);
        if (!rows || rows->size() != kNumbered || !TableRenumber::generate(*rows, numbering, &error)
            || !TableRenumber::write(*p.nodes, *rows, &error)) {
            state.SkipWithError("renumbering failed");
            return;
        }
        start = start == 1 ? 101 : 1;
    }
}

void BM_Cancel(benchmark::State &state)
{
    NEED_PROJECT(state)
    bool forth = true;
    for (auto _ : state) {
        // The stop is asked as the 100th table starts, as a click during it would be seen.
        ReplaceJob job({{forth ? QStringLiteral("检验批") : QStringLiteral("验收批"),
                         forth ? QStringLiteral("验收批") : QStringLiteral("检验批"), false}},
                       MatchOptions{});
        BatchRunner runner(*p.nodes, false);
        bool stop = false;
        std::chrono::steady_clock::time_point asked;
        runner.progress = [&](int index, int, const QString &) {
            if (index == 100) {
                asked = std::chrono::steady_clock::now();
                stop = true;
                return true;
            }
            return !stop;
        };
        const BatchSummary s = runner.run(p.tables.mid(0, 200), job);
        const auto done = std::chrono::steady_clock::now();
        if (!s.stopped || s.changed.size() != 100) {
            state.SkipWithError("the run did not stop at the next table");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(done - asked).count());
        forth = !forth;
    }
}

} // namespace

BENCHMARK(BM_ReadDecode)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReadDecodeStore)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FindMissing)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReplaceOneInTen)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PageSetup)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Renumber200)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Cancel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

BENCHMARK_MAIN();
