#pragma once

#include "media/cad/CadEntity.h"

namespace lumora::media::cad {

// What a dimension is drawn as, as plain entities: for a linear or aligned dimension the two
// extension lines, the dimension line and the measured text (or its override, "<>" standing for
// the measurement) at the text middle point; for the other kinds the lines through its points
// and the override text. The renderer draws these, selection tests them and explode leaves them
// in the drawing. The parts carry the dimension's layer, colour, linetype and lineweight.
class CadDimensionParts
{
public:
    static QVector<CadEntity> of(const CadEntity &dimension);
};

} // namespace lumora::media::cad
