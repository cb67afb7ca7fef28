#include "media/cad/CadLayerCommand.h"

#include "media/cad/CadDrawing.h"

namespace lumora::media::cad {

CadLayerCommand::CadLayerCommand(CadDrawing &drawing, const CadLayer &after, const QString &text)
    : QUndoCommand(text), mDrawing(drawing), mAfter(after)
{
    if (const CadLayer *old = drawing.layer(after.name))
        mBefore = *old;
}

void CadLayerCommand::redo()
{
    mDrawing.putLayer(mAfter);
}

void CadLayerCommand::undo()
{
    if (mBefore)
        mDrawing.putLayer(*mBefore);
    else
        mDrawing.dropLayer(mAfter.name);
}

} // namespace lumora::media::cad
