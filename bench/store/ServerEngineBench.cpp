// The server engine: reading and storing one stored document of a project kept on a
// PostgreSQL server, through prepared statements and through one-off ones.
//
// Needs a server: LUMORA_BENCH_PG holds a libpq connection string (a superuser or a role that
// may create a schema), e.g. the private test server's
//   bash tests/support/pg-test-server.sh start build/pgtest
//   LUMORA_BENCH_PG="$(cat build/pgtest/state/conninfo)" build/bench/store/server_engine_bench
// Without it every benchmark is skipped.
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/db/pg/SqlTranslator.h"
#include "store/ProjectSchema.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <random>

using namespace lumora;

namespace {

constexpr int kDocuments = 1000;
constexpr int kDocumentSize = 20 * 1024;

// A project schema with kDocuments documents, made once for the run and dropped at its end.
struct ServerFixture {
    db::ServerAddress address;
    QString schema;
    QString error;
    bool ready = false;

    ServerFixture()
    {
        const QByteArray conninfo = qgetenv("LUMORA_BENCH_PG");
        if (conninfo.isEmpty()) {
            error = QStringLiteral("LUMORA_BENCH_PG is not set");
            return;
        }
        address = db::ServerAddress::fromConninfo(QString::fromUtf8(conninfo), &error);
        schema = QStringLiteral("bench_%1").arg(QCoreApplication::applicationPid());
        db::Connection setup;
        if (!address.isValid() || !setup.openServer(address)) {
            error += setup.lastError();
            return;
        }
        for (const QString &sql : db::pg::setupStatements())
            setup.exec(sql);
        if (!setup.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema))) {
            error = setup.lastError();
            return;
        }
        db::Connection project;
        if (!project.openServer(address, schema)
            || !store::ProjectSchema::create(project, store::ProjectSchema::Kind::Project)) {
            error = project.lastError();
            return;
        }
        std::mt19937 gen(42);
        QByteArray doc(kDocumentSize, Qt::Uninitialized);
        db::Transaction t(project);
        db::Statement insert = project.prepare(QStringLiteral(
            "INSERT INTO D_DataResources (ID, postfix, oletype, OLE) VALUES (:id, '.CLL', 6, :ole)"));
        for (int id = 1; id <= kDocuments; ++id) {
            for (char &c : doc)
                c = char(gen());
            if (!insert.bindInt(QStringLiteral("id"), -id) || !insert.bindBlob(QStringLiteral("ole"), doc)
                || !insert.exec()) {
                error = project.lastError();
                return;
            }
        }
        ready = t.commit();
        error = t.lastError();
    }

    ~ServerFixture()
    {
        db::Connection setup;
        if (!schema.isEmpty() && setup.openServer(address))
            setup.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    }
};

ServerFixture &fixture()
{
    static ServerFixture f;
    return f;
}

bool open(benchmark::State &state, db::Connection &c)
{
    ServerFixture &f = fixture();
    if (!f.ready) {
        state.SkipWithError(qPrintable(QStringLiteral("no server: ") + f.error));
        return false;
    }
    if (!c.openServer(f.address, f.schema)) {
        state.SkipWithError(qPrintable(c.lastError()));
        return false;
    }
    return true;
}

// Opening a table: one document read by a statement prepared once.
void BM_ServerSelectDocument(benchmark::State &state)
{
    db::Connection c;
    if (!open(state, c))
        return;
    db::Statement select = c.prepare(QStringLiteral("SELECT OLE FROM D_DataResources WHERE ID = :id"));
    int id = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        select.bindInt(QStringLiteral("id"), -(1 + id++ % kDocuments));
        if (!select.next()) {
            state.SkipWithError(qPrintable(c.lastError()));
            return;
        }
        bytes += select.blobView(0).size();
        select.reset();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ServerSelectDocument)->Unit(benchmark::kMicrosecond);

// Storing a table: one document written, its own transaction, by a statement prepared once.
void BM_ServerUpdateDocument(benchmark::State &state)
{
    db::Connection c;
    if (!open(state, c))
        return;
    db::Statement update = c.prepare(QStringLiteral(
        "UPDATE D_DataResources SET OLE = :ole, modifytime = :time WHERE ID = :id"));
    QByteArray doc(kDocumentSize, 'x');
    int id = 0;
    for (auto _ : state) {
        doc[0] = char(id);
        update.bindBlob(QStringLiteral("ole"), doc);
        update.bind(QStringLiteral("time"), QDateTime::currentDateTime());
        update.bindInt(QStringLiteral("id"), -(1 + id++ % kDocuments));
        if (!update.exec() || c.changes() != 1) {
            state.SkipWithError(qPrintable(c.lastError()));
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * kDocumentSize);
}
BENCHMARK(BM_ServerUpdateDocument)->Unit(benchmark::kMicrosecond);

// The same store as the node store writes it: a one-off statement inside a Transaction.
void BM_ServerStoreOneOff(benchmark::State &state)
{
    db::Connection c;
    if (!open(state, c))
        return;
    QByteArray doc(kDocumentSize, 'y');
    int id = 0;
    for (auto _ : state) {
        db::Transaction t(c);
        const bool ok = c.exec(QStringLiteral("UPDATE D_DataResources SET OLE = :ole WHERE ID = :id"),
                               {{"ole", doc}, {"id", -(1 + id++ % kDocuments)}})
                        && t.commit();
        if (!ok) {
            state.SkipWithError(qPrintable(c.lastError()));
            return;
        }
    }
}
BENCHMARK(BM_ServerStoreOneOff)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
