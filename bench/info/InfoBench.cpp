// The information service on a keyed project file of 20 project items × 300 rows (30 groups of
// 1 + 9 rows, full names as the installed items have them), plus one item of 2,000 rows for the
// exchange file, 20 subcontractors of one discipline, and 2,000 common terms. Run with --benchmark_repetitions=10 to see the median.
#include "info/ParticipantTable.h"
#include "info/TConfigConn.h"
#include "info/TInfoServer.h"
#include "info/ui/TEngineeringInfoFrom.h"
#include "info/ui/TFRSelectBaseMessage.h"
#include "info/ui/TFR_PJBAseMess.h"
#include "info/ui/TPJMessageForm.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Transaction.h"
#include "store/ProjectSchema.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace lumora;

namespace {

constexpr int kItems = 20;
constexpr int kGroups = 30;
constexpr int kChildren = 9;
constexpr int kBigItem = 9001;
constexpr int kBigGroups = 200; // 200 × (1 + 9) = 2,000 rows
constexpr int kTermGroups = 200;  // common terms: 200 categories of 9 terms
constexpr int kParticipants = 20; // subcontractors of one discipline

int itemId(int k)
{
    return k == 0 ? 0 : 1000 + k;
}

QString groupName(int g)
{
    return QStringLiteral("分组%1单位").arg(g);
}

QString childName(int g, int c)
{
    return groupName(g) + QStringLiteral("项目%1负责人").arg(c);
}

struct Fixture {
    QTemporaryDir dir;
    db::Connection connection;
    TConfigConn connections;
    std::unique_ptr<TInfoServer> info;
    QString exportPath;
};

bool fill(db::Connection &c, int pjid, int groups, int *nextId)
{
    db::Statement insert = c.prepare(QStringLiteral(
        "INSERT INTO D_ItemInfo (ID, UID, PJID, NodeType, NodeName, Value, F_FILTER, SortNo) "
        "VALUES (:id, :uid, :pjid, 1, :name, :value, 'Project', :sort)"));
    const auto add = [&](int id, int uid, const QString &name, const QString &value, int sort) {
        return insert.bindInt(QStringLiteral(":id"), id) && insert.bindInt(QStringLiteral(":uid"), uid)
               && insert.bindInt(QStringLiteral(":pjid"), pjid) && insert.bindText(QStringLiteral(":name"), name)
               && insert.bindText(QStringLiteral(":value"), value) && insert.bindInt(QStringLiteral(":sort"), sort)
               && insert.exec() && insert.reset();
    };
    for (int g = 0; g < groups; ++g) {
        const int groupId = (*nextId)++;
        if (!add(groupId, -1, groupName(g), QString(), g))
            return false;
        for (int k = 0; k < kChildren; ++k) {
            const QString value = k % 3 == 0 ? QStringLiteral("某某建设集团有限公司第%1项目部\n备选甲\n备选乙").arg(k)
                                             : QStringLiteral("张%1").arg(k);
            if (!add((*nextId)++, groupId, childName(g, k), value, k))
                return false;
        }
    }
    return true;
}

Fixture *fixture()
{
    static std::unique_ptr<Fixture> made;
    if (made)
        return made.get();
    auto f = std::make_unique<Fixture>();
    const QString path = f->dir.filePath(QStringLiteral("bench.PST"));
    QString error;
    if (!store::ProjectSchema::createFile(path, store::ProjectSchema::Kind::Project, &error)
        || !f->connection.open(path, db::kDatabasePassword)) {
        std::fprintf(stderr, "cannot make the project: %s\n", qPrintable(error + f->connection.lastError()));
        return nullptr;
    }
    {
        db::Transaction t(f->connection);
        int nextId = 1;
        for (int k = 0; k < kItems; ++k) {
            if (k == 1)
                nextId = std::max(nextId, 1001);
            if (!fill(f->connection, itemId(k), kGroups, &nextId))
                return nullptr;
        }
        if (!fill(f->connection, kBigItem, kBigGroups, &nextId) || !t.commit())
            return nullptr;
    }
    {
        db::Transaction t(f->connection);
        for (int i = 0; i < kParticipants; ++i) {
            if (!f->connection.exec(QStringLiteral("INSERT INTO D_ItemInfoSub (ID, ZYMC, PJID, FBDWMC, FBXMJL, FBDWFJR, JSFJR, QX) "
                                                   "VALUES (:id, '电气', :pjid, :a, '经理', '负责人', '技术', :qx)"),
                                    {{"id", i + 1}, {"pjid", itemId(7)}, {"a", QStringLiteral("电气分包%1").arg(i)},
                                     {"qx", i == 3 ? QStringLiteral("yes") : QStringLiteral("no")}}))
                return nullptr;
        }
        if (!t.commit())
            return nullptr;
    }
    // The shared information database with the common terms.
    const QString installed = f->dir.filePath(QStringLiteral("public.mdb"));
    db::Connection shared;
    if (!store::ProjectSchema::createFile(installed, store::ProjectSchema::Kind::PublicDatabase, &error)
        || !shared.open(installed, db::kDatabasePassword)) {
        std::fprintf(stderr, "cannot make the terms: %s\n", qPrintable(error + shared.lastError()));
        return nullptr;
    }
    {
        db::Transaction t(shared);
        int id = 1;
        for (int g = 0; g < kTermGroups; ++g) {
            const int group = id++;
            shared.exec(QStringLiteral("INSERT INTO D_EXPERTREMARK (Id, Uid, NodeName, SortNo, NodeType) VALUES (:id, -1, :n, :s, 1)"),
                        {{"id", group}, {"n", groupName(g)}, {"s", g}});
            for (int k = 0; k < kChildren; ++k)
                shared.exec(QStringLiteral("INSERT INTO D_EXPERTREMARK (Id, Uid, NodeName, Value, SortNo, NodeType) "
                                           "VALUES (:id, :uid, :n, '符合要求\n基本符合要求', :s, 2)"),
                            {{"id", id++}, {"uid", group}, {"n", QStringLiteral("术语%1").arg(k)}, {"s", k}});
        }
        if (!t.commit())
            return nullptr;
    }
    shared.close();
    f->connections.setPublicFiles(installed, f->dir.filePath(QStringLiteral("user/public.mdb")));
    db::Connection *connection = &f->connection;
    f->connections.setProjectConnectionSource([connection] { return connection; });
    f->info = std::make_unique<TInfoServer>(f->connections);
    f->exportPath = f->dir.filePath(QStringLiteral("基本信息.PML"));
    if (!f->info->exportItem(kBigItem, f->exportPath, &error)) {
        std::fprintf(stderr, "cannot export: %s\n", qPrintable(error));
        return nullptr;
    }
    made = std::move(f);
    return made.get();
}

// The fixture, or nothing after marking the benchmark as skipped.
Fixture *fixtureOrSkip(benchmark::State &state)
{
    Fixture *f = fixture();
    if (!f)
        state.SkipWithError("no fixture");
    return f;
}

// One header cell's lookup: a name of the current item, found.
void BM_ProjectItemValue(benchmark::State &state)
{
    Fixture *f = fixtureOrSkip(state);
    if (!f)
        return;
    int n = 0;
    QString value;
    for (auto _ : state) {
        const int item = itemId(1 + n % (kItems - 1));
        const QString name = childName((n * 7) % kGroups, n % kChildren);
        if (!f->info->ProjectItemValue(name, item, &value)) {
            state.SkipWithError("not found");
            return;
        }
        ++n;
    }
}
BENCHMARK(BM_ProjectItemValue)->Unit(benchmark::kMicrosecond);

// A cell whose name no row carries: the whole item is compared.
void BM_ProjectItemValueMissing(benchmark::State &state)
{
    Fixture *f = fixtureOrSkip(state);
    if (!f)
        return;
    QString value;
    for (auto _ : state)
        benchmark::DoNotOptimize(f->info->ProjectItemValue(QStringLiteral("没有这一项"), 1005, &value));
}
BENCHMARK(BM_ProjectItemValueMissing)->Unit(benchmark::kMicrosecond);

// A lookup in the default set, whose rows include those with a NULL PJID.
void BM_ProjectItemValueDefaultSet(benchmark::State &state)
{
    Fixture *f = fixtureOrSkip(state);
    if (!f)
        return;
    QString value;
    for (auto _ : state)
        benchmark::DoNotOptimize(f->info->ProjectItemValue(childName(17, 4), 0, &value));
}
BENCHMARK(BM_ProjectItemValueDefaultSet)->Unit(benchmark::kMicrosecond);

void BM_Export2000Rows(benchmark::State &state)
{
    Fixture *f = fixtureOrSkip(state);
    if (!f)
        return;
    const QString path = f->dir.filePath(QStringLiteral("export.PML"));
    QString error;
    for (auto _ : state) {
        if (!f->info->exportItem(kBigItem, path, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
}
BENCHMARK(BM_Export2000Rows)->Unit(benchmark::kMillisecond);

// Each import replaces the 200 groups the previous one wrote: 2,000 rows out, 2,000 in.
void BM_Import2000Rows(benchmark::State &state)
{
    Fixture *f = fixtureOrSkip(state);
    if (!f)
        return;
    QString error;
    for (auto _ : state) {
        if (!f->info->importItem(kBigItem + 1, f->exportPath, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
}
BENCHMARK(BM_Import2000Rows)->Unit(benchmark::kMillisecond);

// Opening "工程基本信息" on an item of 300 rows: the item list, the rows, the tree.
void BM_OpenInformationDialog(benchmark::State &state)
{
    Fixture *f = fixtureOrSkip(state);
    if (!f)
        return;
    for (auto _ : state) {
        TFR_PJBAseMess dialog(*f->info, false, f->dir.path());
        dialog.setPJID(itemId(7));
        benchmark::DoNotOptimize(dialog.TV1->topLevelItemCount());
    }
}
BENCHMARK(BM_OpenInformationDialog)->Unit(benchmark::kMillisecond);

// Opening the engineering dialog: nine fields read.
void BM_OpenEngineeringDialog(benchmark::State &state)
{
    Fixture *f = fixtureOrSkip(state);
    if (!f)
        return;
    for (auto _ : state) {
        TEngineeringInfoFrom dialog(*f->info, itemId(7));
        benchmark::DoNotOptimize(dialog.control(0));
    }
}
BENCHMARK(BM_OpenEngineeringDialog)->Unit(benchmark::kMillisecond);

// Opening "工程资料管理" on the project information of an item of 300 rows.
void BM_OpenPJMessageFormInformation(benchmark::State &state)
{
    Fixture *f = fixtureOrSkip(state);
    if (!f)
        return;
    for (auto _ : state) {
        TPJMessageForm form(f->connections, 0, itemId(7));
        benchmark::DoNotOptimize(form.TV1->topLevelItemCount());
    }
}
BENCHMARK(BM_OpenPJMessageFormInformation)->Unit(benchmark::kMillisecond);

// Opening "工程资料管理" on 2,000 common terms and focusing one (the term chooser's "编辑").
void BM_OpenPJMessageFormTerms(benchmark::State &state)
{
    Fixture *f = fixtureOrSkip(state);
    if (!f)
        return;
    for (auto _ : state) {
        TPJMessageForm form(f->connections, 2, 0);
        if (!form.findKey(QStringLiteral("术语8"))) {
            state.SkipWithError("term not found");
            return;
        }
    }
}
BENCHMARK(BM_OpenPJMessageFormTerms)->Unit(benchmark::kMillisecond);

// Opening the participant chooser on a discipline of 20 subcontractors.
void BM_OpenParticipantChooser(benchmark::State &state)
{
    Fixture *f = fixtureOrSkip(state);
    if (!f)
        return;
    TFRSelectBaseMessage chooser(f->connections);
    for (auto _ : state) {
        if (!chooser.open(1, QStringLiteral("不同专业信息设置电气分包单位"), nullptr)) {
            state.SkipWithError("not opened");
            return;
        }
        benchmark::DoNotOptimize(chooser.StringGrid1->rowCount());
    }
    chooser.hide();
}
BENCHMARK(BM_OpenParticipantChooser)->Unit(benchmark::kMillisecond);

// Storing a discipline of 20 subcontractors (the store that runs on hide, reopen and save).
void BM_StoreParticipants(benchmark::State &state)
{
    Fixture *f = fixtureOrSkip(state);
    if (!f)
        return;
    ParticipantTable table(f->connections);
    QList<QStringList> rows;
    QString error;
    if (!table.load(1, QStringLiteral("电气"), itemId(7), &rows, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (auto _ : state) {
        if (!table.store(1, QStringLiteral("电气"), itemId(7), &rows, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
}
BENCHMARK(BM_StoreParticipants)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The dialogs are built without a screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
