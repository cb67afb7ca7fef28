// Selection in a drawing: a click near each entity kind's outline (a text by its box, a hatch
// and a picture also inside), windows that hold entities entirely and crossings that touch them,
// inserts through their blocks (arrays too), and layers that are off, frozen or locked.
#include "media/cad/CadDrawing.h"
#include "media/cad/CadSelector.h"
#include "media/cad/CadTextBox.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace lumora::media::cad;

namespace {

// Builds an entity of the given kind on layer "A" unless told otherwise; callers set radius, text,
// sizes and the rest afterwards.
CadEntity make(CadKind kind, QVector<CadVertex> points, const QString &layer = QStringLiteral("A"))
{
    CadEntity e;
    e.kind = kind;
    e.layer = layer;
    e.points = std::move(points);
    return e;
}

// A straight hatch boundary edge from (x1, y1) to (x2, y2); four of them chained end to end close
// the hatch's square loop below.
CadHatchEdge edge(double x1, double y1, double x2, double y2)
{
    CadHatchEdge e;
    e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2;
    return e;
}

// One entity of each kind, each in its own place; the index of each is its enum below.
enum Index { Line, Bulge, Arc, Circle, Text, Dim, Hatch, Insert, Image, MText, Solid, Off, Frozen, Locked, Count };

// Rebuilds the whole scene from empty, so each test starts alike. The off, frozen and locked flags
// are set by position: the layer cases below hold only if 关, 冻 and 锁 end up at positions 2 to 4,
// one place after A.
void fill(CadDrawing &d)
{
    d.clear();
    d.layersRef() << CadLayer{QStringLiteral("A")} << CadLayer{QStringLiteral("关")} << CadLayer{QStringLiteral("冻")}
                  << CadLayer{QStringLiteral("锁")};
    d.layersRef()[2].off = true;
    d.layersRef()[3].frozen = true;
    d.layersRef()[4].locked = true;
    // Block 圈 is a single circle of radius 1 at the block's origin; the insert below and the large
    // array in a later test both refer to it by name.
    CadBlock b;
    b.name = QStringLiteral("圈");
    CadEntity ring = make(CadKind::Circle, {{0, 0, 0}});
    ring.radius = 1;
    b.entities = {ring};
    d.blocksRef().append(b);

    QVector<CadEntity> &es = d.entitiesRef();
    // Appended strictly in the order of Index, so each enum value is the entity's index; each sits
    // in its own area, apart from its neighbours by far more than the 0.1 pick tolerance.
    es << make(CadKind::Line, {{0, 0, 0}, {10, 0, 0}});
    // A half circle below the chord from (20,0) to (30,0): centre (25,0), lowest point (25,-5).
    es << make(CadKind::Polyline, {{20, 0, 1}, {30, 0, 0}});
    // Centre (50, 0), radius 5, from 0 to 90 degrees: the arc runs from (55, 0) up to (50, 5), so
    // (45, 0) lies on its circle but off the arc.
    CadEntity arc = make(CadKind::Arc, {{50, 0, 0}});
    arc.radius = 5, arc.angle1 = 0, arc.angle2 = 90;
    es << arc;
    CadEntity circle = make(CadKind::Circle, {{70, 0, 0}});
    circle.radius = 3;
    es << circle;
    CadEntity text = make(CadKind::Text, {{0, 20, 0}, {0, 20, 0}});
    text.text = QStringLiteral("混凝土C30");
    text.height = 2.5;
    es << text;
    // Four points, and the cases below pick on the horizontal line at y 40 and on the upright at x
    // 0 between y 35 and 40.
    CadEntity dim = make(CadKind::Dimension, {{0, 40, 0}, {5, 41, 0}, {0, 35, 0}, {10, 35, 0}});
    dim.text = QStringLiteral("<>");
    es << dim;
    CadEntity hatch = make(CadKind::Hatch, {});
    hatch.loops = {CadHatchLoop{{edge(20, 20, 30, 20), edge(30, 20, 30, 30), edge(30, 30, 20, 30), edge(20, 30, 20, 20)}}};
    es << hatch;
    // Scale 2 turns the block's unit circle into one of radius 2 about (50, 25): its outline
    // passes x 52, and its centre is empty.
    CadEntity insert = make(CadKind::Insert, {{50, 25, 0}});
    insert.name = b.name;
    insert.scaleX = insert.scaleY = 2;
    es << insert;
    // The two vectors are the size of one picture pixel, 0.01 each way, so 1000 by 500 pixels make
    // a frame from (70, 20) to (80, 25).
    CadEntity image = make(CadKind::Image, {{70, 20, 0}, {0.01, 0, 0}, {0, 0.01, 0}});
    image.width = 1000, image.height = 500;
    image.name = QStringLiteral("照片.jpg");
    es << image;
    CadEntity mtext = make(CadKind::MText, {{0, 60, 0}});
    mtext.text = QStringLiteral("说明：\n板厚120");
    mtext.height = 2;
    mtext.flags = 1;
    es << mtext;
    // Four corners of the square from (20, 50) to (30, 60).
    es << make(CadKind::Solid, {{20, 50, 0}, {30, 50, 0}, {20, 60, 0}, {30, 60, 0}});
    es << make(CadKind::Line, {{0, 100, 0}, {10, 100, 0}}, QStringLiteral("关"));
    es << make(CadKind::Line, {{0, 110, 0}, {10, 110, 0}}, QStringLiteral("冻"));
    es << make(CadKind::Line, {{0, 120, 0}, {10, 120, 0}}, QStringLiteral("锁"));
}

// A world point and the index pick() should return there, or -1 for nothing.
struct PickCase
{
    const char *what;
    double x, y;
    int expected;
};

TEST(CadSelector, AClickFindsEachKindByItsOutlineAndMissesBesideIt)
{
    CadDrawing d;
    fill(d);
    ASSERT_EQ(d.entities().size(), Count);
    // The text's box is taken from CadTextBox itself, so the case follows whatever font measures
    // it uses.
    const QRectF textBox = CadTextBox::outline(d.entities()[Text]).boundingRect();
    const PickCase cases[] = {
        {"on the line", 5, 0.05, Line},
        {"beside the line", 5, 0.5, -1},
        {"past the line's end", 10.3, 0, -1},
        {"on the bulge's lowest point", 25, -5.05, Bulge},
        {"where the bulge is not", 25, 5, -1},
        {"on the arc at 45 degrees", 50 + 5 * std::cos(M_PI / 4), 5 * std::sin(M_PI / 4), Arc},
        {"on the arc's circle where the arc is not", 45, 0, -1},
        {"on the circle", 73.05, 0, Circle},
        {"at the circle's centre", 70, 0, -1},
        {"inside the text's box", textBox.center().x(), textBox.center().y(), Text},
        {"left of the text", -1, 20.5, -1},
        {"on the dimension line", 5, 40.02, Dim},
        {"on an extension line", 0, 37, Dim},
        {"inside the hatch", 25, 25, Hatch},
        {"on the inserted circle (scale 2)", 52.05, 25, Insert},
        {"at the insert's middle", 50, 25, -1},
        {"inside the picture's frame", 75, 22, Image},
        {"on the picture's frame", 80.05, 24, Image},
        {"inside the mtext", 1, 59, MText},
        {"inside the solid", 25, 55, Solid},
        {"on a line of a layer that is off", 5, 100, -1},
        {"on a line of a frozen layer", 5, 110, -1},
        {"on a line of a locked layer", 5, 120, Locked},
    };
    // One selector serves every case; 0.1 is the pick tolerance in drawing units.
    const CadSelector selector(d);
    for (const PickCase &c : cases)
        EXPECT_EQ(selector.pick(QPointF(c.x, c.y), 0.1), c.expected) << c.what;
}

TEST(CadSelector, TheDrawingsExtentHoldsAWholeChineseText)
{
    CadDrawing d;
    fill(d);
    d.entitiesRef() = {d.entities()[Text]};
    d.entitiesRef()[0].text = QStringLiteral("隐蔽工程验收记录（三层顶板钢筋）");
    const QRectF box = CadTextBox::outline(d.entities()[0]).boundingRect();
    // The text has 16 characters at height 2.5, so the box must be wider than 40.
    EXPECT_GT(box.width(), 2.5 * d.entities()[0].text.size());  // wider than a text height a character
    EXPECT_EQ(d.extents(), box);
    const CadSelector selector(d);
    // A pick half a unit inside the right end shows that the full measured width is selectable,
    // not only a nominal one.
    EXPECT_EQ(selector.pick(QPointF(box.right() - 0.5, box.center().y()), 0.1), 0);
}

// The added line at y 25 runs through the middle of the hatch square; it takes index Count.
TEST(CadSelector, AnOutlineWinsOverTheAreaItLiesIn)
{
    CadDrawing d;
    fill(d);
    d.entitiesRef().append(make(CadKind::Line, {{20, 25, 0}, {30, 25, 0}}));
    CadSelector selector(d);
    EXPECT_EQ(selector.pick(QPointF(25, 25.02), 0.1), Count);
    EXPECT_EQ(selector.pick(QPointF(25, 27), 0.1), Hatch);
    // After the line is gone (the drawing changed), the hatch is found there again.
    d.removeEntities({int(Count)});
    EXPECT_EQ(selector.pick(QPointF(25, 25.02), 0.1), Hatch);
}

struct WindowCase
{
    const char *what;
    QRectF rect;
    QList<int> window;
    QList<int> crossing;
};

// A window takes only entities lying wholly inside it; a crossing also takes any whose outline it
// touches. An area that merely surrounds the rectangle counts for neither, except a hatch, whose
// inside counts for a crossing.
TEST(CadSelector, AWindowTakesWhatIsInsideAndACrossingWhatItTouches)
{
    CadDrawing d;
    fill(d);
    const CadSelector selector(d);
    const WindowCase cases[] = {
        // The arc's own extent is a quarter of its circle's box.
        {"around the arc", QRectF(QPointF(49.9, -0.1), QPointF(55.1, 5.1)), {Arc}, {Arc}},
        {"over half of the line", QRectF(QPointF(-1, -1), QPointF(5, 1)), {}, {Line}},
        {"inside the circle, touching nothing", QRectF(QPointF(69, -1), QPointF(71, 1)), {}, {}},
        {"inside the hatch", QRectF(QPointF(24, 24), QPointF(26, 26)), {}, {Hatch}},
        {"around the inserted circle", QRectF(QPointF(47.9, 22.9), QPointF(52.1, 27.1)), {Insert}, {Insert}},
        {"inside the inserted circle", QRectF(QPointF(49, 24), QPointF(51, 26)), {}, {}},
        {"over the lines of hidden and locked layers", QRectF(QPointF(-1, 95), QPointF(11, 125)), {Locked}, {Locked}},
        {"across the bulge only where it is", QRectF(QPointF(24, 1), QPointF(26, 3)), {}, {}},
        {"across the bulge's lowest point", QRectF(QPointF(24, -6), QPointF(26, -4)), {}, {Bulge}},
    };
    for (const WindowCase &c : cases) {
        EXPECT_EQ(selector.window(c.rect), c.window) << c.what;
        EXPECT_EQ(selector.crossing(c.rect), c.crossing) << c.what;
    }
    // A window given corner to corner in either order is the same window.
    const QRectF all(QPointF(-10, -10), QPointF(100, 100));
    // Corners given bottom-right first make a rectangle of negative width and height; the selector
    // has to treat it as the same window.
    EXPECT_EQ(selector.window(QRectF(all.bottomRight(), all.topLeft())), selector.window(all));
    // 11 of 14: the off and frozen lines are never taken, and the locked line at y 120 lies above
    // the rectangle's top at 100.
    EXPECT_EQ(selector.window(all).size(), Count - 2 - 1);  // not off, frozen, nor the locked line
}

TEST(CadSelector, ALargeArrayIsTestedNearThePointOnly)
{
    CadDrawing d;
    fill(d);
    d.entitiesRef().clear();
    // 3000 by 3000 copies 10 apart, rotated 30 degrees: nine million circles, so a pick that
    // walked every copy would be far too slow.
    CadEntity grid = make(CadKind::Insert, {{0, 0, 0}});
    grid.name = QStringLiteral("圈");
    grid.columns = 3000, grid.rows = 3000;
    grid.columnSpacing = 10, grid.rowSpacing = 10;
    grid.rotation = 30;
    d.entitiesRef().append(grid);
    const CadSelector selector(d);
    // Copy (1234, 2345) has its circle (radius 1) about this point.
    const QTransform frame = QTransform().rotate(30);
    // Column 1234 and row 2345 lie at (12340, 23450) before the rotation; mapping through the same
    // rotation gives that copy's centre.
    const QPointF centre = frame.map(QPointF(12340, 23450));
    QElapsedTimer timer;
    timer.start();
    // One unit right of the centre is on that copy's circle; five units right lies midway to the
    // next copy, so nothing is hit.
    EXPECT_EQ(selector.pick(centre + QPointF(1, 0), 0.01), 0);
    EXPECT_EQ(selector.pick(centre + QPointF(5, 0), 0.01), -1);
    // A thin strip around (0, -1) from the centre touches the circle's lowest point.
    EXPECT_EQ(selector.crossing(QRectF(centre - QPointF(0.1, 1.05), centre + QPointF(0.1, -0.95))), QList<int>{0});
    // A 4 by 4 window holds that copy's circle but not the whole array, so the insert is not
    // taken.
    EXPECT_TRUE(selector.window(QRectF(centre - QPointF(2, 2), centre + QPointF(2, 2))).isEmpty());
    EXPECT_LT(timer.elapsed(), 2000);  // a guard against walking nine million copies, not a benchmark
}

TEST(CadSelector, SurveyCoordinatesAndAbsurdInputStaySound)
{
    CadDrawing d;
    CadEntity line = make(CadKind::Line, {{500000.001, 3000000.001, 0}, {500000.011, 3000000.001, 0}}, QStringLiteral("0"));
    d.entitiesRef() << line;
    // A circle whose centre is NaN must neither be picked nor break picks and crossings of the
    // other entity.
    CadEntity nan = make(CadKind::Circle, {{qQNaN(), 0, 0}}, QStringLiteral("0"));
    nan.radius = 1;
    d.entitiesRef() << nan;
    const CadSelector selector(d);
    EXPECT_EQ(selector.pick(QPointF(500000.006, 3000000.0015), 0.001), 0);
    EXPECT_EQ(selector.pick(QPointF(500000.006, 3000000.003), 0.001), -1);
    EXPECT_EQ(selector.pick(QPointF(qQNaN(), 0), 1), -1);
    // A crossing of ±1e300 finds the survey line but leaves out the NaN circle.
    EXPECT_EQ(selector.crossing(QRectF(QPointF(-1e300, -1e300), QPointF(1e300, 1e300))), QList<int>{0});
}

} // namespace
