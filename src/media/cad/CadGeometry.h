#pragma once

#include "media/cad/CadEntity.h"

namespace lumora::media::cad {

// A circular arc: centre, radius, and start and end angles in degrees, counter-clockwise.
struct CadArcShape
{
    double cx = 0, cy = 0, radius = 0;
    double startDegrees = 0, endDegrees = 0;
};

// Small geometry shared by the reader, the renderer and the bounds.
class CadGeometry
{
public:
    // The arc a polyline segment from `a` to `b` with a's bulge describes (bulge != 0). For a
    // negative bulge (clockwise) the arc is given counter-clockwise from b to a.
    static CadArcShape arcOfBulge(const CadVertex &a, const CadVertex &b);

    // An empty entity of `kind` on the layer of `from`, with its colour, linetype and lineweight:
    // what an entity broken into pieces hands on to them.
    static CadEntity styledLike(const CadEntity &from, CadKind kind);
};

} // namespace lumora::media::cad
