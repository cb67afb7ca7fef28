#pragma once

#include "media/cad/CadEntity.h"

#include <QPointF>

#include <optional>

namespace lumora::media::cad {

// The parallel copy of a line, arc, circle or polyline (bulges included) at a distance, on the
// side of a given point. A polyline's offset segments are joined where they meet, so corners
// stay sharp and arcs keep their centres. Nothing comes back for other kinds, a distance that is
// not positive and finite, or an arc or circle that would shrink to nothing.
class CadOffset
{
public:
    static std::optional<CadEntity> offset(const CadEntity &e, double distance, const QPointF &side);
};

} // namespace lumora::media::cad
