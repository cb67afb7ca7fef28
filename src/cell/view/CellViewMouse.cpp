// CellView: the mouse. Selecting cells, rows and columns, dragging column and row borders in
// the label row and column, moving and resizing floating pictures by their handles (several
// selected with Ctrl+click), the format painter's target and Ctrl+click on hyperlinks. Drags
// show where they go and change the document once, on release: one undo step each.
#include "cell/view/CellView.h"

#include "cell/TCell.h"
#include "cell/render/SheetPainter.h"

#include <QMouseEvent>
#include <QPixmap>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace lumora::cell {

namespace {

// How far, in viewport pixels, the pointer may stand from a label border's drawn edge and still
// grab it; borderAt compares the distance against this value inclusively, so 3 pixels away still
// counts and 4 does not.
constexpr int kBorderGrip = 3;   // pixels either side of a label border that grab it
// Half the side of the square box around each handle point; floatHandleAt checks x and y
// separately, so the grab area is an 11 by 11 pixel square rather than a circle.
constexpr int kHandleGrip = 5;   // pixels around a picture's handle that grab it
// The smallest width or height, in viewport pixels, a picture's preview may shrink to while a
// handle is dragged; it applies to the preview rectangle, before the size is turned back into
// sheet units.
constexpr double kMinFloatSide = 4;

// The format painter's cursor: a small brush.
QCursor painterCursor()
{
    // The brush is drawn on a transparent 24 by 24 pixmap, so only the drawn shapes show; the
    // arrow in the top-left corner marks where the click lands.
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0xF0, 0xC0, 0x30));
    p.drawRect(QRectF(9.5, 1.5, 12, 7));      // the head
    p.setBrush(Qt::white);
    p.drawRect(QRectF(14.5, 8.5, 3, 6));      // the neck
    p.setBrush(QColor(0x60, 0x40, 0x20));
    p.drawRect(QRectF(14.5, 14.5, 3, 8));     // the handle
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(QPointF(1, 1), QPointF(7, 7)); // the hot spot's arrow
    p.drawLine(QPointF(1, 1), QPointF(1, 5));
    p.drawLine(QPointF(1, 1), QPointF(5, 1));
    p.end();
    // The hot spot (1, 1) is the tip of the small arrow, so the painted target is the cell under
    // the arrow's tip, not under the brush.
    return QCursor(pixmap, 1, 1);
}

// Maps a handle number to a resize cursor. The numbering runs clockwise from the top-left corner,
// as the resize code in mouseMoveEvent shows: 0 top-left, 1 top, 2 top-right, 3 right, 4
// bottom-right, 5 bottom, 6 bottom-left, 7 left.
Qt::CursorShape handleCursor(int handle)
{
    switch (handle) {
    case 0: case 4: return Qt::SizeFDiagCursor;
    case 2: case 6: return Qt::SizeBDiagCursor;
    case 1: case 5: return Qt::SizeVerCursor;
    // Handles 3 and 7, the side handles, fall here, as does any number outside 0 to 7.
    default: return Qt::SizeHorCursor;
    }
}

} // namespace

// Reports whether the current sheet may not be changed. The read-only workbook is checked before
// sheet protection, so a read-only workbook always gives its own message. With `tell` the reason
// is stored in mCommandError for the caller to show; without it the check is silent. The result is
// the same either way.
bool CellView::sheetLocked(bool tell)
{
    QString why;
    if (mCell->WorkbookReadonly)
        why = QStringLiteral("不能修改只读表格!");
    else if (mCell->IsSheetProtected(sheetIndex()))
        why = QStringLiteral("表页已保护，不能修改!");
    if (tell && !why.isEmpty())
        mCommandError = why;
    return !why.isEmpty();
}

// Floating pictures -------------------------------------------------------------------------

QRectF CellView::floatRect(int index) const
{
    const Sheet *s = mCell->book().sheet(sheetIndex());
    if (!s || index < 0 || index >= s->floatImages().size())
        return {};
    const FloatImage &f = s->floatImages().at(index);
    // Picture positions and sizes are kept at 100% zoom; this factor scales them to the current
    // zoom.
    const double px = zoom() / 100.0;
    // The sheet offset is scaled, shifted past the label column and row, and then shifted by the
    // scroll position. For example, x = 100 at zoom 150, with labelWidth 40 and scroll 30, gives a
    // left edge of 40 + 150 - 30 = 160.
    return QRectF(labelWidth() + f.x * px - horizontalScrollBar()->value(),
                  labelHeight() + f.y * px - verticalScrollBar()->value(), f.width * px,
                  f.height * px);
}

int CellView::floatImageAt(const QPoint &pos) const
{
    const Sheet *s = mCell->book().sheet(sheetIndex());
    if (!s)
        return -1;
    // The loop runs from the last picture to the first, so where pictures overlap the one later in
    // the list wins. It returns -1 when no picture contains the point.
    for (int i = int(s->floatImages().size()) - 1; i >= 0; --i)
        if (floatRect(i).contains(pos))
            return i;
    return -1;
}

// Looks for a handle of a selected picture under the pointer. The most recently selected picture
// is checked first, and within it the handles are checked in order. On a hit it writes the
// picture's name to `name`, which must not be null, and returns the handle number. On a miss
// `name` is left as it was.
int CellView::floatHandleAt(const QPoint &pos, QString *name) const
{
    const Sheet *s = mCell->book().sheet(sheetIndex());
    if (!s)
        return -1;
    for (auto it = mSelectedFloats.crbegin(); it != mSelectedFloats.crend(); ++it) {
        const QList<QPointF> handles = SheetPainter::floatHandles(floatRect(s->floatImageIndex(*it)));
        for (int h = 0; h < handles.size(); ++h) {
            const QPointF d = handles.at(h) - QPointF(pos);
            if (qAbs(d.x()) <= kHandleGrip && qAbs(d.y()) <= kHandleGrip) {
                *name = *it;
                return h;
            }
        }
    }
    return -1;
}

void CellView::selectFloatImage(const QString &name)
{
    // An empty name clears the selection. Any other name becomes the only selected picture.
    setSelectedFloats(name.isEmpty() ? QStringList() : QStringList{name});
}

// Sets the selected pictures in order. Empty names, names the sheet doesn't have and repeated
// names are dropped, and the last name kept becomes the primary picture (mSelectedFloat). For
// example, {"a", "b", "a"} keeps {"a", "b"}, and "b" becomes primary. OnSelectFloatImage fires
// only when the primary picture changes to a non-empty name.
void CellView::setSelectedFloats(const QStringList &names)
{
    const Sheet *s = mCell->book().sheet(sheetIndex());
    QStringList kept;
    for (const QString &n : names)
        if (s && !n.isEmpty() && s->floatImageIndex(n) >= 0 && !kept.contains(n))
            kept.append(n);
    // When nothing changes, the method returns without a repaint or a signal, so callers can pass
    // the current selection again at no cost.
    if (kept == mSelectedFloats && mSelectedFloat == kept.value(kept.size() - 1))
        return;
    const QString before = mSelectedFloat;
    mSelectedFloats = kept;
    mSelectedFloat = kept.value(kept.size() - 1);
    viewport()->update();
    if (!mSelectedFloat.isEmpty() && mSelectedFloat != before)
        emit OnSelectFloatImage(mSelectedFloat);
}

// Drops the names of pictures no longer on the sheet and recomputes the primary picture. Unlike
// setSelectedFloats, it neither repaints nor emits.
void CellView::pruneSelectedFloats()
{
    const Sheet *s = mCell->book().sheet(sheetIndex());
    QStringList kept;
    for (const QString &n : std::as_const(mSelectedFloats))
        if (s && s->floatImageIndex(n) >= 0)
            kept.append(n);
    if (kept == mSelectedFloats)
        return;
    mSelectedFloats = kept;
    mSelectedFloat = kept.value(kept.size() - 1);
}

void CellView::deleteSelectedFloat()
{
    // An empty list with a primary name set still deletes that one picture.
    QStringList names = mSelectedFloats;
    if (names.isEmpty() && !mSelectedFloat.isEmpty())
        names.append(mSelectedFloat);
    if (names.isEmpty() || sheetLocked(true))
        return;
    // The selection is cleared before deleting, so nothing keeps pointing at the removed pictures
    // while the signal handlers run.
    mSelectedFloats.clear();
    mSelectedFloat.clear();
    // One undo step; what the handlers of OnDelFloatImage clean up joins it.
    mCell->BeginUndoGroup(QStringLiteral("DeleteFloatImage"));
    for (const QString &name : std::as_const(names))
        if (mCell->DeleteFloatImage(sheetIndex(), name))
            emit OnDelFloatImage(name);
    mCell->EndUndoGroup();
    viewport()->update();
}

// Borders of the label row and column -------------------------------------------------------

int CellView::borderAt(const QPoint &pos, bool *columns) const
{
    // Returns the label-row or label-column line whose far border is under the pointer, or 0 when
    // there is none. `columns` is written only when the pointer is in a label strip.
    const Sheet *s = mCell->book().sheet(sheetIndex());
    if (!s)
        return 0;
    const SheetGeometry geo(*s);
    // The factor that converts sheet geometry units into viewport pixels.
    const double k = pixelsPerMm() / 100.0;
    // The visible line whose far edge is nearest to `at`, within the grip.
    auto nearest = [&](int at, int start, int scroll, int count, bool cols) {
        // The pointer's pixel position is turned into sheet units, clamped at 0 so the label strip
        // itself looks up the first line. Then only the two lines before and the one after the
        // line under it are tried.
        const qint64 mm = qint64((at - start + scroll) / k);
        const int under = cols ? geo.colAt(qMax<qint64>(0, mm)) : geo.rowAt(qMax<qint64>(0, mm));
        int best = 0, bestDistance = kBorderGrip + 1;
        for (int line = under - 2; line <= under + 1; ++line) {
            if (line < 1 || line >= count)
                continue;
            const qint64 size = cols ? geo.colWidth(line) : geo.rowHeight(line);
            // Hidden lines (size 0) are skipped. A drag at the shared edge then resizes the
            // visible line before them instead of the hidden one.
            if (size <= 0)
                continue;
            const qint64 far = cols ? geo.colPos(line + 1) : geo.rowPos(line + 1);
            // The line's far edge is the start of the next line, in viewport pixels. For example,
            // if that edge is drawn at 100 and the pointer is at 102, the distance is 2, which is
            // within the grip. At 104 the distance is 4, and no line is chosen.
            const int edge = start + int(std::lround(far * k)) - scroll;
            const int distance = qAbs(edge - at);
            // When two edges round to the same distance, the later line wins.
            if (distance < bestDistance || (distance == bestDistance && line > best)) {
                best = line;
                bestDistance = distance;
            }
        }
        return best;
    };
    if (pos.y() >= 0 && pos.y() < labelHeight() && pos.x() >= labelWidth()) {
        *columns = true;
        // The pointer is in the column labels, right of the corner, so it measures across columns.
        return nearest(pos.x(), labelWidth(), horizontalScrollBar()->value(), s->cols(), true);
    }
    if (pos.x() >= 0 && pos.x() < labelWidth() && pos.y() >= labelHeight()) {
        *columns = false;
        // The pointer is in the row labels, below the corner, so it measures down rows.
        return nearest(pos.y(), labelHeight(), verticalScrollBar()->value(), s->rows(), false);
    }
    return 0;
}

void CellView::updateHoverCursor(const QPoint &pos, Qt::KeyboardModifiers modifiers)
{
    // The brush is built once, on first use, and shared afterwards.
    if (mFormatPainting) {
        static const QCursor brush = painterCursor();
        viewport()->setCursor(brush);
        return;
    }
    // The cursor is chosen in order of priority: label border, then the handle of a selected
    // picture, then a hyperlink under Ctrl. On a locked sheet only the hyperlink hand can show,
    // because the sheet can't be changed.
    const bool locked = sheetLocked();
    bool columns = false;
    if (!locked && borderAt(pos, &columns) > 0) {
        viewport()->setCursor(columns ? Qt::SplitHCursor : Qt::SplitVCursor);
        return;
    }
    QString name;
    const int handle = locked ? -1 : floatHandleAt(pos, &name);
    if (handle >= 0) {
        viewport()->setCursor(handleCursor(handle));
        return;
    }
    int col = 0, row = 0;
    cellAt(pos, &col, &row);
    if ((modifiers & Qt::ControlModifier) && col > 0 && row > 0
        && !mCell->GetCellHyperlink(col, row, sheetIndex()).isEmpty()) {
        viewport()->setCursor(Qt::PointingHandCursor);
        return;
    }
    // Nothing special is under the pointer, so the viewport's default cursor returns.
    viewport()->unsetCursor();
}

// Mouse ------------------------------------------------------------------------------------

void CellView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Only the left button selects or drags. Other buttons go to the scroll area's default
    // handling.
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // While the format painter is active, borders and pictures are ignored, so each click selects
    // cells as the painter's target.
    if (!mFormatPainting) {
        // A border of the label row or column: the line before it is resized.
        bool columns = false;
        const int line = borderAt(pos, &columns);
        if (line > 0 && !sheetLocked()) {
            // A pending cell edit is committed first, so it lands before the resize.
            commitEdit();
            const Sheet *s = mCell->book().sheet(sheetIndex());
            const SheetGeometry geo(*s);
            const double k = pixelsPerMm() / 100.0;
            mDrag = columns ? Drag::ColBorder : Drag::RowBorder;
            mResizeLine = line;
            // mResizeEdge is the line's near edge and mResizeTo its far edge, both in viewport
            // pixels. The two dashed lines of the preview are drawn there.
            mResizeEdge = columns
                ? labelWidth() + int(std::lround(geo.colPos(line) * k)) - horizontalScrollBar()->value()
                : labelHeight() + int(std::lround(geo.rowPos(line) * k)) - verticalScrollBar()->value();
            mResizeTo = columns
                ? labelWidth() + int(std::lround(geo.colPos(line + 1) * k)) - horizontalScrollBar()->value()
                : labelHeight() + int(std::lround(geo.rowPos(line + 1) * k)) - verticalScrollBar()->value();
            // mResizeGrab is the offset between the press point and the far edge, so the preview
            // line does not jump to the pointer. For example, with the far edge at 200 and the
            // press at 202, the grab is 2; moving to 252 puts the line at 250.
            mResizeGrab = (columns ? pos.x() : pos.y()) - mResizeTo;
            mDragStart = pos;
            viewport()->update();
            return;
        }
    }
    int col = 0, row = 0;
    cellAt(pos, &col, &row);
    // Pictures are hit-tested only over cells, so the label row and column always keep their own
    // meaning.
    if (col > 0 && row > 0 && !mFormatPainting) {
        QString handleOf;
        const int handle = floatHandleAt(pos, &handleOf);
        const Sheet *s = mCell->book().sheet(sheetIndex());
        if (handle >= 0 && !sheetLocked()) {
            commitEdit();
            // The grabbed picture is moved to the end of the selection, which makes it the primary
            // one. finishDrag resizes the primary picture.
            QStringList names = mSelectedFloats;
            names.removeAll(handleOf);
            names.append(handleOf);
            setSelectedFloats(names);
            mDrag = Drag::FloatSize;
            mFloatHandle = handle;
            mDragStart = pos;
            mFloatStart = floatRect(s->floatImageIndex(handleOf));
            mFloatPreview = QRectF();
            return;
        }
        const int f = floatImageAt(pos);
        if (f >= 0) {
            commitEdit();
            const QString name = s->floatImages().at(f).name;
            QStringList names = mSelectedFloats;
            if (ctrl) {
                // Ctrl+click adds a picture to the selection, or takes it out.
                if (names.removeAll(name) == 0)
                    names.append(name);
                setSelectedFloats(names);
                return;
            }
            // Clicking an already selected picture keeps the whole group for the move. Clicking
            // any other picture selects it alone. Either way it becomes primary.
            if (!names.contains(name))
                names = QStringList{name};
            names.removeAll(name);
            names.append(name);
            setSelectedFloats(names);
            if (sheetLocked())
                return;  // selected, but not moved
            mDrag = Drag::Float;
            mDragStart = pos;
            mFloatStart = floatRect(f);
            mFloatPreview = QRectF();
            return;
        }
    }
    // The click reached no picture, so the picture selection is cleared before cells are selected.
    setSelectedFloats({});
    const Sheet *s = mCell->book().sheet(sheetIndex());
    if (!s)
        return;
    // Moving the current cell replaces the book's sheets: keep the sizes, not the sheet.
    const int lastCol = s->cols() - 1, lastRow = s->rows() - 1;
    s = nullptr;
    // The corner selects the whole sheet. It sets no drag, so with the painter active the looks
    // are laid here, and the release then finds no drag and does nothing more.
    if (col == 0 && row == 0) {
        moveTo(1, 1);
        setSelection(CellRange{1, 1, lastCol, lastRow});
        if (mFormatPainting)
            applyFormatPainter();
        return;
    }
    // A negative index means the point lies outside any cell. Nothing is selected and no drag
    // starts.
    if (col < 0 || row < 0)
        return;
    if (row == 0) {  // a column label: whole columns
        if (!shift)
            moveTo(col, 1);
        // Shift extends from the anchor column. Otherwise the click moves the current cell into
        // the clicked column first, so that column becomes the anchor for a following drag.
        setSelection(CellRange{shift ? mAnchorCol : col, 1, col, lastRow});
        mDrag = Drag::Cols;
        return;
    }
    if (col == 0) {
        if (!shift)
            moveTo(1, row);
        setSelection(CellRange{1, shift ? mAnchorRow : row, lastCol, row});
        mDrag = Drag::Rows;
        return;
    }
    // A merged area answers for its top-left cell, which holds its value, input type and list,
    // and is the current cell when the area is.
    {
        const Sheet *sheet = mCell->book().sheet(sheetIndex());
        // With Shift the range is extended to the exact cell clicked, not snapped to a merged
        // area's corner.
        const int m = sheet && !shift ? sheet->mergeAt(col, row) : -1;
        if (m >= 0) {
            col = sheet->merges().at(m).col1;
            row = sheet->merges().at(m).row1;
        }
    }
    // This is taken before moveTo, so the drop-down list opens only when the cell was already
    // current before this press, that is, on a second click.
    const bool wasCurrent = col == mCell->GetCurrentCol() && row == mCell->GetCurrentRow();
    moveTo(col, row, shift);
    mDrag = Drag::Cells;
    emit OnMouseLClick(col, row);
    if (mFormatPainting)
        return;  // the release lays the looks on what is selected then
    // Ctrl+click opens the cell's hyperlink.
    if (ctrl && !shift && !mCell->GetCellHyperlink(col, row, sheetIndex()).isEmpty()) {
        mDrag = Drag::None;
        openHyperlink(col, row, sheetIndex());
        return;
    }
    // The arrow of the current drop-down cell (drawn at its right edge) opens the list.
    if (!shift && wasCurrent && mCell->GetCellType(col, row, sheetIndex()) == InputDropDown
        && pos.x() >= cellRectInViewport(col, row).right() - 18 && cellEditable(col, row)) {
        mDrag = Drag::None;
        showDropList(col, row);
        return;
    }
    // A click on a check cell ticks it.
    if (!shift && mCell->GetCellType(col, row, sheetIndex()) == InputCheck && cellEditable(col, row))
        toggleCheck(col, row);
}

void CellView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // With no left button held, or no drag running, the move only updates the hover cursor.
    if (!(event->buttons() & Qt::LeftButton) || mDrag == Drag::None) {
        updateHoverCursor(pos, event->modifiers());
        return;
    }
    switch (mDrag) {
    case Drag::ColBorder:
        // The far edge follows the pointer minus the grab offset, but stays at least one pixel
        // past the near edge, so the preview never shows a line of zero or negative size.
        mResizeTo = qMax(mResizeEdge + 1, pos.x() - mResizeGrab);
        viewport()->update();
        return;
    case Drag::RowBorder:
        mResizeTo = qMax(mResizeEdge + 1, pos.y() - mResizeGrab);
        viewport()->update();
        return;
    case Drag::Float:
        // The preview is the picture's start rectangle shifted by the whole distance from the
        // press. The document is not touched until release.
        mFloatPreview = mFloatStart.translated(pos - mDragStart);
        viewport()->update();
        return;
    case Drag::FloatSize: {
        // The handle's edges follow the mouse; the others stay. Never smaller than a few pixels.
        QRectF r = mFloatStart;
        const QPointF d = pos - mDragStart;
        const int h = mFloatHandle;
        // Handles 0, 6 and 7 sit on the left side, 2, 3 and 4 on the right, 0, 1 and 2 on the top,
        // and 4, 5 and 6 on the bottom. Corner handles therefore move two edges.
        if (h == 0 || h == 6 || h == 7)
            r.setLeft(qMin(r.left() + d.x(), r.right() - kMinFloatSide));
        if (h == 2 || h == 3 || h == 4)
            r.setRight(qMax(r.right() + d.x(), r.left() + kMinFloatSide));
        if (h == 0 || h == 1 || h == 2)
            r.setTop(qMin(r.top() + d.y(), r.bottom() - kMinFloatSide));
        if (h == 4 || h == 5 || h == 6)
            r.setBottom(qMax(r.bottom() + d.y(), r.top() + kMinFloatSide));
        mFloatPreview = r;
        viewport()->update();
        return;
    }
    default:
        break;
    }
    int col = 0, row = 0;
    cellAt(pos, &col, &row);
    const Sheet *s = mCell->book().sheet(sheetIndex());
    if (!s)
        return;
    // Cell drags extend the selection from the anchor as Shift would. Points over the labels or
    // outside the cells leave the selection as it is.
    if (mDrag == Drag::Cells && col > 0 && row > 0)
        moveTo(col, row, true);
    else if (mDrag == Drag::Cols && col > 0)
        setSelection(CellRange{mAnchorCol, 1, col, s->rows() - 1});
    else if (mDrag == Drag::Rows && row > 0)
        setSelection(CellRange{1, mAnchorRow, s->cols() - 1, row});
}

void CellView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && mDrag != Drag::None) {
        // The release point counts even when no move came before it.
        if (mDrag == Drag::ColBorder || mDrag == Drag::RowBorder || mDrag == Drag::Float
            || mDrag == Drag::FloatSize) {
            // The release is turned into a move with the left button still reported held, so
            // mouseMoveEvent takes the drag path and updates the preview from the release point.
            QMouseEvent move(QEvent::MouseMove, event->position(), event->globalPosition(),
                             Qt::NoButton, Qt::LeftButton, event->modifiers());
            mouseMoveEvent(&move);
        }
        finishDrag(event->position().toPoint());
    }
    // This resets the drag even when finishDrag was not called, for example when another button
    // was released.
    mDrag = Drag::None;
    event->accept();
}

void CellView::finishDrag(const QPoint &pos)
{
    // The drag state is cleared before any document change, so repaints caused by those changes no
    // longer draw the drag preview.
    const Drag drag = std::exchange(mDrag, Drag::None);
    const double px = zoom() / 100.0;
    const int sheet = sheetIndex();
    switch (drag) {
    case Drag::ColBorder:
    case Drag::RowBorder: {
        viewport()->update();
        if (sheetLocked(true))
            return;
        const bool cols = drag == Drag::ColBorder;
        // The line grows by the distance dragged (a click without moving changes nothing).
        const int moved = cols ? pos.x() - mDragStart.x() : pos.y() - mDragStart.y();
        if (moved == 0)
            return;
        const int before = cols ? mCell->GetColWidth(1, mResizeLine, sheet)
                                : mCell->GetRowHeight(1, mResizeLine, sheet);
        // Pixels are turned back into sizes at 100% zoom. For example, a width of 80 dragged 30
        // pixels at zoom 150 becomes 80 + 30 / 1.5 = 100.
        const int size = qMax(1, before + int(std::lround(moved / px)));
        // Whole selected columns (rows) that hold the dragged one are resized together.
        int first = mResizeLine, last = mResizeLine;
        const int rows = mCell->GetRows(sheet), colsCount = mCell->GetCols(sheet);
        // A selection from row 1 to the last row is a set of whole columns. It counts only if it
        // holds the dragged column; otherwise just that one column is resized.
        if (cols && mSelection.row1 == 1 && mSelection.row2 == rows - 1
            && mSelection.col1 <= mResizeLine && mResizeLine <= mSelection.col2) {
            first = mSelection.col1;
            last = mSelection.col2;
        } else if (!cols && mSelection.col1 == 1 && mSelection.col2 == colsCount - 1
                   && mSelection.row1 <= mResizeLine && mResizeLine <= mSelection.row2) {
            first = mSelection.row1;
            last = mSelection.row2;
        }
        mCell->BeginUndoGroup(cols ? QStringLiteral("SetColWidth") : QStringLiteral("SetRowHeight"));
        for (int line = first; line <= last; ++line) {
            if (cols)
                mCell->SetColWidth(1, size, line, sheet);
            else
                mCell->SetRowHeight(1, size, line, sheet);
        }
        mCell->EndUndoGroup();
        updateScrollBars();
        return;
    }
    case Drag::Float:
    case Drag::FloatSize: {
        const QRectF preview = std::exchange(mFloatPreview, QRectF());
        viewport()->update();
        // A null preview means no move happened. An unchanged preview means the picture did not
        // actually move or resize.
        if (preview.isNull() || preview == mFloatStart || sheetLocked(true))
            return;
        if (drag == Drag::FloatSize) {
            // This reverses floatRect's mapping, from viewport pixels to 100% zoom sheet units. It
            // resizes only the primary picture, which the handle press made the grabbed one.
            const int x = int(std::lround((preview.left() - labelWidth() + horizontalScrollBar()->value()) / px));
            const int y = int(std::lround((preview.top() - labelHeight() + verticalScrollBar()->value()) / px));
            mCell->MoveFloatImage(sheet, mSelectedFloat, x, y,
                                  qMax(1, int(std::lround(preview.width() / px))),
                                  qMax(1, int(std::lround(preview.height() / px))));
            return;
        }
        // Every selected picture moves by the same distance, together one undo step.
        const int dx = int(std::lround((preview.left() - mFloatStart.left()) / px));
        const int dy = int(std::lround((preview.top() - mFloatStart.top()) / px));
        if (dx == 0 && dy == 0)
            return;
        mCell->BeginUndoGroup(QStringLiteral("MoveFloatImage"));
        for (const QString &name : std::as_const(mSelectedFloats)) {
            int x = 0, y = 0, w = 0, h = 0;
            // Pictures whose position can't be read are left where they are.
            if (mCell->GetFloatImagePos(sheet, name, x, y, w, h))
                mCell->MoveFloatImage(sheet, name, x + dx, y + dy, w, h);
        }
        mCell->EndUndoGroup();
        return;
    }
    case Drag::Cells:
    case Drag::Rows:
    case Drag::Cols:
        // The painter's target is the selection as it stands at release, after any drag has
        // extended it.
        if (mFormatPainting)
            applyFormatPainter();
        return;
    default:
        return;
    }
}

void CellView::paintDragFeedback(QPainter *painter) const
{
    const QColor blue(0x21, 0x5E, 0xC8);
    // During a border drag, two dashed lines cross the whole viewport: the line's fixed near edge
    // and its proposed far edge.
    if (mDrag == Drag::ColBorder || mDrag == Drag::RowBorder) {
        painter->save();
        painter->setPen(QPen(blue, 1, Qt::DashLine));
        if (mDrag == Drag::ColBorder) {
            painter->drawLine(mResizeEdge, 0, mResizeEdge, viewport()->height());
            painter->drawLine(mResizeTo, 0, mResizeTo, viewport()->height());
        } else {
            painter->drawLine(0, mResizeEdge, viewport()->width(), mResizeEdge);
            painter->drawLine(0, mResizeTo, viewport()->width(), mResizeTo);
        }
        painter->restore();
        return;
    }
    if ((mDrag == Drag::Float || mDrag == Drag::FloatSize) && !mFloatPreview.isNull()) {
        painter->save();
        painter->setPen(QPen(blue, 1, Qt::DashLine));
        painter->setBrush(QColor(0x21, 0x5E, 0xC8, 30));
        painter->drawRect(mFloatPreview);
        painter->setPen(QPen(Qt::white, 0));
        painter->setBrush(blue);
        for (const QPointF &p : SheetPainter::floatHandles(mFloatPreview))
            painter->drawRect(QRectF(p - QPointF(3, 3), QSizeF(7, 7)));
        painter->restore();
    }
}

void CellView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // A double click on a label border fits the line to its texts.
    bool columns = false;
    // With the format painter active, borders are not hit-tested, so a double click is treated as
    // one on cells.
    const int line = mFormatPainting ? 0 : borderAt(pos, &columns);
    if (line > 0) {
        // The press may have started a border drag. This cancels it, so the double click's own
        // release does not resize again.
        mDrag = Drag::None;
        if (sheetLocked(true))
            return;
        const int best = columns ? mCell->GetColBestWidth(line, sheetIndex())
                                 : mCell->GetRowBestHeight(line, sheetIndex());
        // A best size of 0 or less leaves the line unchanged.
        if (best > 0) {
            if (columns)
                mCell->SetColWidth(1, best, line, sheetIndex());
            else
                mCell->SetRowHeight(1, best, line, sheetIndex());
            updateScrollBars();
        }
        return;
    }
    int col = 0, row = 0;
    cellAt(pos, &col, &row);
    // Double clicks on labels or outside the cells neither emit a signal nor start editing.
    if (col < 1 || row < 1)
        return;
    emit OnMouseDClick(col, row);
    if (mCell->GetCellType(col, row, sheetIndex()) == InputCheck)
        return;  // the press already ticked it
    startEdit();
}

void CellView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Each wheel event moves the zoom by 10 in the direction of the vertical delta, however
        // large that delta is.
        setZoom(zoom() + (event->angleDelta().y() > 0 ? 10 : -10));
        return;
    }
    // Without Ctrl the wheel scrolls as usual.
    QAbstractScrollArea::wheelEvent(event);
}

} // namespace lumora::cell
