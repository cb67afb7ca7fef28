#pragma once

#include <QString>

namespace lumora::cell {

class TCell;

// One undo step around what a dialog writes: opened with the dialog's edit, closed by
// finish(), which tells whether the document changed. A step that recorded nothing is taken
// off the undo stack again, so a dialog that changed nothing leaves no empty entry behind.
class DialogUndoStep
{
public:
    DialogUndoStep(TCell *cell, const QString &text);
    ~DialogUndoStep();
    DialogUndoStep(const DialogUndoStep &) = delete;
    DialogUndoStep &operator=(const DialogUndoStep &) = delete;

    // Ends the step; true when anything was recorded (with undo off: when the document reads
    // as modified).
    bool finish();

private:
    TCell *mCell;
    bool mOpen = false;
    int mIndexBefore = 0;
};

} // namespace lumora::cell
