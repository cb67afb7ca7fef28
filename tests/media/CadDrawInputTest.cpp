// Typed input of the drawing's command line, object snaps, ortho and grid snap, and the shapes
// the drawing commands make: all headless, on the drawing model alone.
#include "CadDrawingSample.h"

#include "media/cad/CadDrawAids.h"
#include "media/cad/CadDrawing.h"
#include "media/cad/CadInputParser.h"
#include "media/cad/CadObjectSnap.h"
#include "media/cad/CadShapes.h"
#include "media/cad/DxfReader.h"
#include "media/cad/DxfWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace lumora::media::cad;

namespace {

using Kind = CadInput::Kind;
// Turns degrees into radians, used to rebuild a hatch edge's end points from its angles.
constexpr double kDeg = std::numbers::pi / 180;

// Only the field matching the expected kind is checked. A Number case keeps its value in x, and
// word is read only for Word cases.
struct ParseCase
{
    const char *text;
    Kind kind;
    double x = 0, y = 0;  // the point, or the number in x
    const char *word = "";
};

TEST(CadInputParser, ReadsPointsNumbersAndWordsAndRefusesTheAbsurd)
{
    // Polar steps give (length × cos a, length × sin a). "@10<180" gives (-10, 0), "@10<450" wraps
    // to 90 degrees and gives (0, 10), and "@2<45" gives (√2, √2). A lone "@" is a zero step, and
    // words come back upper-cased. "1e300,0" and "@1e10<0" are refused although they are finite,
    // so the parser limits magnitudes as well as refusing nan and inf.
    const ParseCase cases[] = {
        {"10,20", Kind::Point, 10, 20},
        {"  -1.5 , 2e3 ", Kind::Point, -1.5, 2000},
        {"500000.125,3000000.5", Kind::Point, 500000.125, 3000000.5},
        {"@5,-3", Kind::Relative, 5, -3},
        {"@ 10 < 90", Kind::Relative, 0, 10},
        {"@10<180", Kind::Relative, -10, 0},
        {"@10<-90", Kind::Relative, 0, -10},
        {"@10<450", Kind::Relative, 0, 10},
        {"@2<45", Kind::Relative, std::sqrt(2.0), std::sqrt(2.0)},
        {"10<0", Kind::Polar, 10, 0},
        {"@", Kind::Relative, 0, 0},
        {"12.5", Kind::Number, 12.5},
        {"-3", Kind::Number, -3},
        {"", Kind::Empty},
        {"   ", Kind::Empty},
        {"l", Kind::Word, 0, 0, "L"},
        {"2p", Kind::Word, 0, 0, "2P"},
        {"nan,1", Kind::Invalid},
        {"1,inf", Kind::Invalid},
        {"inf", Kind::Invalid},
        {"nan", Kind::Invalid},
        {"1e300,0", Kind::Invalid},
        {"@1e10<0", Kind::Invalid},
        {"1,2,3", Kind::Invalid},
        {"1,2<3", Kind::Invalid},
        {"@abc", Kind::Invalid},
        {"x,1", Kind::Invalid},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.text);
        const CadInput in = CadInputParser::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(in.kind, c.kind);
        // Point kinds must match to 1e-12. For Invalid input only a non-empty error text is
        // required.
        if (c.kind == Kind::Point || c.kind == Kind::Relative || c.kind == Kind::Polar) {
            EXPECT_NEAR(in.point.x(), c.x, 1e-12);
            EXPECT_NEAR(in.point.y(), c.y, 1e-12);
        } else if (c.kind == Kind::Number) {
            EXPECT_EQ(in.number, c.x);
        } else if (c.kind == Kind::Word) {
            EXPECT_EQ(in.word, QString::fromUtf8(c.word));
        } else if (c.kind == Kind::Invalid) {
            EXPECT_FALSE(in.error.isEmpty());
        }
    }
    // Full-width punctuation from a Chinese input method counts as its ASCII form.
    const CadInput wide = CadInputParser::parse(QStringLiteral("＠3，4"));
    EXPECT_EQ(wide.kind, Kind::Relative);
    EXPECT_EQ(wide.point, QPointF(3, 4));
    // Three hundred digits form a single number string, and it is refused as Invalid.
    EXPECT_EQ(CadInputParser::parse(QString(300, QLatin1Char('1'))).kind, Kind::Invalid);
    // Axis directions are exact, so a polar step at survey coordinates lands on whole numbers.
    const QPointF last(500000.25, 3000000.75);
    // The last point is moved by exactly (0, 100): x stays 500000.25 and y becomes 3000100.75,
    // with no trace of cos 90 left in x.
    EXPECT_EQ(CadInputParser::resolve(CadInputParser::parse(QStringLiteral("@100<90")), last),
              QPointF(500000.25, 3000100.75));
    EXPECT_EQ(CadInputParser::resolve(CadInputParser::parse(QStringLiteral("@-0.25,0.25")), last),
              QPointF(500000, 3000001));
    // An absolute point ignores the last point.
    EXPECT_EQ(CadInputParser::resolve(CadInputParser::parse(QStringLiteral("7,8")), last), QPointF(7, 8));
}

TEST(CadInputParser, MapsShortCommandNamesToNumbers)
{
    // Short names and full words such as "line" map to the same number, and unknown or empty names
    // give 0.
    const QPair<const char *, int> names[] = {
        {"L", 205},  {"line", 205}, {"PL", 209},  {"POL", 210}, {"REC", 212}, {"A", 229},
        {"C", 221},  {"T", 245},    {"H", 246},   {"PO", 201},  {"I", 252},   {"B", 257},
        {"IM", 253}, {"DLI", 320},  {"DAL", 321}, {"U", 301},   {"M", 313},   {"XYZ", 0},
        {"", 0},
    };
    for (const auto &[name, number] : names)
        EXPECT_EQ(CadInputParser::commandNumber(QString::fromLatin1(name)), number) << name;
}

// A small drawing: two crossing lines, a circle cut by a line, an arc, a closed polyline, a
// block insert and a line on a layer that is off; everything shifted by `origin`.
void fillSnapDrawing(CadDrawing &d, const QPointF &o)
{
    // The drawing is cleared first so that the same drawing can be refilled at each origin.
    d.clear();
    auto at = [&](double x, double y) { return QPointF(o.x() + x, o.y() + y); };
    QVector<CadEntity> &es = d.entitiesRef();
    // Entities are 0 and 1 (the crossing lines), 2 (the circle), 3 (the line cutting it), 4 (the
    // arc), 5 (the rectangle), 6 (the insert) and 7 (the hidden line). entityNear is checked
    // against these indices.
    es.append(CadShapes::line(at(0, 0), at(100, 0)));
    es.append(CadShapes::line(at(40, -30), at(40, 50)));
    es.append(CadShapes::circle(at(200, 0), 20));
    es.append(CadShapes::line(at(190, -40), at(190, 40)));
    // Angles 0 to 90 on radius 10 put the arc's ends at (310, 0) and (300, 10) and its middle at
    // 45 degrees.
    CadEntity arc = CadShapes::circle(at(300, 0), 10);
    arc.kind = CadKind::Arc;
    arc.angle1 = 0;
    arc.angle2 = 90;
    es.append(arc);
    es.append(CadShapes::rectangle(at(0, 100), at(10, 110)));
    CadBlock block;
    block.name = QStringLiteral("梁");
    block.entities.append(CadShapes::line(QPointF(0, 0), QPointF(10, 0)));
    d.blocksRef().append(block);
    // Scale 2 and rotation 90 turn the block's line (0,0)–(10,0) into (1000,0)–(1000,20), hence
    // the end snap at (1000, 20).
    es.append(CadShapes::insert(block.name, at(1000, 0), 2, 90));
    d.layersRef().append(CadLayer{QStringLiteral("关闭"), 7, QStringLiteral("CONTINUOUS"), -3, true});
    CadEntity hidden = CadShapes::line(at(60, -1), at(60, 1));
    hidden.layer = QStringLiteral("关闭");
    es.append(hidden);
}

// A case checks mode and point only when found is set. The from point is passed only when hasFrom
// is set, as perpendicular snaps need a last point.
struct SnapCase
{
    const char *name;
    double cx, cy;
    int modes;
    bool found;
    CadSnapMode mode = SnapEnd;
    double x = 0, y = 0;
    bool hasFrom = false;
    double fx = 0, fy = 0;
};

TEST(CadObjectSnap, PicksTheNearestSnapPointOfEachMode)
{
    // r = 20/√2 puts (200 + r, r) on the circle at 45 degrees, so the foot from (200 + 2r, 2r) on
    // that ray is exactly (200 + r, r).
    const double r = 20 / std::sqrt(2.0);
    // The line x = 190 cuts the circle of radius 20 about (200, 0) at y = √(400 − 100) = √300. The
    // closing edge of the rectangle runs from (0,110) to (0,100), so its middle is (0, 105). A
    // centre is found from the outline even though the cursor is 19 units from it.
    const SnapCase cases[] = {
        {"end of a line", 1, 1, SnapAll, true, SnapEnd, 0, 0},
        {"middle of a line", 50.5, 0.5, SnapAll, true, SnapMid, 50, 0},
        {"crossing lines", 40.5, 0.5, SnapAll, true, SnapIntersection, 40, 0},
        {"middle of the other line", 40.5, 10.4, SnapAll, true, SnapMid, 40, 10},
        {"centre by the outline", 219, 1, SnapAll, true, SnapCentre, 200, 0},
        {"centre off", 219, 1, SnapAll & ~SnapCentre, false},
        {"line through a circle", 190.5, 17.5, SnapAll, true, SnapIntersection, 190, std::sqrt(300.0)},
        {"arc start", 310.2, 0.3, SnapAll, true, SnapEnd, 310, 0},
        {"arc end", 300.3, 10.2, SnapAll, true, SnapEnd, 300, 10},
        {"arc middle", 307.2, 7.0, SnapMid, true, SnapMid, 300 + 10 / std::sqrt(2.0), 10 / std::sqrt(2.0)},
        {"polyline corner", 10.4, 100.3, SnapAll, true, SnapEnd, 10, 100},
        {"polyline closing edge middle", 0.3, 105.2, SnapAll, true, SnapMid, 0, 105},
        {"inside a block insert", 1000.3, 19.6, SnapAll, true, SnapEnd, 1000, 20},
        {"foot on a line", 70.5, 0.5, SnapPerpendicular, true, SnapPerpendicular, 70, 0, true, 70, 30},
        {"foot on a circle", 200 + r + 0.4, r, SnapPerpendicular, true, SnapPerpendicular, 200 + r, r, true,
         200 + 2 * r, 2 * r},
        {"foot without a last point", 70.5, 0.5, SnapPerpendicular, false},
        {"layer off", 60.2, 1.1, SnapEnd, false},
        {"nothing near", 500, 500, SnapAll, false},
    };
    // Every case runs again with the drawing moved to survey coordinates, and results are compared
    // after subtracting the origin.
    for (const QPointF origin : {QPointF(0, 0), QPointF(500000, 3000000)}) {
        CadDrawing d;
        fillSnapDrawing(d, origin);
        CadObjectSnap snap(d);
        snap.rebuild();
        for (const SnapCase &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (origin.isNull() ? "" : " (survey)"));
            const QPointF from = origin + QPointF(c.fx, c.fy);
            const CadSnapResult res = snap.find(origin + QPointF(c.cx, c.cy), 3, c.modes, c.hasFrom ? &from : nullptr);
            ASSERT_EQ(res.found, c.found);
            if (!c.found)
                continue;
            EXPECT_EQ(res.mode, c.mode);
            EXPECT_NEAR(res.point.x() - origin.x(), c.x, 1e-6);
            EXPECT_NEAR(res.point.y() - origin.y(), c.y, 1e-6);
        }
    }
}

TEST(CadObjectSnap, SurveyEndPointsAreExactWhereverTheCursorIs)
{
    CadDrawing d;
    d.clear();
    // The end point b must come back bit for bit and the midpoint must equal (a + b)/2 exactly,
    // whatever the jitter within the aperture of 1.
    const QPointF a(500000.123456789, 3000000.987654321), b(500100.5, 3000050.25);
    d.entitiesRef().append(CadShapes::line(a, b));
    d.entitiesRef().append(CadShapes::line(a + QPointF(0, -5), a + QPointF(0, 5)));
    CadObjectSnap snap(d);
    snap.rebuild();
    for (const QPointF jitter : {QPointF(0.3, 0.2), QPointF(-0.2, 0.1), QPointF(0.01, -0.4)}) {
        const CadSnapResult end = snap.find(b + jitter, 1, SnapEnd);
        ASSERT_TRUE(end.found);
        EXPECT_EQ(end.point, b);  // bit for bit
        const CadSnapResult mid = snap.find((a + b) / 2 + jitter, 1, SnapMid);
        ASSERT_TRUE(mid.found);
        EXPECT_EQ(mid.point, (a + b) / 2);
    }
    // The crossing at a is computed from both lines, so it is held only to 1e-9.
    const CadSnapResult cross = snap.find(a + QPointF(0.2, 0.3), 1, SnapIntersection);
    ASSERT_TRUE(cross.found);
    EXPECT_NEAR(cross.point.x(), a.x(), 1e-9);
    EXPECT_NEAR(cross.point.y(), a.y(), 1e-9);
}

TEST(CadObjectSnap, FindsTheEntityUnderAPointAndStaysBoundedOnHostileInput)
{
    CadDrawing d;
    fillSnapDrawing(d, QPointF());
    CadObjectSnap snap(d);
    // find reports nothing until rebuild() has run.
    EXPECT_FALSE(snap.find(QPointF(1, 1), 3, SnapAll).found);  // not built yet
    snap.rebuild();
    EXPECT_EQ(snap.entityNear(QPointF(220.5, 0), 1), 2);
    EXPECT_EQ(snap.entityNear(QPointF(5, 99.6), 1), 5);
    // A filter that rejects entity 5 leaves nothing near that point, so the result is -1.
    EXPECT_EQ(snap.entityNear(QPointF(5, 99.6), 1, [](int e) { return e != 5; }), -1);
    // A NaN cursor, an infinite aperture or a negative aperture all give no snap.
    EXPECT_FALSE(snap.find(QPointF(qQNaN(), 0), 3, SnapAll).found);
    EXPECT_FALSE(snap.find(QPointF(1, 1), qInf(), SnapAll).found);
    EXPECT_FALSE(snap.find(QPointF(1, 1), -1, SnapAll).found);

    // Non-finite coordinates and a block inserting itself are left out, not followed.
    CadDrawing bad;
    bad.clear();
    bad.entitiesRef().append(CadShapes::line(QPointF(qQNaN(), 0), QPointF(1, 1)));
    CadBlock self;
    self.name = QStringLiteral("自己");
    self.entities.append(CadShapes::insert(self.name, QPointF(1, 0), 1, 0));
    self.entities.append(CadShapes::line(QPointF(0, 0), QPointF(0, 1)));
    bad.blocksRef().append(self);
    CadEntity array = CadShapes::insert(self.name, QPointF(0, 0), 1, 0);
    // 100000 by 100000 would be 1e10 copies, and primitiveCount staying under 100 shows that
    // neither this array nor the self-insert is expanded.
    array.columns = array.rows = 100000;
    bad.entitiesRef().append(array);
    bad.entitiesRef().append(CadShapes::insert(self.name, QPointF(5, 5), 1, 0));
    // Coordinates whose distance overflows a double still snap.
    bad.entitiesRef().append(CadShapes::line(QPointF(-1e308, 0), QPointF(-1e308, 1)));
    bad.entitiesRef().append(CadShapes::line(QPointF(1e308, 0), QPointF(1e308, 1)));
    CadObjectSnap badSnap(bad);
    badSnap.rebuild();
    EXPECT_LT(badSnap.primitiveCount(), 100);
    // The plain insert at (5,5) still gives the block's own line (5,5)–(5,6), and the cursor snaps
    // to its end (5,6).
    EXPECT_TRUE(badSnap.find(QPointF(5.1, 6.1), 0.5, SnapEnd).found);
    // The distance from 1e308 to -1e308 overflows to infinity, yet the end (1e308, 1) is still
    // returned.
    EXPECT_EQ(badSnap.find(QPointF(1e308, 0.9), 0.5, SnapEnd).point, QPointF(1e308, 1));
}

TEST(CadDrawAids, OrthoAndGridSnap)
{
    // The axis with the larger move is kept. From (10,10) to (30,14), dx 20 beats dy 4 and the
    // result is level. To (12,-20), dy 30 wins and the result is plumb.
    EXPECT_EQ(CadDrawAids::ortho(QPointF(10, 10), QPointF(30, 14)), QPointF(30, 10));
    EXPECT_EQ(CadDrawAids::ortho(QPointF(10, 10), QPointF(12, -20)), QPointF(10, -20));
    EXPECT_EQ(CadDrawAids::ortho(QPointF(500000.5, 3000000.5), QPointF(500007, 3000001)),
              QPointF(500007, 3000000.5));
    // Points round to the nearest grid line counted from the origin. With spacing 5 and origin
    // (1,1), x 12.4 gives 1 + 5·round(2.28) = 11 and y 17.6 gives 1 + 5·round(3.32) = 16. A
    // spacing that is zero, NaN or negative leaves the point unchanged.
    const struct
    {
        QPointF in;
        double spacing;
        QPointF origin, out;
    } grid[] = {
        {{3.7, -1.2}, 1, {}, {4, -1}},
        {{12.4, 17.6}, 5, {}, {10, 20}},
        {{12.4, 17.6}, 5, {1, 1}, {11, 16}},
        {{500003.7, 3000001.2}, 5, {}, {500005, 3000000}},
        {{500003.74, 3000001.26}, 0.5, {}, {500003.5, 3000001.5}},
        {{3.7, -1.2}, 0, {}, {3.7, -1.2}},
        {{3.7, -1.2}, qQNaN(), {}, {3.7, -1.2}},
        {{3.7, -1.2}, -2, {}, {3.7, -1.2}},
    };
    for (const auto &c : grid)
        EXPECT_EQ(CadDrawAids::gridSnap(c.in, c.spacing, c.origin), c.out) << c.in.x() << "," << c.in.y();
}

TEST(CadShapes, ArcsCirclesPolygonsAndRectanglesHaveExactGeometry)
{
    // Counter-clockwise through the three points, then clockwise: the arc always runs ccw.
    const auto ccw = CadShapes::arc(QPointF(10, 0), QPointF(0, 10), QPointF(-10, 0));
    ASSERT_TRUE(ccw);
    EXPECT_NEAR(ccw->points[0].x, 0, 1e-12);
    EXPECT_NEAR(ccw->points[0].y, 0, 1e-12);
    EXPECT_NEAR(ccw->radius, 10, 1e-12);
    EXPECT_NEAR(ccw->angle1, 0, 1e-9);
    EXPECT_NEAR(ccw->angle2, 180, 1e-9);
    const auto cw = CadShapes::arc(QPointF(-10, 0), QPointF(0, 10), QPointF(10, 0));
    ASSERT_TRUE(cw);
    EXPECT_NEAR(cw->angle1, 0, 1e-9);
    EXPECT_NEAR(cw->angle2, 180, 1e-9);
    // Through (0,-10) the arc runs counter-clockwise from 180 to 0 (360), so it covers the lower
    // half.
    const auto low = CadShapes::arc(QPointF(-10, 0), QPointF(0, -10), QPointF(10, 0));
    ASSERT_TRUE(low);
    EXPECT_NEAR(low->angle1, 180, 1e-9);
    EXPECT_NEAR(low->angle2, 0, 1e-9);
    // Collinear points give no arc, and a circle through two coincident points gives nothing.
    EXPECT_FALSE(CadShapes::arc(QPointF(0, 0), QPointF(1, 1), QPointF(2, 2)));
    EXPECT_FALSE(CadShapes::circle(QPointF(0, 0), QPointF(0, 0), QPointF(2, 2)));

    // At survey coordinates the centre keeps its digits.
    const QPointF o(500000.5, 3000000.25);
    const auto c3 = CadShapes::circle(o + QPointF(3, 0), o + QPointF(0, 3), o + QPointF(-3, 0));
    ASSERT_TRUE(c3);
    EXPECT_NEAR(c3->points[0].x, o.x(), 1e-9);
    EXPECT_NEAR(c3->points[0].y, o.y(), 1e-9);
    EXPECT_NEAR(c3->radius, 3, 1e-12);

    // Opposite corners make a closed polyline (flags 1) whose corners go round from the first
    // corner: (1,2), (4,2), (4,-1), (1,-1).
    const CadEntity rect = CadShapes::rectangle(QPointF(1, 2), QPointF(4, -1));
    EXPECT_EQ(rect.kind, CadKind::Polyline);
    EXPECT_EQ(rect.flags, 1);
    EXPECT_EQ(rect.points, (QVector<CadVertex>{{1, 2, 0}, {4, 2, 0}, {4, -1, 0}, {1, -1, 0}}));

    // With true the given point is a vertex, so the square's next vertex is (0, 10). With false it
    // is the middle of an edge, so the first vertex is (10, 10). A request for 1 side is raised to
    // 3 points.
    const CadEntity square = CadShapes::polygon(QPointF(0, 0), QPointF(10, 0), 4, true);
    ASSERT_EQ(square.points.size(), 4);
    EXPECT_NEAR(square.points[1].x, 0, 1e-12);
    EXPECT_NEAR(square.points[1].y, 10, 1e-12);
    const CadEntity outer = CadShapes::polygon(QPointF(0, 0), QPointF(10, 0), 4, false);
    EXPECT_NEAR(outer.points[0].x, 10, 1e-12);  // the edge's middle is the point given
    EXPECT_NEAR(outer.points[0].y, 10, 1e-12);
    const CadEntity hexagon = CadShapes::polygon(QPointF(0, 0), 10, 6, true);
    ASSERT_EQ(hexagon.points.size(), 6);
    EXPECT_NEAR(hexagon.points[0].y, hexagon.points[5].y, 1e-12);  // the bottom edge is level
    EXPECT_NEAR(std::hypot(hexagon.points[2].x, hexagon.points[2].y), 10, 1e-12);
    EXPECT_EQ(CadShapes::polygon(QPointF(0, 0), 10, 1, true).points.size(), 3);
}

TEST(CadShapes, DimensionsAndHatches)
{
    // Level when the location is above the points, plumb when beside them.
    const CadEntity level = CadShapes::linearDimension(QPointF(0, 0), QPointF(100, 20), QPointF(50, 40));
    EXPECT_EQ(level.flags, 0);
    EXPECT_EQ(level.rotation, 0);
    EXPECT_EQ(level.points, (QVector<CadVertex>{{100, 40, 0}, {50, 40, 0}, {0, 0, 0}, {100, 20, 0}}));
    const CadEntity plumb = CadShapes::linearDimension(QPointF(0, 0), QPointF(20, 100), QPointF(-30, 50));
    EXPECT_EQ(plumb.rotation, 90);
    EXPECT_EQ(plumb.points[0], (CadVertex{-30, 100, 0}));
    const CadEntity aligned = CadShapes::alignedDimension(QPointF(0, 0), QPointF(30, 40), QPointF(-8, 6));
    EXPECT_EQ(aligned.flags, 1);
    EXPECT_NEAR(aligned.points[0].x, 30 - 8 * 1.0, 1e-9);  // offset 10 along the normal (-0.8, 0.6)
    EXPECT_NEAR(aligned.points[0].y, 40 + 6, 1e-9);
    // The second point is the middle (15, 20) of the measured points, moved by the same offset
    // (-8, 6).
    EXPECT_NEAR(aligned.points[1].x, 15 - 8, 1e-9);
    EXPECT_NEAR(aligned.points[1].y, 20 + 6, 1e-9);

    CadEntity boundary = CadShapes::rectangle(QPointF(0, 0), QPointF(10, 10));
    // The bulge sits on vertex 1, so it bends the edge from (10,0) to (10,10), the edge checked as
    // edges[1].
    boundary.points[1].bulge = -0.5;  // the right edge runs clockwise, bowing inwards
    const auto hatch = CadShapes::hatch(boundary, QStringLiteral("ansi31"), 2, 30);
    ASSERT_TRUE(hatch);
    EXPECT_FALSE(hatch->solidFill);
    // The pattern name is stored upper-cased, and type 2 marks an arc edge.
    EXPECT_EQ(hatch->name, QStringLiteral("ANSI31"));
    EXPECT_EQ(hatch->patternScale, 2);
    EXPECT_EQ(hatch->patternAngle, 30);
    ASSERT_EQ(hatch->loops.size(), 1);
    ASSERT_EQ(hatch->loops[0].edges.size(), 4);
    const CadHatchEdge &bow = hatch->loops[0].edges[1];
    EXPECT_EQ(bow.type, 2);
    EXPECT_FALSE(bow.ccw);
    // A clockwise edge keeps its angles measured clockwise: from (10,0) to (10,10).
    EXPECT_NEAR(std::cos(-bow.angle1 * kDeg) * bow.radius + bow.cx, 10, 1e-9);
    EXPECT_NEAR(std::sin(-bow.angle1 * kDeg) * bow.radius + bow.cy, 0, 1e-9);
    EXPECT_NEAR(std::sin(-bow.angle2 * kDeg) * bow.radius + bow.cy, 10, 1e-9);
    EXPECT_GT(bow.cx, 10);  // bowing inwards, its centre lies outside

    // A circle boundary becomes a single arc edge of radius 2, and the name SOLID sets solidFill.
    // An open polyline and a line are refused as boundaries.
    const auto solid = CadShapes::hatch(CadShapes::circle(QPointF(5, 5), 2), QStringLiteral("SOLID"), 3, 4);
    ASSERT_TRUE(solid);
    EXPECT_TRUE(solid->solidFill);
    EXPECT_EQ(solid->loops[0].edges[0].type, 2);
    EXPECT_EQ(solid->loops[0].edges[0].radius, 2);
    CadEntity open = boundary;
    open.flags = 0;
    EXPECT_FALSE(CadShapes::hatch(open, QStringLiteral("SOLID"), 1, 0));
    EXPECT_FALSE(CadShapes::hatch(CadShapes::line(QPointF(), QPointF(1, 1)), QStringLiteral("SOLID"), 1, 0));
}

// What the drawing commands make is saved and read back as it was (at survey coordinates, with
// Chinese texts), so nothing drawn is lost to the file.
TEST(CadShapes, WhatTheCommandsMakeSurvivesADxfRoundTrip)
{
    const QPointF o(500000.125, 3000000.5);
    CadDrawing d;
    d.clear();
    QVector<CadEntity> made = {
        CadShapes::point(o),
        CadShapes::line(o, o + QPointF(100, 50)),
        CadShapes::polyline({{o.x(), o.y(), 0}, {o.x() + 10, o.y(), 0}, {o.x() + 10, o.y() + 5, 0}}, false, 0.5),
        CadShapes::rectangle(o, o + QPointF(30, 20)),
        CadShapes::polygon(o, 10, 6, false),
        CadShapes::circle(o, 12.5),
        *CadShapes::arc(o + QPointF(10, 0), o + QPointF(0, 10), o + QPointF(-10, 0)),
        CadShapes::text(o, 3.5, 30, QStringLiteral("板厚120, 双层双向Φ10@150"), QStringLiteral("Standard")),
        *CadShapes::hatch(CadShapes::rectangle(o, o + QPointF(30, 20)), QStringLiteral("ANSI31"), 2, 45),
        *CadShapes::hatch(CadShapes::circle(o, 12.5), QStringLiteral("SOLID"), 1, 0),
        CadShapes::linearDimension(o, o + QPointF(100, 20), o + QPointF(50, 40)),
        CadShapes::alignedDimension(o, o + QPointF(30, 40), o + QPointF(-8, 6)),
    };
    CadBlock block;
    block.name = QStringLiteral("钢筋");
    block.entities.append(CadShapes::line(QPointF(0, 0), QPointF(10, 0)));
    d.blocksRef().append(block);
    made.append(CadShapes::insert(block.name, o, 2, 90));
    // The insert is appended last, after its block is registered, and the whole list becomes the
    // drawing's entities in this order.
    d.entitiesRef() = made;

    const QByteArray bytes = DxfWriter::toBytes(d);
    CadDrawing back;
    DxfReadReport report;
    QString error;
    ASSERT_TRUE(DxfReader::readBytes(bytes, QStringLiteral("画图.dxf"), back, report, &error)) << error.toStdString();
    // The count and order must survive the round trip, and each entity is compared by its
    // dumpEntity text.
    ASSERT_EQ(back.entities().size(), made.size());
    for (qsizetype i = 0; i < made.size(); ++i)
        EXPECT_EQ(lumora::test::dumpEntity(made[i]).toStdString(),
                  lumora::test::dumpEntity(back.entities()[i]).toStdString()) << "entity " << i;
}

} // namespace
