#pragma once

#include "media/cad/CadEntity.h"

#include <QPointF>
#include <QTransform>

namespace lumora::media::cad {

// Moves, rotates, scales and mirrors entities. Every field of an entity follows: points, radii,
// angles, bulges (reversed by a mirror), text heights, insert scales and array spacings, hatch
// loops, picture vectors. A mirrored text keeps reading left to right: its box lands where the
// mirrored box would be, but its glyphs are not mirrored, as CAD programs do by default. Under a
// transform that is not conformal (an unevenly scaled insert being exploded) circles and arcs
// become polylines through 72 points a turn, so do the arc segments of polylines, and texts
// take the mean scale.
class CadTransform
{
public:
    static CadEntity apply(const CadEntity &e, const QTransform &t);

    static QTransform moving(const QPointF &from, const QPointF &to);
    // About `base`, counter-clockwise; quarter turns are exact.
    static QTransform rotation(const QPointF &base, double degrees);
    static QTransform scaling(const QPointF &base, double factor);
    // The reflection in the line through a and b (identity when they coincide).
    static QTransform mirroring(const QPointF &a, const QPointF &b);
};

} // namespace lumora::media::cad
