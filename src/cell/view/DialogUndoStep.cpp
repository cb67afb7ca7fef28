#include "cell/view/DialogUndoStep.h"

#include "cell/TCell.h"

#include <QUndoCommand>
#include <QUndoStack>

#include <typeinfo>

namespace lumora::cell {

DialogUndoStep::DialogUndoStep(TCell *cell, const QString &text) : mCell(cell)
{
    QUndoStack *stack = mCell->document().undoStack();
    mIndexBefore = stack->index();
    mCell->BeginUndoGroup(text);
    mOpen = true;
}

DialogUndoStep::~DialogUndoStep()
{
    if (mOpen)
        finish();
}

bool DialogUndoStep::finish()
{
    if (!mOpen)
        return false;
    mOpen = false;
    QUndoStack *stack = mCell->document().undoStack();
    // Without undo nothing tells one edit from another: a modified document counts as changed.
    if (!mCell->document().isUndoEnabled())
        return mCell->IsModified();
    mCell->EndUndoGroup();
    if (stack->index() != mIndexBefore + 1 || stack->index() < 1)
        return stack->index() != mIndexBefore;
    // A group that the stack keeps as a macro (a bare QUndoCommand, not an edit of the book)
    // without children recorded nothing: it is marked obsolete and undone, which removes it.
    auto *step = const_cast<QUndoCommand *>(stack->command(stack->index() - 1));
    if (step && typeid(*step) == typeid(QUndoCommand) && step->childCount() == 0) {
        step->setObsolete(true);
        stack->undo();
        return false;
    }
    return true;
}

} // namespace lumora::cell
