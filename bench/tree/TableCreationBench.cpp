// Making tables in the large project of 20,000 tables: a numbered table from the installed template
// 技术交底记录 with its number, its example and the information fill, stored and shown (the
// new-table dialog answered without its modal loop); and 快速增加 of one table for 300 positions.
#include "../store/LargeProject.h"
#include "ScratchInstallation.h"

#include "base/TAppIni.h"
#include "base/TDirServer.h"
#include "editor/ui/TGrid.h"
#include "numbering/ui/PositionTreeCommands.h"
#include "numbering/ui/TFROnlyFileGetSerialNumber.h"
#include "numbering/ui/TFRSerialNumber.h"
#include "platform/MessageRecorder.h"
#include "store/TNodeServer.h"
#include "store/ui/TTreeNode.h"
#include "tree/ui/TTreeView1Form.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace lumora;

namespace {

// The scratch installation with settings of its own, the tree window shown beside the editor.
struct Installation : bench::ScratchInstallation {
    std::unique_ptr<TAppIni> ini;

    // The window and the store go before the settings they read.
    ~Installation()
    {
        tree.reset();
        files.reset();
    }

    bool open()
    {
        const bool opened = ScratchInstallation::open([this](TDirServer &d) {
            ini = std::make_unique<TAppIni>(root.filePath(QStringLiteral("lumora.ini")), 1280, d.SysPath());
            TAppIni::setInstance(ini.get());
        });
        if (!opened)
            return false;
        tree->resize(400, 700);
        tree->show();
        tree->Grid_Frame().GetGridForm()->resize(900, 700);
        tree->setWorkingTemplate(0);
        return true;
    }
};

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

// Acts on the modal dialog of type D as soon as it runs.
template <class D>
void whenShown(std::function<void(D &)> act)
{
    QTimer::singleShot(0, [act] {
        if (auto *d = qobject_cast<D *>(QApplication::activeModalWidget()))
            act(*d);
        else
            whenShown<D>(act);
    });
}

QTreeWidgetItem *named(QTreeWidget *tree, const QString &caption)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == caption)
            return *it;
    return nullptr;
}

void BM_NumberedTableWithExampleAndFill(benchmark::State &state)
{
    Installation &in = installation();
    QTreeWidgetItem *form = named(in.tree->TV1, QStringLiteral("技术交底记录"));
    if (!form) {
        state.SkipWithError("no template 技术交底记录");
        return;
    }
    int made = 0;
    for (auto _ : state) {
        in.tree->TV1->setCurrentItem(form);
        in.tree->askNewTable = [](TFROnlyFileGetSerialNumber &d) {
            d.SubPartBox->setCurrentIndex(d.SubPartBox->count() > 1 ? 1 : 0);
            d.ExampleBox->setCurrentIndex(d.ExampleBox->count() > 1 ? 1 : 0);
            d.confirm();
            return d.result() == QDialog::Accepted;
        };
        in.tree->Tree_addFileByTemplateNode();
        QCoreApplication::processEvents();
        made += in.tree->Grid_Frame().Modified() ? 0 : 1;
    }
    state.counters["stored_and_shown"] = made;
}
BENCHMARK(BM_NumberedTableWithExampleAndFill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_FastAdd300Positions(benchmark::State &state)
{
    Installation &in = installation();
    // A table of the working library (the large project's own tables carry another sign).
    const QString sign = in.files->GetTemplateModelSign();
    QTreeWidgetItem *source = nullptr;
    for (QTreeWidgetItemIterator it(in.tree->TV3); *it && !source; ++it) {
        const TNodeData *d = TTreeNode::dataOf(*it);
        if (d && d->NodeType == 5 && (*it)->parent() && (d->ModelSign == sign || d->ModelSign == QStringLiteral("Default")))
            source = *it;
    }
    if (!source) {
        // A table of the working library, made as the first benchmark makes them.
        if (QTreeWidgetItem *form = named(in.tree->TV1, QStringLiteral("技术交底记录"))) {
            in.tree->TV1->setCurrentItem(form);
            in.tree->askNewTable = [](TFROnlyFileGetSerialNumber &d) {
                d.confirm();
                return d.result() == QDialog::Accepted;
            };
            in.tree->Tree_addFileByTemplateNode();
            source = in.tree->TV3->currentItem();
        }
    }
    if (!source || !source->parent()) {
        state.SkipWithError("no table in the project");
        return;
    }
    for (auto _ : state) {
        in.tree->setCurTV(in.tree->TV3);
        in.tree->TV3->clearSelection();
        in.tree->TV3->setCurrentItem(source);
        source->setSelected(true);
        whenShown<TFRSerialNumber>([](TFRSerialNumber &d) {
            for (int i = 0; i < 300; ++i) {
                QTreeWidgetItem *p = PositionTreeCommands::makeItem(d.TV1, nullptr, nullptr,
                                                                    QStringLiteral("第%1层").arg(i + 1), 3, false);
                p->setData(0, PositionTreeCommands::TableRole, QStringLiteral("表"));
            }
            d.confirm();
        });
        in.tree->Tree_FastAddFileNodeByFile();
    }
    state.counters["siblings"] = source->parent() ? source->parent()->childCount() : 0;
    state.counters["messages"] = in.messages.messages().size();
}
BENCHMARK(BM_FastAdd300Positions)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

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
    TAppIni::setInstance(nullptr);
    return 0;
}
