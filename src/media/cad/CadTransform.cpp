/*
 * Applies an affine QTransform to one entity, handling its fields according to its kind. A Mapper
 * derives from the matrix its determinant, mean scale, whether it mirrors, whether it keeps shapes
 * (conformal) and its turn angle, and it maps points, direction vectors and angles with these.
 * When the transform is not conformal, arcs, circles, polyline bulges and arc hatch edges are
 * replaced by sampled points. Texts take the mean scale and a mirror-aware rotation through
 * mapText, which reads the old box from CadTextBox. The static factories build the transforms that
 * callers pass to apply.
 */
#include "media/cad/CadTransform.h"

#include "media/cad/CadGeometry.h"
#include "media/cad/CadShape.h"
#include "media/cad/CadTextBox.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumora::media::cad {

namespace {

constexpr double kDeg = std::numbers::pi / 180;

// Brings an angle into [0, 360); results within 1e-12 below 360 snap to 0, so e.g. -1e-13 gives 0
// rather than 359.9999….
double normalized(double degrees)
{
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360;
    if (a >= 360 - 1e-12)
        a = 0;
    return a;
}

class Mapper
{
public:
    // scale is the geometric mean of the two axis scales: a 2 by 8 scaling has det 16 and scale 4.
    // A negative determinant means the transform reverses orientation.
    explicit Mapper(const QTransform &t)
        : t(t), det(t.determinant()), scale(std::sqrt(std::abs(det))), mirrored(det < 0),
          conformal(CadShape::isConformal(t)), turn(std::atan2(t.m12(), t.m11()) / kDeg)
    {
    }

    CadVertex point(const CadVertex &v) const
    {
        const QPointF p = t.map(QPointF(v.x, v.y));
        // A mirror reverses the direction of travel along each arc segment, so the bulge changes
        // sign to keep the same arc.
        return CadVertex{p.x(), p.y(), mirrored ? -v.bulge : v.bulge};
    }
    // The linear part only, without translation; used for direction vectors, axis vectors and
    // offsets.
    QPointF vector(double x, double y) const { return QPointF(t.m11() * x + t.m21() * y, t.m12() * x + t.m22() * y); }
    // The direction at `degrees` after the transform, in degrees.
    double angle(double degrees) const
    {
        // For a conformal mirror, a direction at `degrees` goes to turn − degrees, where turn is
        // twice the mirror line's angle; e.g. a mirror in the x-axis (turn 0) sends 30° to 330°.
        if (conformal)
            return normalized(mirrored ? turn - degrees : degrees + turn);
        // Otherwise the unit direction is mapped and its angle is measured, which holds for any
        // linear map.
        const QPointF d = vector(std::cos(degrees * kDeg), std::sin(degrees * kDeg));
        return normalized(std::atan2(d.y(), d.x()) / kDeg);
    }

    // This is a reference, so a Mapper must not outlive the transform it was built from.
    const QTransform &t;
    double det, scale;
    bool mirrored, conformal;
    double turn;  // rotation angle, or twice the mirror line's angle
};

QVector<CadVertex> sampledArc(double cx, double cy, double r, double fromDeg, double sweepDeg)
{
    QVector<CadVertex> out;
    // Each step covers about five degrees, with the count clamped to 2..72; e.g. a 90° sweep takes
    // 18 steps (19 points), and a full turn takes 72. Both ends are included.
    const int steps = std::clamp(int(std::ceil(sweepDeg / 5)), 2, 72);
    for (int k = 0; k <= steps; ++k) {
        const double u = (fromDeg + sweepDeg * k / steps) * kDeg;
        out.append(CadVertex{cx + r * std::cos(u), cy + r * std::sin(u), 0});
    }
    return out;
}

// Gives the counter-clockwise sweep in (0, 360]; e.g. from 350 to 10 gives 20, and equal angles
// give a full 360.
double sweepOf(double from, double to)
{
    double s = std::fmod(to - from, 360.0);
    if (!(s > 0))
        s += 360;
    return s;
}

// The vertices of a polyline with its arc segments replaced by points along them (for a
// transform that would make them elliptical). A closed polyline's last arc ends at the first
// vertex, which is not repeated.
QVector<CadVertex> withoutBulges(const QVector<CadVertex> &points, bool closed)
{
    QVector<CadVertex> out;
    const qsizetype n = points.size();
    for (qsizetype i = 0; i < n; ++i) {
        const CadVertex &a = points[i];
        out.append(CadVertex{a.x, a.y, 0});
        // An open polyline's last vertex has no following segment, so its bulge is ignored.
        if (a.bulge == 0 || (!closed && i == n - 1))
            continue;
        const CadVertex &b = points[(i + 1) % n];
        // A zero-length segment has no arc to sample, so only the vertex is kept.
        if (a.x == b.x && a.y == b.y)
            continue;
        const CadArcShape arc = CadGeometry::arcOfBulge(a, b);
        QVector<CadVertex> along = sampledArc(arc.cx, arc.cy, arc.radius, arc.startDegrees,
                                              sweepOf(arc.startDegrees, arc.endDegrees));
        // For a negative bulge the samples are reversed, so the counter-clockwise sampling follows
        // the segment's clockwise travel.
        if (a.bulge < 0)
            std::reverse(along.begin(), along.end());
        out += along.mid(1, along.size() - 2);  // both ends are vertices already
    }
    return out;
}

void mapText(CadEntity &e, const CadEntity &old, const Mapper &m)
{
    for (CadVertex &v : e.points)
        v = m.point(v);
    // Height and width both take the mean scale, so an uneven scale keeps the text's proportions.
    e.height = old.height * m.scale;
    e.width = old.width * m.scale;
    // Without a mirror, the text simply turns with the transform.
    if (!m.mirrored) {
        e.rotation = m.angle(old.rotation);
        return;
    }
    // Readable after a mirror: either the direction or the up side turns round, whichever keeps
    // the text nearer its old direction (then the one reading more left to right).
    const double r = old.rotation * kDeg;
    const QPointF dir(std::cos(r), std::sin(r));
    const QPointF dL = m.vector(dir.x(), dir.y()) / m.scale;
    const QPointF uL = m.vector(-dir.y(), dir.x()) / m.scale;
    // dotA scores the reversed mapped direction against the old one and dotB scores the mapped
    // direction itself. E.g. a mirror in the y-axis maps a 0° text's dir (1,0) to (-1,0), so dotA
    // is 1 and dotB is -1. The direction flips and the text still reads rightwards.
    const double dotA = -QPointF::dotProduct(dL, dir), dotB = QPointF::dotProduct(dL, dir);
    bool flipDirection = dotA > dotB + 1e-9;
    // On a tie, where the mapped direction is perpendicular to the old one, the text flips when
    // -dL points more to the right than dL.
    if (std::abs(dotA - dotB) <= 1e-9)
        flipDirection = -dL.x() >= dL.x() - 1e-12;
    const QRectF box = CadTextBox::localBox(old);
    QPointF newDir = dL, shift;
    // Either way, the anchor moves along the reversed axis by minus the sum of the box's two
    // extents, so the unmirrored span [lo, hi] lands on the mirrored span [-hi, -lo]. E.g. a box
    // from 0 to 10 that flips direction is shifted by -10.
    if (flipDirection) {
        newDir = -dL;
        shift = newDir * (-(box.left() + box.right()) * m.scale);
    } else {
        shift = -uL * (-(box.top() + box.bottom()) * m.scale);
    }
    // A text with no box (empty or without height) keeps its mapped anchor unshifted.
    if (box.isNull())
        shift = QPointF();
    for (CadVertex &v : e.points) {
        v.x += shift.x();
        v.y += shift.y();
    }
    e.rotation = normalized(std::atan2(newDir.y(), newDir.x()) / kDeg);
}

} // namespace

CadEntity CadTransform::apply(const CadEntity &old, const QTransform &t)
{
    const Mapper m(t);
    CadEntity e = old;
    switch (e.kind) {
    case CadKind::Point:
    case CadKind::Line:
    case CadKind::Leader:
    case CadKind::Spline:
    case CadKind::Solid:
    case CadKind::Trace:
        for (CadVertex &v : e.points)
            v = m.point(v);
        break;
    case CadKind::Polyline:
        // Bulges survive only a conformal map; otherwise arc segments become sampled points first,
        // in the old coordinates (flags bit 1 passed as closed), and all the points are then
        // mapped.
        if (!m.conformal)
            e.points = withoutBulges(old.points, old.flags & 1);
        for (CadVertex &v : e.points)
            v = m.point(v);
        e.width = old.width * m.scale;
        break;
    case CadKind::Arc:
    case CadKind::Circle: {
        if (e.points.isEmpty())
            break;
        if (!m.conformal) {
            // A circle is sampled from 0° through a full 360°, giving a polyline of 73 points
            // whose last point repeats the first.
            const double from = e.kind == CadKind::Arc ? old.angle1 : 0;
            const double sweep = e.kind == CadKind::Arc ? sweepOf(old.angle1, old.angle2) : 360;
            e.kind = CadKind::Polyline;
            e.points = sampledArc(old.points[0].x, old.points[0].y, old.radius, from, sweep);
            for (CadVertex &v : e.points)
                v = m.point(v);
            e.radius = e.angle1 = e.angle2 = 0;
            break;
        }
        e.points[0] = m.point(old.points[0]);
        e.radius = old.radius * m.scale;
        if (e.kind == CadKind::Arc) {
            // A mirror reverses the arc's direction, so its ends swap to keep it
            // counter-clockwise; e.g. an arc from 0° to 90° mirrored in the x-axis becomes 270° to
            // 0°.
            e.angle1 = m.angle(m.mirrored ? old.angle2 : old.angle1);
            e.angle2 = m.angle(m.mirrored ? old.angle1 : old.angle2);
        }
        break;
    }
    case CadKind::Ellipse:
        if (e.points.size() >= 2) {
            e.points[0] = m.point(old.points[0]);
            // points[1] is a vector from the centre, so it takes only the linear part.
            const QPointF axis = m.vector(old.points[1].x, old.points[1].y);
            e.points[1] = CadVertex{axis.x(), axis.y(), 0};
            // Under a mirror, the start and end angles are negated and swapped, which reverses the
            // direction they run.
            if (m.mirrored) {
                e.angle1 = -old.angle2;
                e.angle2 = -old.angle1;
            }
        }
        break;
    case CadKind::Text:
    case CadKind::MText:
        mapText(e, old, m);
        break;
    case CadKind::Dimension:
        for (CadVertex &v : e.points)
            v = m.point(v);
        e.rotation = m.angle(old.rotation);
        // For flags 3 and 4, `radius` holds a length, so it scales with the map.
        if (e.flags == 3 || e.flags == 4)
            e.radius = old.radius * m.scale;
        break;
    case CadKind::Hatch:
        for (CadHatchLoop &loop : e.loops) {
            QVector<CadHatchEdge> edges;
            for (const CadHatchEdge &h : loop.edges) {
                CadHatchEdge n = h;
                // Edges other than arcs map only their two end points.
                if (h.type != 2) {
                    const QPointF a = t.map(QPointF(h.x1, h.y1)), b = t.map(QPointF(h.x2, h.y2));
                    n.x1 = a.x(), n.y1 = a.y(), n.x2 = b.x(), n.y2 = b.y();
                    edges.append(n);
                    continue;
                }
                // Start angle and signed sweep as traversed; a clockwise edge keeps its angles negated.
                const double sweep = sweepOf(h.angle1, h.angle2) * (h.ccw ? 1 : -1);
                // E.g. a clockwise edge with angle1 30 and angle2 90 starts at -30 and sweeps -60.
                const double start = h.ccw ? h.angle1 : -h.angle1;
                if (!m.conformal) {
                    // Under a map that is not conformal, the arc becomes a chain of line edges
                    // between its sampled points.
                    const QVector<CadVertex> pts = sampledArc(h.cx, h.cy, h.radius, start, sweep);
                    for (qsizetype k = 0; k + 1 < pts.size(); ++k) {
                        CadHatchEdge line;
                        const QPointF a = t.map(QPointF(pts[k].x, pts[k].y)), b = t.map(QPointF(pts[k + 1].x, pts[k + 1].y));
                        line.x1 = a.x(), line.y1 = a.y(), line.x2 = b.x(), line.y2 = b.y();
                        edges.append(line);
                    }
                    continue;
                }
                const QPointF c = t.map(QPointF(h.cx, h.cy));
                n.cx = c.x(), n.cy = c.y();
                n.radius = h.radius * m.scale;
                // The start is mapped as a direction, and a mirror reverses the sweep. A clockwise
                // result is stored with negated angles; e.g. newStart 330 and newSweep -60 give
                // angle1 30 and angle2 90.
                const double newStart = m.angle(start);
                const double newSweep = m.mirrored ? -sweep : sweep;
                n.ccw = newSweep > 0;
                n.angle1 = n.ccw ? newStart : normalized(-newStart);
                n.angle2 = n.angle1 + std::abs(newSweep);
                edges.append(n);
            }
            loop.edges = edges;
        }
        // The pattern's spacing and angle follow the boundary.
        e.patternScale = old.patternScale * m.scale;
        e.patternAngle = m.angle(old.patternAngle);
        break;
    case CadKind::Image:
        if (e.points.size() >= 3) {
            e.points[0] = m.point(old.points[0]);
            for (int k = 1; k <= 2; ++k) {
                const QPointF v = m.vector(old.points[k].x, old.points[k].y);
                e.points[k] = CadVertex{v.x(), v.y(), 0};
            }
        }
        break;
    case CadKind::Insert:
        if (!e.points.isEmpty())
            e.points[0] = m.point(old.points[0]);
        e.rotation = m.angle(old.rotation);
        e.scaleX = old.scaleX * m.scale;
        // A mirror is carried as a negative Y scale and a negative row spacing, combined with the
        // rotation from m.angle.
        e.scaleY = old.scaleY * (m.mirrored ? -m.scale : m.scale);
        e.columnSpacing = old.columnSpacing * m.scale;
        e.rowSpacing = old.rowSpacing * (m.mirrored ? -m.scale : m.scale);
        break;
    }
    return e;
}

QTransform CadTransform::moving(const QPointF &from, const QPointF &to)
{
    return QTransform::fromTranslate(to.x() - from.x(), to.y() - from.y());
}

QTransform CadTransform::rotation(const QPointF &base, double degrees)
{
    double c = std::cos(degrees * kDeg), s = std::sin(degrees * kDeg);
    const double quarter = degrees / 90;
    // Only finite, whole quarter turns take exact cosines and sines, so 90° maps (1,0) to exactly
    // (0,1).
    if (quarter == std::round(quarter) && std::abs(quarter) < 1e9) {
        // q lands in 0..3 even for negative turns: -90° gives quarter -1 and q 3, so cos is 0 and
        // sin is -1.
        const int q = ((int(std::fmod(quarter, 4.0)) % 4) + 4) % 4;
        const double cs[4] = {1, 0, -1, 0}, sn[4] = {0, 1, 0, -1};
        c = cs[q];
        s = sn[q];
    }
    // The translation base − R·base keeps `base` fixed.
    return QTransform(c, s, -s, c, base.x() - c * base.x() + s * base.y(), base.y() - s * base.x() - c * base.y());
}

QTransform CadTransform::scaling(const QPointF &base, double f)
{
    // `base` stays put; a factor of 0 collapses everything onto it.
    return QTransform(f, 0, 0, f, base.x() * (1 - f), base.y() * (1 - f));
}

QTransform CadTransform::mirroring(const QPointF &a, const QPointF &b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len = std::hypot(dx, dy);
    // The !(len > 0) test also catches NaN.
    if (!(len > 0))
        return QTransform();
    double ux = dx / len, uy = dy / len;
    // For vertical and horizontal lines, the unit vector is set exactly to ±1 and 0.
    if (dx == 0)
        ux = 0, uy = dy > 0 ? 1 : -1;
    if (dy == 0)
        uy = 0, ux = dx > 0 ? 1 : -1;
    // The matrix is 2uuᵀ − I, and the translation keeps `a` fixed; e.g. a vertical line gives m11
    // -1 and m22 1, so x maps to 2·a.x − x.
    const double m11 = 2 * ux * ux - 1, m12 = 2 * ux * uy, m22 = 2 * uy * uy - 1;
    return QTransform(m11, m12, m12, m22, a.x() - m11 * a.x() - m12 * a.y(), a.y() - m12 * a.x() - m22 * a.y());
}

} // namespace lumora::media::cad
