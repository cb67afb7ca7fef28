// Table output at the sizes the clerk meets: a workbook of 100 typical A4 forms written and
// read back (through the helper process, as the import runs), and 500 stored tables printed
// into one PDF as the batch print does, one table in memory at a time. The resident memory is
// reported as a counter (peak of the process, in MB).
#include "../cell/TypicalForm.h"
#include "../store/LargeProject.h"

#include "cell/TCell.h"
#include "cell/model/Book.h"
#include "cell/render/PrintOutput.h"
#include "output/BatchPrinter.h"
#include "output/SheetFileIO.h"
#include "store/TStreamZip.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

using namespace lumora;

namespace {

double peakResidentMb()
{
    struct rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// One document of 100 sheets, each a typical form.
cell::TCell &hundredSheets()
{
    static cell::TCell book;
    static bool made = false;
    if (!made) {
        cell::TCell form;
        form.ReadFromBuffer(bench::typicalA4Form());
        cell::Book b = form.book();
        const cell::Sheet sheet = *b.sheet(0);
        QList<cell::Sheet> sheets;
        for (int i = 0; i < 100; ++i) {
            cell::Sheet s = sheet;
            s.setLabel(QStringLiteral("表%1").arg(i + 1));
            sheets.append(s);
        }
        b.sheets() = sheets;
        book.document().replaceBook(b);
        made = true;
    }
    return book;
}

void BM_ExportWorkbook100Sheets(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.xlsx"));
    cell::TCell &book = hundredSheets();
    for (auto _ : state) {
        QString error;
        if (!SheetFileIO::writeFile(book.book(), file, SheetFileIO::Xlsx, -1, &error))
            state.SkipWithError(error.toUtf8().constData());
    }
    state.counters["peak_rss_mb"] = peakResidentMb();
}
BENCHMARK(BM_ExportWorkbook100Sheets)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportWorkbook100Sheets(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("in.xlsx"));
    SheetFileIO::writeFile(hundredSheets().book(), file, SheetFileIO::Xlsx, -1, nullptr);
    SheetFileIO::helperProgram = QStringLiteral(LUMORA_STAGE_DIR "/support/lumora");
    for (auto _ : state) {
        cell::TCell scratch;
        QString error;
        if (!SheetFileIO::readFile(file, scratch, &error))
            state.SkipWithError(error.toUtf8().constData());
    }
    state.counters["peak_rss_mb"] = peakResidentMb();
}
BENCHMARK(BM_ImportWorkbook100Sheets)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BatchPrint500Tables(benchmark::State &state)
{
    // The stored tables, as the project keeps them (fetched one at a time while printing).
    QList<QByteArray> stored;
    for (int i = 0; i < 500; ++i)
        stored.append(TStreamZip::CompressStream(bench::typicalA4Form(i)));
    QList<BatchPrinter::Item> items;
    for (int i = 0; i < 500; ++i)
        items.append({i, QStringLiteral("表%1").arg(i + 1), false});
    QTemporaryDir dir;
    for (auto _ : state) {
        cell::PrintOutput out;
        out.openPdf(dir.filePath(QStringLiteral("batch.pdf")), QStringLiteral("批量打印"));
        BatchPrinter printer;
        printer.workers = int(state.range(0));
        printer.fetch = [&stored](int id, QByteArray *bytes, QString *) {
            *bytes = stored.at(id);
            return true;
        };
        const BatchPrinter::Result r =
            printer.run(items, out, cell::PrintJob::All, BatchPrinter::FirstSheet, QString(), 1, true);
        if (r.printed != 500 || r.outputFailed)
            state.SkipWithError("batch print failed");
        state.counters["pages"] = r.pages;
    }
    state.counters["peak_rss_mb"] = peakResidentMb();
}
// The argument is the number of worker threads that decode the tables (0: none, all on the
// printing thread).
BENCHMARK(BM_BatchPrint500Tables)->Arg(0)->Arg(2)->ArgName("workers")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

// The resident memory now, in MB.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields.at(1).toLongLong()) * double(getpagesize()) / (1024.0 * 1024.0) : 0;
}

// 500 tables of the large project (real forms, their pictures included) printed six times in
// one process, as a clerk prints batch after batch: each run must end where it began in memory.
// Counters: the largest growth of one run and of all six (MB), and the memory at the end.
void BM_BatchPrint500ProjectTablesSixTimes(benchmark::State &state)
{
    const QString project = bench::largeProject();
    db::Connection c;
    if (project.isEmpty() || !c.open(project, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly)) {
        state.SkipWithError("no large project");
        return;
    }
    QList<BatchPrinter::Item> items;
    {
        db::Statement q = c.prepare(QStringLiteral(
            "select t.ID, t.NodeName from D_TreeStandard t join D_DataResources d on d.ID = t.ID "
            "where d.OLE is not null order by t.ID desc limit 500"));
        while (q.next())
            items.append({int(q.integer(0)), q.text(1), false});
    }
    QTemporaryDir dir;
    double worstRun = 0;
    double first = -1;
    double last = 0;
    for (auto _ : state) {
        for (int run = 0; run < 6; ++run) {
            const double before = residentMb();
            if (first < 0)
                first = before;
            cell::PrintOutput out;
            out.openPdf(dir.filePath(QStringLiteral("batch.pdf")), QStringLiteral("批量打印"));
            BatchPrinter printer;
            printer.workers = int(state.range(0));
            printer.fetch = [&c](int id, QByteArray *bytes, QString *why) {
                db::Statement q = c.prepare(QStringLiteral("select OLE from D_DataResources where ID = :id"));
                q.bindInt(QStringLiteral("id"), id);
                if (!q.next()) {
                    *why = c.lastError();
                    return false;
                }
                *bytes = q.blob(0);
                return true;
            };
            const BatchPrinter::Result r =
                printer.run(items, out, cell::PrintJob::All, BatchPrinter::FirstSheet, QString(), 1, true);
            if (r.printed != int(items.size()) || r.outputFailed)
                state.SkipWithError("batch print failed");
            last = residentMb();
            worstRun = std::max(worstRun, last - before);
        }
    }
    state.counters["worst_run_growth_mb"] = worstRun;
    state.counters["six_runs_growth_mb"] = last - first;
    state.counters["rss_end_mb"] = last;
    state.counters["peak_rss_mb"] = peakResidentMb();
}
BENCHMARK(BM_BatchPrint500ProjectTablesSixTimes)->Arg(2)->ArgName("workers")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
