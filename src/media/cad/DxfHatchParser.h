#pragma once

#include "media/cad/CadEntity.h"
#include "media/cad/DxfPreScan.h"

namespace lumora::media::cad {

// A HATCH entity from its groups: pattern name, solid flag, pattern angle and scale, and the
// boundary loops as line and arc edges. Polyline loops become lines and arcs (bulges); ellipse
// and spline edges, which the drawing does not keep, become chords. At most `maxEdges` edges are
// taken; `cut` says whether more were given. A mirrored extrusion is applied.
class DxfHatchParser
{
public:
    static CadEntity parse(const QVector<DxfGroup> &groups, int maxEdges, bool *cut);
};

} // namespace lumora::media::cad
