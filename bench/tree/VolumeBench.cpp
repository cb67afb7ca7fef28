// Volumes at hand-over size: the table of contents of 1,000 titles filled into the installed form,
// and the contractor's package of a project of 250 and of 1,000 typical A4 tables with the
// process's peak resident memory.
#include "../cell/TypicalForm.h"

#include "cell/TCell.h"
#include "output/VolumeContents.h"
#include "output/VolumePackage.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Transaction.h"
#include "store/ProjectSchema.h"
#include "store/TStreamZip.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

using namespace lumora;

namespace {

// The installed contents form. BM_ContentsOf1000Titles loads it, and BM_PackageOfTables passes its
// path to writeVolumePackage as the contents form.
const QString kForm = QStringLiteral(LUMORA_STAGE_DIR "/Volume/组卷目录表.cll");

// Peak resident memory of the process so far, in MB.
double peakResidentMb()
{
    // On Linux, ru_maxrss is the peak since the process started, in kilobytes, so it only grows
    // from one benchmark to the next; 524288 KB reads as 512 MB.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// 工程1 › 10 folders › `perFolder` tables each, every table a typical A4 form (four printed
// pages) marked for the contractor.
QString volumeProject(const QTemporaryDir &dir, int perFolder)
{
    const QString path = dir.filePath(QStringLiteral("volumes.PST"));
    // Every failure returns an empty path, and the caller treats an empty path as a project that
    // could not be made.
    if (!store::ProjectSchema::createFile(path, store::ProjectSchema::Kind::Project))
        return {};
    db::Connection c;
    if (!c.open(path, db::kDatabasePassword))
        return {};
    // A single transaction wraps every insert, and the path is returned only when its commit
    // succeeds.
    db::Transaction t(c);
    db::Statement node = c.prepare(QStringLiteral(
        "INSERT INTO D_TreeStandard (ID, UID, NodeType, SortNo, ModelID, NodeName, PJID, shigong_zj) "
        "VALUES (:id, :uid, :type, :sort, 0, :name, -1001, :mark)"));
    db::Statement data = c.prepare(QStringLiteral(
        "INSERT INTO D_DataResources (ID, postfix, oletype, OLE) VALUES (:id, '.CLL', 6, :ole)"));
    // Binds and runs one tree row. Only type 5, the tables, gets the marked contractor column; the
    // root and the folders get the blank one. No caller below checks the result.
    const auto add = [&](int id, int uid, int type, int sort, const QString &name) {
        return node.bindAll({{"id", id}, {"uid", uid}, {"type", type}, {"sort", sort}, {"name", name},
                             {"mark", type == 5 ? QStringLiteral("●    ") : QStringLiteral("      ")}})
               && node.exec();
    };
    add(-1001, -1, 150, 1, QStringLiteral("工程1"));
    // IDs count down. With perFolder 25, the first folder is -1002, its tables are -1003 to -1027,
    // and the next folder is -1028.
    int id = -1002;
    for (int folder = 0; folder < 10; ++folder) {
        const int folderId = id--;
        add(folderId, -1001, 4, folder + 1, QStringLiteral("分部%1").arg(folder + 1));
        for (int table = 0; table < perFolder; ++table) {
            const int tableId = id--;
            add(tableId, folderId, 5, table + 1, QStringLiteral("检验批记录表%1-%2").arg(folder + 1).arg(table + 1));
            // Each table's form data goes under the table's own ID. The table's position in its
            // folder picks which typical form is generated.
            if (!data.bindAll({{"id", tableId}, {"ole", TStreamZip::CompressStream(bench::typicalA4Form(table))}})
                || !data.exec())
                return {};
        }
    }
    return t.commit() ? path : QString();
}

void BM_ContentsOf1000Titles(benchmark::State &state)
{
    cell::TCell installed;
    installed.OpenFile(kForm);
    // The form is read from disk once and kept as bytes, so each round only reloads it from
    // memory.
    const QByteArray form = installed.SaveToBuffer();
    QList<VolumeContents::Entry> entries;
    for (int i = 0; i < 1000; ++i)
        entries.append({QStringLiteral("检验批质量验收记录 %1").arg(i + 1), 5, i + 1, {}});
    for (auto _ : state) {
        // Each round starts from a fresh document, so fill never writes over the previous round's
        // output.
        cell::TCell contents;
        contents.ReadFromBuffer(form);
        QString error;
        if (!VolumeContents::fill(contents, entries, &error))
            state.SkipWithError(error.toStdString().c_str());
        benchmark::DoNotOptimize(contents.GetTotalSheets());
    }
}
BENCHMARK(BM_ContentsOf1000Titles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackageOfTables(benchmark::State &state)
{
    QTemporaryDir dir;
    // With 10 folders, an argument of 250 gives 25 tables per folder and 1000 gives 100.
    const QString project = volumeProject(dir, int(state.range(0)) / 10);
    db::Connection c;
    // The connection is opened read-only. The package reads the project and writes only into the
    // 组卷 folder.
    if (project.isEmpty() || !c.open(project, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly)) {
        state.SkipWithError("the project could not be made");
        return;
    }
    // The peak before the package: making the project and opening it.
    state.counters["peak_before_MB"] = peakResidentMb();
    VolumePackageResult result;
    // With Iterations(1) the loop runs once, and result holds that round's counts for the counters
    // below.
    for (auto _ : state) {
        VolumePackageRequest request;
        request.folder = dir.filePath(QStringLiteral("组卷"));
        request.projectTitle = QStringLiteral("性能测试");
        request.party = QStringLiteral("施工单位");
        request.contentsForm = kForm;
        result = writeVolumePackage(c, request);
        if (!result.written)
            state.SkipWithError(result.error.toStdString().c_str());
    }
    state.counters["volumes"] = result.volumes;
    state.counters["documents"] = result.documents;
    state.counters["pages"] = result.pages;
    // This is taken after the package, so its rise over peak_before_MB bounds what the package
    // added to the peak.
    state.counters["peak_resident_MB"] = peakResidentMb();
}
// 250 tables print about 1,000 pages; 1,000 tables about 4,000.
BENCHMARK(BM_PackageOfTables)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
