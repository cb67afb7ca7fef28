/*
 * Redo appends the held block to the drawing's block table and undo removes it again; both then
 * emit the drawing's change signal.
 */
#include "media/cad/CadBlockCommand.h"

#include "media/cad/CadDrawing.h"

namespace lumora::media::cad {

CadBlockCommand::CadBlockCommand(CadDrawing &drawing, CadBlock block, const QString &text,
                                 QUndoCommand *parent)
    : QUndoCommand(text, parent), mDrawing(drawing), mBlock(std::move(block))
{
}

void CadBlockCommand::redo()
{
    mDrawing.blocksRef().append(mBlock);
    mDrawing.notifyChanged();
}

void CadBlockCommand::undo()
{
    QVector<CadBlock> &blocks = mDrawing.blocksRef();
    // Searching backward removes the entry redo appended last, not an older block of the same
    // name.
    for (qsizetype i = blocks.size() - 1; i >= 0; --i)
        if (blocks[i].name.compare(mBlock.name, Qt::CaseInsensitive) == 0) {
            blocks.removeAt(i);
            break;
        }
    mDrawing.notifyChanged();
}

} // namespace lumora::media::cad
