/*
 * Pure helpers that adjust a picked point: ortho keeps the larger offset from the base, and grid
 * snap rounds to whole spacing steps from the origin.
 */
#include "media/cad/CadDrawAids.h"

#include <cmath>

namespace lumora::media::cad {

QPointF CadDrawAids::ortho(const QPointF &base, const QPointF &point)
{
    // Equal offsets go to the horizontal.
    if (std::abs(point.x() - base.x()) >= std::abs(point.y() - base.y()))
        return QPointF(point.x(), base.y());
    return QPointF(base.x(), point.y());
}

QPointF CadDrawAids::gridSnap(const QPointF &point, double spacing, const QPointF &origin)
{
    if (!std::isfinite(spacing) || spacing <= 0)
        return point;
    auto snap = [spacing](double v, double o) {
        const double steps = std::round((v - o) / spacing);
        // An overflowing step count leaves the coordinate unsnapped.
        return std::isfinite(steps) ? o + steps * spacing : v;
    };
    return QPointF(snap(point.x(), origin.x()), snap(point.y(), origin.y()));
}

} // namespace lumora::media::cad
