// The drawing renderer: white paper with colour 7 black, the all-black mode, minimum line width,
// Chinese texts in the CJK font, layers off or frozen left out, and survey coordinates drawn
// exactly where small coordinates draw.
#include "CadDrawingSample.h"

#include "media/cad/CadDrawing.h"
#include "media/cad/CadRenderer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace lumora::media::cad;

namespace {

QImage render(const CadDrawing &d, const QRectF &world, const CadRenderOptions &o = {}, QSize size = {200, 200})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter p(&image);
    CadRenderer(d).render(p, world, QRectF(QPointF(0, 0), size), o);
    return image;
}

CadEntity line(double x1, double y1, double x2, double y2, int color = 256, const QString &layer = QStringLiteral("0"))
{
    CadEntity e;
    e.kind = CadKind::Line;
    e.points = {{x1, y1, 0}, {x2, y2, 0}};
    e.color = color;
    e.layer = layer;
    return e;
}

// Pixels that are not white.
int inked(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

TEST(CadRenderer, WhitePaperColourSevenBlackAndAllBlack)
{
    CadDrawing d;
    // Lines through pixel middles (two pixels a unit): row 99 and column 100.
    d.entitiesRef() = {line(0, 50.25, 100, 50.25, 7), line(50.25, 0, 50.25, 100, 1)};
    const QImage img = render(d, QRectF(0, 0, 100, 100));
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(20, 99), qRgb(0, 0, 0));         // colour 7 across the middle
    EXPECT_EQ(QColor(img.pixel(100, 20)).red(), 255);    // colour 1 red down the middle
    EXPECT_EQ(QColor(img.pixel(100, 20)).green(), 0);

    CadRenderOptions black;
    black.allBlack = true;
    const QImage bw = render(d, QRectF(0, 0, 100, 100), black);
    EXPECT_EQ(bw.pixel(100, 20), qRgb(0, 0, 0));
}

TEST(CadRenderer, MinimumLineWidth)
{
    CadDrawing d;
    d.entitiesRef() = {line(0, 50, 100, 50, 7)};
    CadRenderOptions wide;
    wide.minLineWidth = 6;
    int rows = 0;
    const QImage img = render(d, QRectF(0, 0, 100, 100), wide);
    for (int y = 0; y < 200; ++y)
        rows += QColor(img.pixel(60, y)).value() < 128;
    EXPECT_GE(rows, 5);
    EXPECT_LE(rows, 8);
}

TEST(CadRenderer, LayersOffOrFrozenAreNotDrawn)
{
    CadDrawing d;
    CadLayer off{QStringLiteral("关"), 7};
    off.off = true;
    CadLayer frozen{QStringLiteral("冻"), 7};
    frozen.frozen = true;
    d.layersRef() += {off, frozen};
    d.entitiesRef() = {line(0, 50, 100, 50, 7, off.name), line(50, 0, 50, 100, 7, frozen.name)};
    EXPECT_EQ(inked(render(d, QRectF(0, 0, 100, 100))), 0);
}

TEST(CadRenderer, ChineseTextIsDrawnInTheCjkFont)
{
    EXPECT_NE(CadRenderer::cjkFamily(), QStringLiteral("Sans Serif")) << "no CJK font installed";
    CadDrawing d;
    CadEntity t;
    t.kind = CadKind::Text;
    t.points = {{10, 40, 0}, {10, 40, 0}};
    t.height = 20;
    t.text = QStringLiteral("钢筋");
    t.style = QStringLiteral("汉字");  // a style whose SHX font is not installed
    d.entitiesRef() = {t};
    const QImage img = render(d, QRectF(0, 0, 100, 100));
    EXPECT_GT(inked(img), 100);
}

// Survey coordinates: the same figure far from the origin draws the same pixels.
TEST(CadRenderer, SurveyCoordinatesDrawWithoutJitter)
{
    auto figure = [](double ox, double oy) {
        auto d = std::make_unique<CadDrawing>();
        for (int i = 0; i < 20; ++i)
            d->entitiesRef().append(line(ox + i * 0.013, oy, ox + i * 0.013 + 0.007, oy + 0.25, 7));
        return d;
    };
    const auto near = figure(0, 0);
    const auto far = figure(500123.456789, 3012345.678901);
    const QImage a = render(*near, QRectF(0, 0, 0.3, 0.3));
    const QImage b = render(*far, QRectF(500123.456789, 3012345.678901, 0.3, 0.3));
    // Rounding far out is below a millionth of a pixel; single precision would be off by
    // several hundred pixels there.
    int differing = 0, inkedPixels = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            differing += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 16;
            inkedPixels += a.pixel(x, y) != qRgb(255, 255, 255);
        }
    EXPECT_GT(inkedPixels, 500);
    EXPECT_EQ(differing, 0);
}

// The sample drawing (every kind, nested blocks, hatches) draws, and its extent is finite.
TEST(CadRenderer, DrawsEveryKind)
{
    CadDrawing d;
    lumora::test::fillSampleDrawing(d);
    const QRectF world = d.extents();
    ASSERT_TRUE(world.isValid());
    EXPECT_LT(world.width(), 1e7);
    QImage img(800, 600, QImage::Format_RGB32);
    QPainter p(&img);
    EXPECT_GT(CadRenderer(d).render(p, world, QRectF(0, 0, 800, 600)), qint64(d.entities().size()));
}

// Every edit is one undo step; undo puts removed entities back where they were.
// Entities wholly outside the view are skipped, never those that reach into it: a line crossing
// the view, a wide polyline whose middle line passes just outside, a circle around the view.
TEST(CadRenderer, SkipsOnlyWhatLiesWhollyOutsideTheView)
{
    CadDrawing d;
    CadEntity wide;
    wide.kind = CadKind::Polyline;
    wide.points = {{-50, 104, 0}, {150, 104, 0}};
    wide.width = 10;
    wide.layer = QStringLiteral("0");
    CadEntity around;
    around.kind = CadKind::Circle;
    around.points = {{50, 50, 0}};
    around.radius = 60;
    around.layer = QStringLiteral("0");
    d.addEntities({line(1000, 1000, 1100, 1000), line(-500, 50, 500, 50), wide, around,
                   line(-300, -300, -200, -200)});
    QImage image(200, 200, QImage::Format_RGB32);
    QPainter p(&image);
    EXPECT_EQ(CadRenderer(d).render(p, QRectF(0, 0, 100, 100), QRectF(0, 0, 200, 200)), 3);
    p.end();
    // The wide polyline's lower edge (y 99) shows in the top rows.
    int topInk = 0;
    for (int x = 0; x < 200; ++x)
        topInk += qGray(image.pixel(x, 1)) < 128;
    EXPECT_GT(topInk, 150);
}

TEST(CadDrawingUndo, EditsUndoAndRedo)
{
    CadDrawing d;
    int changes = 0;
    QObject::connect(&d, &CadDrawing::changed, [&] { ++changes; });
    d.addEntities({line(0, 0, 1, 1), line(1, 1, 2, 2), line(2, 2, 3, 3)});
    ASSERT_EQ(d.entities().size(), 3);
    d.removeEntities({1, 0});
    ASSERT_EQ(d.entities().size(), 1);
    EXPECT_EQ(d.entities()[0].points[0].x, 2);
    d.changeEntities({0}, {line(9, 9, 9, 9)});
    EXPECT_EQ(d.entities()[0].points[0].x, 9);
    CadLayer rebar{QStringLiteral("钢筋"), 1};
    d.setLayer(rebar);
    rebar.off = true;
    d.setLayer(rebar);
    EXPECT_TRUE(d.layer(QStringLiteral("钢筋"))->off);
    EXPECT_EQ(d.undoStack().count(), 5);
    EXPECT_GT(changes, 0);

    d.undoStack().undo();
    EXPECT_FALSE(d.layer(QStringLiteral("钢筋"))->off);
    d.undoStack().undo();
    EXPECT_FALSE(d.layer(QStringLiteral("钢筋")));
    d.undoStack().undo();
    EXPECT_EQ(d.entities()[0].points[0].x, 2);
    d.undoStack().undo();
    ASSERT_EQ(d.entities().size(), 3);
    EXPECT_EQ(d.entities()[0].points[0].x, 0);
    EXPECT_EQ(d.entities()[1].points[0].x, 1);
    d.undoStack().undo();
    EXPECT_TRUE(d.entities().isEmpty());
    for (int i = 0; i < 5; ++i)
        d.undoStack().redo();
    ASSERT_EQ(d.entities().size(), 1);
    EXPECT_EQ(d.entities()[0].points[0].x, 9);
    EXPECT_TRUE(d.layer(QStringLiteral("钢筋"))->off);
}

} // namespace
