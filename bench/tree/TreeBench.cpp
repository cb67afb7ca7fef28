// Loading the template and project trees of the large project (20,000 tables in 200 folders), as the
// tree window does when a project opens or the library is switched; and the resident memory of
// the process with that project open and a form of the installed library shown.
#include "../store/LargeProject.h"
#include "ScratchInstallation.h"

#include "editor/ui/TGrid.h"
#include "platform/MessageRecorder.h"
#include "base/TDirServer.h"
#include "store/TNodeServer.h"
#include "tree/ui/TTreeView1Form.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace lumora;

namespace {

// Resident memory of this process in MB (VmRSS).
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

using Installation = bench::ScratchInstallation;

// Made on first use, and gone before the application object (main resets it).
std::unique_ptr<Installation> gInstallation;

Installation &installation()
{
    if (!gInstallation) {
        gInstallation = std::make_unique<Installation>();
        if (!gInstallation->open()) {
            std::fprintf(stderr, "the large project or the installed library could not be opened\n");
            std::exit(1);
        }
    }
    return *gInstallation;
}

void BM_LoadBothTrees(benchmark::State &state)
{
    Installation &in = installation();
    for (auto _ : state) {
        in.tree->setWorkingTemplate(0);
        benchmark::DoNotOptimize(in.tree->TV3->topLevelItemCount());
    }
    int nodes = 0;
    for (QTreeWidgetItemIterator it(in.tree->TV3); *it; ++it)
        ++nodes;
    state.counters["project_nodes"] = nodes;
}
BENCHMARK(BM_LoadBothTrees)->Unit(benchmark::kMillisecond)->UseRealTime();

// With both trees loaded, shows the first inspection-lot form of the library in the editor and
// reports the process's resident memory.
void BM_ResidentWithFormShown(benchmark::State &state)
{
    Installation &in = installation();
    in.tree->setWorkingTemplate(0);
    QTreeWidgetItem *form = nullptr;
    for (QTreeWidgetItemIterator it(in.tree->TV1); *it && !form; ++it)
        if ((*it)->childCount() == 0 && (*it)->text(0).contains(QStringLiteral("检验批质量验收记录")))
            form = *it;
    for (auto _ : state) {
        in.tree->TV1->setCurrentItem(nullptr);
        in.tree->TV1->setCurrentItem(form);
        QCoreApplication::processEvents();
    }
    state.counters["shown_page"] = in.tree->Grid_Frame().gridForm() ? in.tree->Grid_Frame().gridForm()->activePageIndex() : -1;
    state.counters["resident_MB"] = residentMegabytes();
}
BENCHMARK(BM_ResidentWithFormShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
