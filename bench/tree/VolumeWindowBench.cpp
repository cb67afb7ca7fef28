// The volume window "工程资料输出" on the large project of 20,000 tables in 200 folders: building its
// tree and showing it, and switching to the output page with a party filter.
#include "../store/LargeProject.h"
#include "ScratchInstallation.h"

#include "output/ui/TFRVolumes.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace lumora;

namespace {

std::unique_ptr<bench::ScratchInstallation> gInstallation;

bench::ScratchInstallation &installation()
{
    if (!gInstallation) {
        gInstallation = std::make_unique<bench::ScratchInstallation>();
        if (!gInstallation->open()) {
            std::fprintf(stderr, "the large project or the installed library could not be opened\n");
            std::exit(1);
        }
    }
    return *gInstallation;
}

// The window made, its tree built and the window shown, as the command does before the user
// can act.
void BM_VolumeWindowShown(benchmark::State &state)
{
    bench::ScratchInstallation &in = installation();
    int nodes = 0;
    for (auto _ : state) {
        TFRVolumes window(in.files->PJFileConn, TFRVolumes::Use::Package);
        if (!window.BuildTree())
            state.SkipWithError("the tree could not be read");
        window.show();
        QCoreApplication::processEvents();
        nodes = 0;
        for (QTreeWidgetItemIterator it(window.TV); *it; ++it)
            ++nodes;
    }
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_VolumeWindowShown)->Unit(benchmark::kMillisecond)->UseRealTime();

// "&N下一步" with the party "全部" (every node shown and expanded), then back.
void BM_VolumeOutputPageAllParties(benchmark::State &state)
{
    bench::ScratchInstallation &in = installation();
    TFRVolumes window(in.files->PJFileConn, TFRVolumes::Use::Package);
    window.BuildTree();
    window.show();
    window.setParty(QStringLiteral("全部"));
    for (auto _ : state) {
        window.showOutputPage();
        QCoreApplication::processEvents();
        window.showConfigPage();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_VolumeOutputPageAllParties)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gInstallation.reset();
    return 0;
}
