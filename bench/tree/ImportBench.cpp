// The project import on large files: showing the import dialog with a source of 5,000 tables
// (about 50 MB) while a 5,000-table project is open — the source opened and checked, every
// table loaded once, both trees built — and writing an import of 1,000 tables.
#include "../store/LargeProject.h"
#include "ScratchInstallation.h"

#include "cell/TCell.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "store/ProjectSchema.h"
#include "tree/ProjectImportPlan.h"
#include "tree/ProjectImportSource.h"
#include "tree/ProjectImportWriter.h"
#include "tree/ui/TFRimporttoPJ.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace lumora;

namespace {

// The import is measured as the clerk meets it: a 5,000-table source (about 50 MB) imported into
// an open project of 5,000 tables.
constexpr int kTables = 5000;

using Installation = bench::ScratchInstallation;
// Created on first use and reset at the end of main, so the installation with its tree window is
// destroyed while the QApplication still exists.
std::unique_ptr<Installation> gInstallation;

// Builds the shared installation once. Any failure to open ends the whole process with status 1
// instead of skipping one benchmark, because both benchmarks need it.
Installation &installation()
{
    if (!gInstallation) {
        gInstallation = std::make_unique<Installation>();
        // Must be set before open(), which reads it to choose the 5,000-table project instead of
        // the default 20,000.
        gInstallation->tables = kTables;
        if (!gInstallation->open()) {
            std::fprintf(stderr, "the large project or the installed library could not be opened\n");
            std::exit(1);
        }
    }
    return *gInstallation;
}

// Validator handed to ProjectImportSource::open: a document counts as loaded when
// TCell::ReadFromBuffer returns a positive value, otherwise the table's LastError becomes the
// message. The two int arguments are ignored.
bool loads(int, int, const QByteArray &document, QString *error)
{
    cell::TCell table;
    if (table.ReadFromBuffer(document) > 0)
        return true;
    *error = table.LastError();
    return false;
}

// Collects what the import plan needs of the open project: the smallest D_TreeStandard ID and, for
// every row, its ID mapped to its PJID.
ImportTarget targetOf(db::Connection &project)
{
    ImportTarget target;
    bool ok = false;
    target.smallestId = int(project.queryInt(QStringLiteral("select min(ID) from D_TreeStandard"), {}, 0, &ok));
    db::Statement q = project.prepare(QStringLiteral("select ID, PJID from D_TreeStandard"));
    while (q.next())
        target.pjidOf.insert(int(q.integer(0)), int(q.integer(1)));
    return target;
}

void BM_ShowImportDialog(benchmark::State &state)
{
    Installation &in = installation();
    db::Connection &project = in.files->PJFileConn;
    // The source is reopened inside the timed loop with the loads validator, so each iteration
    // pays for opening, checking and loading every source table.
    for (auto _ : state) {
        ProjectImportSource source;
        QString message;
        if (source.open(bench::largeProject(kTables), nullptr, loads, &message) != ProjectImportSource::Outcome::Opened) {
            state.SkipWithError(message.toStdString().c_str());
            return;
        }
        const ImportTarget target = targetOf(project);
        TFRimporttoPJ dialog(source.connection(), project, source.damaged(),
                             ProjectImportPlan::minIdFor(target.smallestId));
        dialog.show();
        // Lets the dialog process its pending events before the top-level count of TV1 is read;
        // DoNotOptimize keeps that read.
        QApplication::processEvents();
        benchmark::DoNotOptimize(dialog.TV1()->topLevelItemCount());
    }
}
BENCHMARK(BM_ShowImportDialog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// 1,000 tables of the source, in their folders, below the project's first top-level node. Each
// run is rolled back afterwards, so every iteration writes into the same project.
void BM_WriteImportOf1000Tables(benchmark::State &state)
{
    Installation &in = installation();
    db::Connection &project = in.files->PJFileConn;
    ProjectImportSource source;
    QString message;
    // Opened once, outside timing and without a validator, since only the write is measured.
    if (source.open(bench::largeProject(kTables), nullptr, {}, &message) != ProjectImportSource::Outcome::Opened) {
        state.SkipWithError(message.toStdString().c_str());
        return;
    }
    const ImportTarget target = targetOf(project);
    // The project's first top-level node: UID -1, lowest SortNo.
    const int top = int(project.queryInt(QStringLiteral("select ID from D_TreeStandard where UID = -1 order by SortNo limit 1")));
    // Entry 0 is the existing project node; later entries name source IDs, and their last field is
    // the index in placed of their parent entry, -1 for this root.
    QList<ImportPlacedNode> placed{{false, top, 0, -1}};
    QHash<int, int> folderAt;
    int tables = 0;
    for (const ImportSourceRow &row : source.rows()) {
        // Only NodeType 5 rows count as tables; after 1,000 the loop keeps running but adds
        // nothing.
        if (row.NodeType != 5 || tables >= 1000)
            continue;
        // A folder is placed, under entry 0, the first time one of its tables is met. For tables
        // under UIDs 7, 7, 9, placed becomes top, folder 7, table, table, folder 9, table.
        if (!folderAt.contains(row.UID)) {
            folderAt.insert(row.UID, int(placed.size()));
            placed.append({true, 0, row.UID, 0});
        }
        placed.append({true, 0, row.ID, folderAt.value(row.UID)});
        ++tables;
    }
    QString error;
    const auto plan = ProjectImportPlan::make(source.rows(), placed, target, source.damaged(), &error);
    if (!plan) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        db::Transaction outer(project);
        ProjectImportWriter writer;
        if (!writer.write(project, source.connection(), *plan, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        // Rolling back is left out of the timing; it returns the project to its prior state for
        // the next iteration.
        state.PauseTiming();
        outer.rollback();
        state.ResumeTiming();
    }
    state.counters["tables"] = tables;
    state.counters["rows"] = double(plan->rows.size());
}
BENCHMARK(BM_WriteImportOf1000Tables)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Defaults to offscreen only when the caller has not chosen a platform.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Destroys the installation before app, the local QApplication, goes out of scope.
    gInstallation.reset();
    return 0;
}
