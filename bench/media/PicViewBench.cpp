// The picture viewer with a 6000 × 4000 photograph (a JPEG the bench writes once, about the
// size a site camera makes), in a viewer of 1280 × 800. Measured: showing it (decoding and
// the first paint, goal 400 ms), and one repaint of the window after a zoom step or after a
// scroll (goal 16 ms each, one frame at 60 Hz). Run by hand:  build/bench/media/picview_bench
#include "media/PictureDecoder.h"
#include "media/ui/PicViewArea.h"
#include "media/ui/TFRPicView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cmath>

using lumora::media::ui::TFRPicView;

namespace {

// A photograph-like picture: smooth gradients with fine texture, so that JPEG has real work.
const QString &photoFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QImage image(6000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int texture = int((x * 7919u + y * 104729u) % 23u);
                line[x] = qRgb((x / 24 + texture) & 0xFF, (y / 16 + texture) & 0xFF,
                               ((x + y) / 40) & 0xFF);
            }
        }
        const QString file = dir.filePath(QStringLiteral("site-6000x4000.jpg"));
        image.save(file, "JPEG", 90);
        return file;
    }();
    return path;
}

struct Window
{
    Window()
    {
        view.resize(1280, 800);
        view.show();
        QCoreApplication::processEvents();
        frame = QImage(view.area()->viewport()->size(), QImage::Format_RGB32);
    }
    void paint() { view.area()->viewport()->render(&frame); }

    TFRPicView view;
    QImage frame;
};

// The decoding alone, the larger part of showing.
void BM_DecodeLargeJpeg(benchmark::State &state)
{
    const QString file = photoFile();
    for (auto _ : state) {
        const auto result = lumora::media::PictureDecoder::decode(file);
        if (!result.ok())
            state.SkipWithError("the picture did not decode");
        benchmark::DoNotOptimize(result.image.constBits());
    }
}
BENCHMARK(BM_DecodeLargeJpeg)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ShowLargeJpeg(benchmark::State &state)
{
    const QString file = photoFile();
    Window w;
    for (auto _ : state) {
        if (!w.view.ShowPic(file))
            state.SkipWithError("the picture did not show");
        w.paint();
        benchmark::DoNotOptimize(w.frame.constBits());
    }
}
BENCHMARK(BM_ShowLargeJpeg)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);

// One zoom step and the repaint it causes, going through the steps from 0.15 (about the
// fitted size) up to 10 times and back, so that small and huge frames both count.
void BM_ZoomRepaint(benchmark::State &state)
{
    Window w;
    w.view.ShowPic(photoFile());
    w.paint();
    w.view.showOriginalSize();
    while (w.view.ZoomI() > 4)
        w.view.zoomOut();
    w.paint();  // the halvings are made once per picture, when a small frame first needs them
    bool up = true;
    for (auto _ : state) {
        if (up ? w.view.ZoomI() == 15 : w.view.ZoomI() == 4)
            up = !up;
        up ? w.view.zoomIn() : w.view.zoomOut();
        w.paint();
        benchmark::DoNotOptimize(w.frame.constBits());
    }
}
BENCHMARK(BM_ZoomRepaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(44)->Repetitions(5)->ReportAggregatesOnly(true);

// Scrolling over the picture shown twice its size: 60 pixels down and across per repaint.
void BM_ScrollRepaint(benchmark::State &state)
{
    Window w;
    w.view.ShowPic(photoFile());
    w.view.showOriginalSize();
    w.view.zoomIn();
    w.view.zoomIn();
    QScrollBar *h = w.view.area()->horizontalScrollBar();
    QScrollBar *v = w.view.area()->verticalScrollBar();
    for (auto _ : state) {
        h->setValue(h->value() + 60 > h->maximum() ? 0 : h->value() + 60);
        v->setValue(v->value() + 60 > v->maximum() ? 0 : v->value() + 60);
        w.paint();
        benchmark::DoNotOptimize(w.frame.constBits());
    }
}
BENCHMARK(BM_ScrollRepaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(100)->Repetitions(5)->ReportAggregatesOnly(true);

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
