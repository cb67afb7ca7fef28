// The editor's own work on a table, without a window:
// - the information fill of a typical lot form (the A4 form of cell_bench with 30 cells naming
//   information items and two dates) against a project of 200 items (goal: 20 ms median);
// - one edit through the pipeline with empty hooks, the formulas of the form recalculated
//   (goal: 2 ms);
// - the axis conversion on a typed line of 100 characters (goal: 20 µs) and on 1 MB (50 ms);
// - the next input positions of a sheet of 1,000 × 20 cells (goal: 200 ms);
// - the start-up part: reading the special-character file and registering the symbol font.
// Run by hand:  QT_QPA_PLATFORM=offscreen build/bench/editor/editor_core_bench
#include "../cell/TypicalForm.h"

#include "cell/TCell.h"
#include "editor/CellDefinitions.h"
#include "editor/EditPipeline.h"
#include "editor/SymbolFont.h"
#include "info/TConfigConn.h"
#include "info/TInfoServer.h"
#include "numbering/TAxisServer.h"
#include "platform/db/Connection.h"
#include "store/ProjectSchema.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

using namespace lumora;

namespace {

const QString kFonts = QStringLiteral(LUMORA_STAGE_DIR "/Fonts");

struct Project
{
    Project()
    {
        project.open(dir.filePath(QStringLiteral("p.db")), QString(), db::Connection::OpenMode::Create);
        project.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        store::ProjectSchema::create(project, store::ProjectSchema::Kind::Project);
        project.exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < 200; ++i)
            project.exec(QStringLiteral("INSERT INTO D_ItemInfo (ID, UID, PJID, NodeType, NodeName, Value, F_FILTER, SortNo) "
                                        "VALUES (:id, -1, 1, 1, :name, :value, 'Project', :id)"),
                         {{"id", 1001 + i}, {"name", QStringLiteral("信息项%1").arg(i)},
                          {"value", QStringLiteral("第%1项的值\n备选").arg(i)}});
        project.exec(QStringLiteral("COMMIT"));
        connections.setProjectConnectionSource([this] { return &project; });
        info = std::make_unique<TInfoServer>(connections);
    }
    QTemporaryDir dir;
    db::Connection project;
    TConfigConn connections;
    std::unique_ptr<TInfoServer> info;
};

void lotForm(cell::TCell &c)
{
    c.ReadFromBuffer(bench::typicalA4Form(0));
    for (int i = 0; i < 30; ++i)
        c.SetCellNote(2 + i % 10, 1 + i / 10, 0, QStringLiteral("信息项%1").arg(i * 6));
    c.SetCellNote(3, 38, 0, QStringLiteral("日期"));
    c.SetCellNote(9, 38, 0, QStringLiteral("日期"));
    c.DiscardUndo();
}

void BM_InformationFill(benchmark::State &state)
{
    Project p;
    for (auto _ : state) {
        state.PauseTiming();
        cell::TCell c;
        lotForm(c);
        state.ResumeTiming();
        benchmark::DoNotOptimize(CellDefinitions::UpdataEngineeringInfo(c, *p.info, 1, QDate(2026, 5, 1), true));
    }
}
BENCHMARK(BM_InformationFill)->Unit(benchmark::kMillisecond);

void BM_OneEditPipeline(benchmark::State &state)
{
    cell::TCell c;
    lotForm(c);
    for (int i = 0; i < 20; ++i)
        c.SetFormula(11, 1 + i, 0, QStringLiteral("B%1*2+1").arg(1 + i));
    EditPipelineHooks none;
    int n = 0;
    for (auto _ : state)
        EditPipeline::apply(c, 0, 2, 5, QString::number(++n), none, true);
}
BENCHMARK(BM_OneEditPipeline)->Unit(benchmark::kMicrosecond);

void BM_AxisConversion(benchmark::State &state)
{
    TAxisServer axis;
    axis.load(kFonts + QStringLiteral("/特殊字符.Txt"), nullptr);
    QString text;
    while (text.size() < state.range(0))
        text += QStringLiteral("3层[1]～[8]/[A]～[D]轴 [2/A] 梁 ");
    text.truncate(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(axis.intoToTSTex(text));
}
BENCHMARK(BM_AxisConversion)->Arg(100)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

void BM_NextInputPositions(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        cell::TCell c;
        c.SetCols(21, 0);
        c.SetRows(1001, 0);
        for (int row = 1; row <= 1000; row += 3)
            c.SetCellInput(1, row, 0, 5);
        c.DiscardUndo();
        state.ResumeTiming();
        benchmark::DoNotOptimize(CellDefinitions::setNextInputPositions(c));
    }
}
BENCHMARK(BM_NextInputPositions)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartUpFontAndTables(benchmark::State &state)
{
    for (auto _ : state) {
        TAxisServer axis;
        axis.load(kFonts + QStringLiteral("/特殊字符.Txt"), nullptr);
        benchmark::DoNotOptimize(axis.isLoaded());
    }
    // The font registration happens once per run: measured once.
    QElapsedTimer timer;
    timer.start();
    SymbolFont::install(kFonts);
    state.counters["font_ms"] = double(timer.nsecsElapsed()) / 1e6;
}
BENCHMARK(BM_StartUpFontAndTables)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
