// Reading stored documents from a keyed project file: the cost of opening a table in the tree,
// and of the long jobs that walk every table. Documents are stored compressed, so their bytes
// look random; the file holds about 48 MB of them.
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Transaction.h"
#include "store/ProjectSchema.h"
#include "store/SchemaUpgrade.h"
#include "store/TreeReader.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <random>

#include "LargeProject.h"

using namespace lumora;
using lumora::bench::largeProject;

namespace {

constexpr qint64 kTotalBytes = 48LL * 1024 * 1024;

// One project file per document size, made once and kept for the whole run.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    int count = 0;
};

Fixture *fixtureFor(int documentSize)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto &slot = fixtures[documentSize];
    if (slot)
        return slot.get();
    slot = std::make_unique<Fixture>();
    Fixture &f = *slot;
    f.path = f.dir.filePath(QStringLiteral("bench.PST"));
    f.count = int(kTotalBytes / documentSize);
    QString error;
    if (!store::ProjectSchema::createFile(f.path, store::ProjectSchema::Kind::Project, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return nullptr;
    }
    db::Connection c;
    if (!c.open(f.path, db::kDatabasePassword))
        return nullptr;
    std::mt19937 gen(42);
    QByteArray doc(documentSize, Qt::Uninitialized);
    db::Transaction t(c);
    db::Statement insert = c.prepare(QStringLiteral(
        "INSERT INTO D_DataResources (ID, postfix, oletype, OLE) VALUES (:id, '.CLL', 6, :OLE)"));
    for (int i = 0; i < f.count; ++i) {
        for (char &b : doc)
            b = char(gen());
        insert.bindInt(QStringLiteral("id"), -1001 - i);
        insert.bindBlob(QStringLiteral("OLE"), doc);
        if (!insert.exec())
            return nullptr;
    }
    t.commit();
    return &f;
}

// Every stored document in one pass, as the long jobs read them.
void BM_ReadAllDocuments(benchmark::State &state)
{
    Fixture *f = fixtureFor(int(state.range(0)));
    db::Connection c;
    if (!f || !c.open(f->path, db::kDatabasePassword)) {
        state.SkipWithError("cannot make the project file");
        return;
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        db::Statement s = c.prepare(QStringLiteral("SELECT OLE FROM D_DataResources"));
        while (s.next()) {
            const QByteArray doc = s.blob(0);
            bytes += doc.size();
            benchmark::DoNotOptimize(doc.constData());
        }
    }
    state.SetBytesProcessed(bytes);
    state.counters["documents"] = f->count;
}

// One document at a time by its node ID, as opening tables in the tree reads them.
void BM_ReadDocumentsById(benchmark::State &state)
{
    Fixture *f = fixtureFor(int(state.range(0)));
    db::Connection c;
    if (!f || !c.open(f->path, db::kDatabasePassword)) {
        state.SkipWithError("cannot make the project file");
        return;
    }
    db::Statement s =
        c.prepare(QStringLiteral("SELECT * FROM D_DataResources WHERE ID = :id"));
    qint64 bytes = 0;
    int next = 0;
    for (auto _ : state) {
        s.bindInt(QStringLiteral("id"), -1001 - next);
        next = (next + 7) % f->count;
        if (s.next()) {
            const QByteArray doc = s.blob(QStringLiteral("OLE"));
            bytes += doc.size();
            benchmark::DoNotOptimize(doc.constData());
        }
    }
    state.SetBytesProcessed(bytes);
}

// Opening a project: copy to the working copy, connect with the key check, upgrade, and read
// the tree in its two passes.
void BM_OpenLargeProject(benchmark::State &state)
{
    const QString source = largeProject();
    if (source.isEmpty()) {
        state.SkipWithError("cannot make the project file");
        return;
    }
    const QString working = source.left(source.size() - 4) + QStringLiteral(".PS$");
    for (auto _ : state) {
        QFile::remove(working);
        QFile::copy(source, working);
        db::Connection c;
        QList<store::TreeRow> rows;
        if (!c.open(working, db::kDatabasePassword) || !store::SchemaUpgrade::run(c)
            || !store::TreeReader::readProjectTree(c, &rows) || rows.size() != 5251) {
            state.SkipWithError("open failed");
            return;
        }
    }
}

// Compacting the working copy into a new keyed file, as saving does before the file is moved
// into place.
void BM_CompactLargeProject(benchmark::State &state)
{
    const QString source = largeProject();
    db::Connection c;
    if (source.isEmpty() || !c.open(source, db::kDatabasePassword)) {
        state.SkipWithError("cannot make the project file");
        return;
    }
    const QString target = source + QStringLiteral(".db1");
    for (auto _ : state) {
        QFile::remove(target);
        if (!c.exportTo(target, db::kDatabasePassword)) {
            state.SkipWithError("compaction failed");
            return;
        }
    }
    QFile::remove(target);
}

} // namespace

BENCHMARK(BM_OpenLargeProject)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompactLargeProject)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadAllDocuments)->Arg(16 * 1024)->Arg(128 * 1024)->Arg(1024 * 1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDocumentsById)->Arg(16 * 1024)->Arg(128 * 1024)->Arg(1024 * 1024)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
