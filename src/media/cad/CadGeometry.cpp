/*
 * Computes the arc that a bulged polyline segment describes, and makes the styled empty entities
 * from which broken-up entities are built.
 */
#include "media/cad/CadGeometry.h"

#include <cmath>
#include <numbers>

namespace lumora::media::cad {

CadArcShape CadGeometry::arcOfBulge(const CadVertex &a, const CadVertex &b)
{
    CadArcShape s;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double chord = std::hypot(dx, dy);
    // A zero-length chord or a straight segment gives an all-zero shape instead of dividing by
    // zero.
    if (chord == 0 || a.bulge == 0)
        return s;
    // Example: a=(0,0), b=(2,0) with bulge 1 give theta = π and radius |2 / (2 sin(π/2))| = 1; d
    // is nearly 0, so the centre is about (1,0), with start 180 and end 0 degrees.
    const double theta = 4 * std::atan(a.bulge);  // included angle, signed
    s.radius = std::abs(chord / (2 * std::sin(theta / 2)));
    // Signed distance from the chord's middle to the centre, left of a->b when positive.
    const double d = chord / (2 * std::tan(theta / 2));
    s.cx = (a.x + b.x) / 2 - dy / chord * d;
    s.cy = (a.y + b.y) / 2 + dx / chord * d;
    const double toDeg = 180 / std::numbers::pi;
    double start = std::atan2(a.y - s.cy, a.x - s.cx) * toDeg;
    double end = std::atan2(b.y - s.cy, b.x - s.cx) * toDeg;
    // Swapping for a negative bulge keeps the arc counter-clockwise from start to end.
    if (a.bulge < 0)
        std::swap(start, end);
    s.startDegrees = start;
    s.endDegrees = end;
    return s;
}

CadEntity CadGeometry::styledLike(const CadEntity &from, CadKind kind)
{
    CadEntity e;
    e.kind = kind;
    e.layer = from.layer;
    e.color = from.color;
    e.linetype = from.linetype;
    e.lineweight = from.lineweight;
    return e;
}

} // namespace lumora::media::cad
