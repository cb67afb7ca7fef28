#pragma once

#include "cell/model/Book.h"

#include <QUndoCommand>

namespace lumora::cell {

class CellDocument;

// One change to a document, kept as the book before and after it. Books share every part that
// did not change, so a snapshot costs about the rows the change touched.
class BookCommand : public QUndoCommand
{
public:
    BookCommand(CellDocument *document, Book before, Book after, const QString &text);

    void undo() override;
    void redo() override;

private:
    CellDocument *mDocument;
    Book mBefore;
    Book mAfter;
    bool mApplied = true;  // the change was made before the command was pushed
};

} // namespace lumora::cell
