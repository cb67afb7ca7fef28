// The road of one table through the holder, as the document tree drives it when the user
// clicks from one table to the next: the shown table is taken in its stored form (compressed),
// the next node's stored stream is loaded, and the table page shows it (a real paint of the
// grid widget). The tables are the typical A4 form of cell_bench: about 40 rows × 12 columns
// of labels and values, 60 merges, 200 notes, borders, read-only labels and one 50 KB picture.
#include "../cell/TypicalForm.h"

#include "cell/TCell.h"
#include "cell/model/CellData.h"
#include "cell/model/CellStyle.h"
#include "cell/view/CellView.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "base/FontSetup.h"
#include "store/TStreamZip.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

using namespace lumora;
using namespace lumora::cell;

namespace {

// The stored stream of a typical form; `variant` changes its texts so that two forms differ.
QByteArray storedA4Form(int variant)
{
    return TStreamZip::CompressStream(bench::typicalA4Form(variant));
}

struct Desk
{
    Desk()
    {
        stored[0] = storedA4Form(0);
        stored[1] = storedA4Form(1);
        TGridForm *form = grid.GetGridForm();
        form->resize(1280, 800);
        form->show();
        grid.ActivePage(TGridForm::Cell_TabSheet);
        grid.LoadCLLFromCompressStream(stored[0]);
        QApplication::processEvents();
    }
    // What the tree does to show a node's table: load it, reset the states, paint.
    bool show(const QByteArray &stream)
    {
        if (!grid.LoadCLLFromCompressStream(stream))
            return false;
        TCell *c = grid.GetCell();
        grid.setReadOnly(false);
        c->MoveToCell(1, 1);
        c->SetModified(false);
        c->DiscardUndo();
        grid.GetCellView()->viewport()->repaint();
        return true;
    }
    TGrid grid;
    QByteArray stored[2];
};

// Made on first use, and gone before the application object (main resets it): the holder's
// windows must not outlive QApplication.
std::unique_ptr<Desk> gDesk;

Desk &desk()
{
    if (!gDesk)
        gDesk = std::make_unique<Desk>();
    return *gDesk;
}

void BM_SwitchTable(benchmark::State &state)
{
    Desk &d = desk();
    int next = 1;
    for (auto _ : state) {
        // Leaving the shown table: its stored form, as it is handed to the node store.
        const QByteArray leaving = d.grid.compressedDocument();
        benchmark::DoNotOptimize(leaving.data());
        if (!d.show(d.stored[next]))
            state.SkipWithError("load failed");
        next = 1 - next;
    }
    state.counters["storedKB"] = d.stored[0].size() / 1024.0;
}
BENCHMARK(BM_SwitchTable)->Unit(benchmark::kMillisecond)->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The three steps on their own, to see where the time goes.
void BM_TakeStoredForm(benchmark::State &state)
{
    Desk &d = desk();
    for (auto _ : state) {
        const QByteArray leaving = d.grid.compressedDocument();
        benchmark::DoNotOptimize(leaving.data());
    }
}
BENCHMARK(BM_TakeStoredForm)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_LoadStoredStream(benchmark::State &state)
{
    Desk &d = desk();
    int next = 1;
    for (auto _ : state) {
        if (!d.grid.LoadCLLFromCompressStream(d.stored[next]))
            state.SkipWithError("load failed");
        next = 1 - next;
    }
}
BENCHMARK(BM_LoadStoredStream)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_PaintShownTable(benchmark::State &state)
{
    Desk &d = desk();
    for (auto _ : state)
        d.grid.GetCellView()->viewport()->repaint();
}
BENCHMARK(BM_PaintShownTable)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gDesk.reset();
    return 0;
}
