// The table editor's toolbar commands over a large selection in a shown window, as the clerk
// runs them: bold over 1,000 × 20 cells and its undo, and 画网格线 over the same cells. The
// window follows each change (toolbar states, repaint), so this measures what the user waits for.
#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "base/FontSetup.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>

#include <memory>

using namespace lumora;

namespace {

struct Desk
{
    Desk()
    {
        TGridForm *form = grid.GetGridForm();
        form->resize(1280, 800);
        form->show();
        grid.ActivePage(TGridForm::Cell_TabSheet);
        cell::TCell *c = grid.GetCell();
        c->SetCols(21, 0);
        c->SetRows(1001, 0);
        for (int row = 1; row <= 1000; ++row)
            for (int col = 1; col <= 20; ++col)
                c->SetCellString(col, row, 0, QStringLiteral("值%1").arg(row));
        c->DiscardUndo();
        QApplication::processEvents();
    }
    void selectAll()
    {
        cell::TCell *c = grid.GetCell();
        c->MoveToCell(1, 1);
        c->SetSelectRange(1, 1, 20, 1000);
    }
    TGrid grid;
};

std::unique_ptr<Desk> gDesk;

Desk &desk()
{
    if (!gDesk)
        gDesk = std::make_unique<Desk>();
    return *gDesk;
}

QAction *command(const char *name)
{
    return desk().grid.gridForm()->findChild<QAction *>(QString::fromLatin1(name));
}

// Bold on, then off: each run is one toolbar click, one undo step (≤ 30 ms).
void BM_ToolbarBold(benchmark::State &state)
{
    Desk &d = desk();
    d.selectAll();
    QAction *bold = command("TB_Bold");
    for (auto _ : state) {
        bold->trigger();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ToolbarBold)->Unit(benchmark::kMillisecond)->Iterations(6)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Undoing the bold of the whole selection (≤ 30 ms).
void BM_ToolbarBoldUndo(benchmark::State &state)
{
    Desk &d = desk();
    d.selectAll();
    QAction *bold = command("TB_Bold");
    for (auto _ : state) {
        state.PauseTiming();
        bold->trigger();
        QApplication::processEvents();
        state.ResumeTiming();
        d.grid.GetCell()->Undo();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ToolbarBoldUndo)->Unit(benchmark::kMillisecond)->Iterations(6)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// 画网格线 over the selection, then its undo outside the timing (≤ 50 ms).
void BM_DrawGridLines(benchmark::State &state)
{
    Desk &d = desk();
    d.selectAll();
    for (auto _ : state) {
        d.grid.gridForm()->drawBorders(4);
        QApplication::processEvents();
        state.PauseTiming();
        d.grid.GetCell()->Undo();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DrawGridLines)->Unit(benchmark::kMillisecond)->Iterations(6)->Repetitions(3)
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
