// Twenty clerks on one server project, each storing a table once a second for a minute through
// the node store (its own connection, its own table of the published 5,000-table project): the
// time of each store, reported as the 50th and 99th percentile (counters p50_ms, p99_ms; the
// aim is p99 ≤ 50 ms). The server is the benchmark server (BenchServer.h), over its Unix socket.
#include "BenchServer.h"

#include "base/TDirServer.h"
#include "platform/MessageRecorder.h"
#include "store/TNodeServer.h"
#include "store/TStreamZip.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMutex>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace lumora;

namespace {

constexpr int kClients = 20;
constexpr int kSeconds = 60;

void BM_TwentyClientsStoreOncePerSecond(benchmark::State &state)
{
    bench::BenchServer &bench = bench::BenchServer::instance();
    const QString schema = bench.isValid() ? bench.publishedSchema() : QString();
    if (schema.isEmpty()) {
        state.SkipWithError(bench.isValid() ? "cannot publish the project" : qPrintable(bench.why()));
        return;
    }
    // One table per client.
    QList<int> tables;
    {
        db::Connection project;
        if (!project.openServer(bench.address(), schema)) {
            state.SkipWithError(qPrintable(project.lastError()));
            return;
        }
        db::Statement q = project.prepare(QStringLiteral(
            "select ID from D_DataResources where OLE is not null order by ID limit %1").arg(kClients));
        while (q.next())
            tables << int(q.integer(0));
        if (tables.size() < kClients) {
            state.SkipWithError("the project has too few tables");
            return;
        }
    }
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("support"));
    TDirServer dirs(root.filePath(QStringLiteral("support")));
    const QByteArray stored = TStreamZip::CompressStream(QByteArray("一张填好的表格 ").repeated(3000));

    for (auto _ : state) {
        QMutex mutex;
        std::vector<double> times;
        std::atomic<int> failures = 0;
        const auto client = [&](int c) {
            TNodeServer store(dirs, nullptr);
            if (!store.PJFileConn.openServer(bench.address(), schema)) {
                ++failures;
                return;
            }
            const auto start = std::chrono::steady_clock::now();
            // Clients start spread over the first second, as clerks do not leave tables together.
            std::this_thread::sleep_for(std::chrono::milliseconds(1000 * c / kClients));
            for (int n = 0; n < kSeconds; ++n) {
                QElapsedTimer timer;
                timer.start();
                const bool ok = store.SaveNodeDocument(tables.at(c), 5, stored, false);
                const double ms = double(timer.nsecsElapsed()) / 1e6;
                if (!ok)
                    ++failures;
                {
                    QMutexLocker lock(&mutex);
                    times.push_back(ms);
                }
                std::this_thread::sleep_until(start + std::chrono::seconds(n + 1)
                                              + std::chrono::milliseconds(1000 * c / kClients));
            }
        };
        std::vector<std::thread> threads;
        for (int c = 0; c < kClients; ++c)
            threads.emplace_back(client, c);
        for (std::thread &t : threads)
            t.join();
        if (failures > 0 || times.empty()) {
            state.SkipWithError("stores failed");
            return;
        }
        std::sort(times.begin(), times.end());
        const auto at = [&](double q) { return times.at(std::min(times.size() - 1, size_t(q * double(times.size())))); };
        state.counters["stores"] = double(times.size());
        state.counters["p50_ms"] = at(0.50);
        state.counters["p99_ms"] = at(0.99);
        state.counters["max_ms"] = times.back();
    }
}
BENCHMARK(BM_TwentyClientsStoreOncePerSecond)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    MessageRecorder messages;
    ScopedMessageService scope{&messages};
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
