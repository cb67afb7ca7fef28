// Speed of the table editor's commands on large selections: a style over a range and its undo,
// grid lines, a long series, copy with formats and paste, find in a large book, and a row
// inserted among many formulas. Each names the bound it must stay under (median).
#include "cell/TCell.h"

#include <benchmark/benchmark.h>

using namespace lumora::cell;

namespace {

constexpr int kRows = 1000;
constexpr int kCols = 20;

// A sheet of kRows × kCols texts, as a filled-in form of that size.
void fillBlock(TCell &c)
{
    c.EnableUndo(false);
    c.SetCols(kCols + 1, 0);
    c.SetRows(kRows + 1, 0);
    Book book = c.book();
    Sheet &sheet = book.sheets()[0];
    for (int r = 1; r <= kRows; ++r)
        for (int col = 1; col <= kCols; ++col)
            sheet.editCell(col, r)->setText(QStringLiteral("检验%1-%2").arg(r).arg(col));
    c.document().replaceBook(book);
    c.EnableUndo(true);
}

// Bold over 1,000 × 20 cells, one call per cell as the toolbar does, as one undo step (≤ 30 ms).
void BM_BoldRange(benchmark::State &state)
{
    TCell c;
    fillBlock(c);
    int bits = FontBold;
    for (auto _ : state) {
        c.BeginUndoGroup(QStringLiteral("bold"));
        for (int r = 1; r <= kRows; ++r)
            for (int col = 1; col <= kCols; ++col)
                c.SetCellFontStyle(col, r, 0, bits);
        c.EndUndoGroup();
        bits ^= FontBold;
    }
}
BENCHMARK(BM_BoldRange)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Its undo (≤ 30 ms).
void BM_BoldRangeUndo(benchmark::State &state)
{
    TCell c;
    fillBlock(c);
    for (auto _ : state) {
        state.PauseTiming();
        c.BeginUndoGroup(QStringLiteral("bold"));
        for (int r = 1; r <= kRows; ++r)
            for (int col = 1; col <= kCols; ++col)
                c.SetCellFontStyle(col, r, 0, FontBold);
        c.EndUndoGroup();
        state.ResumeTiming();
        c.Undo();
    }
}
BENCHMARK(BM_BoldRangeUndo)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// "画网格线": all four sides of every cell of the block (≤ 50 ms).
void BM_DrawGridLines(benchmark::State &state)
{
    TCell c;
    fillBlock(c);
    int style = 2;
    for (auto _ : state) {
        c.DrawGridLine(1, 1, kCols, kRows, 4, style, -1);
        style = style == 2 ? 3 : 2;
    }
}
BENCHMARK(BM_DrawGridLines)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A series down 10,000 rows (≤ 100 ms).
void BM_SeriesDown(benchmark::State &state)
{
    TCell c;
    c.SetRows(10001, 0);
    c.SetCellDouble(1, 1, 0, 1);
    double step = 1;
    for (auto _ : state) {
        c.FillSerial(1, 1, 1, 10000, 0, 0, 0, step, 0, false);
        step = step == 1 ? 2 : 1;
    }
}
BENCHMARK(BM_SeriesDown)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Copy with formats of the block, through the clipboard format, pasted elsewhere (≤ 150 ms).
void BM_CopyPaste(benchmark::State &state)
{
    TCell c;
    fillBlock(c);
    c.DrawGridLine(1, 1, kCols, kRows, 4, 2, -1);
    c.SetCols(2 * kCols + 2, 0);
    for (auto _ : state) {
        state.PauseTiming();
        c.Clear(32);
        c.ClearRange(kCols + 1, 1, 2 * kCols + 1, kRows, 0, 32);
        state.ResumeTiming();
        const CellClip clip = c.CopyRange(1, 1, kCols, kRows, 0);
        const QByteArray data = clip.toMimeData();
        const std::optional<CellClip> read = CellClip::fromMimeData(data);
        if (!read || c.PasteClip(*read, kCols + 1, 1, 0, TCell::PasteAll) != 1)
            state.SkipWithError("paste failed");
    }
}
BENCHMARK(BM_CopyPaste)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Find in every sheet of a book of 100 sheets × 500 × 20 cells (≤ 300 ms).
void BM_FindAll(benchmark::State &state)
{
    TCell c;
    c.EnableUndo(false);
    c.InsertSheet(1, 99);
    Book book = c.book();
    for (int s = 0; s < 100; ++s) {
        Sheet &sheet = book.sheets()[s];
        sheet.setCols(21);
        sheet.setRows(501);
        for (int r = 1; r <= 500; ++r)
            for (int col = 1; col <= 20; ++col)
                sheet.editCell(col, r)->setText(QStringLiteral("单元格文字%1-%2").arg(r).arg(col));
    }
    c.document().replaceBook(book);
    FindOptions o;
    o.text = QStringLiteral("文字499-1");
    o.allSheets = true;
    for (auto _ : state) {
        const QList<FoundCell> found = c.FindAll(o);
        if (found.size() != 100 * 11)
            state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_FindAll)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A row inserted in a 5,000-row sheet holding 2,000 formulas (≤ 30 ms).
void BM_InsertRowAmongFormulas(benchmark::State &state)
{
    TCell c;
    c.EnableUndo(false);
    c.SetCols(6, 0);
    c.SetRows(5001, 0);
    Book book = c.book();
    Sheet &sheet = book.sheets()[0];
    for (int r = 1; r <= 5000; ++r) {
        sheet.editCell(1, r)->setNumber(r);
        if (r % 5 < 2)
            sheet.editCell(2, r)->editExtra().formula = QStringLiteral("A%1*2+$A$1").arg(r);
    }
    c.document().replaceBook(book);
    c.EnableUndo(true);
    for (auto _ : state) {
        c.InsertRow(2500, 1, 0);
        state.PauseTiming();
        c.Undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertRowAmongFormulas)->Unit(benchmark::kMillisecond)->Iterations(5)
    ->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
