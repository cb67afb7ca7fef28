// Opening and saving a large project the way the program does: the working copy, its lock,
// the key check, the upgrade, the version check and the dated copy; saving compacts the working
// copy and puts it in place of the project file. And the store of a typical form into the
// working copy of that project, as it runs while the form is typed into: the document written
// out, compressed and stored over the table's row in one statement.
#include "LargeProject.h"
#include "../cell/TypicalForm.h"
#include "cell/TCell.h"
#include "store/TNodeServer.h"
#include "store/TStreamZip.h"
#include "platform/MessageRecorder.h"
#include "base/TDirServer.h"
#include "store/TFileServer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace lumora;

namespace {

struct Fixture {
    QTemporaryDir dir;
    QString project;
    std::unique_ptr<TDirServer> dirs;
    std::unique_ptr<TFileServer> files;
    MessageRecorder messages;

    bool make(int tables = 20000)
    {
        const QString source = bench::largeProject(tables);
        if (source.isEmpty())
            return false;
        project = dir.filePath(QStringLiteral("工程.PST"));
        QFile::copy(source, project);
        QDir().mkpath(dir.filePath(QStringLiteral("root/support")));
        dirs = std::make_unique<TDirServer>(dir.filePath(QStringLiteral("root/support")));
        files = std::make_unique<TFileServer>(*dirs, nullptr);
        return true;
    }
};

// A later open of the day: the dated copy exists, the working copy's record vouches for the
// project file.
void BM_OpenProjectFile(benchmark::State &state)
{
    Fixture f;
    ScopedMessageService scope(&f.messages);
    if (!f.make(int(state.range(0)))) {
        state.SkipWithError("cannot make the project file");
        return;
    }
    for (auto _ : state) {
        if (!f.files->OpenProject(f.project)) {
            state.SkipWithError("open failed");
            return;
        }
        state.PauseTiming();
        f.files->closeProject();
        state.ResumeTiming();
    }
}

// The first open of a day: the dated copy is made.
void BM_FirstOpenOfADay(benchmark::State &state)
{
    Fixture f;
    ScopedMessageService scope(&f.messages);
    if (!f.make(int(state.range(0)))) {
        state.SkipWithError("cannot make the project file");
        return;
    }
    const QString dated = TFileServer::dailyBackupName(f.project, QDate::currentDate());
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(dated);
        state.ResumeTiming();
        if (!f.files->OpenProject(f.project) || !QFileInfo::exists(dated)) {
            state.SkipWithError("open failed");
            return;
        }
        state.PauseTiming();
        f.files->closeProject();
        state.ResumeTiming();
    }
}

void BM_SaveProjectFile(benchmark::State &state)
{
    Fixture f;
    ScopedMessageService scope(&f.messages);
    if (!f.make(int(state.range(0))) || !f.files->OpenProject(f.project)) {
        state.SkipWithError("cannot open the project file");
        return;
    }
    for (auto _ : state) {
        if (!f.files->File_SaveProject(false, false)) {
            state.SkipWithError("save failed");
            return;
        }
    }
}

void BM_StoreTypedForm(benchmark::State &state)
{
    QTemporaryDir dir;
    MessageRecorder messages;
    ScopedMessageService scope(&messages);
    const QString source = bench::largeProject();
    const QString project = dir.filePath(QStringLiteral("工程.PST"));
    QDir().mkpath(dir.filePath(QStringLiteral("root/support")));
    TDirServer dirs(dir.filePath(QStringLiteral("root/support")));
    TNodeServer server(dirs, nullptr);
    cell::TCell form;
    if (source.isEmpty() || !QFile::copy(source, project) || !server.OpenProject(project)
        || form.ReadFromBuffer(bench::typicalA4Form()) <= 0) {
        state.SkipWithError("cannot open the project or read the form");
        return;
    }
    // A table of the project (the first table node of the large project).
    constexpr int kTable = -1003;
    constexpr int kTableType = 5;
    int keystroke = 0;
    for (auto _ : state) {
        form.SetCellString(3, 5, 0, QStringLiteral("第%1次输入").arg(++keystroke));
        const QByteArray stored = TStreamZip::CompressStream(form.SaveToBuffer(), TStreamZip::Level::Default);
        if (!server.SaveNodeDocument(kTable, kTableType, stored, false)) {
            state.SkipWithError("store failed");
            return;
        }
    }
}

} // namespace

BENCHMARK(BM_StoreTypedForm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenProjectFile)->Arg(20000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstOpenOfADay)->Arg(20000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveProjectFile)->Arg(20000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
