// Painting and printing speed of the one renderer: a screenful of a filled form (50 rows by
// 15 columns, the grid widget's worst ordinary case) and a PDF of a 100-page document.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/cell/cell_render_bench
#include "cell/TCell.h"
#include "cell/render/CellExport.h"
#include "cell/render/PagePlan.h"
#include "cell/render/SheetPainter.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

using namespace lumora::cell;

namespace {

// A sheet of `rows` × `cols` cells with Chinese and numeric values, thin borders everywhere,
// a few merged header cells, bold headers and one wrapped column.
void fillSheet(TCell &cell, int cols, int rows, int rowHeight)
{
    cell.SetCols(cols + 1, 0);
    cell.SetRows(rows + 1, 0);
    for (int c = 1; c <= cols; ++c)
        cell.SetColWidth(0, 200, c, 0);
    for (int r = 1; r <= rows; ++r) {
        cell.SetRowHeight(0, rowHeight, r, 0);
        for (int c = 1; c <= cols; ++c) {
            if (c % 3 == 0)
                cell.SetCellDouble(c, r, 0, r * 1.25 + c);
            else
                cell.SetCellString(c, r, 0, QStringLiteral("检测%1-%2").arg(r).arg(c));
        }
    }
    for (int r = 1; r <= rows; r += 10)
        cell.MergeCells(1, r, 2, r, 0);
    cell.SetCellTextStyle(4, 1, 0, 2);
    cell.SetCellFontStyle(1, 1, 0, 2);
    cell.DrawGridLine(1, 1, cols, rows, 4, 2, -1);
}

void BM_PaintScreenful(benchmark::State &state)
{
    TCell cell;
    fillSheet(cell, 15, 50, 635);  // 24-pixel rows, 76-pixel columns
    QImage screen(15 * 76 + 2, 50 * 24 + 2, QImage::Format_ARGB32_Premultiplied);
    SheetPaintOptions o;
    o.mode = SheetPaintOptions::Screen;
    o.currentCol = 3;
    o.currentRow = 3;
    o.hasSelection = true;
    o.selection = CellRange{2, 2, 6, 9};
    for (auto _ : state) {
        screen.fill(Qt::white);
        QPainter p(&screen);
        SheetPainter painter(cell.book(), 0);  // built per paint, as the widget does
        painter.paint(&p, CellRange{1, 1, 15, 50}, QPointF(0, 0), o);
    }
}
BENCHMARK(BM_PaintScreenful)->Unit(benchmark::kMillisecond)->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_PdfExport100Pages(benchmark::State &state)
{
    TCell cell;
    // Eight 20 mm columns fit the width of A4; 8 mm rows, 30 to a page: 3000 rows = 100 pages.
    cell.SetCols(9, 0);
    cell.SetRows(3001, 0);
    for (int c = 1; c <= 8; ++c)
        cell.SetColWidth(0, 200, c, 0);
    for (int r = 1; r <= 3000; ++r) {
        cell.SetRowHeight(0, 80, r, 0);
        for (int c = 1; c <= 8; ++c) {
            if (c % 2 == 0)
                cell.SetCellDouble(c, r, 0, r + c / 10.0);
            else
                cell.SetCellString(c, r, 0, QStringLiteral("第%1行检测").arg(r));
        }
    }
    cell.DrawGridLine(1, 1, 8, 3000, 4, 2, -1);
    cell.PrintSetFoot(QStringLiteral("施工单位"), QStringLiteral("第&P页 共&N页"), QString());
    const int pages = PagePlan::build(cell.book(), 0).pageCount();
    const QString file = QDir::temp().filePath(QStringLiteral("lumora-bench-100.pdf"));
    for (auto _ : state) {
        if (!exportBookToPdf(cell.book(), file, 0))
            state.SkipWithError("export failed");
    }
    state.counters["pages"] = pages;
    state.counters["MB"] = QFile(file).size() / 1e6;
    QFile::remove(file);
}
BENCHMARK(BM_PdfExport100Pages)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
