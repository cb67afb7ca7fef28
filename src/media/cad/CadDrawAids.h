#pragma once

#include <QPointF>

namespace lumora::media::cad {

// The drawing aids that bend a point before it is taken: ortho keeps the new point level with
// or plumb above the last one, grid snap moves it to the nearest grid crossing. Both work in
// doubles on the point's own coordinates, so survey coordinates come out exact multiples of
// the grid spacing.
class CadDrawAids
{
public:
    // `point` moved onto the horizontal or the vertical through `base`, whichever is nearer.
    static QPointF ortho(const QPointF &base, const QPointF &point);

    // The grid crossing nearest `point` for a grid of `spacing` through `origin`; `point` itself
    // when the spacing is not a positive finite number.
    static QPointF gridSnap(const QPointF &point, double spacing, const QPointF &origin = QPointF());
};

} // namespace lumora::media::cad
