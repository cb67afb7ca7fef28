#pragma once

#include "cell/DocumentChange.h"
#include "cell/model/Book.h"

#include <QObject>
#include <QUndoStack>

#include <functional>

namespace lumora::cell {

// One open document: the book, its undo stack and its modified state. Every change goes through
// edit(), which records it as one undo step (or part of the open group) and announces it.
// "Modified" follows the undo stack's clean state, and stays on after a change that can no
// longer be undone (undo switched off, history discarded).
class CellDocument : public QObject
{
    Q_OBJECT

public:
    explicit CellDocument(QObject *parent = nullptr);

    const Book &book() const { return mBook; }

    // Applies `change` to the book. `change` returns false when it changed nothing (bad
    // arguments); the book is then left exactly as it was and no step is recorded. `what`
    // tells the views what the change touched.
    bool edit(const QString &text, const std::function<bool(Book &)> &change,
              const DocumentChange &what = DocumentChange::all());

    // Replaces the whole book (loading, resetting): history gone, not modified.
    void replaceBook(Book book);
    // Sets the book without recording (used by undo and redo).
    void restore(const Book &book);

    // Several edits between these two undo as one step, recorded when the outermost group
    // ends (not before: undo and redo wait for it). Groups nest.
    void beginGroup(const QString &text);
    void endGroup();

    bool isModified() const;
    void setModified(bool modified);
    void undo();
    void redo();
    bool canUndo() const { return mUndo.canUndo(); }
    bool canRedo() const { return mUndo.canRedo(); }
    void discardUndo();
    void setUndoEnabled(bool on) { mUndoEnabled = on; }
    bool isUndoEnabled() const { return mUndoEnabled; }
    QUndoStack *undoStack() { return &mUndo; }

signals:
    // The book changed (an edit, undo, redo or load); `what` says where.
    void changed(const lumora::cell::DocumentChange &what);
    // Another book took this one's place (loading, resetting), after changed(): what a view
    // kept of the old one (selection, an open edit) no longer applies.
    void replaced();

private:
    Book mBook;
    QUndoStack mUndo;
    bool mUndoEnabled = true;
    bool mForcedModified = false;
    int mGroupDepth = 0;
    // The open group: the book when it began, its text, whether an edit changed anything.
    Book mGroupBefore;
    QString mGroupText;
    bool mGroupChanged = false;
};

} // namespace lumora::cell
