#pragma once

#include "media/cad/CadEntity.h"

#include <QHash>
#include <QRectF>
#include <QSet>
#include <QTransform>

namespace lumora::media::cad {

class CadDrawing;

// The extent of entities in world coordinates, block inserts expanded through their blocks.
// Entities on layers that are off or frozen count for nothing. Nested inserts are followed at
// most `kMaxDepth` levels deep, a block inside its own insert chain counts for nothing, each
// block's extent is found once, and an array insert counts its corner copies only, so the cost
// stays bounded on any drawing.
class CadBounds
{
public:
    static constexpr int kMaxDepth = 16;

    explicit CadBounds(const CadDrawing &drawing) : mDrawing(drawing) {}

    QRectF ofEntities(const QVector<CadEntity> &entities) const;
    QRectF ofEntity(const CadEntity &e) const;

    // The transform from a block's coordinates to the insert's parent coordinates for the array
    // copy (column, row).
    static QTransform insertTransform(const CadEntity &insert, double baseX, double baseY,
                                      int column = 0, int row = 0);

private:
    void add(QRectF &box, bool &boxAny, const CadEntity &e, const QTransform &t, int depth) const;
    // The extent of a block's entities in its own coordinates; null when empty or cyclic.
    QRectF blockBox(const QString &name, int depth) const;

    const CadDrawing &mDrawing;
    mutable QHash<QString, QRectF> mBlockBoxes;
    mutable QSet<QString> mOpen;
};

} // namespace lumora::media::cad
