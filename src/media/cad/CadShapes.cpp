/*
 * Builds new entities from the points a drawing command collects, each in the layout the selection
 * code reads. Bit 1 of flags marks a closed polyline. Hatch arc edges are type 2 with clockwise
 * angles negated. Pictures carry per-pixel side vectors. All go through make, which sets only kind
 * and points. Circles and arcs through three points give nothing when the points lie on one line
 * or coincide.
 */
#include "media/cad/CadShapes.h"

#include "media/cad/CadGeometry.h"

#include <cmath>
#include <numbers>

namespace lumora::media::cad {

namespace {

constexpr double kDeg = std::numbers::pi / 180;

CadEntity make(CadKind kind, QVector<CadVertex> points)
{
    CadEntity e;
    e.kind = kind;
    e.points = std::move(points);
    return e;
}

CadVertex vertex(const QPointF &p) { return CadVertex{p.x(), p.y(), 0}; }

// Converts radians to degrees in [0, 360): −π/2 gives −90, raised to 270.
double degrees360(double radians)
{
    double d = std::fmod(radians / kDeg, 360.0);
    return d < 0 ? d + 360 : d;
}

// The centre of the circle through three points, relative to `a`; none when they are on one line.
std::optional<QPointF> centreOffset(const QPointF &a, const QPointF &b, const QPointF &c)
{
    // Finds the circumcentre relative to a. d is twice the cross product of the edges from a, zero
    // when the points line up, and the collinearity test scales with their spread squared so it
    // holds at any unit. Example: a (0, 0), b (2, 0), c (0, 2) give d 8, p2 = q2 = 4 and offset
    // (1, 1).
    const QPointF p = b - a, q = c - a;
    const double d = 2 * (p.x() * q.y() - p.y() * q.x());
    const double scale = std::max({std::abs(p.x()), std::abs(p.y()), std::abs(q.x()), std::abs(q.y())});
    if (scale == 0 || std::abs(d) <= 1e-12 * scale * scale)
        return std::nullopt;
    const double p2 = p.x() * p.x() + p.y() * p.y(), q2 = q.x() * q.x() + q.y() * q.y();
    return QPointF((q.y() * p2 - p.y() * q2) / d, (p.x() * q2 - q.x() * p2) / d);
}

CadEntity polygonAt(const QPointF &centre, double radius, double firstAngle, int sides)
{
    // Vertices are spaced evenly counter-clockwise from firstAngle on a circle of the given
    // radius.
    sides = std::clamp(sides, 3, 1024);
    QVector<CadVertex> v;
    for (int k = 0; k < sides; ++k) {
        const double a = firstAngle + 2 * std::numbers::pi * k / sides;
        v.append(CadVertex{centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a), 0});
    }
    return CadShapes::polyline(v, true);
}

} // namespace

CadEntity CadShapes::point(const QPointF &p) { return make(CadKind::Point, {vertex(p)}); }

CadEntity CadShapes::line(const QPointF &a, const QPointF &b)
{
    return make(CadKind::Line, {vertex(a), vertex(b)});
}

CadEntity CadShapes::polyline(const QVector<CadVertex> &vertices, bool closed, double width)
{
    CadEntity e = make(CadKind::Polyline, vertices);
    e.flags = closed ? 1 : 0;
    e.width = width;
    return e;
}

CadEntity CadShapes::rectangle(const QPointF &a, const QPointF &b)
{
    // Corners run a, (b.x, a.y), b, (a.x, b.y), so the ring goes round rather than across.
    return polyline({vertex(a), {b.x(), a.y(), 0}, vertex(b), {a.x(), b.y(), 0}}, true);
}

CadEntity CadShapes::polygon(const QPointF &centre, const QPointF &at, int sides, bool inscribed)
{
    sides = std::clamp(sides, 3, 1024);
    const QPointF d = at - centre;
    double radius = std::hypot(d.x(), d.y());
    double first = std::atan2(d.y(), d.x());
    // For a circumscribed polygon, `at` is an edge midpoint. The vertex radius is that distance
    // over cos(π/n), and the first vertex sits π/n further round. Example: a hexagon with midpoint
    // distance 1 gets radius 1/cos 30° ≈ 1.155.
    if (!inscribed) {
        radius /= std::cos(std::numbers::pi / sides);
        first += std::numbers::pi / sides;
    }
    return polygonAt(centre, radius, first, sides);
}

CadEntity CadShapes::polygon(const QPointF &centre, double radius, int sides, bool inscribed)
{
    sides = std::clamp(sides, 3, 1024);
    if (!inscribed)
        radius /= std::cos(std::numbers::pi / sides);
    // Vertices at −π/2 ± π/n are symmetric about straight down, so the bottom edge lies level; a
    // square starts at −45°.
    return polygonAt(centre, radius, -std::numbers::pi / 2 + std::numbers::pi / sides, sides);
}

CadEntity CadShapes::circle(const QPointF &centre, double radius)
{
    CadEntity e = make(CadKind::Circle, {vertex(centre)});
    e.radius = radius;
    return e;
}

std::optional<CadEntity> CadShapes::circle(const QPointF &a, const QPointF &b, const QPointF &c)
{
    const std::optional<QPointF> o = centreOffset(a, b, c);
    if (!o)
        return std::nullopt;
    // The radius is the distance from a to the centre.
    return circle(a + *o, std::hypot(o->x(), o->y()));
}

std::optional<CadEntity> CadShapes::arc(const QPointF &start, const QPointF &through, const QPointF &end)
{
    const std::optional<QPointF> o = centreOffset(start, through, end);
    if (!o)
        return std::nullopt;
    CadEntity e = make(CadKind::Arc, {vertex(start + *o)});
    e.radius = std::hypot(o->x(), o->y());
    // Angles from the centre, worked relative to the start point.
    const QPointF s = -*o, t = end - start - *o;
    double a1 = degrees360(std::atan2(s.y(), s.x())), a2 = degrees360(std::atan2(t.y(), t.x()));
    const QPointF u = through - start, v = end - through;
    // A negative cross product of the two turns means the points run clockwise. Swapping the
    // angles makes the counter-clockwise arc from a1 to a2 still pass through `through`.
    if (u.x() * v.y() - u.y() * v.x() < 0)  // clockwise through the three: the arc runs end to start
        std::swap(a1, a2);
    e.angle1 = a1;
    e.angle2 = a2;
    return e;
}

CadEntity CadShapes::text(const QPointF &at, double height, double rotation, const QString &content,
                          const QString &style)
{
    // Both points are set to `at`.
    CadEntity e = make(CadKind::Text, {vertex(at), vertex(at)});
    e.height = height;
    e.rotation = rotation;
    e.text = content;
    e.style = style;
    return e;
}

QStringList CadShapes::hatchPatterns()
{
    return {QStringLiteral("SOLID"), QStringLiteral("ANSI31"), QStringLiteral("LINE"),
            QStringLiteral("NET"), QStringLiteral("CROSS"), QStringLiteral("ANSI37"),
            QStringLiteral("BRICK")};
}

std::optional<CadEntity> CadShapes::hatch(const CadEntity &boundary, const QString &pattern,
                                          double scale, double angle)
{
    CadHatchLoop loop;
    // A circle becomes one full arc edge of type 2, from 0 to 360 degrees.
    if (boundary.kind == CadKind::Circle && !boundary.points.isEmpty() && boundary.radius > 0) {
        CadHatchEdge edge;
        edge.type = 2;
        edge.cx = boundary.points[0].x;
        edge.cy = boundary.points[0].y;
        edge.radius = boundary.radius;
        edge.angle1 = 0;
        edge.angle2 = 360;
        loop.edges.append(edge);
    } else if (boundary.kind == CadKind::Polyline && (boundary.flags & 1) && boundary.points.size() >= 2) {
        const QVector<CadVertex> &v = boundary.points;
        for (qsizetype i = 0; i < v.size(); ++i) {
            const CadVertex &a = v[i], &b = v[(i + 1) % v.size()];
            CadHatchEdge edge;
            if (a.bulge == 0) {
                // Zero-length straight edges are dropped.
                if (a.x == b.x && a.y == b.y)
                    continue;
                edge.x1 = a.x, edge.y1 = a.y, edge.x2 = b.x, edge.y2 = b.y;
            } else {
                const CadArcShape s = CadGeometry::arcOfBulge(a, b);
                edge.type = 2;
                edge.cx = s.cx, edge.cy = s.cy, edge.radius = s.radius;
                // A positive bulge runs counter-clockwise.
                edge.ccw = a.bulge > 0;
                // A clockwise edge keeps its angles measured clockwise, from a to b.
                edge.angle1 = edge.ccw ? s.startDegrees : -s.endDegrees;
                edge.angle2 = edge.ccw ? s.endDegrees : -s.startDegrees;
            }
            loop.edges.append(edge);
        }
    } else {
        return std::nullopt;
    }
    // A boundary whose edges were all dropped leaves no loop to fill.
    if (loop.edges.isEmpty())
        return std::nullopt;
    CadEntity e = make(CadKind::Hatch, {});
    e.loops = {loop};
    e.name = pattern.toUpper();
    // The pattern name is matched upper-cased; a solid fill ignores scale and angle.
    e.solidFill = e.name == QLatin1String("SOLID");
    e.patternScale = e.solidFill ? 1 : scale;
    e.patternAngle = e.solidFill ? 0 : angle;
    return e;
}

CadEntity CadShapes::linearDimension(const QPointF &p1, const QPointF &p2, const QPointF &location)
{
    const double left = std::min(p1.x(), p2.x()), right = std::max(p1.x(), p2.x());
    const double low = std::min(p1.y(), p2.y()), high = std::max(p1.y(), p2.y());
    bool level;
    // A location between the points' x values gives a level dimension measuring along x; between
    // their y values, a plumb one. Beyond both, the direction in which the points lie further
    // apart wins. Example: p1 (0, 0), p2 (10, 2), location (20, 8) fall in neither case, and 10 ≥
    // 2 makes it level, with definition point (10, 8) and text at (5, 8).
    if (location.x() > left && location.x() < right)
        level = true;
    else if (location.y() > low && location.y() < high)
        level = false;
    else
        level = right - left >= high - low;
    CadEntity e = make(CadKind::Dimension, {});
    e.flags = 0;
    e.rotation = level ? 0 : 90;
    // The dimension line runs through the location; the definition point lies on it level with
    // (or plumb below) the second point, the text sits in the middle.
    const CadVertex def = level ? CadVertex{p2.x(), location.y(), 0} : CadVertex{location.x(), p2.y(), 0};
    const CadVertex mid = level ? CadVertex{(p1.x() + p2.x()) / 2, location.y(), 0}
                                : CadVertex{location.x(), (p1.y() + p2.y()) / 2, 0};
    e.points = {def, mid, vertex(p1), vertex(p2)};
    e.style = QStringLiteral("Standard");
    return e;
}

CadEntity CadShapes::alignedDimension(const QPointF &p1, const QPointF &p2, const QPointF &location)
{
    CadEntity e = make(CadKind::Dimension, {});
    e.flags = 1;
    const QPointF d = p2 - p1;
    const double len = std::hypot(d.x(), d.y());
    QPointF offset;
    // A zero-length span leaves the offset zero.
    if (len > 0) {
        // n is the unit normal of p1→p2. Projecting location − p1 onto it gives how far the
        // dimension line sits off the measured line. Example: p1 (0, 0), p2 (4, 0), location (1,
        // 3) give offset (0, 3), definition point (4, 3) and text at (2, 3).
        const QPointF n(-d.y() / len, d.x() / len);
        const QPointF l = location - p1;
        offset = n * (l.x() * n.x() + l.y() * n.y());
    }
    const QPointF def = p2 + offset, mid = (p1 + p2) / 2 + offset;
    e.points = {vertex(def), vertex(mid), vertex(p1), vertex(p2)};
    e.style = QStringLiteral("Standard");
    return e;
}

CadEntity CadShapes::insert(const QString &block, const QPointF &at, double scale, double rotation)
{
    CadEntity e = make(CadKind::Insert, {vertex(at)});
    e.name = block;
    // One scale serves both axes.
    e.scaleX = e.scaleY = scale;
    e.rotation = rotation;
    return e;
}

CadEntity CadShapes::image(const QString &file, const QPointF &at, int widthPx, int heightPx, double scale)
{
    // Each side vector is one pixel long, scale drawing units. CadShape multiplies them by the
    // pixel counts, so 200 × 100 pixels at scale 0.5 make a 100 × 50 frame.
    CadEntity e = make(CadKind::Image, {vertex(at), {scale, 0, 0}, {0, scale, 0}});
    e.width = widthPx;
    e.height = heightPx;
    e.name = file;
    return e;
}

} // namespace lumora::media::cad
