#pragma once

#include "media/cad/CadEntity.h"

namespace lumora::media::cad {

class CadDrawing;

// What an entity breaks into: a polyline into its lines and arcs; an insert into its block's
// entities placed as the insert places them (every copy of an array; nested inserts stay inserts
// one level down; attributes are texts already), with by-block colour, linetype and lineweight
// taken from the insert; a dimension into the lines and text it is drawn with. Other kinds, an
// insert of a missing block, and an insert giving more than `kMaxPieces` entities give nothing.
class CadExplode
{
public:
    static constexpr qsizetype kMaxPieces = 100'000;

    static QVector<CadEntity> pieces(const CadDrawing &drawing, const CadEntity &e);
};

} // namespace lumora::media::cad
