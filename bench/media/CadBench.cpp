// A drawing of 50,000 entities the bench makes and writes as DXF (about 10 MB): 20,000 lines,
// 10,000 polylines, 6,500 arcs, 6,500 circles, 4,000 Chinese texts, 1,000 dimensions, 500 hatches
// and 1,500 inserts of 20 blocks, at survey coordinates. Measured: reading the file with the first
// full render at 1280 x 800 (goal 1.5 s), saving it (goal 1 s), a full render alone (whole drawing
// and at 10x), the resident memory with the drawing open (reported as a counter), the export of
// the whole drawing into a table's merged cell of 180 × 80 mm (goal 1.5 s), a mouse move with
// every object snap on (goal 5 ms) with the whole drawing in view and at 10x, with the building of
// the snap index it needs after each change; the view's repaint after a pan step and after a
// wheel-zoom step at 1280 x 800 (goal 16 ms), whole drawing in view and at 10x; selection by a
// click (goal 5 ms) and by a window over the whole drawing; the view's repaint with every entity
// selected and highlighted (goal 16 ms once the highlight is kept).
// Run by hand:  build/bench/media/cad_bench
#include "cell/TCell.h"
#include "media/TablePictureInsert.h"
#include "media/cad/CadDrawing.h"
#include "media/cad/CadPictureExport.h"
#include "media/cad/CadObjectSnap.h"
#include "media/cad/CadRenderer.h"
#include "media/cad/CadSelector.h"
#include "media/cad/DxfReader.h"
#include "media/cad/DxfWriter.h"
#include "media/ui/CadInteraction.h"
#include "media/ui/CadView.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <unistd.h>

using namespace lumora::media::cad;

namespace {

constexpr double kX = 500000, kY = 3000000;

CadEntity entity(CadKind kind, const QString &layer, QVector<CadVertex> points)
{
    CadEntity e;
    e.kind = kind;
    e.layer = layer;
    e.points = std::move(points);
    return e;
}

void makeDrawing(CadDrawing &d)
{
    d.clear();
    const QStringList layers = {QStringLiteral("墙体"), QStringLiteral("钢筋"), QStringLiteral("标注"),
                                QStringLiteral("填充"), QStringLiteral("门窗")};
    for (int i = 0; i < layers.size(); ++i)
        d.layersRef().append(CadLayer{layers[i], i + 1});
    for (int b = 0; b < 20; ++b) {
        CadBlock block;
        block.name = QStringLiteral("构件%1").arg(b);
        for (int k = 0; k < 8; ++k)
            block.entities.append(entity(CadKind::Line, layers[4], {{0, double(k * 10), 0}, {200, double(k * 10 + 5), 0}}));
        CadEntity c = entity(CadKind::Circle, layers[4], {{100, 40, 0}});
        c.radius = 30;
        block.entities.append(c);
        d.blocksRef().append(block);
    }
    QVector<CadEntity> &es = d.entitiesRef();
    es.reserve(50000);
    auto at = [](int i, int cols) { return CadVertex{kX + (i % cols) * 5.0, kY + (i / cols) * 5.0, 0}; };
    for (int i = 0; i < 20000; ++i) {
        const CadVertex p = at(i, 200);
        es.append(entity(CadKind::Line, layers[i % 2], {p, {p.x + 3, p.y + 2, 0}}));
    }
    for (int i = 0; i < 10000; ++i) {
        const CadVertex p = at(i, 100);
        CadEntity e = entity(CadKind::Polyline, layers[0], {p, {p.x + 2, p.y, 0.3}, {p.x + 2, p.y + 2, 0}, {p.x, p.y + 2, 0}});
        e.flags = 1;
        es.append(e);
    }
    for (int i = 0; i < 6500; ++i) {
        CadEntity a = entity(CadKind::Arc, layers[1], {at(i, 100)});
        a.radius = 1.5;
        a.angle1 = 10;
        a.angle2 = 250;
        es.append(a);
        CadEntity c = entity(CadKind::Circle, layers[1], {at(i + 50, 100)});
        c.radius = 0.8;
        es.append(c);
    }
    for (int i = 0; i < 4000; ++i) {
        CadEntity t = entity(CadKind::Text, layers[2], {at(i, 80), at(i, 80)});
        t.text = QStringLiteral("钢筋隐蔽验收%1").arg(i);
        t.height = 0.5;
        es.append(t);
    }
    for (int i = 0; i < 1000; ++i) {
        const CadVertex p = at(i, 40);
        CadEntity dim = entity(CadKind::Dimension, layers[2], {{p.x, p.y + 2, 0}, {p.x + 2, p.y + 2.2, 0}, p, {p.x + 4, p.y, 0}});
        dim.text = QStringLiteral("<>");
        dim.style = QStringLiteral("Standard");
        es.append(dim);
    }
    for (int i = 0; i < 500; ++i) {
        const CadVertex p = at(i, 25);
        CadEntity h = entity(CadKind::Hatch, layers[3], {});
        h.solidFill = i % 2;
        h.name = h.solidFill ? QStringLiteral("SOLID") : QStringLiteral("ANSI31");
        h.patternScale = 0.1;
        CadHatchLoop loop;
        const double xs[] = {p.x, p.x + 4, p.x + 4, p.x};
        const double ys[] = {p.y, p.y, p.y + 3, p.y + 3};
        for (int k = 0; k < 4; ++k) {
            CadHatchEdge edge;
            edge.x1 = xs[k], edge.y1 = ys[k], edge.x2 = xs[(k + 1) % 4], edge.y2 = ys[(k + 1) % 4];
            loop.edges.append(edge);
        }
        h.loops = {loop};
        es.append(h);
    }
    for (int i = 0; i < 1500; ++i) {
        CadEntity in = entity(CadKind::Insert, layers[4], {at(i, 50)});
        in.name = QStringLiteral("构件%1").arg(i % 20);
        in.scaleX = in.scaleY = 0.02;
        in.rotation = i % 360;
        es.append(in);
    }
}

const QByteArray &fileBytes()
{
    static const QByteArray bytes = [] {
        CadDrawing d;
        makeDrawing(d);
        return DxfWriter::toBytes(d);
    }();
    return bytes;
}

// The sharp picture of the view at 1280 x 800: the whole drawing, or (zoom 10) the tenth of it
// around its middle, as after ten wheel steps in.
void renderFull(const CadDrawing &d, double zoom = 1)
{
    QImage image(1280, 800, QImage::Format_RGB32);
    QPainter p(&image);
    const QRectF all = d.extents();
    QRectF world(0, 0, all.width() / zoom, all.height() / zoom);
    world.moveCenter(all.center());
    CadRenderer(d).render(p, world, QRectF(0, 0, 1280, 800));
}

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024) : 0;
}

void BM_OpenToFirstPaint(benchmark::State &state)
{
    const QByteArray &bytes = fileBytes();
    for (auto _ : state) {
        CadDrawing d;
        DxfReadReport report;
        DxfReader::readBytes(bytes, QStringLiteral("bench.dxf"), d, report, nullptr);
        renderFull(d);
        state.counters["entities"] = double(d.entities().size());
        state.counters["resident_MB"] = residentMb();
    }
    state.counters["file_MB"] = double(bytes.size()) / (1024 * 1024);
}
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_Save(benchmark::State &state)
{
    CadDrawing d;
    DxfReadReport report;
    DxfReader::readBytes(fileBytes(), QStringLiteral("bench.dxf"), d, report, nullptr);
    QTemporaryDir dir;
    for (auto _ : state)
        DxfWriter::writeFile(dir.filePath(QStringLiteral("保存.dxf")), d);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_FullRender(benchmark::State &state)
{
    CadDrawing d;
    DxfReadReport report;
    DxfReader::readBytes(fileBytes(), QStringLiteral("bench.dxf"), d, report, nullptr);
    const double zoom = state.range(0) ? 10 : 1;
    for (auto _ : state)
        renderFull(d, zoom);
}
// Argument 0: the whole drawing in view; 1: at 10x, where what lies outside the view is skipped
// (goal for the sharp redraw after a pan or zoom step: 150 ms).
BENCHMARK(BM_FullRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

// The export as the drawing editor runs it: render the region for the target's paper size,
// check it is not blank, write the picture file, put it into the table as one undo step.
void BM_ExportIntoTable(benchmark::State &state)
{
    CadDrawing d;
    DxfReadReport report;
    DxfReader::readBytes(fileBytes(), QStringLiteral("bench.dxf"), d, report, nullptr);
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("Vecadtemp.png"));
    lumora::cell::TCell table;
    table.SetCols(13, 0);
    table.SetRows(13, 0);
    for (int c = 1; c <= 12; ++c)
        table.SetColWidth(0, 150, c, 0);
    table.SetRowHeight(0, 800, 7, 0);
    table.MergeCells(1, 7, 12, 7, 0);
    table.SetSelectRange(1, 7, 1, 7);
    lumora::media::TablePictureInsert::Target target;
    for (auto _ : state) {
        const QImage image = CadPictureExport::render(d, d.extents(), lumora::media::TablePictureInsert::targetSize(table),
                                                      true);
        if (CadPictureExport::isBlank(image) || !CadPictureExport::writePng(image, picture)
            || lumora::media::TablePictureInsert::insert(table, picture, target)
                   != lumora::media::TablePictureInsert::Outcome::Inserted)
            state.SkipWithError("the export failed");
        state.counters["pixels"] = double(image.width()) * image.height();
    }
}
BENCHMARK(BM_ExportIntoTable)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_SnapIndexBuild(benchmark::State &state)
{
    CadDrawing d;
    makeDrawing(d);
    CadObjectSnap snap(d);
    for (auto _ : state)
        snap.rebuild();
    state.counters["primitives"] = snap.primitiveCount();
}
BENCHMARK(BM_SnapIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

// One mouse move: the snap query at the cursor with every mode on and a last point given, the
// aperture 10 pixels of a 1280 x 800 view showing the whole drawing (range 0) or a tenth of it
// (range 1). The cursor walks over the drawing's dense part.
void BM_SnapMouseMove(benchmark::State &state)
{
    CadDrawing d;
    makeDrawing(d);
    CadObjectSnap snap(d);
    snap.rebuild();
    const QRectF box = d.extents();
    const double zoom = state.range(0) ? 10 : 1;
    const double pixelsPerUnit = std::min(1280 / box.width(), 800 / box.height()) * zoom;
    const double aperture = 10 / pixelsPerUnit;
    const QPointF from(kX + 333.3, kY + 222.2);
    quint32 seed = 12345;
    qint64 found = 0, moves = 0;
    for (auto _ : state) {
        seed = seed * 1664525u + 1013904223u;
        const double u = (seed >> 8) / double(1 << 24);
        seed = seed * 1664525u + 1013904223u;
        const double v = (seed >> 8) / double(1 << 24);
        const QPointF cursor(kX + u * 1000, kY + v * 500);
        const CadSnapResult hit = snap.find(cursor, aperture, SnapAll, &from);
        benchmark::DoNotOptimize(hit);
        found += hit.found;
        ++moves;
    }
    state.counters["found_share"] = moves ? double(found) / moves : 0;
    state.counters["aperture"] = aperture;
}
BENCHMARK(BM_SnapMouseMove)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The view's repaint after one pan step (range 0: whole drawing, 1: at 10x) or one wheel step
// (range 2 and 3), painted at once into a picture of the view. That is the kept picture moved
// and scaled; the sharp picture that follows the pause is one full render (BM_FullRender).
void BM_ViewRepaint(benchmark::State &state)
{
    CadDrawing d;
    makeDrawing(d);
    lumora::media::ui::CadView view;
    view.resize(1280, 800);
    view.setDrawing(&d);
    view.show();
    const QPointF middle(640, 400);
    if (state.range(0) % 2)
        view.zoomAt(middle, 10);
    benchmark::DoNotOptimize(view.grab());
    const bool zoom = state.range(0) >= 2;
    int n = 0;
    for (auto _ : state) {
        if (zoom)
            view.zoomAt(middle + QPointF(37, -21), n++ % 2 ? 1 / 1.25 : 1.25);
        else
            view.panPixels(QPointF(n++ % 2 ? -40 : 40, 0));
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK(BM_ViewRepaint)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);
// Selection on the same drawing: a click (goal 5 ms) at a spot among lines, polylines, texts
// and inserts, and a window and a crossing over the whole drawing. The selector's kept extents
// are built once (after the drawing changes) and reported with the first click.
void BM_SelectClick(benchmark::State &state)
{
    CadDrawing d;
    DxfReadReport report;
    DxfReader::readBytes(fileBytes(), QStringLiteral("bench.dxf"), d, report, nullptr);
    CadSelector selector(d);
    selector.pick(QPointF(kX + 250.5, kY + 120.5), 0.2);  // builds the extents
    int n = 0;
    for (auto _ : state) {
        const double x = kX + 3 + (n % 190) * 5.0, y = kY + 2 + (n / 190 % 90) * 5.0;
        benchmark::DoNotOptimize(selector.pick(QPointF(x + 1.5, y + 1), 0.2));
        ++n;
    }
}
BENCHMARK(BM_SelectClick)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_SelectWindowWhole(benchmark::State &state)
{
    CadDrawing d;
    DxfReadReport report;
    DxfReader::readBytes(fileBytes(), QStringLiteral("bench.dxf"), d, report, nullptr);
    CadSelector selector(d);
    const QRectF all = d.extents().adjusted(-1, -1, 1, 1);
    const bool crossing = state.range(0);
    for (auto _ : state) {
        const QList<int> found = crossing ? selector.crossing(all) : selector.window(all);
        state.counters["selected"] = double(found.size());
    }
}
BENCHMARK(BM_SelectWindowWhole)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

// Building the kept extents of the 50,000 entities: the first click after every change.
void BM_SelectRebuild(benchmark::State &state)
{
    CadDrawing d;
    DxfReadReport report;
    DxfReader::readBytes(fileBytes(), QStringLiteral("bench.dxf"), d, report, nullptr);
    CadSelector selector(d);
    for (auto _ : state) {
        selector.invalidate();
        benchmark::DoNotOptimize(selector.pick(QPointF(kX, kY), 0.2));
    }
}
BENCHMARK(BM_SelectRebuild)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

// The view's repaint at 1280 x 800 with all 50,000 entities selected: range 0 draws the
// highlight anew (the selection changed), range 1 is a mouse move's repaint over the kept one.
void BM_SelectionHighlight(benchmark::State &state)
{
    CadDrawing d;
    makeDrawing(d);
    lumora::media::ui::CadView view;
    view.resize(1280, 800);
    view.setDrawing(&d);
    view.show();
    lumora::media::ui::CadInteraction interaction(&view);
    QList<int> all;
    for (int i = 0; i < d.entities().size(); ++i)
        all.append(i);
    const QList<int> most = all.mid(1);
    interaction.setSelection(all);
    benchmark::DoNotOptimize(view.grab());
    const bool anew = state.range(0) == 0;
    int n = 0;
    for (auto _ : state) {
        if (anew)
            interaction.setSelection(n++ % 2 ? all : most);
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK(BM_SelectionHighlight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
