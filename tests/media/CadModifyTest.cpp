// The modify commands on a selection: exact geometry of rotate, scale, mirror (texts stay
// readable), offset and explode by tables of cases; every command one undo step that undoes to
// the very same drawing; entities on locked layers left alone and counted.
#include "CadDrawingSample.h"

#include "media/cad/CadDrawing.h"
#include "media/cad/CadModify.h"
#include "media/cad/CadOffset.h"
#include "media/cad/CadShape.h"
#include "media/cad/CadTextBox.h"
#include "media/cad/CadTransform.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace lumora::media::cad;
using lumora::test::dumpEntity;

namespace {

// Only kind and points are set; every other field keeps its default.
CadEntity make(CadKind kind, QVector<CadVertex> points)
{
    CadEntity e;
    e.kind = kind;
    e.points = std::move(points);
    return e;
}

// An arc's single point is its centre. The angles are in degrees, as the cases below show, and are
// set with the comma operator in one statement.
CadEntity arcOf(double cx, double cy, double r, double a1, double a2)
{
    CadEntity e = make(CadKind::Arc, {{cx, cy, 0}});
    e.radius = r, e.angle1 = a1, e.angle2 = a2;
    return e;
}

// Compares x, y and bulge to 1e-9. A size mismatch stops only this helper, because ASSERT returns
// from the function it is in.
void expectVertices(const CadEntity &e, const QVector<CadVertex> &expected, const char *what)
{
    ASSERT_EQ(e.points.size(), expected.size()) << what;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(e.points[i].x, expected[i].x, 1e-9) << what << " vertex " << i;
        EXPECT_NEAR(e.points[i].y, expected[i].y, 1e-9) << what << " vertex " << i;
        EXPECT_NEAR(e.points[i].bulge, expected[i].bulge, 1e-9) << what << " vertex " << i;
    }
}

// Dumps model-space entities only, in order, so two dumps match only if every entity and its place
// are the same.
QStringList dumpAll(const CadDrawing &d)
{
    QStringList out;
    for (const CadEntity &e : d.entities())
        out << dumpEntity(e);
    return out;
}

// The transform with the arc before it, and the centre, radius and start and end angles expected
// after it.
struct ArcCase
{
    const char *what;
    QTransform t;
    CadEntity before;
    double cx, cy, r, a1, a2;
};

TEST(CadModify, ArcsRotateScaleAndMirrorExactly)
{
    // Mirroring reverses direction, so the start and end swap. In the x axis, centre (1,1) goes to
    // (1,-1) and angles 0 and 90 go to 0 and 270, giving 270 to 0. Rotating 30 about the centre
    // turns 350 into 380, normalised to 20, and 20 into 50.
    const ArcCase cases[] = {
        {"quarter turn about the origin", CadTransform::rotation({0, 0}, 90), arcOf(1, 0, 1, 0, 90), 0, 1, 1, 90, 180},
        {"30 degrees about (1,1)", CadTransform::rotation({1, 1}, 30), arcOf(1, 1, 2, 350, 20), 1, 1, 2, 20, 50},
        {"scaled twice about the origin", CadTransform::scaling({0, 0}, 2), arcOf(2, 2, 1, 10, 20), 4, 4, 2, 10, 20},
        {"mirrored in the y axis", CadTransform::mirroring({0, 0}, {0, 1}), arcOf(1, 0, 1, 0, 90), -1, 0, 1, 90, 180},
        {"mirrored in the x axis", CadTransform::mirroring({0, 0}, {1, 0}), arcOf(1, 1, 1, 0, 90), 1, -1, 1, 270, 0},
        {"mirrored in the diagonal", CadTransform::mirroring({0, 0}, {1, 1}), arcOf(2, 0, 1, 0, 45), 0, 2, 1, 45, 90},
    };
    for (const ArcCase &c : cases) {
        const CadEntity a = CadTransform::apply(c.before, c.t);
        EXPECT_NEAR(a.points[0].x, c.cx, 1e-9) << c.what;
        EXPECT_NEAR(a.points[0].y, c.cy, 1e-9) << c.what;
        EXPECT_NEAR(a.radius, c.r, 1e-9) << c.what;
        EXPECT_NEAR(a.angle1, c.a1, 1e-9) << c.what;
        EXPECT_NEAR(a.angle2, c.a2, 1e-9) << c.what;
    }
}

TEST(CadModify, AMirroredPolylineTurnsItsBulgesAndAnInsertItsScale)
{
    const QTransform m = CadTransform::mirroring({0, 0}, {0, 1});
    // In the y axis, x is negated. The bulges change sign too, since a reflection turns a
    // counter-clockwise arc clockwise.
    CadEntity p = make(CadKind::Polyline, {{0, 0, 0.5}, {10, 0, -1}, {10, 10, 0}});
    expectVertices(CadTransform::apply(p, m), {{0, 0, -0.5}, {-10, 0, 1}, {-10, 10, 0}}, "polyline");

    CadEntity in = make(CadKind::Insert, {{5, 5, 0}});
    in.rotation = 30, in.scaleX = 2, in.scaleY = 3, in.rowSpacing = 4, in.columnSpacing = 6;
    // x becomes -x. This equals a rotation of 180 − 30 = 150 followed by a flipped y scale, so
    // scaleY becomes -3 and rowSpacing, measured along y, becomes -4, while scaleX and
    // columnSpacing stay as they were.
    const CadEntity mi = CadTransform::apply(in, m);
    EXPECT_NEAR(mi.points[0].x, -5, 1e-12);
    EXPECT_NEAR(mi.rotation, 150, 1e-9);
    EXPECT_DOUBLE_EQ(mi.scaleX, 2);
    EXPECT_DOUBLE_EQ(mi.scaleY, -3);
    EXPECT_DOUBLE_EQ(mi.rowSpacing, -4);
    EXPECT_DOUBLE_EQ(mi.columnSpacing, 6);
}

TEST(CadModify, AMirroredTextReadsLeftToRightWhereTheMirroredBoxIs)
{
    CadEntity t = make(CadKind::Text, {{10, 5, 0}, {10, 5, 0}});
    t.text = QStringLiteral("钢筋Φ12");
    t.height = 3;
    // A rotation of -1 marks a case with no fixed expected rotation. For it only the centre and
    // the reading direction are checked.
    const struct
    {
        const char *what;
        QPointF a, b;
        double rotation;
    } cases[] = {
        {"in a vertical line", {0, 0}, {0, 1}, 0},
        {"in a horizontal line", {0, 0}, {1, 0}, 0},
        {"in a slanted line", {0, 0}, {1, 2}, -1},
    };
    for (int hAlign : {0, 1, 2}) {
        t.hAlign = hAlign;
        for (const auto &c : cases) {
            const QTransform m = CadTransform::mirroring(c.a, c.b);
            const CadEntity r = CadTransform::apply(t, m);
            // Same glyphs, same height, the box's corners are the mirrored box's corners.
            EXPECT_EQ(r.text, t.text);
            EXPECT_DOUBLE_EQ(r.height, 3);
            // For mirror lines along an axis the text is laid out again at rotation 0, so it reads
            // normally instead of as mirrored glyphs.
            if (c.rotation >= 0)
                EXPECT_NEAR(r.rotation, c.rotation, 1e-9) << c.what;
            // The text's outline after the command must cover the same box as the original outline
            // mapped through the mirror.
            const QRectF got = CadTextBox::outline(r).boundingRect();
            const QRectF want = m.map(CadTextBox::outline(t)).boundingRect();
            if (c.rotation >= 0) {
                EXPECT_NEAR(got.left(), want.left(), 1e-9) << c.what << " align " << hAlign;
                EXPECT_NEAR(got.right(), want.right(), 1e-9) << c.what << " align " << hAlign;
                EXPECT_NEAR(got.top(), want.top(), 1e-9) << c.what << " align " << hAlign;
                EXPECT_NEAR(got.bottom(), want.bottom(), 1e-9) << c.what << " align " << hAlign;
            } else {
                EXPECT_NEAR(got.center().x(), want.center().x(), 1e-9) << c.what;
                EXPECT_NEAR(got.center().y(), want.center().y(), 1e-9) << c.what;
                // Reading direction keeps a positive x component: not upside down.
                EXPECT_GT(std::cos(r.rotation * std::numbers::pi / 180), 0) << c.what;
            }
        }
    }
}

// Points that lie on an entity's outline: segment ends, arc ends and middles, ring corners.
QVector<QPointF> outlinePoints(const CadShape &s)
{
    QVector<QPointF> out;
    for (const QLineF &l : s.segments)
        out << l.p1() << l.p2();
    for (const CadShape::Arc &a : s.arcs)
        for (double u : {a.start, a.start + a.sweep / 2, a.start + a.sweep})
            out << QPointF(a.cx + a.r * std::cos(u), a.cy + a.r * std::sin(u));
    for (const QPolygonF &ring : s.rings)
        out += ring;
    return out;
}

// Where a hatch arc edge starts and ends, as traversed.
std::pair<QPointF, QPointF> edgeEnds(const CadHatchEdge &h)
{
    const double k = std::numbers::pi / 180;
    // Clockwise edges store angles measured the other way, so they are negated first. For the edge
    // below, angle 30 clockwise starts at (5 + 3·cos(-30°), 5 + 3·sin(-30°)) = (7.598, 3.5).
    const double a1 = (h.ccw ? h.angle1 : -h.angle1) * k, a2 = (h.ccw ? h.angle2 : -h.angle2) * k;
    return {QPointF(h.cx + h.radius * std::cos(a1), h.cy + h.radius * std::sin(a1)),
            QPointF(h.cx + h.radius * std::cos(a2), h.cy + h.radius * std::sin(a2))};
}

TEST(CadModify, EveryKindLandsWhereTheTransformTakesItsOutline)
{
    CadDrawing d;
    lumora::test::fillSampleDrawing(d);
    // A hatch with one clockwise type-2 edge is added to the sample, so the clockwise branch of
    // `edgeEnds` is tested. The checks treat type-2 edges as arcs.
    CadEntity cw = make(CadKind::Hatch, {});
    CadHatchEdge arc;
    arc.type = 2, arc.cx = 5, arc.cy = 5, arc.radius = 3, arc.angle1 = 30, arc.angle2 = 120, arc.ccw = false;
    cw.loops = {CadHatchLoop{{arc}}};
    d.entitiesRef() << cw;
    const struct
    {
        const char *what;
        QTransform t;
    } transforms[] = {
        {"rotate 33 about (7,8)", CadTransform::rotation({7, 8}, 33)},
        {"scale 2.5 about (7,8)", CadTransform::scaling({7, 8}, 2.5)},
        {"mirror in a slanted line", CadTransform::mirroring({1, 2}, {4, -3})},
        {"move", CadTransform::moving({0, 0}, {500000, 3000000})},
    };
    for (const auto &tr : transforms)
        for (const CadEntity &e : d.entities()) {
            if (e.kind == CadKind::Insert || e.kind == CadKind::Dimension)
                continue;  // tested through their pieces
            const CadEntity moved = CadTransform::apply(e, tr.t);
            if (e.kind == CadKind::Hatch) {
                for (qsizetype l = 0; l < e.loops.size(); ++l)
                    for (qsizetype k = 0; k < e.loops[l].edges.size(); ++k) {
                        const CadHatchEdge &h = e.loops[l].edges[k], &g = moved.loops[l].edges[k];
                        // Edges of other types are compared by their two stored end points.
                        const auto [s0, e0] = h.type == 2 ? edgeEnds(h)
                                                          : std::pair{QPointF(h.x1, h.y1), QPointF(h.x2, h.y2)};
                        const auto [s1, e1] = g.type == 2 ? edgeEnds(g)
                                                          : std::pair{QPointF(g.x1, g.y1), QPointF(g.x2, g.y2)};
                        // The original ends, mapped, must equal the moved edge's ends in traversal
                        // order. A mirror must therefore still leave its start where the mapped
                        // start falls.
                        const QPointF ws = tr.t.map(s0), we = tr.t.map(e0);
                        EXPECT_NEAR(QLineF(ws, s1).length(), 0, 1e-6) << tr.what << " hatch edge start";
                        EXPECT_NEAR(QLineF(we, e1).length(), 0, 1e-6) << tr.what << " hatch edge end";
                    }
                continue;
            }
            // Each sampled point of the original outline, once mapped, must lie on the moved
            // entity's outline.
            const CadShape after = CadShape::of(moved);
            for (const QPointF &p : outlinePoints(CadShape::of(e))) {
                const QPointF q = tr.t.map(p);
                // Relative tolerance: for the move, q is near (500000, 3000000), so the bound is
                // 1e-9 × 3.5e6 = 3.5e-3.
                const double tolerance = 1e-9 * std::max(1.0, std::abs(q.x()) + std::abs(q.y()));
                EXPECT_LE(after.outlineDistance(q), tolerance) << tr.what << " kind " << int(e.kind);
            }
        }
}

// `side` is a point that picks the side to offset towards. `points` and `radius` are what the
// result must have.
struct OffsetCase
{
    const char *what;
    CadEntity before;
    double distance;
    QPointF side;
    QVector<CadVertex> points;  // expected vertices (polylines, lines)
    double radius = -1;          // expected radius (arcs, circles); 0: no result
};

TEST(CadModify, OffsetsKeepCornersSharpAndArcsConcentric)
{
    CadEntity rect = make(CadKind::Polyline, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}});
    // `flags` is never changed by offset; each case checks the result keeps the source's value.
    rect.flags = 1;
    // A slot: two straight sides and two half circles (bulge 1) about (10,2) and (0,2).
    CadEntity slot = make(CadKind::Polyline, {{0, 0, 0}, {10, 0, 1}, {10, 4, 0}, {0, 4, 1}});
    slot.flags = 1;
    const CadEntity ell = make(CadKind::Polyline, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    CadEntity circle = make(CadKind::Circle, {{0, 0, 0}});
    circle.radius = 5;
    // Corners stay sharp: the rectangle moved out by 1 keeps four vertices, from (-1,-1) to
    // (-1,6). In the slot moved inwards, the half circles shrink from radius 2 to 1 with bulge
    // still 1. A circle of radius 5 moved in by 6 would need radius -1, so there is no result.
    const OffsetCase cases[] = {
        {"line to the left", make(CadKind::Line, {{0, 0, 0}, {10, 0, 0}}), 2, {5, 5}, {{0, 2, 0}, {10, 2, 0}}},
        {"line to the right", make(CadKind::Line, {{0, 0, 0}, {10, 0, 0}}), 2, {5, -1}, {{0, -2, 0}, {10, -2, 0}}},
        {"rectangle outwards", rect, 1, {20, 20}, {{-1, -1, 0}, {11, -1, 0}, {11, 6, 0}, {-1, 6, 0}}},
        {"rectangle inwards", rect, 1, {5, 2}, {{1, 1, 0}, {9, 1, 0}, {9, 4, 0}, {1, 4, 0}}},
        {"slot outwards", slot, 1, {5, -3}, {{0, -1, 0}, {10, -1, 1}, {10, 5, 0}, {0, 5, 1}}},
        {"slot inwards", slot, 1, {5, 2}, {{0, 1, 0}, {10, 1, 1}, {10, 3, 0}, {0, 3, 1}}},
        {"open corner inside", ell, 1, {5, 5}, {{0, 1, 0}, {9, 1, 0}, {9, 10, 0}}},
        {"open corner outside", ell, 1, {5, -5}, {{0, -1, 0}, {11, -1, 0}, {11, 10, 0}}},
        {"circle outwards", circle, 2, {10, 0}, {{0, 0, 0}}, 7},
        {"circle inwards", circle, 2, {1, 0}, {{0, 0, 0}}, 3},
        {"circle inwards past its centre", circle, 6, {1, 0}, {}, 0},
        {"arc outwards", arcOf(0, 0, 5, 0, 90), 1, {5, 5}, {{0, 0, 0}}, 6},
    };
    for (const OffsetCase &c : cases) {
        // The result is optional and empty when no offset exists.
        const std::optional<CadEntity> got = CadOffset::offset(c.before, c.distance, c.side);
        if (c.radius == 0) {
            EXPECT_FALSE(got.has_value()) << c.what;
            continue;
        }
        ASSERT_TRUE(got.has_value()) << c.what;
        expectVertices(*got, c.points, c.what);
        if (c.radius > 0)
            EXPECT_NEAR(got->radius, c.radius, 1e-9) << c.what;
        EXPECT_EQ(got->flags, c.before.flags) << c.what;
    }
    // A point has no offset, and an infinite distance gives none either.
    EXPECT_FALSE(CadOffset::offset(make(CadKind::Point, {{0, 0, 0}}), 1, {1, 1}).has_value());
    EXPECT_FALSE(CadOffset::offset(make(CadKind::Line, {{0, 0, 0}, {1, 0, 0}}), qInf(), {1, 1}).has_value());
}

TEST(CadModify, ExplodeBreaksPolylinesInsertsAndDimensions)
{
    CadDrawing d;
    // Layer 墙 gets colour 3. The exploded insert's colour-0 pieces are later expected to take this
    // colour.
    d.layersRef() << CadLayer{QStringLiteral("墙"), 3};
    CadBlock b;
    b.name = QStringLiteral("门");
    // The block's base x of 1 shifts its line from (1,0)–(2,0) to (0,0)–(1,0). A turn of 90 makes
    // that (0,0)–(0,1), and the insert at (100,0) puts it at (100,0)–(100,1).
    b.baseX = 1;
    CadEntity byBlock = make(CadKind::Line, {{1, 0, 0}, {2, 0, 0}});
    // The line's colour 0 and lineweight -2 are expected to come from the insert after the
    // explode, as the checks below show.
    byBlock.color = 0;
    byBlock.lineweight = -2;
    CadEntity label = make(CadKind::Text, {{1, 1, 0}, {1, 1, 0}});
    label.text = QStringLiteral("M1");
    label.height = 1;
    b.entities = {byBlock, label};
    d.blocksRef() << b;
    CadEntity slot = make(CadKind::Polyline, {{0, 0, 0}, {10, 0, 1}, {10, 4, 0}, {0, 4, 1}});
    slot.flags = 1;
    slot.layer = QStringLiteral("墙");
    slot.color = 5;
    CadEntity in = make(CadKind::Insert, {{100, 0, 0}});
    in.name = b.name;
    in.layer = QStringLiteral("墙");
    in.lineweight = 35;
    in.rotation = 90;
    // Two columns 10 apart along the insert's x axis, which the quarter turn points along world y.
    in.columns = 2;
    in.columnSpacing = 10;
    CadEntity dim = make(CadKind::Dimension, {{0, 40, 0}, {5, 41, 0}, {0, 35, 0}, {10, 35, 0}});
    CadEntity circle = make(CadKind::Circle, {{0, 0, 0}});
    circle.radius = 1;
    d.entitiesRef() << slot << in << dim << circle;
    const QStringList before = dumpAll(d);

    // The circle cannot be exploded, so it is skipped and stays at index 0. Pieces are appended in
    // selection order: slot at 1–4, the insert's two copies of two entities at 5–8, dimension at
    // 9–12.
    const CadModifyResult r = CadModify::explode(d, {0, 1, 2, 3});
    EXPECT_EQ(r.skipped, 1);  // the circle
    EXPECT_EQ(d.undoStack().count(), 1);
    ASSERT_EQ(d.entities().size(), 1 + 4 + 4 + 4);
    EXPECT_EQ(r.indices, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // The slot: line, half circle about (10,2), line, half circle about (0,2); its properties kept.
    const auto &es = d.entities();
    EXPECT_EQ(es[1].kind, CadKind::Line);
    EXPECT_EQ(es[2].kind, CadKind::Arc);
    EXPECT_NEAR(es[2].points[0].x, 10, 1e-12);
    EXPECT_NEAR(es[2].points[0].y, 2, 1e-12);
    EXPECT_NEAR(es[2].radius, 2, 1e-12);
    // Bulge 1 is a counter-clockwise half circle. From (10,0) to (10,4) about (10,2) it runs from
    // 270 to 90.
    EXPECT_NEAR(es[2].angle1, 270, 1e-9);
    EXPECT_NEAR(es[2].angle2, 90, 1e-9);
    EXPECT_EQ(es[4].kind, CadKind::Arc);
    EXPECT_NEAR(es[4].angle1, 90, 1e-9);
    EXPECT_NEAR(es[4].angle2, 270, 1e-9);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(es[i].layer, QStringLiteral("墙"));
        EXPECT_EQ(es[i].color, 5);
    }
    // The insert, turned a quarter, two copies 10 apart along its turned x axis: (100,0) and (100,10).
    expectVertices(es[5], {{100, 0, 0}, {100, 1, 0}}, "first copy's line");
    EXPECT_EQ(es[5].color, 3);        // by block: the insert's layer colour
    EXPECT_EQ(es[5].lineweight, 35);  // by block: the insert's lineweight
    EXPECT_EQ(es[6].kind, CadKind::Text);
    EXPECT_EQ(es[6].text, QStringLiteral("M1"));
    EXPECT_NEAR(es[6].rotation, 90, 1e-9);
    expectVertices(es[7], {{100, 10, 0}, {100, 11, 0}}, "second copy's line");
    // The dimension: two extension lines, the dimension line and the measured text.
    expectVertices(es[11], {{0, 40, 0}, {10, 40, 0}}, "dimension line");
    // The measured text is the distance from (0,35) to (10,35).
    EXPECT_EQ(es[12].text, QStringLiteral("10"));

    d.undoStack().undo();
    EXPECT_EQ(dumpAll(d), before);
    // Redo gives the exploded drawing again: the circle plus twelve pieces.
    d.undoStack().redo();
    EXPECT_EQ(d.entities().size(), 13);

    // Under an uneven scale, circles and arcs (bulges too) become points on the ellipse.
    CadBlock round;
    round.name = QStringLiteral("圆件");
    CadEntity ring = make(CadKind::Circle, {{0, 0, 0}});
    ring.radius = 1;
    CadEntity half = make(CadKind::Polyline, {{-1, 0, 1}, {1, 0, 0}});
    round.entities = {ring, half};
    d.blocksRef() << round;
    CadEntity stretched = make(CadKind::Insert, {{0, 0, 0}});
    stretched.name = round.name;
    // Only x is scaled here, so every point must satisfy (x/3)² + y² = 1.
    stretched.scaleX = 3;
    d.entitiesRef() << stretched;
    // Clearing the stack leaves only this explode's step on it.
    d.undoStack().clear();
    const CadModifyResult uneven = CadModify::explode(d, {int(d.entities().size()) - 1});
    ASSERT_EQ(uneven.indices.size(), 2);
    for (int i : uneven.indices) {
        const CadEntity &p = d.entities()[i];
        EXPECT_EQ(p.kind, CadKind::Polyline);
        // The ellipse is drawn as straight segments, more than eight points with no bulges.
        EXPECT_GT(p.points.size(), 8);
        for (const CadVertex &v : p.points) {
            EXPECT_NEAR((v.x / 3) * (v.x / 3) + v.y * v.y, 1, 1e-9);
            EXPECT_EQ(v.bulge, 0);
        }
    }
    for (const CadVertex &v : d.entities()[uneven.indices[1]].points)
        EXPECT_LE(v.y, 1e-9);  // the half below the chord
    d.undoStack().undo();
    // Undo removes the pieces; the stretched insert is then dropped directly, leaving the 13
    // entities again.
    d.entitiesRef().removeLast();

    // An array that would give a million pieces is left as it is.
    CadEntity huge = in;
    // 1000 × 1000 copies would give a million pieces. The insert sits at index 13 and is refused:
    // skipped, nothing pushed, and the count stays at 14.
    huge.columns = huge.rows = 1000;
    d.entitiesRef() << huge;
    d.undoStack().clear();
    const CadModifyResult refused = CadModify::explode(d, {13});
    EXPECT_EQ(refused.skipped, 1);
    EXPECT_EQ(d.entities().size(), 14);
    EXPECT_EQ(d.undoStack().count(), 0);
}

TEST(CadModify, EachCommandIsOneStepThatUndoesExactlyAndSparesLockedLayers)
{
    CadDrawing d;
    lumora::test::fillSampleDrawing(d);
    QList<int> all;
    int lockedCount = 0;
    for (int i = 0; i < d.entities().size(); ++i) {
        all.append(i);
        const CadLayer *l = d.layer(d.entities()[i].layer);
        // Off and frozen layers count as locked too, and an entity whose layer is not in the table
        // does not count.
        lockedCount += l && (l->locked || l->off || l->frozen);
    }
    ASSERT_GT(lockedCount, 0);
    const QStringList before = dumpAll(d);
    const qsizetype count = d.entities().size();
    using Op = std::function<CadModifyResult()>;
    const struct
    {
        const char *what;
        Op op;
        qsizetype added;
    } ops[] = {
        {"move", [&] { return CadModify::move(d, all, {0, 0}, {3, 4}); }, 0},
        {"copy", [&] { return CadModify::copy(d, all, {0, 0}, {3, 4}); }, count - lockedCount},
        {"rotate", [&] { return CadModify::rotate(d, all, {7, 8}, 33); }, 0},
        {"scale", [&] { return CadModify::scale(d, all, {7, 8}, 2.5); }, 0},
        {"mirror", [&] { return CadModify::mirror(d, all, {0, 0}, {1, 3}); }, count - lockedCount},
        {"mirror erasing the source", [&] { return CadModify::mirror(d, all, {0, 0}, {1, 3}, true); }, 0},
        {"erase", [&] { return CadModify::erase(d, all); }, -(count - lockedCount)},
        {"offset", [&] { return CadModify::offset(d, all, 1, {-1000, -1000}); }, -1},
        {"explode", [&] { return CadModify::explode(d, all); }, -1},
    };
    for (const auto &o : ops) {
        const CadModifyResult r = o.op();
        EXPECT_EQ(r.locked, lockedCount) << o.what;
        EXPECT_EQ(d.undoStack().count(), 1) << o.what;
        if (o.added >= 0 || o.what == std::string("erase"))
            EXPECT_EQ(d.entities().size(), count + o.added) << o.what;
        // Entities on locked, off and frozen layers are as they were.
        const bool keepsPlaces = o.added >= 0 || o.what == std::string("offset");
        for (int i = 0; keepsPlaces && i < count; ++i) {
            const CadLayer *l = d.layer(d.entities()[i].layer);
            if (l && (l->locked || l->off || l->frozen))
                EXPECT_EQ(dumpEntity(d.entities()[i]), before[i]) << o.what << " " << i;
        }
        d.undoStack().undo();
        // Undo must give the exact drawing back. Clearing then lets the next command's count start
        // from zero.
        EXPECT_EQ(dumpAll(d), before) << o.what;
        d.undoStack().clear();
    }
    // Nothing to do pushes nothing.
    EXPECT_EQ(CadModify::scale(d, all, {0, 0}, 0).indices.size(), 0);
    EXPECT_EQ(CadModify::move(d, {}, {0, 0}, {1, 1}).indices.size(), 0);
    EXPECT_EQ(d.undoStack().count(), 0);
}

} // namespace
