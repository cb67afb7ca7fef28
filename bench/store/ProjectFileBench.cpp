// Opening and saving a large project the way the program does: the working copy, its lock,
// the key check, the upgrade, the version check and the dated copy; saving compacts the working
// copy and puts it in place of the project file.
#include "LargeProject.h"
#include "platform/MessageRecorder.h"
#include "base/TDirServer.h"
#include "store/TFileServer.h"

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

    bool make()
    {
        const QString source = bench::largeProject();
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

void BM_OpenProjectFile(benchmark::State &state)
{
    Fixture f;
    ScopedMessageService scope(&f.messages);
    if (!f.make()) {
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

void BM_SaveProjectFile(benchmark::State &state)
{
    Fixture f;
    ScopedMessageService scope(&f.messages);
    if (!f.make() || !f.files->OpenProject(f.project)) {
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

} // namespace

BENCHMARK(BM_OpenProjectFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveProjectFile)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
