// The image clean-up of one table document: 200 images, of which every fifth is used by nothing,
// on five sheets of 200 rows × 20 columns filled with text; 150 cells and 10 floating pictures
// use the others, the four mark pictures sit in the middle. The clean-up deletes 40 images and
// renumbers nearly every user (goal: 100 ms median). Clearing every picture of the same
// document is measured beside it.
// Run by hand:  build/bench/media/media_bench
#include "cell/TCell.h"
#include "media/ImageCleanup.h"

#include <benchmark/benchmark.h>

using namespace lumora;

namespace {

QByteArray document()
{
    cell::TCell t;
    t.EnableUndo(false);
    t.InsertSheet(1, 4);
    for (int s = 0; s < 5; ++s) {
        t.SetCols(21, s);
        t.SetRows(201, s);
        for (int row = 1; row <= 200; ++row)
            for (int col = 1; col <= 20; ++col)
                t.SetCellString(col, row, s, QStringLiteral("第%1行第%2列").arg(row).arg(col));
    }
    QList<int> used;
    for (int n = 0; n < 200; ++n) {
        t.AddImageData(QByteArray(2000, char('a' + n % 26)) + QByteArray::number(n));
        if (n % 5 != 0)
            used.append(n);
    }
    t.SetCellNote(0, 1, 0, QStringLiteral("101"));  // 101 … 104
    int u = 0;
    for (int k = 0; k < 150; ++k, ++u)
        t.SetCellImage(1 + k % 20, 1 + (k * 7) % 200, k % 5, used.at(u % used.size()), 2, 2, 2);
    for (int k = 0; k < 10; ++k, ++u)
        t.SetCellFloatImage(3, 3 + k, k % 5, QStringLiteral("Folat-3-%1-%2-%3").arg(3 + k).arg(k % 5).arg(k),
                            used.at(u % used.size()));
    return t.SaveToBuffer();
}

void BM_RemoveRedundantImages(benchmark::State &state)
{
    const QByteArray source = document();
    cell::TCell t;
    for (auto _ : state) {
        state.PauseTiming();
        t.ReadFromBuffer(source);
        state.ResumeTiming();
        const auto r = media::ImageCleanup::RemoveRedundantImages(t);
        if (r.imagesDeleted != 40)
            state.SkipWithError("the clean-up deleted another number of images");
    }
}
BENCHMARK(BM_RemoveRedundantImages)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ClearAllPictures(benchmark::State &state)
{
    const QByteArray source = document();
    cell::TCell t;
    for (auto _ : state) {
        state.PauseTiming();
        t.ReadFromBuffer(source);
        state.ResumeTiming();
        media::ImageCleanup::ClearAllPictures(t);
    }
}
BENCHMARK(BM_ClearAllPictures)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
