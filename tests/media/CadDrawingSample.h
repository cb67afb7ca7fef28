#pragma once

#include "media/cad/CadDrawing.h"

#include <QString>

namespace lumora::test {

// A drawing holding every entity kind (with Chinese texts), layers in every state, dashed
// linetypes, lineweights, text styles with a big font, and blocks nested two deep. With `r12`
// only what R12 can hold: no MTEXT, HATCH, IMAGE, ELLIPSE, SPLINE or LEADER, and entity
// linetypes by layer.
void fillSampleDrawing(lumora::media::cad::CadDrawing &d, bool r12 = false);

// Every field of an entity, numbers with all their digits: equal dumps mean equal entities.
QString dumpEntity(const lumora::media::cad::CadEntity &e);

} // namespace lumora::test
