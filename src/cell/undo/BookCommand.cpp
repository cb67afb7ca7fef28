/*
 * Undo command that swaps whole Book snapshots into the document: undo restores the book before,
 * redo the book after.
 */
#include "cell/undo/BookCommand.h"

#include "cell/CellDocument.h"

namespace lumora::cell {

BookCommand::BookCommand(CellDocument *document, Book before, Book after, const QString &text)
    : QUndoCommand(text)
    , mDocument(document)
    , mBefore(std::move(before))
    , mAfter(std::move(after))
{
}

void BookCommand::undo()
{
    mDocument->restore(mBefore);
    mApplied = false;
}

void BookCommand::redo()
{
    // QUndoStack::push calls redo, and mApplied starts true, so that first call is skipped because
    // the change is already in the document.
    if (mApplied)
        return;
    mDocument->restore(mAfter);
    mApplied = true;
}

} // namespace lumora::cell
