// "文件清理" over the 5,000-table benchmark project (bench::largeProject(5000)) with an unused
// picture added to every tenth table, run as the window runs it: checked stores grouped into
// transactions of about 250 ms, progress between groups. Measured on a fresh copy each time:
//  - CleanUpProject: the whole run (goal: 30 s median); counters give the longest gap between
//    two progress reports (goal: ≤ 500 ms, progress at least twice a second);
//  - StopAfterRequest: a stop asked 2 s into the run; the time from the request to the run's
//    end (goal: ≤ 1 s);
//  - CleanUpTypicalForm: the clean-up of the typical form in memory (goal: ≤ 1 ms median).
// Run by hand:  build/bench/batch/cleanup_bench
#include "../cell/TypicalForm.h"
#include "../store/LargeProject.h"

#include "base/TDirServer.h"
#include "batch/BatchRunner.h"
#include "batch/ImageCleanupJob.h"
#include "cell/TCell.h"
#include "media/ImageCleanup.h"
#include "platform/MessageRecorder.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "store/TNodeServer.h"
#include "store/TStreamZip.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace lumora;
using namespace lumora::batch;

namespace {

constexpr int kGroupMillis = 250;

// The large project with an unused picture in every tenth table, made once per run.
struct Source {
    QTemporaryDir dir;
    QString file;
    bool ok = false;

    Source()
    {
        const QString &large = bench::largeProject(5000);
        file = dir.filePath(QStringLiteral("清理源.PST"));
        if (large.isEmpty() || !QFile::copy(large, file))
            return;
        db::Connection c;
        if (!c.open(file, db::kDatabasePassword))
            return;
        QList<QPair<int, QByteArray>> rows;
        {
            db::Statement q = c.prepare(QStringLiteral("SELECT ID, OLE FROM D_DataResources WHERE oletype = 6 ORDER BY ID"));
            for (int k = 0; q.next(); ++k)
                if (k % 10 == 0)
                    rows.append({int(q.integer(0)), q.blob(1)});
        }
        db::Transaction t(c);
        for (const auto &row : std::as_const(rows)) {
            QByteArray document;
            cell::TCell cell;
            if (!TStreamZip::storedDocument(row.second, &document) || cell.ReadFromBuffer(document) <= 0)
                continue;
            cell.EnableUndo(false);
            cell.AddImageData(QByteArray(20000, char('a' + row.first % 26)) + QByteArray::number(row.first));
            if (!c.exec(QStringLiteral("UPDATE D_DataResources SET OLE = :ole WHERE ID = :id"),
                        {{"ole", TStreamZip::CompressStream(cell.SaveToBuffer())}, {"id", row.first}}))
                return;
        }
        ok = t.commit();
    }
};

Source &source()
{
    static Source s;
    return s;
}

// A fresh copy of the source opened in a node store.
struct Copy {
    QTemporaryDir dir;
    std::unique_ptr<TDirServer> dirs;
    std::unique_ptr<TNodeServer> nodes;
    MessageRecorder messages;
    ScopedMessageService scope{&messages};
    bool ok = false;

    Copy()
    {
        const QString file = dir.filePath(QStringLiteral("清理.PST"));
        QDir().mkpath(dir.filePath(QStringLiteral("root/support")));
        dirs = std::make_unique<TDirServer>(dir.filePath(QStringLiteral("root/support")));
        nodes = std::make_unique<TNodeServer>(*dirs, nullptr);
        ok = QFile::copy(source().file, file) && nodes->PJFileConn.open(file, db::kDatabasePassword);
    }
};

void BM_CleanUpProject(benchmark::State &state)
{
    if (!source().ok) {
        state.SkipWithError("cannot make the project");
        return;
    }
    qint64 longestGap = 0;
    int changed = 0, removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<Copy>();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        BatchRunner runner(*copy->nodes, false);
        runner.verifyStores = true;
        runner.groupMillis = kGroupMillis;
        runner.progress = [&](int, int, const QString &) {
            longestGap = std::max(longestGap, clock.elapsed() - last);
            last = clock.elapsed();
            return true;
        };
        ImageCleanupJob job;
        const BatchSummary s = runner.run(ImageCleanupJob::tables(*copy->nodes), job);
        longestGap = std::max(longestGap, clock.elapsed() - last);
        if (!s.failure.isEmpty())
            state.SkipWithError("a table could not be stored");
        changed = int(s.changed.size());
        removed = job.report(s).last().imagesRemoved;
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
    state.counters["tables"] = changed;
    state.counters["images_removed"] = removed;
    state.counters["longest_progress_gap_ms"] = double(longestGap);
}
BENCHMARK(BM_CleanUpProject)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_StopAfterRequest(benchmark::State &state)
{
    if (!source().ok) {
        state.SkipWithError("cannot make the project");
        return;
    }
    qint64 stopLatency = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<Copy>();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        qint64 askedAt = -1;
        BatchRunner runner(*copy->nodes, false);
        runner.verifyStores = true;
        runner.groupMillis = kGroupMillis;
        bool stop = false;
        runner.progress = [&](int, int, const QString &) { return !stop; };
        ImageCleanupJob job;
        // The user presses "关闭" 2 s into the run: the request is seen at the next report.
        job.showing = [&](const BatchTable &, cell::TCell &) {
            if (askedAt < 0 && clock.elapsed() >= 2000) {
                askedAt = clock.elapsed();
                stop = true;
            }
        };
        const BatchSummary s = runner.run(ImageCleanupJob::tables(*copy->nodes), job);
        stopLatency = std::max(stopLatency, clock.elapsed() - askedAt);
        if (!s.stopped)
            state.SkipWithError("the run did not stop");
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
    state.counters["stop_latency_ms"] = double(stopLatency);
}
BENCHMARK(BM_StopAfterRequest)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_CleanUpTypicalForm(benchmark::State &state)
{
    // The typical form with two unused pictures beside its own.
    cell::TCell form;
    form.ReadFromBuffer(bench::typicalA4Form());
    form.AddImageData(QByteArray(20000, 'u'));
    form.AddImageData(QByteArray(30000, 'v'));
    const QByteArray source = form.SaveToBuffer();
    cell::TCell t;
    for (auto _ : state) {
        state.PauseTiming();
        t.ReadFromBuffer(source);
        state.ResumeTiming();
        const auto r = media::ImageCleanup::RemoveRedundantImages(t);
        if (r.imagesDeleted != 2)
            state.SkipWithError("the clean-up deleted another number of images");
    }
}
BENCHMARK(BM_CleanUpTypicalForm)->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
