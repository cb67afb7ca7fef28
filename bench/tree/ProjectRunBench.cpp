// The long headless runs over the 20,000-table project, by the number of worker threads (the
// argument; 0 runs everything on the calling thread): `--check` of the whole project (every
// table inflated and loaded) and `--export-pdf` of one project item (2,000 tables). Medians of
// three runs; pages per second and the peak resident memory as counters. The machine's other
// work shows in these times: compare the arguments of one run with each other.
//   QT_QPA_PLATFORM=offscreen build/bench/tree/project_run_bench
#include "../store/LargeProject.h"

#include "base/FontSetup.h"
#include "cell/TCell.h"
#include "editor/SymbolFont.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectCheck.h"
#include "tree/ProjectPdfExport.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace lumora;

namespace {

double peakResidentMb()
{
    struct rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// CPU seconds of the whole process (every thread, user and system) so far.
double processCpuSeconds()
{
    struct rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The pages of a PDF written by the program: its page objects counted.
int pdfPages(const QString &pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = f.readAll();
    return int(bytes.count("/Type /Page") - bytes.count("/Type /Pages"));
}

void BM_CheckLargeProject(benchmark::State &state)
{
    const QString project = bench::largeProject();
    if (project.isEmpty()) {
        state.SkipWithError("no large project");
        return;
    }
    const TDocumentValidator loads = [](int, int, const QByteArray &document, QString *error) {
        cell::TCell table;
        if (table.ReadFromBuffer(document) > 0)
            return true;
        *error = table.LastError();
        return false;
    };
    // The CPU of every thread beside the time: on a machine shared with other work the wall
    // time of the parallel run says little, while CPU per thread shows the run's own balance.
    double cpu = 0;
    for (auto _ : state) {
        QString report;
        QTextStream out(&report);
        const double before = processCpuSeconds();
        if (!checkProjectFile(project, out, loads, db::kDatabasePassword, int(state.range(0))))
            state.SkipWithError("the large project is not sound");
        cpu += processCpuSeconds() - before;
    }
    state.counters["all_threads_cpu_ms"] = 1000 * cpu / double(state.iterations());
    state.counters["peak_rss_mb"] = peakResidentMb();
}
BENCHMARK(BM_CheckLargeProject)->Arg(0)->Arg(1)->Arg(2)->ArgName("workers")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The first project item of the large project: 20 folders of 100 tables.
void BM_PdfOf2000Tables(benchmark::State &state)
{
    const QString project = bench::largeProject();
    if (project.isEmpty()) {
        state.SkipWithError("no large project");
        return;
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("项目.pdf"));
    int pages = 0;
    for (auto _ : state) {
        QStringList warnings;
        QString error;
        if (!exportProjectToPdf(project, pdf, -1001, &warnings, &error, int(state.range(0)))
            || !warnings.isEmpty())
            state.SkipWithError("export failed");
        state.PauseTiming();
        pages = pdfPages(pdf);
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = benchmark::Counter(double(pages) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
    state.counters["peak_rss_mb"] = peakResidentMb();
}
BENCHMARK(BM_PdfOf2000Tables)->Arg(0)->Arg(1)->Arg(2)->ArgName("workers")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The fonts as the program sets them up for its exports.
    installFontSubstitutions();
    SymbolFont::install(QStringLiteral(LUMORA_STAGE_DIR "/Fonts"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
