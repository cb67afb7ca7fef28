// The road of one table through the holder, as the document tree drives it when the user
// clicks from one table to the next: the shown table is taken in its stored form (compressed),
// the next node's stored stream is loaded, and the table page shows it (a real paint of the
// grid widget). The tables are the typical A4 form of cell_bench: about 40 rows × 12 columns
// of labels and values, 60 merges, 200 notes, borders, read-only labels and one 50 KB picture.
#include "cell/TCell.h"
#include "cell/model/CellData.h"
#include "cell/model/CellStyle.h"
#include "cell/view/CellView.h"
#include "editor/TGrid.h"
#include "editor/TGridForm.h"
#include "shell/FontSetup.h"
#include "store/TStreamZip.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

using namespace lumora;
using namespace lumora::cell;

namespace {

QByteArray picture50k()
{
    // Noise does not compress, so the PNG has about the size of its pixels.
    QImage image(140, 125, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rng.generate() & 0xFFFFFF);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The stored stream of a typical form; `variant` changes its texts so that two forms differ.
QByteArray storedA4Form(int variant)
{
    TCell c;
    c.EnableUndo(false);
    c.SetCols(13, 0);
    c.SetRows(41, 0);
    const int song = c.FindFontIndex(QStringLiteral("宋体"), 1);
    const int hei = c.FindFontIndex(QStringLiteral("黑体"), 1);
    int notes = 0;
    for (int r = 1; r <= 40; ++r) {
        c.SetRowHeight(1, 24 + r % 3, r, 0);
        for (int col = 1; col <= 12; ++col) {
            if (col % 2)
                c.SetCellString(col, r, 0,
                                QStringLiteral("检验项目%1").arg(r * 12 + col + variant));
            else
                c.SetCellDouble(col, r, 0, r * 1.25 + col + variant);
            c.SetCellFont(col, r, 0, r == 1 ? hei : song);
            c.SetCellAlign(col, r, 0, AlignHCenter | AlignVCenter);
            for (int side = 0; side < 4; ++side)
                c.SetCellBorder(col, r, 0, side, 1);
            if (col % 2)
                c.SetCellInput(col, r, 0, InputReadOnly);
            if (notes < 200 && (r * 12 + col) % 2 == 0) {
                c.SetCellNote(col, r, 0,
                              QStringLiteral("允许偏差\r\n(VC>=-5*GBScale) and (VC<=5*GBScale)\r\n%1")
                                  .arg(notes));
                ++notes;
            }
        }
    }
    for (int m = 0; m < 60; ++m)
        c.MergeCells(1 + (m % 6) * 2, 1 + m / 6 * 4, 2 + (m % 6) * 2, 2 + m / 6 * 4, 0);
    const int img = c.AddImageData(picture50k());
    c.SetCellImage(12, 40, 0, img, 1, 2, 2);
    c.PrintSetFoot(QStringLiteral("施工单位"), QStringLiteral("第&P页"), QString());
    return TStreamZip::CompressStream(c.SaveToBuffer());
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

Desk &desk()
{
    static Desk d;
    return d;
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
    return 0;
}
