// Switching tables on a server project: with the published 5,000-table project open from the
// server in the tree window, one table typed into and left for the next one, as
// BM_SwitchProjectTable does on a file (tree_bench): the table left is stored on the server, the
// next one loaded from it and painted. The aim is 30 ms. The server is the benchmark server
// (bench/store/BenchServer.h), over its Unix socket.
#include "../store/BenchServer.h"

#include "base/TDirServer.h"
#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/ui/TGrid.h"
#include "platform/MessageRecorder.h"
#include "store/NodeTypes.h"
#include "store/TNodeServer.h"
#include "store/ui/TTreeNode.h"
#include "tree/ui/TTreeView1Form.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

using namespace lumora;

namespace {

void BM_SwitchServerTable(benchmark::State &state)
{
    bench::BenchServer &server = bench::BenchServer::instance();
    // The schema is only asked for when the server is valid; an empty schema then means publishing
    // failed.
    const QString schema = server.isValid() ? server.publishedSchema() : QString();
    if (schema.isEmpty()) {
        state.SkipWithError(server.isValid() ? "cannot publish the project" : qPrintable(server.why()));
        return;
    }
    MessageRecorder messages;
    ScopedMessageService scope{&messages};
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("support"));
    QDir(root.path()).mkpath(QStringLiteral("Template/GB50300-2013"));
    QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/Template/GB50300-2013/core1.mdb"),
                root.filePath(QStringLiteral("Template/GB50300-2013/core1.mdb")));
    TDirServer dirs(root.filePath(QStringLiteral("support")));
    // Installed as the global instance for the code under test. Since dirs is local, the instance
    // is cleared on each way out of the function.
    TDirServer::setInstance(&dirs);
    {
        // Scoped in an inner block so the tree window and the store are destroyed before the
        // global instance is cleared.
        TNodeServer files(dirs, nullptr);
        if (!files.OpenServerProject(server.address(), server.publishedId())) {
            state.SkipWithError("the server project did not open");
            TDirServer::setInstance(nullptr);
            return;
        }
        TTreeView1Form tree(files);
        tree.setWorkingTemplate(0);
        // Shown with a real size, together with the grid form when there is one, so the repaints
        // below draw actual pixels.
        tree.resize(420, 900);
        tree.show();
        if (QWidget *form = tree.Grid_Frame().GetGridForm()) {
            form->resize(1000, 800);
            form->show();
        }
        QList<QTreeWidgetItem *> tables;
        // Takes the first two items of TV3, in tree order, whose node type opens as a table.
        for (QTreeWidgetItemIterator it(tree.TV3); *it && tables.size() < 2; ++it) {
            const TNodeData *d = TTreeNode::dataOf(*it);
            if (d && store::opensAsTable(d->NodeType))
                tables.append(*it);
        }
        if (tables.size() < 2) {
            state.SkipWithError("no tables in the project tree");
        } else {
            // The first table is loaded before timing starts; processEvents finishes its loading
            // untimed.
            tree.TV3->setCurrentItem(tables.at(0));
            QCoreApplication::processEvents();
            int next = 1;
            int keystroke = 0;
            for (auto _ : state) {
                cell::TCell *c = tree.Grid_Frame().GetCell();
                if (!c) {
                    state.SkipWithError("no table shown");
                    break;
                }
                // A typed cell and the modified flag force the switch to store this table on the
                // server before the next loads.
                c->SetCellString(3, 5, 0, QStringLiteral("第%1次输入").arg(++keystroke));
                c->SetModified(true);
                tree.TV3->setCurrentItem(tables.at(next));
                // repaint() paints synchronously, so the painting falls inside the timed
                // iteration.
                if (cell::CellView *view = tree.Grid_Frame().GetCellView())
                    view->viewport()->repaint();
                // Alternates 1, 0, 1, … so each iteration leaves one of the two tables for the
                // other.
                next = 1 - next;
            }
            // Still modified after the last switch means the last table left was not stored.
            if (tree.Grid_Frame().Modified())
                state.SkipWithError("a table was not stored");
        }
    }
    TDirServer::setInstance(nullptr);
}
BENCHMARK(BM_SwitchServerTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    // Always offscreen here, overriding any platform already set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
