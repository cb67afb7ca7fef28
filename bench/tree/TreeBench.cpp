// Loading the template and project trees of the large project (20,000 tables in 200 folders), as the
// tree window does when a project opens or the library is switched; opening that project to
// both trees shown (the first open of a day and a later one); switching from one table of it to
// the next; and the resident memory of the process with that project open and a form of the
// installed library shown.
#include "../store/LargeProject.h"
#include "ScratchInstallation.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/ui/TGrid.h"
#include "store/NodeTypes.h"
#include "store/TFileServer.h"
#include "store/ui/TTreeNode.h"
#include "platform/MessageRecorder.h"
#include "base/TDirServer.h"
#include "store/TNodeServer.h"
#include "tree/ui/TTreeView1Form.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QFileInfo>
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
BENCHMARK(BM_LoadBothTrees)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The window's open of the large project, from the file chosen to both trees painted: the
// working copy, the checks, the trees built and shown. What the window does after the trees are
// shown (the dated copy of the day, made on a thread of its own) is finished outside the
// timing before the next round. Arg 1: the first open of a day (no dated copy yet); 0: a later open of that day.
struct OpenDesk {
    QTemporaryDir root;
    MessageRecorder messages;
    ScopedMessageService scope{&messages};
    std::unique_ptr<TDirServer> dirs;
    std::unique_ptr<TNodeServer> files;
    std::unique_ptr<TTreeView1Form> tree;
    QString project;

    bool make()
    {
        QDir(root.path()).mkpath(QStringLiteral("support"));
        QDir(root.path()).mkpath(QStringLiteral("Template/GB50300-2013"));
        QDir(root.path()).mkpath(QStringLiteral("User"));
        project = root.filePath(QStringLiteral("User/工程.PST"));
        const QString source = bench::largeProject();
        if (source.isEmpty() || !QFile::copy(source, project)
            || !QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/Template/GB50300-2013/core1.mdb"),
                            root.filePath(QStringLiteral("Template/GB50300-2013/core1.mdb"))))
            return false;
        dirs = std::make_unique<TDirServer>(root.filePath(QStringLiteral("support")));
        files = std::make_unique<TNodeServer>(*dirs, nullptr);
        // As the window has it: the dated copy of the day comes after the trees are shown.
        files->setOpenWorkDeferred(true);
        if (!files->OpenProject(project))
            return false;
        tree = std::make_unique<TTreeView1Form>(*files);
        tree->resize(420, 900);
        tree->show();
        files->closeProject();
        return true;
    }
    bool open()
    {
        if (!files->OpenProject(project))
            return false;
        tree->setWorkingTemplate(0);
        tree->repaint();
        return tree->TV3->topLevelItemCount() > 0;
    }
    // What the window does once the trees are painted; the close waits for it.
    void afterShown() { files->startDeferredWork({}); }
    void close()
    {
        tree->projectClosed();
        files->closeProject();
    }
};

void BM_OpenToBothTreesShown(benchmark::State &state)
{
    OpenDesk desk;
    if (!desk.make()) {
        state.SkipWithError("cannot make the scratch installation");
        return;
    }
    const bool firstOfDay = state.range(0) != 0;
    const QString dated = TFileServer::dailyBackupName(desk.project, QDate::currentDate());
    for (auto _ : state) {
        state.PauseTiming();
        if (firstOfDay)
            QFile::remove(dated);
        state.ResumeTiming();
        if (!desk.open()) {
            state.SkipWithError("open failed");
            return;
        }
        state.PauseTiming();
        desk.afterShown();
        desk.close();
        if (!QFileInfo::exists(dated)) {
            state.SkipWithError("no dated copy");
            return;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToBothTreesShown)->ArgName("first_of_day")->Arg(1)->Arg(0)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// With the large project shown in the trees, one table of it typed into and left for the next
// one: the table left is stored into the working copy, the next one loaded and painted.
void BM_SwitchProjectTable(benchmark::State &state)
{
    Installation &in = installation();
    in.tree->setWorkingTemplate(0);
    in.tree->resize(420, 900);
    in.tree->show();
    if (QWidget *form = in.tree->Grid_Frame().GetGridForm()) {
        form->resize(1000, 800);
        form->show();
    }
    QList<QTreeWidgetItem *> tables;
    for (QTreeWidgetItemIterator it(in.tree->TV3); *it && tables.size() < 2; ++it) {
        const TNodeData *d = TTreeNode::dataOf(*it);
        if (d && store::opensAsTable(d->NodeType))
            tables.append(*it);
    }
    if (tables.size() < 2) {
        state.SkipWithError("no tables in the project tree");
        return;
    }
    in.tree->TV3->setCurrentItem(tables.at(0));
    QCoreApplication::processEvents();
    int next = 1;
    int keystroke = 0;
    for (auto _ : state) {
        cell::TCell *c = in.tree->Grid_Frame().GetCell();
        if (!c) {
            state.SkipWithError("no table shown");
            return;
        }
        c->SetCellString(3, 5, 0, QStringLiteral("第%1次输入").arg(++keystroke));
        c->SetModified(true);
        in.tree->TV3->setCurrentItem(tables.at(next));
        if (cell::CellView *view = in.tree->Grid_Frame().GetCellView())
            view->viewport()->repaint();
        next = 1 - next;
    }
}
BENCHMARK(BM_SwitchProjectTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);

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
