/*
 * Builds the parallel copy of a line, arc, circle or polyline at a given distance on the side of a
 * given point. A polyline is cut into pieces (straight segments, or bulge arcs with their centre
 * and radius). The side is read from the piece nearest the point, and every piece is shifted by
 * that same signed distance. Each piece is then trimmed or extended to where its carrier line or
 * circle meets the next one, and vertices are rebuilt with bulges taken from the new end points.
 */
#include "media/cad/CadOffset.h"

#include "media/cad/CadGeometry.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace lumora::media::cad {

namespace {

constexpr double kPi = std::numbers::pi;

// One piece of a polyline: a straight segment, or an arc about a centre (bulge != 0).
struct Piece
{
    QPointF a, b;
    double bulge = 0;
    QPointF centre;
    double radius = 0;
};

double cross(const QPointF &u, const QPointF &v) { return u.x() * v.y() - u.y() * v.x(); }

// Which side of the piece the point lies on: +1 left of the direction of travel, -1 right.
double sideOf(const Piece &p, const QPointF &q)
{
    // For a segment, the sign of the cross product of its direction and the point picks the side;
    // a point on the line counts as left.
    if (p.bulge == 0)
        return cross(p.b - p.a, q - p.a) >= 0 ? 1 : -1;
    // A bulge above zero is counter-clockwise with its centre on the left, so a point outside the
    // circle lies to the right.
    const bool outside = std::hypot(q.x() - p.centre.x(), q.y() - p.centre.y()) > p.radius;
    // Counter-clockwise arcs have their centre on the left.
    return (p.bulge > 0) == outside ? -1 : 1;
}

double pieceDistance(const Piece &p, const QPointF &q)
{
    if (p.bulge == 0) {
        const QPointF d = p.b - p.a;
        const double len2 = QPointF::dotProduct(d, d);
        // Clamping u to [0, 1] measures to the segment rather than its infinite line; a
        // zero-length segment measures to its start.
        const double u = len2 > 0 ? std::clamp(QPointF::dotProduct(q - p.a, d) / len2, 0.0, 1.0) : 0;
        const QPointF f = p.a + d * u;
        return std::hypot(q.x() - f.x(), q.y() - f.y());
    }
    // Measures to the whole circle, ignoring where the arc's sweep ends.
    return std::abs(std::hypot(q.x() - p.centre.x(), q.y() - p.centre.y()) - p.radius);
}

// Moves a piece `d` to its left (negative: right).
bool shift(Piece &p, double d)
{
    if (p.bulge == 0) {
        const QPointF dir = p.b - p.a;
        const double len = std::hypot(dir.x(), dir.y());
        // The left normal (-dy, dx), scaled to length d.
        const QPointF n(-dir.y() / len * d, dir.x() / len * d);
        p.a += n;
        p.b += n;
        return true;
    }
    // Moving left shrinks a counter-clockwise arc and grows a clockwise one: radius 10, bulge
    // above zero, d = 3 gives r = 7.
    const double r = p.bulge > 0 ? p.radius - d : p.radius + d;
    // Fails when the radius would reach zero or less, within a relative tolerance; the negated
    // test also rejects NaN.
    if (!(r > 1e-12 * std::max(1.0, p.radius)))
        return false;
    // Scales the end points radially about the unchanged centre, so the swept angle stays the
    // same.
    auto moved = [&](const QPointF &q) { return p.centre + (q - p.centre) * (r / p.radius); };
    p.a = moved(p.a);
    p.b = moved(p.b);
    p.radius = r;
    return true;
}

// Intersections of the line or circle carrying `p` with that of `q`.
QVector<QPointF> meet(const Piece &p, const Piece &q)
{
    QVector<QPointF> out;
    if (p.bulge == 0 && q.bulge == 0) {
        const QPointF r = p.b - p.a, s = q.b - q.a;
        const double den = cross(r, s);
        // Parallel or nearly parallel lines, judged relative to both lengths, yield no point.
        if (std::abs(den) > 1e-12 * std::hypot(r.x(), r.y()) * std::hypot(s.x(), s.y()))
            out.append(p.a + r * (cross(q.a - p.a, s) / den));
        return out;
    }
    if (p.bulge == 0 || q.bulge == 0) {
        const Piece &line = p.bulge == 0 ? p : q;
        const Piece &arc = p.bulge == 0 ? q : p;
        const QPointF d = line.b - line.a, f = line.a - arc.centre;
        const double a = QPointF::dotProduct(d, d), b = 2 * QPointF::dotProduct(f, d),
                     c = QPointF::dotProduct(f, f) - arc.radius * arc.radius;
        const double disc = b * b - 4 * a * c;
        if (a > 0 && disc >= 0) {
            const double root = std::sqrt(disc);
            // Both roots of |f + t·d|² = r² are kept, and t is unbounded, so the points may lie on
            // the line's extension.
            out.append(line.a + d * ((-b - root) / (2 * a)));
            out.append(line.a + d * ((-b + root) / (2 * a)));
        }
        return out;
    }
    const QPointF d = q.centre - p.centre;
    const double dist = std::hypot(d.x(), d.y());
    // Coincident centres, circles too far apart, or one circle inside the other give no point.
    if (dist == 0 || dist > p.radius + q.radius || dist < std::abs(p.radius - q.radius))
        return out;
    // Distance from p's centre to the chord, along the line of centres: radii 5 and 5 at distance
    // 6 give along = 3 and h = 4.
    const double along = (p.radius * p.radius - q.radius * q.radius + dist * dist) / (2 * dist);
    const double h = std::sqrt(std::max(0.0, p.radius * p.radius - along * along));
    const QPointF m = p.centre + d * (along / dist);
    const QPointF n(-d.y() / dist * h, d.x() / dist * h);
    out << m + n << m - n;
    return out;
}

// Returns the fallback when the candidate list is empty.
QPointF nearest(const QVector<QPointF> &candidates, const QPointF &to, const QPointF &fallback)
{
    QPointF best = fallback;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const QPointF &c : candidates) {
        const double d = std::hypot(c.x() - to.x(), c.y() - to.y());
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

double bulgeOf(const Piece &p)
{
    // Same centre and turning direction; the included angle from the new end points.
    double a1 = std::atan2(p.a.y() - p.centre.y(), p.a.x() - p.centre.x());
    double a2 = std::atan2(p.b.y() - p.centre.y(), p.b.x() - p.centre.x());
    // The sweep follows the arc's turning direction and is normalised into (0, 2π].
    double sweep = p.bulge > 0 ? a2 - a1 : a1 - a2;
    while (sweep <= 0)
        sweep += 2 * kPi;
    while (sweep > 2 * kPi)
        sweep -= 2 * kPi;
    // The bulge is tan(sweep/4); a quarter circle gives tan(π/8), about 0.414.
    const double b = std::tan(sweep / 4);
    return p.bulge > 0 ? b : -b;
}

std::optional<CadEntity> offsetPolyline(const CadEntity &e, double distance, const QPointF &side)
{
    // Bit 1 of the flags marks a closed polyline, which adds the piece from the last vertex back
    // to the first.
    const bool closed = e.flags & 1;
    QVector<Piece> pieces;
    const qsizetype n = e.points.size();
    for (qsizetype i = 0; i < (closed ? n : n - 1); ++i) {
        const CadVertex &a = e.points[i], &b = e.points[(i + 1) % n];
        // Zero-length pieces are dropped, so shift never divides by a zero length.
        if (a.x == b.x && a.y == b.y)
            continue;
        // The bulge stored on a start vertex shapes the piece running to the next vertex.
        Piece p{QPointF(a.x, a.y), QPointF(b.x, b.y), a.bulge, {}, 0};
        if (a.bulge != 0) {
            const CadArcShape arc = CadGeometry::arcOfBulge(a, b);
            p.centre = QPointF(arc.cx, arc.cy);
            p.radius = arc.radius;
        }
        pieces.append(p);
    }
    if (pieces.isEmpty())
        return std::nullopt;
    // The side is taken from the piece nearest the point.
    qsizetype near = 0;
    for (qsizetype i = 1; i < pieces.size(); ++i)
        if (pieceDistance(pieces[i], side) < pieceDistance(pieces[near], side))
            near = i;
    // One sign, taken from the nearest piece, is applied to every piece, so they all move to the
    // same side relative to the direction of travel.
    const double d = distance * sideOf(pieces[near], side);
    for (Piece &p : pieces)
        if (!shift(p, d))
            return std::nullopt;
    // Join each piece to the next where their carriers meet, nearest the shifted corner.
    const qsizetype m = pieces.size();
    for (qsizetype i = 0; i < (closed ? m : m - 1); ++i) {
        Piece &p = pieces[i];
        Piece &q = pieces[(i + 1) % m];
        // Pieces that already touch, such as tangent joins, only have their shared end made
        // identical.
        if (std::hypot(p.b.x() - q.a.x(), p.b.y() - q.a.y()) <= 1e-12 * std::max(1.0, std::abs(d))) {
            q.a = p.b;
            continue;
        }
        // Two carriers can meet twice; the point nearest the middle of the gap wins, and with no
        // meeting point both ends move to that middle.
        const QPointF corner = (p.b + q.a) / 2;
        const QPointF joint = nearest(meet(p, q), corner, corner);
        p.b = joint;
        q.a = joint;
    }
    // Copying e keeps every field except the points, which are rebuilt.
    CadEntity out = e;
    out.points.clear();
    for (const Piece &p : pieces)
        out.points.append(CadVertex{p.a.x(), p.a.y(), p.bulge == 0 ? 0 : bulgeOf(p)});
    // An open polyline gets a final end vertex with zero bulge; a closed one loops back to its
    // first vertex.
    if (!closed) {
        CadVertex last{pieces.last().b.x(), pieces.last().b.y(), 0};
        out.points.append(last);
    }
    return out;
}

} // namespace

std::optional<CadEntity> CadOffset::offset(const CadEntity &e, double distance, const QPointF &side)
{
    // Rejects a distance that is zero, negative, NaN or infinite.
    if (!(distance > 0) || !std::isfinite(distance) || e.points.isEmpty())
        return std::nullopt;
    switch (e.kind) {
    case CadKind::Line: {
        if (e.points.size() < 2)
            return std::nullopt;
        Piece p{QPointF(e.points[0].x, e.points[0].y), QPointF(e.points[1].x, e.points[1].y), 0, {}, 0};
        if (p.a == p.b)
            return std::nullopt;
        shift(p, distance * sideOf(p, side));
        CadEntity out = e;
        out.points = {CadVertex{p.a.x(), p.a.y(), 0}, CadVertex{p.b.x(), p.b.y(), 0}};
        return out;
    }
    case CadKind::Arc:
    case CadKind::Circle: {
        // The first point is the centre: a side point outside grows the radius, one inside shrinks
        // it. Radius 10 with d = 3 inside gives 7, and with d = 12 gives -2, which is rejected.
        const bool outside = std::hypot(side.x() - e.points[0].x, side.y() - e.points[0].y) > e.radius;
        const double r = outside ? e.radius + distance : e.radius - distance;
        if (!(r > 0))
            return std::nullopt;
        CadEntity out = e;
        out.radius = r;
        return out;
    }
    case CadKind::Polyline:
        return offsetPolyline(e, distance, side);
    default:
        return std::nullopt;
    }
}

} // namespace lumora::media::cad
