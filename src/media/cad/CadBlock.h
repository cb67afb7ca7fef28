#pragma once

#include "media/cad/CadEntity.h"

#include <QString>
#include <QVector>

namespace lumora::media::cad {

// A block: its base point and its entities in block coordinates.
struct CadBlock
{
    QString name;
    double baseX = 0, baseY = 0;
    QVector<CadEntity> entities;
    bool operator==(const CadBlock &) const = default;
};

} // namespace lumora::media::cad
