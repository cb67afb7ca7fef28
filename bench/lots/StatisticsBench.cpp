// Targets: "刷新统计" of a 子分部 summary over 200 lots ≤ 1 s; the statistics of all three levels
// (F10) over that folder ≤ 2 s; inside the 5,000-table project of bench/store, with the installed
// template library (its lot templates and their summary templates).
#include "LargeProject.h"

#include "base/TDirServer.h"
#include "lots/StatisticsRun.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "store/TNodeServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace lumora;

namespace {

struct Setup {
    QTemporaryDir dir;
    std::unique_ptr<TDirServer> dirs;
    std::unique_ptr<TNodeServer> server;
    // The lots get IDs just below this one: lot i has ID folder - 1 - i, so the 200 lots run from
    // -900001 down to -900200.
    int folder = -900000;
    bool ok = false;
};

// The large project with a 子分部 folder of 200 lots made from the installed lot templates
// (their own documents), and a copy of the installed library.
Setup &setup()
{
    // Static, so the project is built once per process and both benchmarks work on the same copy;
    // whatever one run adds stays for the next.
    static Setup s;
    if (s.ok)
        return s;
    const QString project = s.dir.filePath(QStringLiteral("p.PST")), library = s.dir.filePath(QStringLiteral("core1.mdb"));
    // The large project and the library are copied into the temporary directory, so the runs write
    // only to the copies; if either is missing, ok stays false and the benchmarks skip.
    if (bench::largeProject().isEmpty() || !QFile::copy(bench::largeProject(), project)
        || !QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/Template/GB50300-2013/core1.mdb"), library))
        return s;
    QDir(s.dir.path()).mkpath(QStringLiteral("root/support"));
    s.dirs = std::make_unique<TDirServer>(s.dir.filePath(QStringLiteral("root/support")));
    s.server = std::make_unique<TNodeServer>(*s.dirs, nullptr);
    if (!s.server->PJFileConn.open(project, db::kDatabasePassword) || !s.server->TemplateFileConn.open(library, db::kDatabasePassword))
        return s;
    QList<std::pair<int, QByteArray>> templates;
    // Each template row supplies the ModelID of a lot and the document bytes stored for it.
    db::Statement q = s.server->TemplateFileConn.prepare(QStringLiteral("select ID, OLE from D_TreeStandard where NodeType = 31 and OLE is not null"));
    while (q.next())
        templates.append({int(q.integer(0)), q.blob(1)});
    // Without any template no lot can be made, so setup stops with ok false.
    if (templates.isEmpty())
        return s;
    db::Connection &c = s.server->PJFileConn;
    // All 401 inserts go into one transaction, and ok becomes true only if the commit succeeds.
    db::Transaction t(c);
    c.exec(QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, PJID, ModelID) values (:id, -1001, 106, 999, '主体结构', -1001, 0)"),
           {{"id", s.folder}});
    // The lots link to the folder through UID and are numbered 1 to 200 in SortNo.
    for (int i = 0; i < 200; ++i) {
        // The templates are used in turn: with 30 of them, lot 30 reuses the first.
        const auto &[model, ole] = templates.at(i % templates.size());
        const int id = s.folder - 1 - i;
        c.exec(QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, PJID, ModelID) values (:id, :u, 156, :s, :n, -1001, :m)"),
               {{"id", id}, {"u", s.folder}, {"s", i + 1}, {"n", QStringLiteral("检验批%1").arg(i)}, {"m", model}});
        // Each lot's document row has the same ID as its tree row.
        c.exec(QStringLiteral("insert into D_DataResources (ID, postfix, oletype, OLE) values (:id, '.CLL', 6, :ole)"),
               {{"id", id}, {"ole", ole}});
    }
    s.ok = t.commit();
    return s;
}

void BM_StatisticsAllLevels(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.ok) {
        state.SkipWithError("no project");
        return;
    }
    for (auto _ : state) {
        const lots::StatisticsOutcome o = lots::StatisticsRun(*s.server).run(s.folder, lots::StatisticsRun::AllLevels);
        benchmark::DoNotOptimize(o.filled.size());
        state.counters["tables"] = double(o.filled.size());
    }
}
BENCHMARK(BM_StatisticsAllLevels)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RefreshChildDivisionSummary(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.ok) {
        state.SkipWithError("no project");
        return;
    }
    // This statistics run is untimed. It creates the summaries, and the last created table of node
    // type 108 is kept as the one to refresh.
    const lots::StatisticsOutcome made = lots::StatisticsRun(*s.server).run(s.folder, lots::StatisticsRun::ChildDivisions);
    int summary = 0;
    for (const lots::CreatedTable &t : made.createdTables)
        if (t.nodeType == 108)
            summary = t.id;
    // An ID of 0 means the run created no such table.
    if (summary == 0) {
        state.SkipWithError("no summary made");
        return;
    }
    for (auto _ : state) {
        const lots::StatisticsOutcome o = lots::StatisticsRun(*s.server).refresh(summary);
        benchmark::DoNotOptimize(o.filled.size());
    }
}
BENCHMARK(BM_RefreshChildDivisionSummary)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
