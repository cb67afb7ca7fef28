#pragma once

#include "media/cad/CadLayer.h"

#include <QUndoCommand>

#include <optional>

namespace lumora::media::cad {

class CadDrawing;

// Sets a layer's state (on/off, frozen, lock, colour, linetype, lineweight) or adds a new layer,
// as one undo step; undo restores the layer as it was, or takes the added one away.
class CadLayerCommand : public QUndoCommand
{
public:
    CadLayerCommand(CadDrawing &drawing, const CadLayer &after, const QString &text);

    void redo() override;
    void undo() override;

private:
    CadDrawing &mDrawing;
    CadLayer mAfter;
    std::optional<CadLayer> mBefore;
};

} // namespace lumora::media::cad
