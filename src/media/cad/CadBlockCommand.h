#pragma once

#include "media/cad/CadBlock.h"

#include <QUndoCommand>

namespace lumora::media::cad {

class CadDrawing;

// Adds a block to a drawing's block table as one undo step; undo takes it out again. Used by
// "生成块..." together with the entity commands, grouped into one step.
class CadBlockCommand : public QUndoCommand
{
public:
    CadBlockCommand(CadDrawing &drawing, CadBlock block, const QString &text,
                    QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    CadDrawing &mDrawing;
    CadBlock mBlock;
};

} // namespace lumora::media::cad
