// CellView: selection, keyboard, in-place editing, drop-down and check cells, the context
// menu and the clipboard as text (the mouse is in CellViewMouse.cpp).
#include "cell/view/CellView.h"

#include "cell/TCell.h"
#include "cell/render/CellFontResolver.h"
#include "cell/render/SheetPainter.h"
#include "cell/view/CellEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

namespace lumora::cell {

namespace {

// Pasted text longer than this many characters is refused whole.
constexpr qsizetype kMaxPasteChars = 4 * 1024 * 1024;

CellRange normalized(int c1, int r1, int c2, int r2)
{
    // Orders the corners so that col1 <= col2 and row1 <= row2. For example, (5,2,3,7) becomes
    // (3,2,5,7).
    return CellRange{qMin(c1, c2), qMin(r1, r2), qMax(c1, c2), qMax(r1, r2)};
}

} // namespace

// Selection and movement --------------------------------------------------------------------

void CellView::setSelection(const CellRange &range)
{
    const Sheet *s = mCell->book().sheet(sheetIndex());
    if (!s)
        return;
    CellRange r = normalized(range.col1, range.row1, range.col2, range.row2);
    // Clamps to 1..cols()-1 and 1..rows()-1. The inner qMax keeps the upper bound at 1 or more on
    // a sheet with almost no lines.
    r.col1 = qBound(1, r.col1, qMax(1, s->cols() - 1));
    r.col2 = qBound(1, r.col2, qMax(1, s->cols() - 1));
    r.row1 = qBound(1, r.row1, qMax(1, s->rows() - 1));
    r.row2 = qBound(1, r.row2, qMax(1, s->rows() - 1));
    // A selection that touches a merged range takes all of it.
    for (bool grown = true; grown;) {
        grown = false;
        for (const CellRange &m : s->merges()) {
            if (!m.intersects(r))
                continue;
            const CellRange u = normalized(qMin(r.col1, m.col1), qMin(r.row1, m.row1),
                                           qMax(r.col2, m.col2), qMax(r.row2, m.row2));
            if (!(u == r)) {
                r = u;
                grown = true;
            }
        }
    }
    // An unchanged range sends no signal and does not update the model.
    if (r == mSelection)
        return;
    mSelection = r;
    mCell->SetSelectRange(r.col1, r.row1, r.col2, r.row2);
    viewport()->update();
    emitSelection();
}

void CellView::emitSelection()
{
    emit OnSelChanged(mSelection.col1, mSelection.row1, mSelection.col2, mSelection.row2);
}

void CellView::moveTo(int col, int row, bool extend)
{
    // The edit is written first: writing replaces the book's sheets.
    if (isEditing() && !commitEdit())
        return;
    const Sheet *s = mCell->book().sheet(sheetIndex());
    // A usable sheet needs at least one line beyond index 0 in each direction.
    if (!s || s->cols() < 2 || s->rows() < 2)
        return;
    col = qBound(1, col, s->cols() - 1);
    row = qBound(1, row, s->rows() - 1);
    if (extend) {
        setSelection(normalized(mAnchorCol, mAnchorRow, col, row));
        ensureVisible(col, row);
        return;
    }
    // The current cell of a merged range is its top-left cell.
    const int m = s->mergeAt(col, row);
    if (m >= 0) {
        col = s->merges().at(m).col1;
        row = s->merges().at(m).row1;
    }
    mAnchorCol = col;
    mAnchorRow = row;
    // Decided before MoveToCell, while the model still holds the old current cell.
    const bool moved = col != mCell->GetCurrentCol() || row != mCell->GetCurrentRow();
    const CellRange before = mSelection;
    if (moved)
        mCell->MoveToCell(col, row);
    setSelection(CellRange{col, row, col, row});
    // Repeated so that the model's range matches mSelection even when setSelection returned early
    // on an unchanged range.
    mCell->SetSelectRange(mSelection.col1, mSelection.row1, mSelection.col2, mSelection.row2);
    // setSelection told of a changed range; a move inside an unchanged one is told here.
    if (moved && before == mSelection)
        emitSelection();
    ensureVisible(col, row);
    viewport()->update();
}

void CellView::moveBy(int dCol, int dRow, bool extend)
{
    const Sheet *s = mCell->book().sheet(sheetIndex());
    if (!s)
        return;
    // When extending, the moving end is the corner opposite the anchor. With anchor (2,2) and
    // selection (2,2)–(5,4), the moving end is (5,4).
    int col = extend ? (mSelection.col1 == mAnchorCol ? mSelection.col2 : mSelection.col1)
                     : mCell->GetCurrentCol();
    int row = extend ? (mSelection.row1 == mAnchorRow ? mSelection.row2 : mSelection.row1)
                     : mCell->GetCurrentRow();
    // Step out of a merged range from its far edge, and over hidden lines.
    if (!extend) {
        const int m = s->mergeAt(col, row);
        if (m >= 0) {
            const CellRange &r = s->merges().at(m);
            if (dCol > 0) col = r.col2;
            if (dRow > 0) row = r.row2;
        }
    }
    const SheetGeometry geo(*s);
    // Moves one visible line per unit of delta, skipping zero-size (hidden) lines. It stops at the
    // last visible line it reached when it runs off the edge. Moving down 2 from row 3 with row 4
    // hidden gives row 5, then row 6.
    auto step = [](int pos, int delta, int last, auto size) {
        int p = pos;
        for (int n = 0; n < qAbs(delta); ++n) {
            int q = p + (delta > 0 ? 1 : -1);
            while (q >= 1 && q <= last && size(q) <= 0)
                q += delta > 0 ? 1 : -1;
            if (q < 1 || q > last)
                break;
            p = q;
        }
        return p;
    };
    col = step(col, dCol, s->cols() - 1, [&](int c) { return geo.colWidth(c); });
    row = step(row, dRow, s->rows() - 1, [&](int r) { return geo.rowHeight(r); });
    moveTo(col, row, extend);
}

void CellView::moveToNextInput()
{
    int nextCol = 0, nextRow = 0;
    // Jumps to the next input position the model reports. Without one, it moves one row down.
    if (mCell->GetCellNextPos(mCell->GetCurrentCol(), mCell->GetCurrentRow(), sheetIndex(),
                              nextCol, nextRow)
        && nextCol > 0 && nextRow > 0)
        moveTo(nextCol, nextRow);
    else
        moveBy(0, 1, false);
}

// Editing ---------------------------------------------------------------------------------

bool CellView::cellEditable(int col, int row)
{
    // Checked in order: workbook, sheet protection, the cell's input kind. OnAllowEditCell
    // handlers can then veto by clearing allow.
    if (mCell->WorkbookReadonly || mCell->IsSheetProtected(sheetIndex()))
        return false;
    if (mCell->GetCellInput(col, row, sheetIndex()) == InputReadOnly)
        return false;
    bool allow = true;
    emit OnAllowEditCell(col, row, allow);
    return allow;
}

bool CellView::isEditing() const
{
    // An open editor is marked by a positive edit cell. 0 means no edit is open.
    return mEditCol > 0 && mEditRow > 0;
}

bool CellView::startEdit(const QString &initial, bool replace)
{
    // An open edit is kept as it is and reported as started.
    if (isEditing())
        return true;
    const int col = mCell->GetCurrentCol(), row = mCell->GetCurrentRow();
    if (col < 1 || row < 1 || !cellEditable(col, row))
        return false;
    const int type = mCell->GetCellType(col, row, sheetIndex());
    // Check cells toggle instead of opening the editor. Drop-down cells show their list unless
    // typing replaces the content. Both return false, so the typed key is not taken as the start
    // of an edit.
    if (type == InputCheck) {
        toggleCheck(col, row);
        return false;
    }
    if (type == InputDropDown && !replace) {
        showDropList(col, row);
        return false;
    }
    ensureVisible(col, row);
    mEditCol = col;
    mEditRow = row;
    const Sheet *s = mCell->book().sheet(sheetIndex());
    const CellStyle &style = mCell->book().style(s->cell(col, row).style());
    // A font index outside the book's font list gives an empty font name to the resolver.
    const QString fontName = style.font < mCell->book().fonts().size()
        ? mCell->book().fonts().at(style.font)
        : QString();
    mEditor->setFont(CellFontResolver::font(fontName, style.fontSize, style.fontStyle,
                                            pixelsPerMm(), viewport()));
    const QString formula = mCell->GetFormula(col, row, sheetIndex());
    // A formula is edited with a leading "=", as the user types it.
    const QString current = formula.isEmpty() ? mCell->GetCellString(col, row, sheetIndex())
                                              : QStringLiteral("=") + formula;
    mEditor->setPlainText(replace ? initial : current);
    mEditor->moveCursor(QTextCursor::End);
    // One line of text sits in the middle of the cell, as the cell shows it.
    const QRect cellRect = cellRectInViewport(col, row).adjusted(1, 1, -1, -1);
    const int lineHeight = QFontMetrics(mEditor->font()).height() + 2;
    // Centres one line vertically. A 30-pixel inner cell with an 18-pixel line leaves 6 pixels
    // above and below. When bit 2 of textStyle is set, the editor fills the whole cell.
    const int spare = style.textStyle & 2 ? 0 : qMax(0, (cellRect.height() - lineHeight) / 2);
    mEditor->setGeometry(cellRect.adjusted(0, spare, 0, -spare));
    mEditor->show();
    mEditor->setFocus();
    viewport()->update();
    emit OnEditStart(col, row);
    return true;
}

bool CellView::commitEdit()
{
    if (!isEditing())
        return true;
    const int col = mEditCol, row = mEditRow;
    QString text = mEditor->toPlainText();
    bool approve = true;
    // Handlers may rewrite text (passed by reference) or refuse it through approve.
    emit OnEditFinish(text, approve);
    if (!approve) {
        // Refused: the editor stays open on the cell with what was typed.
        mEditor->setFocus();
        return false;
    }
    // Cleared before writing, so isEditing is already false while the model changes and signals
    // fire.
    mEditCol = mEditRow = 0;
    mEditor->hide();
    const QString before = mCell->GetFormula(col, row, sheetIndex()).isEmpty()
        ? mCell->GetCellString(col, row, sheetIndex())
        : QStringLiteral("=") + mCell->GetFormula(col, row, sheetIndex());
    // Unchanged text writes nothing: no undo entry and no signal. A lone "=" is stored as text,
    // not as a formula.
    if (text != before) {
        if (text.startsWith(u'=') && text.size() > 1)
            mCell->SetFormula(col, row, sheetIndex(), text.mid(1));
        else
            mCell->SetCellString(col, row, sheetIndex(), text);
        emit OnChangeCell(col, row);
    }
    viewport()->update();
    return true;
}

void CellView::cancelEdit()
{
    // Discards what was typed and leaves the cell untouched.
    if (!isEditing())
        return;
    mEditCol = mEditRow = 0;
    mEditor->hide();
    viewport()->update();
}

void CellView::toggleCheck(int col, int row)
{
    const bool on = !mCell->GetCheckCellValue(col, row, sheetIndex());
    mCell->SetCheckCellValue(col, row, sheetIndex(), on);
    emit OnCheckCellChanged(col, row);
    emit OnChangeCell(col, row);
}

void CellView::showDropList(int col, int row)
{
    const QStringList items = mCell->GetDroplistItems(col, row, sheetIndex());
    if (items.isEmpty())
        return;
    QMenu menu(this);
    // At most 4096 entries are shown. Each action stores its index, so the choice maps back to
    // items.
    for (int i = 0; i < items.size() && i < 4096; ++i)
        menu.addAction(items.at(i))->setData(i);
    const QRect r = cellRectInViewport(col, row);
    menu.setMinimumWidth(r.width());
    QAction *chosen = menu.exec(viewport()->mapToGlobal(r.bottomLeft()));
    if (!chosen)
        return;
    const int item = chosen->data().toInt();
    QString text = items.at(item);
    bool approve = true;
    // The chosen item passes through OnEditFinish like a typed edit, so handlers can change or
    // refuse it.
    emit OnEditFinish(text, approve);
    if (!approve)
        return;
    mCell->SetCellString(col, row, sheetIndex(), text);
    emit OnDropCellSelected(col, row, item);
    emit OnChangeCell(col, row);
}

bool CellView::viewportEvent(QEvent *event)
{
    // The visible comment of a cell, shown when the mouse rests on it.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        int col = 0, row = 0;
        cellAt(help->pos(), &col, &row);
        // Tips appear only when ShowCellTip is on and the mouse is over a real cell. The event is
        // consumed either way.
        const QString tip = mCell->ShowCellTip && col > 0 && row > 0
            ? mCell->GetCellTip(col, row, sheetIndex())
            : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport(),
                               cellRectInViewport(col, row));
        return true;
    }
    // Input methods may address the viewport (it is where the caret is shown).
    if (event->type() == QEvent::InputMethod) {
        inputMethodEvent(static_cast<QInputMethodEvent *>(event));
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Keyboard --------------------------------------------------------------------------------

void CellView::keyPressEvent(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Shortcuts are handled before navigation. Undo and redo are blocked for a read-only workbook
    // but not for a protected sheet.
    if (event->matches(QKeySequence::Undo)) {
        if (!mCell->WorkbookReadonly)
            mCell->Undo();
        return;
    }
    if (event->matches(QKeySequence::Redo) || (ctrl && event->key() == Qt::Key_Y)) {
        if (!mCell->WorkbookReadonly)
            mCell->Redo();
        return;
    }
    // The keys copy, cut and paste whole cells (the program's format beside the text).
    if (event->matches(QKeySequence::Copy)) {
        copyWithFormats();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        cutWithFormats();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        Paste(mCell->GetCurrentCol(), mCell->GetCurrentRow());
        return;
    }
    // While painting, Escape and Enter belong to the painter, before the switch below can treat
    // Enter as a move.
    if (mFormatPainting && event->key() == Qt::Key_Escape) {
        FormatPainter();  // a second call ends it
        return;
    }
    if (mFormatPainting && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        applyFormatPainter();  // a selection made with the keyboard
        return;
    }
    const Sheet *s = mCell->book().sheet(sheetIndex());
    if (!s)
        return;
    // Assumes a 24-pixel row at 100% zoom. A 500-pixel viewport at zoom 100 gives 500/24 = 20,
    // minus 1, which is 19 rows. The result is never below 1.
    const int page = qMax(1, viewport()->height() / qMax(1, int(24 * zoom() / 100.0)) - 1);
    switch (event->key()) {
    case Qt::Key_Left: moveBy(-1, 0, shift); return;
    case Qt::Key_Right: moveBy(1, 0, shift); return;
    case Qt::Key_Up: moveBy(0, -1, shift); return;
    case Qt::Key_Down:
        if (event->modifiers() & Qt::AltModifier) {
            const int col = mCell->GetCurrentCol(), row = mCell->GetCurrentRow();
            if (mCell->GetCellType(col, row, sheetIndex()) == InputDropDown
                && cellEditable(col, row))
                showDropList(col, row);
            return;
        }
        moveBy(0, 1, shift);
        return;
    case Qt::Key_PageUp: moveBy(0, -page, shift); return;
    case Qt::Key_PageDown: moveBy(0, page, shift); return;
    // Tab and Backtab move one column and never extend the selection.
    case Qt::Key_Tab: moveBy(1, 0, false); return;
    case Qt::Key_Backtab: moveBy(-1, 0, false); return;
    case Qt::Key_Home:
        // Home goes to column 1 of the current row, or to (1,1) with Ctrl. End goes to the last
        // column, or with Ctrl to the last cell.
        moveTo(1, ctrl ? 1 : mCell->GetCurrentRow(), shift);
        return;
    case Qt::Key_End:
        moveTo(s->cols() - 1, ctrl ? s->rows() - 1 : mCell->GetCurrentRow(), shift);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        moveToNextInput();
        return;
    case Qt::Key_F2:
        startEdit();
        return;
    case Qt::Key_Space:
        if (mCell->GetCellType(mCell->GetCurrentCol(), mCell->GetCurrentRow(), sheetIndex())
                == InputCheck
            && cellEditable(mCell->GetCurrentCol(), mCell->GetCurrentRow())) {
            toggleCheck(mCell->GetCurrentCol(), mCell->GetCurrentRow());
            return;
        }
        // On any other cell, Space falls through to typing and starts an edit that holds a space.
        break;
    case Qt::Key_Delete:
        // A selected floating object takes Delete before the cells do.
        if (!mSelectedFloat.isEmpty()) {
            deleteSelectedFloat();
            return;
        }
        // Like cut, this skips read-only input cells and makes one undo step, named "Clear".
        if (!mCell->WorkbookReadonly && !mCell->IsSheetProtected(sheetIndex())) {
            mCell->BeginUndoGroup(QStringLiteral("Clear"));
            for (int r = mSelection.row1; r <= mSelection.row2; ++r)
                for (int c = mSelection.col1; c <= mSelection.col2; ++c)
                    if (mCell->GetCellInput(c, r, sheetIndex()) != InputReadOnly)
                        mCell->ClearRange(c, r, c, r, sheetIndex(), 1 | 2);
            mCell->EndUndoGroup();
            emit OnChangeCell(mCell->GetCurrentCol(), mCell->GetCurrentRow());
        }
        return;
    default:
        break;
    }
    const QString text = event->text();
    // A printable key without Ctrl starts an edit that replaces the content with that character.
    // If no edit starts, the key goes to the base class.
    if (!ctrl && !text.isEmpty() && text.at(0).isPrint()) {
        if (startEdit(text, true))
            return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CellView::inputMethodEvent(QInputMethodEvent *event)
{
    // An input method that commits while no editor is open starts the edit with its text;
    // composing continues inside the editor.
    if (!isEditing() && (!event->commitString().isEmpty() || !event->preeditString().isEmpty())) {
        if (startEdit(QString(), true)) {
            // The same event is sent on to the editor, so the first committed or composing text is
            // not lost.
            QCoreApplication::sendEvent(mEditor, event);
            return;
        }
    }
    event->ignore();
}

QVariant CellView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Input methods stay enabled on the view even with no editor open. Their caret rectangle is
    // the current cell.
    if (query == Qt::ImEnabled)
        return true;
    if (query == Qt::ImCursorRectangle)
        return cellRectInViewport(mCell->GetCurrentCol(), mCell->GetCurrentRow());
    return QAbstractScrollArea::inputMethodQuery(query);
}

// Context menu ----------------------------------------------------------------------------

void CellView::AddPopMenu(int id, const QString &caption)
{
    // Entries are taken only while OnMenuStart is being emitted, up to 1000 of them. An empty
    // caption becomes a separator.
    if (mBuildingMenu && mMenu.size() < 1000)
        mMenu.append(MenuEntry{id, caption});
}

void CellView::popupMenu(int section, const QPoint &globalPos)
{
    commitEdit();
    mMenu.clear();
    // The flag is true only during the emit, so entries added at any other time are ignored.
    mBuildingMenu = true;
    emit OnMenuStart(section, mCell->GetCurrentCol(), mCell->GetCurrentRow());
    mBuildingMenu = false;
    // When no handler added entries, no menu is shown.
    if (mMenu.isEmpty())
        return;
    QMenu menu(this);
    for (const MenuEntry &e : std::as_const(mMenu)) {
        if (e.caption.isEmpty())
            menu.addSeparator();
        else
            menu.addAction(e.caption)->setData(e.id);
    }
    // Cleared before exec, so the entries do not outlive this menu.
    mMenu.clear();
    if (QAction *chosen = menu.exec(globalPos))
        emit OnMenuCommand(chosen->data().toInt());
}

void CellView::contextMenuEvent(QContextMenuEvent *event)
{
    int col = 0, row = 0;
    const QPoint pos = viewport()->mapFrom(this, event->pos());
    cellAt(pos, &col, &row);
    // Section 1 is the cells, 2 a row label (column 0), 3 a column label (row 0). The corner,
    // where both are 0, keeps section 1. A negative position means outside the grid and shows no
    // menu.
    int section = 1;
    if (col == 0 && row > 0)
        section = 2;
    else if (row == 0 && col > 0)
        section = 3;
    else if (col < 0 || row < 0)
        return;
    // A right click outside the selection moves to the cell first; on a label outside the
    // selection it selects that row or column, which the label menu's commands then work on.
    if (section == 1 && col > 0 && row > 0 && !mSelection.contains(col, row))
        moveTo(col, row);
    if (const Sheet *s = mCell->book().sheet(sheetIndex())) {
        const int lastCol = s->cols() - 1, lastRow = s->rows() - 1;
        if (section == 2 && (row < mSelection.row1 || row > mSelection.row2)) {
            moveTo(1, row);
            setSelection(CellRange{1, row, lastCol, row});
        } else if (section == 3 && (col < mSelection.col1 || col > mSelection.col2)) {
            moveTo(col, 1);
            setSelection(CellRange{col, 1, col, lastRow});
        }
    }
    popupMenu(section, event->globalPos());
}

// Clipboard -------------------------------------------------------------------------------

QString CellView::selectionText() const
{
    QStringList lines;
    // Rows are joined with newlines and cells with tabs. At most 100000 rows are copied.
    for (int r = mSelection.row1; r <= mSelection.row2 && r - mSelection.row1 < 100000; ++r) {
        QStringList cells;
        for (int c = mSelection.col1; c <= mSelection.col2; ++c)
            cells.append(mCell->GetCellString2(c, r, sheetIndex()));
        lines.append(cells.join(u'\t'));
    }
    return lines.join(u'\n');
}

// Plain text only, unlike copyWithFormats. mCommandError is left as it is.
bool CellView::copy()
{
    if (!mCell->AllowCopy)
        return false;
    const QString text = selectionText();
    QApplication::clipboard()->setText(clipboardTextFilter ? clipboardTextFilter(text) : text);
    return true;
}

// Like cutWithFormats, this clears only cells that are not read-only, as one undo step. It emits
// no change signal.
bool CellView::cut()
{
    if (!mCell->AllowCut || mCell->WorkbookReadonly || mCell->IsSheetProtected(sheetIndex())
        || !copy())
        return false;
    mCell->BeginUndoGroup(QStringLiteral("Cut"));
    for (int r = mSelection.row1; r <= mSelection.row2; ++r)
        for (int c = mSelection.col1; c <= mSelection.col2; ++c)
            if (mCell->GetCellInput(c, r, sheetIndex()) != InputReadOnly)
                mCell->ClearRange(c, r, c, r, sheetIndex(), 1 | 2);
    mCell->EndUndoGroup();
    return true;
}

bool CellView::paste()
{
    return pasteText(QApplication::clipboard()->text());
}

bool CellView::pasteText(const QString &source)
{
    return pasteTextAt(source, mCell->GetCurrentCol(), mCell->GetCurrentRow());
}

bool CellView::pasteTextAt(const QString &source, int col0, int row0)
{
    if (!mCell->AllowPaste || mCell->WorkbookReadonly || mCell->IsSheetProtected(sheetIndex())
        || source.isEmpty() || source.size() > kMaxPasteChars || col0 < 1 || row0 < 1)
        return false;
    QString text = source;
    // CRLF becomes LF, and one trailing newline is dropped so that a copied block does not add an
    // empty row. "a\tb\r\nc\r\n" gives the lines "a\tb" and "c".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.endsWith(u'\n'))
        text.chop(1);
    const QStringList lines = text.split(u'\n');
    // Every write replaces the book's sheets: the sheet's size is read once, up front.
    const int cols = mCell->GetCols(sheetIndex()), rows = mCell->GetRows(sheetIndex());
    if (col0 >= cols || row0 >= rows)
        return false;
    mCell->BeginUndoGroup(QStringLiteral("Paste"));
    int lastCol = col0, lastRow = row0;
    // Lines and cells past the sheet's edge are dropped. With rows() 10 and row0 8, only rows 8
    // and 9 are written.
    for (int i = 0; i < lines.size() && row0 + i < rows; ++i) {
        const QStringList cells = lines.at(i).split(u'\t');
        for (int j = 0; j < cells.size() && col0 + j < cols; ++j) {
            const int c = col0 + j, r = row0 + i;
            // A read-only cell is skipped but still takes up its position, so the cells after it
            // do not shift.
            if (mCell->GetCellInput(c, r, sheetIndex()) == InputReadOnly)
                continue;
            mCell->SetCellString(c, r, sheetIndex(), cells.at(j));
            lastCol = qMax(lastCol, c);
            lastRow = qMax(lastRow, r);
        }
    }
    mCell->EndUndoGroup();
    // The selection covers the cells actually written. If none were written, it stays (col0,row0).
    setSelection(CellRange{col0, row0, lastCol, lastRow});
    emit OnChangeCell(col0, row0);
    return true;
}

} // namespace lumora::cell
