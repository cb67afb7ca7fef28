/*
 * Redo and undo apply an add, remove or replace through the drawing's raw functions, and mItems
 * holds what the next call needs to restore.
 */
#include "media/cad/CadEntitiesCommand.h"

#include "media/cad/CadDrawing.h"

namespace lumora::media::cad {

CadEntitiesCommand::CadEntitiesCommand(CadDrawing &drawing, Mode mode, QList<int> indices,
                                       QVector<CadEntity> items, const QString &text)
    : QUndoCommand(text), mDrawing(drawing), mMode(mode), mIndices(std::move(indices)),
      mItems(std::move(items))
{
    if (mMode == Mode::Add) {
        // Add indices are fixed from the count at construction, e.g. 5 entities and 2 items give 5
        // and 6.
        const int base = int(mDrawing.entities().size());
        for (qsizetype n = 0; n < mItems.size(); ++n)
            mIndices.append(base + int(n));
    }
}

void CadEntitiesCommand::redo()
{
    switch (mMode) {
    case Mode::Add:
        mDrawing.insertEntitiesAt(mIndices, mItems);
        break;
    case Mode::Remove:
        mItems = mDrawing.takeEntitiesAt(mIndices);
        break;
    case Mode::Replace: {
        QVector<CadEntity> before;
        for (int i : mIndices)
            before.append(mDrawing.entities().value(i));
        mDrawing.replaceEntitiesAt(mIndices, mItems);
        // The old entities are kept so the next call swaps them back.
        mItems = before;
        break;
    }
    }
}

void CadEntitiesCommand::undo()
{
    switch (mMode) {
    case Mode::Add:
        // Taking at the same indices removes exactly the appended entities.
        mDrawing.takeEntitiesAt(mIndices);
        break;
    case Mode::Remove:
        mDrawing.insertEntitiesAt(mIndices, mItems);
        break;
    case Mode::Replace:
        redo();  // swapping back is the same exchange
        break;
    }
}

} // namespace lumora::media::cad
