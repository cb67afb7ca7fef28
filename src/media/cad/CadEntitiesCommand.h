#pragma once

#include "media/cad/CadEntity.h"

#include <QUndoCommand>

namespace lumora::media::cad {

class CadDrawing;

// Adds, removes or replaces entities of a drawing as one undo step. A removal keeps the removed
// entities (and their positions) until it is redone, so undo puts them back where they were.
class CadEntitiesCommand : public QUndoCommand
{
public:
    enum class Mode { Add, Remove, Replace };

    // Add: `items` go to the end. Remove: `indices` (sorted, valid) are taken out. Replace:
    // the entities at `indices` become `items` (same count).
    CadEntitiesCommand(CadDrawing &drawing, Mode mode, QList<int> indices,
                       QVector<CadEntity> items, const QString &text);

    void redo() override;
    void undo() override;

private:
    CadDrawing &mDrawing;
    Mode mMode;
    QList<int> mIndices;
    QVector<CadEntity> mItems;  // Add: the added; Remove: the removed; Replace: the other side
};

} // namespace lumora::media::cad
