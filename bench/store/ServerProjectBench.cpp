// A team project on the server: publishing the 5,000-table project, and opening it the way the
// program opens a server project (connect, the layout's check, the project schema's gate, the
// tree read as the tree windows read it). The server is the private test server
// (tests/support/pg-test-server.sh), started for the run and stopped at its end, reached over
// its Unix socket; or the database of LUMORA_BENCH_PG (a libpq connection string) when set.
#include "BenchServer.h"
#include "LargeProject.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/TreeReader.h"
#include "store/server/ProjectPublisher.h"
#include "store/server/ServerLayout.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace lumora;
using namespace lumora::store::server;
using lumora::bench::BenchServer;

namespace {

constexpr int kTables = 5000;

void BM_PublishProject(benchmark::State &state)
{
    BenchServer &bench = BenchServer::instance();
    const QString project = bench::largeProject(kTables);
    if (!bench.isValid() || project.isEmpty()) {
        state.SkipWithError(bench.isValid() ? "cannot make the project" : qPrintable(bench.why()));
        return;
    }
    db::Connection server;
    if (!server.openServer(bench.address())) {
        state.SkipWithError(qPrintable(server.lastError()));
        return;
    }
    int n = 0;
    for (auto _ : state) {
        ServerProjectInfo info;
        QString error;
        if (!ProjectPublisher::publish(project, db::kDatabasePassword, server,
                                       QStringLiteral("发布 %1").arg(++n), {}, &info, &error,
                                       ProjectPublisher::Roles::Skip)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
}
BENCHMARK(BM_PublishProject)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_OpenPublishedProject(benchmark::State &state)
{
    BenchServer &bench = BenchServer::instance();
    const QString schema = bench.isValid() ? bench.publishedSchema() : QString();
    if (schema.isEmpty()) {
        state.SkipWithError(bench.isValid() ? "cannot publish the project" : qPrintable(bench.why()));
        return;
    }
    qint64 nodes = 0;
    for (auto _ : state) {
        db::Connection project;
        QString error;
        QList<store::TreeRow> rows;
        if (!project.openServer(bench.address(), schema) || !ServerLayout::check(project, &error)
            || !ServerLayout::checkProject(project, &error)
            || !store::TreeReader::readProjectTree(project, &rows, &error)) {
            state.SkipWithError(qPrintable(error.isEmpty() ? project.lastError() : error));
            return;
        }
        nodes = rows.size();
    }
    state.counters[QStringLiteral("nodes").toStdString()] = double(nodes);
}
BENCHMARK(BM_OpenPublishedProject)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
