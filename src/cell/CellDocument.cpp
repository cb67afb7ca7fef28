#include "cell/CellDocument.h"

#include "cell/undo/BookCommand.h"

namespace lumora::cell {

CellDocument::CellDocument(QObject *parent)
    : QObject(parent)
{
}

bool CellDocument::edit(const QString &text, const std::function<bool(Book &)> &change,
                        const DocumentChange &what)
{
    if (!mUndoEnabled) {
        // Without history there is no snapshot to keep, and taking one would make every edit
        // copy the row list of the sheet it touches. Changes check their arguments before they
        // touch the book, so a refused change leaves it as it was.
        if (!change(mBook))
            return false;
        mForcedModified = true;
        emit changed(what);
        return true;
    }
    if (mGroupDepth > 0) {
        // Inside a group the group's start is the snapshot: no copy per edit, so that the
        // rows a group touches are copied once, not once for every cell (a style over a
        // thousand rows would otherwise copy the row list a thousand times). Like the path
        // without history, this relies on changes checking their arguments first.
        if (!change(mBook))
            return false;
        mGroupChanged = true;
        emit changed(what);
        return true;
    }
    Book before = mBook;
    if (!change(mBook)) {
        mBook = std::move(before);
        return false;
    }
    mUndo.push(new BookCommand(this, std::move(before), mBook, text));
    emit changed(what);
    return true;
}

void CellDocument::replaceBook(Book book)
{
    mGroupDepth = 0;
    mGroupChanged = false;
    mGroupBefore = Book();
    mBook = std::move(book);
    mUndo.clear();
    mUndo.setClean();
    mForcedModified = false;
    emit changed(DocumentChange::all());
    emit replaced();
}

void CellDocument::restore(const Book &book)
{
    mBook = book;
    emit changed(DocumentChange::all());
}

void CellDocument::beginGroup(const QString &text)
{
    if (!mUndoEnabled)
        return;
    if (mGroupDepth++ == 0) {
        mGroupBefore = mBook;
        mGroupText = text;
        mGroupChanged = false;
    }
}

void CellDocument::endGroup()
{
    if (mGroupDepth == 0 || --mGroupDepth > 0)
        return;
    // The whole group is one step, recorded when it changed anything.
    if (mGroupChanged)
        mUndo.push(new BookCommand(this, std::move(mGroupBefore), mBook, mGroupText));
    mGroupBefore = Book();
    mGroupChanged = false;
}

bool CellDocument::isModified() const
{
    return mForcedModified || mGroupChanged || !mUndo.isClean();
}

void CellDocument::setModified(bool modified)
{
    if (modified) {
        mForcedModified = true;
    } else {
        mForcedModified = false;
        if (mGroupDepth == 0)
            mUndo.setClean();
    }
}

void CellDocument::undo()
{
    if (mGroupDepth == 0)
        mUndo.undo();
}

void CellDocument::redo()
{
    if (mGroupDepth == 0)
        mUndo.redo();
}

void CellDocument::discardUndo()
{
    if (mGroupDepth > 0)
        return;
    if (!mUndo.isClean())
        mForcedModified = true;
    mUndo.clear();
}

} // namespace lumora::cell
