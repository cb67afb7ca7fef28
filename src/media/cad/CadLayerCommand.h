#pragma once

#include "media/cad/CadLayer.h"

#include <QUndoCommand>
#include <QVector>

namespace lumora::media::cad {

class CadDrawing;

// One change of the layer table as one undo step: a layer's state (on/off, frozen, lock,
// colour, linetype, lineweight) or a new layer, the current layer, a layer removed, or a layer
// renamed together with every entity (of model space and of the blocks) on it. The command keeps
// the table as it was and as it becomes, so undo gives back the very same table, order and
// current layer included; a rename also restores each entity's layer name as it was spelt.
class CadLayerCommand : public QUndoCommand
{
public:
    // Sets the layer of that name (names compare without case) or adds it at the end.
    CadLayerCommand(CadDrawing &drawing, const CadLayer &after, const QString &text);

    static CadLayerCommand *makeCurrent(CadDrawing &drawing, const QString &name, const QString &text);
    // The caller checks that nothing uses the layer.
    static CadLayerCommand *remove(CadDrawing &drawing, const QString &name, const QString &text);
    static CadLayerCommand *rename(CadDrawing &drawing, const QString &from, const QString &to,
                                   const QString &text);

    void redo() override;
    void undo() override;

private:
    CadLayerCommand(CadDrawing &drawing, const QString &text);

    struct Renamed
    {
        int block;  // -1: model space
        int entity;
        QString name;
    };

    CadDrawing &mDrawing;
    QVector<CadLayer> mBefore, mAfter;
    QString mCurrentBefore, mCurrentAfter;
    QString mRenameFrom, mRenameTo;
    QVector<Renamed> mRenamed;
};

} // namespace lumora::media::cad
