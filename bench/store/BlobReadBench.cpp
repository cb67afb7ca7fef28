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

using namespace lumora;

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

// A project of 5,000 tables in 250 folders holding about 50 MB of documents.
const QString &largeProject()
{
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    const QString made = dir.filePath(QStringLiteral("large.PST"));
    if (!store::ProjectSchema::createFile(made, store::ProjectSchema::Kind::Project))
        return path;
    db::Connection c;
    if (!c.open(made, db::kDatabasePassword))
        return path;
    std::mt19937 gen(7);
    QByteArray doc(10 * 1024, Qt::Uninitialized);
    db::Transaction t(c);
    db::Statement node = c.prepare(QStringLiteral(
        "INSERT INTO D_TreeStandard (ID, UID, NodeType, SortNo, ModelID, NodeName, ModelSign, "
        "PJID) VALUES (:id, :uid, :type, :sort, :model, :name, 'GB', -1001)"));
    db::Statement data = c.prepare(QStringLiteral(
        "INSERT INTO D_DataResources (ID, postfix, oletype, OLE, createtime, modifytime) VALUES "
        "(:id, '.CLL', 6, :OLE, :t, :t)"));
    auto addNode = [&](int id, int uid, int type, int sort, const QString &name) {
        node.bindInt(QStringLiteral("id"), id);
        node.bindInt(QStringLiteral("uid"), uid);
        node.bindInt(QStringLiteral("type"), type);
        node.bindInt(QStringLiteral("sort"), sort);
        node.bindInt(QStringLiteral("model"), sort);
        node.bindText(QStringLiteral("name"), name);
        return node.exec();
    };
    addNode(-1001, -1, 150, 1, QStringLiteral("工程1"));
    int id = -1002;
    for (int folder = 0; folder < 250; ++folder) {
        const int folderId = id--;
        addNode(folderId, -1001, 4, folder + 1, QStringLiteral("分部%1").arg(folder));
        for (int table = 0; table < 20; ++table) {
            const int tableId = id--;
            addNode(tableId, folderId, 5, table + 1, QStringLiteral("检验批记录表%1").arg(table));
            for (char &b : doc)
                b = char(gen());
            data.bindInt(QStringLiteral("id"), tableId);
            data.bindBlob(QStringLiteral("OLE"), doc);
            data.bindText(QStringLiteral("t"), QStringLiteral("2026-01-01 08:00:00"));
            if (!data.exec())
                return path;
        }
    }
    if (t.commit())
        path = made;
    return path;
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
