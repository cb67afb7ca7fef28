/*
 * Builds the geometry selection needs from one entity: straight segments, exact circular arcs and
 * closed rings, all mapped through a transform as they are added. Arcs stay exact under rotation,
 * uniform scale and mirroring, where centre, radius and start angle are recomputed; under any
 * other transform they are sampled into segments. Dimensions merge the shapes of their parts.
 * outlineDistance, areaContains, within, touches and extent then answer queries over all three
 * collections together, with a wide polyline's half width subtracted from distances.
 */
#include "media/cad/CadShape.h"

#include "media/cad/CadDimensionParts.h"
#include "media/cad/CadGeometry.h"
#include "media/cad/CadTextBox.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace lumora::media::cad {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;

// An angle span in degrees as a counter-clockwise sweep in (0, 360].
double sweepDegrees(double from, double to)
{
    double s = std::fmod(to - from, 360.0);
    if (!(s > 0))
        s += 360;
    return s;
}

// Reduces the angle's offset from the start into [0, 2π). The 1e-12 slack at both ends keeps the
// exact start and end inside despite rounding.
bool inSweep(const CadShape::Arc &a, double angle)
{
    double d = std::fmod(angle - a.start, 2 * kPi);
    if (d < 0)
        d += 2 * kPi;
    return d <= a.sweep + 1e-12 || d >= 2 * kPi - 1e-12;
}

QPointF arcPoint(const CadShape::Arc &a, double angle)
{
    return QPointF(a.cx + a.r * std::cos(angle), a.cy + a.r * std::sin(angle));
}

// Projects p onto the line, clamps the parameter to the segment and measures to that point. A
// zero-length segment measures to its single point.
double segmentDistance(const QLineF &s, const QPointF &p)
{
    const double dx = s.dx(), dy = s.dy();
    const double len2 = dx * dx + dy * dy;
    double u = len2 > 0 ? ((p.x() - s.x1()) * dx + (p.y() - s.y1()) * dy) / len2 : 0;
    u = std::clamp(u, 0.0, 1.0);
    return std::hypot(p.x() - (s.x1() + u * dx), p.y() - (s.y1() + u * dy));
}

bool inRect(const QRectF &r, const QPointF &p)
{
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

// Liang-Barsky: whether any part of the segment lies in the rectangle.
bool segmentTouches(const QLineF &s, const QRectF &r)
{
    // Each (p, q) pair is one rectangle side. A segment parallel to a side and outside it is
    // turned away; otherwise the entry and exit parameters t0 and t1 are clipped from [0, 1], and
    // an empty interval means a miss. Edges count as inside.
    double t0 = 0, t1 = 1;
    const double dx = s.dx(), dy = s.dy();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {s.x1() - r.left(), r.right() - s.x1(), s.y1() - r.top(), r.bottom() - s.y1()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
        } else {
            const double t = q[i] / p[i];
            if (p[i] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            if (t0 > t1)
                return false;
        }
    }
    return true;
}

bool arcCrossesSegment(const CadShape::Arc &a, const QLineF &s)
{
    // Solves |f + t·d|² = r² for t. Roots in [0, 1] are where the segment meets the full circle,
    // and only those within the arc's sweep count. A zero-length segment or no real root gives
    // false; a tangent root counts.
    const double dx = s.dx(), dy = s.dy();
    const double fx = s.x1() - a.cx, fy = s.y1() - a.cy;
    const double qa = dx * dx + dy * dy, qb = 2 * (fx * dx + fy * dy), qc = fx * fx + fy * fy - a.r * a.r;
    const double disc = qb * qb - 4 * qa * qc;
    if (qa == 0 || disc < 0)
        return false;
    const double root = std::sqrt(disc);
    for (const double t : {(-qb - root) / (2 * qa), (-qb + root) / (2 * qa)}) {
        if (t < 0 || t > 1)
            continue;
        if (inSweep(a, std::atan2(fy + t * dy, fx + t * dx)))
            return true;
    }
    return false;
}

void grow(QRectF &box, bool &any, const QPointF &p)
{
    // Non-finite points are skipped; the first finite point starts a zero-size box.
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        return;
    if (!any) {
        box = QRectF(p, QSizeF(0, 0));
        any = true;
        return;
    }
    box.setLeft(std::min(box.left(), p.x()));
    box.setRight(std::max(box.right(), p.x()));
    box.setTop(std::min(box.top(), p.y()));
    box.setBottom(std::max(box.bottom(), p.y()));
}

} // namespace

bool CadShape::isConformal(const QTransform &t)
{
    if (t.type() >= QTransform::TxProject)
        return false;
    // A rotation with uniform scale has m11 = m22 and m12 = −m21; a mirrored one has m11 = −m22
    // and m12 = m21. eps scales with the largest coefficient, so the test holds at any unit, and
    // translation does not matter. Example: 90° with scale 2 gives m11 = m22 = 0, m12 = 2, m21 =
    // −2, which passes; scale (2, 1) fails both tests.
    const double scale = std::max({std::abs(t.m11()), std::abs(t.m12()), std::abs(t.m21()), std::abs(t.m22())});
    const double eps = 1e-9 * std::max(scale, 1e-300);
    const bool rotation = std::abs(t.m11() - t.m22()) <= eps && std::abs(t.m12() + t.m21()) <= eps;
    const bool reflection = std::abs(t.m11() + t.m22()) <= eps && std::abs(t.m12() - t.m21()) <= eps;
    return rotation || reflection;
}

void CadShape::addArc(double cx, double cy, double r, double startRad, double sweepRad, const QTransform &t)
{
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !std::isfinite(startRad))
        return;
    if (t.isIdentity()) {
        arcs.append(Arc{cx, cy, std::abs(r), startRad, sweepRad});
        return;
    }
    if (isConformal(t)) {
        const QPointF c = t.map(QPointF(cx, cy));
        // For a conformal transform, sqrt|det| is its uniform scale factor.
        const double s = std::sqrt(std::abs(t.determinant()));
        // A mirror reverses orientation, so the old end becomes the new counter-clockwise start
        // while the sweep keeps its size.
        const double from = t.determinant() < 0 ? startRad + sweepRad : startRad;
        // The new start angle is read back by mapping a unit step from the centre in the old start
        // direction.
        const QPointF dir = t.map(QPointF(cx + std::cos(from), cy + std::sin(from))) - c;
        arcs.append(Arc{c.x(), c.y(), std::abs(r) * s, std::atan2(dir.y(), dir.x()), sweepRad});
        return;
    }
    // Any other transform gets the arc sampled into segments, 72 per full turn and at least 4; a
    // quarter arc gives 18.
    const int steps = std::clamp(int(std::ceil(sweepRad / (2 * kPi) * 72)), 4, 72);
    QPointF last = t.map(QPointF(cx + r * std::cos(startRad), cy + r * std::sin(startRad)));
    for (int k = 1; k <= steps; ++k) {
        const double u = startRad + sweepRad * k / steps;
        const QPointF p = t.map(QPointF(cx + r * std::cos(u), cy + r * std::sin(u)));
        segments.append(QLineF(last, p));
        last = p;
    }
}

void CadShape::addPolyline(const QVector<CadVertex> &points, bool closed, const QTransform &t)
{
    const qsizetype n = points.size();
    // A lone point becomes a zero-length segment, so it still has a distance and an extent.
    if (n == 1)
        segments.append(QLineF(t.map(QPointF(points[0].x, points[0].y)), t.map(QPointF(points[0].x, points[0].y))));
    // An open run of n points has n − 1 edges and a closed one n, the last wrapping to point 0. No
    // points gives no edges.
    const qsizetype count = closed ? n : n - 1;
    for (qsizetype i = 0; i < count; ++i) {
        const CadVertex &a = points[i];
        const CadVertex &b = points[(i + 1) % n];
        // A bulge on a zero-length edge is passed over and the edge kept straight.
        if (a.bulge != 0 && (a.x != b.x || a.y != b.y)) {
            const CadArcShape arc = CadGeometry::arcOfBulge(a, b);
            addArc(arc.cx, arc.cy, arc.radius, arc.startDegrees * kDeg,
                   sweepDegrees(arc.startDegrees, arc.endDegrees) * kDeg, t);
        } else {
            segments.append(QLineF(t.map(QPointF(a.x, a.y)), t.map(QPointF(b.x, b.y))));
        }
    }
}

void CadShape::addRing(const QPolygonF &ring, const QTransform &t)
{
    if (ring.isEmpty())
        return;
    rings.append(t.isIdentity() ? ring : t.map(ring));
}

CadShape CadShape::of(const CadEntity &e, const QTransform &t)
{
    CadShape s;
    const auto &pts = e.points;
    switch (e.kind) {
    case CadKind::Point:
        if (!pts.isEmpty())
            s.addPolyline({pts[0]}, false, t);
        break;
    case CadKind::Line:
    case CadKind::Leader:
    case CadKind::Spline: {
        // Bulges are cleared, so these kinds are traced as straight runs through their points.
        QVector<CadVertex> plain = pts;
        for (CadVertex &v : plain)
            v.bulge = 0;
        s.addPolyline(plain, false, t);
        break;
    }
    case CadKind::Polyline:
        // Bit 1 of flags marks a closed polyline.
        s.addPolyline(pts, e.flags & 1, t);
        // The width is scaled by the transform's linear scale; a non-finite width counts as none.
        s.halfWidth = std::isfinite(e.width) ? std::abs(e.width) / 2 * std::sqrt(std::abs(t.determinant())) : 0;
        break;
    case CadKind::Arc:
        if (!pts.isEmpty())
            s.addArc(pts[0].x, pts[0].y, e.radius, e.angle1 * kDeg, sweepDegrees(e.angle1, e.angle2) * kDeg, t);
        break;
    case CadKind::Circle:
        if (!pts.isEmpty())
            s.addArc(pts[0].x, pts[0].y, e.radius, 0, 2 * kPi, t);
        break;
    case CadKind::Ellipse: {
        if (pts.size() < 2)
            break;
        // pts[0] is the centre and pts[1] the major-axis vector. The minor axis is that vector
        // turned a quarter counter-clockwise and multiplied by e.radius. The parameter angles are
        // used as radians.
        const CadVertex c = pts[0], m = pts[1];
        double a1 = e.angle1, a2 = e.angle2;
        // A range that does not increase is taken as wrapping once round, so equal angles give the
        // full ellipse.
        if (a2 <= a1)
            a2 += 2 * kPi;
        QVector<CadVertex> samples;
        // 73 samples make 72 straight segments whatever the sweep.
        for (int k = 0; k <= 72; ++k) {
            const double u = a1 + (a2 - a1) * k / 72;
            samples.append(CadVertex{c.x + m.x * std::cos(u) - m.y * e.radius * std::sin(u),
                                     c.y + m.y * std::cos(u) + m.x * e.radius * std::sin(u), 0});
        }
        s.addPolyline(samples, false, t);
        break;
    }
    case CadKind::Text:
    case CadKind::MText:
        s.addRing(CadTextBox::outline(e), t);
        s.solidArea = true;
        break;
    case CadKind::Dimension:
        // Each part is built with the same transform, and its segments and rings are merged into
        // this shape.
        for (const CadEntity &part : CadDimensionParts::of(e)) {
            const CadShape ps = of(part, t);
            s.segments += ps.segments;
            s.rings += ps.rings;
            s.solidArea = s.solidArea || ps.solidArea;
        }
        break;
    case CadKind::Hatch:
        for (const CadHatchLoop &loop : e.loops) {
            QPolygonF ring;
            for (const CadHatchEdge &edge : loop.edges) {
                // Edge type 2 is a circular arc; any other edge adds its two endpoints in order.
                if (edge.type != 2) {
                    ring << QPointF(edge.x1, edge.y1) << QPointF(edge.x2, edge.y2);
                    continue;
                }
                const double sweep = sweepDegrees(edge.angle1, edge.angle2) * kDeg;
                // Clockwise edges are stored with negated angles, so negating angle1 back and
                // stepping with direction −1 traces them clockwise.
                const double from = (edge.ccw ? edge.angle1 : -edge.angle1) * kDeg;
                const double dir = edge.ccw ? 1 : -1;
                // 64 steps per full turn, at least 2; steps + 1 points include both ends, e.g. 65
                // for a full circle.
                const int steps = std::clamp(int(std::ceil(sweep / (2 * kPi) * 64)), 2, 64);
                for (int k = 0; k <= steps; ++k) {
                    const double u = from + dir * sweep * k / steps;
                    ring << QPointF(edge.cx + edge.radius * std::cos(u), edge.cy + edge.radius * std::sin(u));
                }
            }
            s.addRing(ring, t);
        }
        break;
    case CadKind::Image:
        if (pts.size() >= 3) {
            // pts[1] and pts[2] are per-pixel steps along the picture's two sides. Multiplying
            // them by its pixel width and height reaches the far corners.
            const QPointF p(pts[0].x, pts[0].y), u(pts[1].x * e.width, pts[1].y * e.width),
                v(pts[2].x * e.height, pts[2].y * e.height);
            s.addRing(QPolygonF{p, p + u, p + u + v, p + v}, t);
        }
        break;
    case CadKind::Solid:
    case CadKind::Trace:
        // Corners are taken 0, 1, 3, 2. For a quadrilateral whose third and fourth corners are
        // stored in zigzag order, this walks round it instead of across it.
        if (pts.size() >= 4)
            s.addRing(QPolygonF{QPointF(pts[0].x, pts[0].y), QPointF(pts[1].x, pts[1].y),
                                QPointF(pts[3].x, pts[3].y), QPointF(pts[2].x, pts[2].y)},
                      t);
        break;
    case CadKind::Insert:
        break;  // through its block, by the selector
    }
    return s;
}

double CadShape::outlineDistance(const QPointF &p) const
{
    // With no geometry the result stays infinite, so no tolerance accepts it.
    double best = std::numeric_limits<double>::infinity();
    for (const QLineF &s : segments)
        best = std::min(best, segmentDistance(s, p));
    for (const Arc &a : arcs) {
        const double d = std::hypot(p.x() - a.cx, p.y() - a.cy);
        // A point whose angle falls in the sweep is |d − r| from the arc. Otherwise, and also for
        // the centre or a zero radius, the nearer endpoint is the closest arc point.
        if (a.r > 0 && d > 0 && inSweep(a, std::atan2(p.y() - a.cy, p.x() - a.cx)))
            best = std::min(best, std::abs(d - a.r));
        else {
            const QPointF s = arcPoint(a, a.start), e = arcPoint(a, a.start + a.sweep);
            best = std::min({best, std::hypot(p.x() - s.x(), p.y() - s.y()), std::hypot(p.x() - e.x(), p.y() - e.y())});
        }
    }
    // Ring edges include the closing edge from the last point back to the first.
    for (const QPolygonF &ring : rings)
        for (qsizetype i = 0; i < ring.size(); ++i)
            best = std::min(best, segmentDistance(QLineF(ring[i], ring[(i + 1) % ring.size()]), p));
    // A wide polyline is reached as soon as the point is within its half width, giving distance 0.
    return std::max(0.0, best - halfWidth);
}

bool CadShape::areaContains(const QPointF &p) const
{
    // One parity is toggled across all rings, so a point inside a ring nested in another is
    // outside: inner rings act as holes.
    bool inside = false;
    for (const QPolygonF &ring : rings) {
        const qsizetype n = ring.size();
        for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
            const QPointF &a = ring[i], &b = ring[j];
            // Counts crossings of a ray running in +x. An edge counts only when it spans p's y,
            // which also skips horizontal edges and the division by zero they would cause.
            if ((a.y() > p.y()) != (b.y() > p.y())
                && p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
                inside = !inside;
        }
    }
    return inside;
}

QRectF CadShape::extent() const
{
    QRectF box;
    bool any = false;
    for (const QLineF &s : segments) {
        grow(box, any, s.p1());
        grow(box, any, s.p2());
    }
    // An arc reaches its extremes at its endpoints and at whichever of 0, π/2, π and 3π/2 lie
    // within its sweep.
    for (const Arc &a : arcs) {
        grow(box, any, arcPoint(a, a.start));
        grow(box, any, arcPoint(a, a.start + a.sweep));
        for (int q = 0; q < 4; ++q)
            if (inSweep(a, q * kPi / 2))
                grow(box, any, arcPoint(a, q * kPi / 2));
    }
    for (const QPolygonF &ring : rings)
        for (const QPointF &p : ring)
            grow(box, any, p);
    // QRectF::isNull holds only when width and height are both 0. Callers treat a null box as
    // nothing, so a lone point gets a tiny size.
    if (any && box.isNull())
        box.setSize(QSizeF(1e-300, 1e-300));  // a single point is still somewhere
    return any ? box : QRectF();
}

bool CadShape::within(const QRectF &r) const
{
    // An empty shape is never within a rectangle.
    if (isEmpty())
        return false;
    const QRectF box = extent();
    if (box.isNull())
        return false;
    return box.left() >= r.left() && box.right() <= r.right() && box.top() >= r.top()
           && box.bottom() <= r.bottom();
}

bool CadShape::touches(const QRectF &r) const
{
    for (const QLineF &s : segments)
        if (segmentTouches(s, r))
            return true;
    const QLineF edges[4] = {QLineF(r.topLeft(), r.topRight()), QLineF(r.topRight(), r.bottomRight()),
                             QLineF(r.bottomRight(), r.bottomLeft()), QLineF(r.bottomLeft(), r.topLeft())};
    for (const Arc &a : arcs) {
        // An arc with an endpoint in r touches it; otherwise it must cross one of the four edges.
        if (inRect(r, arcPoint(a, a.start)) || inRect(r, arcPoint(a, a.start + a.sweep)))
            return true;
        for (const QLineF &edge : edges)
            if (arcCrossesSegment(a, edge))
                return true;
    }
    for (const QPolygonF &ring : rings)
        for (qsizetype i = 0; i < ring.size(); ++i)
            if (segmentTouches(QLineF(ring[i], ring[(i + 1) % ring.size()]), r))
                return true;
    // A rectangle lying wholly inside an area crosses no edge, so its centre decides.
    return !rings.isEmpty() && areaContains(r.center());
}

} // namespace lumora::media::cad
