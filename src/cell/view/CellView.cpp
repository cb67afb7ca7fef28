// CellView: construction, geometry, painting, scrolling, sheet tabs and zoom.
#include "cell/view/CellView.h"

#include "cell/TCell.h"
#include "cell/render/CellFontResolver.h"
#include "cell/render/SheetPainter.h"
#include "cell/view/CellEditor.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>

#include <cmath>

namespace lumora::cell {

namespace {

constexpr int kDefaultLabelWidth = 40;   // pixels, when the label column has no size
constexpr int kDefaultLabelHeight = 22;

} // namespace

// Takes `cell` without owning it; when it is null, the view makes its own TCell and deletes it in
// the destructor. The start selection is the document's current cell clamped to at least 1,
// because column and row 0 are the label column and row.
CellView::CellView(TCell *cell, QWidget *parent)
    : QAbstractScrollArea(parent), mCell(cell)
{
    if (!mCell) {
        mCell = new TCell;
        mOwnsCell = true;
    }
    // Font substitutions are installed before the first paint, which goes through the
    // CellFontResolver.
    CellFontResolver::installSubstitutions();
    setFocusPolicy(Qt::StrongFocus);
    // Input method text is enabled on both the view and its viewport, so composed text reaches the
    // view whichever of the two has focus.
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setAttribute(Qt::WA_InputMethodEnabled);
    // Mouse moves then arrive with no button held, which the hover cursor over borders and picture
    // handles depends on.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(pal);

    mTabs = new QTabBar(this);
    mTabs->setShape(QTabBar::RoundedSouth);
    mTabs->setDrawBase(false);
    mTabs->setExpanding(false);
    mTabs->setContextMenuPolicy(Qt::CustomContextMenu);
    // The tabs sit in a band of their own under the cells, above the horizontal scroll bar
    // (beside it they would be squeezed to the scroll bar's height).
    connect(mTabs, &QTabBar::currentChanged, this, [this](int index) {
        // mSyncing screens out the currentChanged signals that syncTabs itself causes by adding
        // tabs or setting the index. Picking the sheet already shown does nothing.
        if (mSyncing || index < 0 || index == mCell->GetCurSheet())
            return;
        if (!commitEdit()) {  // a refused edit keeps its sheet
            // The tab bar still shows the clicked tab, so syncTabs sets it back to the sheet the
            // refused edit stays on.
            syncTabs();
            return;
        }
        mCell->SetCurSheet(index);
        mSelectedFloat.clear();
        mSelectedFloats.clear();
        // The new sheet opens at its own current cell, clamped to 1 so that a label index is never
        // selected.
        moveTo(qMax(1, mCell->GetCurrentCol()), qMax(1, mCell->GetCurrentRow()));
        emit OnSheetChanged(index);
    });
    connect(mTabs, &QTabBar::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The sheet-tab menu works on the current sheet: the tab clicked becomes it.
        if (const int tab = mTabs->tabAt(pos); tab >= 0 && tab != mTabs->currentIndex())
            mTabs->setCurrentIndex(tab);
        // Section 5 is the sheet-tab menu, opened after the clicked tab has become current.
        popupMenu(5, mTabs->mapToGlobal(pos));
    });

    mEditor = new CellEditor(viewport());
    mEditor->hide();
    connect(mEditor, &CellEditor::finished, this, [this](int key) {
        if (!commitEdit())
            return;
        // Tab and Backtab move sideways, and Up and Down move vertically. Any other finishing key
        // (Enter, for example) goes to the next input cell. None of these moves extends the
        // selection.
        if (key == Qt::Key_Tab)
            moveBy(1, 0, false);
        else if (key == Qt::Key_Backtab)
            moveBy(-1, 0, false);
        else if (key == Qt::Key_Up)
            moveBy(0, -1, false);
        else if (key == Qt::Key_Down)
            moveBy(0, 1, false);
        else
            moveToNextInput();
        // Focus comes back from the editor so that arrow keys move between cells again.
        setFocus();
    });
    connect(mEditor, &CellEditor::cancelled, this, [this] {
        cancelEdit();
        setFocus();
    });

    // The document can end an open edit through this hook. The destructor clears it, so a TCell
    // that outlives the view never calls into a deleted view.
    mCell->editFinisher = [this] { commitEdit(); };
    connect(&mCell->document(), &CellDocument::changed, this, &CellView::documentChanged);
    connect(&mCell->document(), &CellDocument::replaced, this, &CellView::documentReplaced);
    syncTabs();
    mSelection = CellRange{qMax(1, mCell->GetCurrentCol()), qMax(1, mCell->GetCurrentRow()),
                           qMax(1, mCell->GetCurrentCol()), qMax(1, mCell->GetCurrentRow())};
    mAnchorCol = mSelection.col1;
    mAnchorRow = mSelection.row1;
    updateScrollBars();
}

CellView::~CellView()
{
    // Whether or not the cell is owned, its hook into this view is removed first.
    if (mCell)
        mCell->editFinisher = nullptr;
    if (mOwnsCell)
        delete mCell;
}

int CellView::sheetIndex() const
{
    return mCell->GetCurSheet();
}

int CellView::zoom() const
{
    // A positive mZoom overrides the sheet's own zoom. Otherwise the zoom is the sheet's value
    // clamped to 10…400, or 100 when there is no sheet.
    if (mZoom > 0)
        return mZoom;
    const Sheet *s = mCell->book().sheet(sheetIndex());
    return s ? qBound(10, s->view().zoom, 400) : 100;
}

void CellView::setZoom(int percent)
{
    // A request of 500 becomes 400 and one of 5 becomes 10. When the clamped value equals the
    // current zoom, nothing happens and no edit is ended.
    percent = qBound(10, percent, 400);
    if (percent == zoom())
        return;
    // The result of commitEdit is not checked, so a refused edit does not stop the zoom.
    commitEdit();
    // The zoom is the sheet's own scale, so that the zoom box, the sheet and the view agree.
    mZoom = 0;
    mCell->SetZoomScale(percent, sheetIndex());
    updateScrollBars();
    viewport()->update();
}

double CellView::pixelsPerMm() const
{
    // 96 pixels per inch divided by 25.4 mm per inch is about 3.78 pixels per mm at 100 %, and
    // about 7.56 at 200 %.
    return 96.0 / 25.4 * zoom() / 100.0;
}

int CellView::labelWidth() const
{
    const Sheet *s = mCell->book().sheet(sheetIndex());
    if (!s || !s->view().showLabelCol)
        return 0;
    const int size = s->colInfo(0).hidden ? 0 : s->colInfo(0).size;
    // Sizes are divided by 100 after scaling, so they are counted in hundredths of a millimetre. A
    // size of 1000 at 100 % gives 10 × 3.78 ≈ 38 pixels. A hidden label column has size 0 and so
    // falls back to kDefaultLabelWidth.
    return size > 0 ? int(std::lround(size * pixelsPerMm() / 100.0)) : kDefaultLabelWidth;
}

int CellView::labelHeight() const
{
    const Sheet *s = mCell->book().sheet(sheetIndex());
    if (!s || !s->view().showLabelRow)
        return 0;
    const int size = s->rowInfo(0).hidden ? 0 : s->rowInfo(0).size;
    return size > 0 ? int(std::lround(size * pixelsPerMm() / 100.0)) : kDefaultLabelHeight;
}

void CellView::syncTabs()
{
    // Surplus tabs are removed from the end, missing ones are appended, and only labels that
    // differ are renamed. None of these steps switches the sheet, because mSyncing is set.
    mSyncing = true;
    const int count = mCell->GetTotalSheets();
    while (mTabs->count() > count)
        mTabs->removeTab(mTabs->count() - 1);
    for (int i = 0; i < count; ++i) {
        if (i >= mTabs->count())
            mTabs->addTab(mCell->GetSheetLabel(i));
        else if (mTabs->tabText(i) != mCell->GetSheetLabel(i))
            mTabs->setTabText(i, mCell->GetSheetLabel(i));
    }
    mTabs->setCurrentIndex(mCell->GetCurSheet());
    // placeTabs runs after this, because the band it reserves depends on whether the bar is
    // visible.
    mTabs->setVisible(mCell->IsSheetLabelShown());
    mSyncing = false;
    placeTabs();
}

void CellView::placeTabs()
{
    // The bottom viewport margin reserves the tab band under the cells. It is only set when it
    // differs, since setting it lays the area out again.
    const int height = mTabs->isVisibleTo(this) ? mTabs->sizeHint().height() : 0;
    if (viewportMargins().bottom() != height)
        setViewportMargins(0, 0, 0, height);
    const QRect vp = viewport()->geometry();
    // The bar sits just below the viewport's bottom edge. It is at most as wide as the viewport
    // and never wider than it needs to be.
    mTabs->setGeometry(vp.left(), vp.bottom() + 1, qMin(vp.width(), mTabs->sizeHint().width()),
                       height);
}

void CellView::documentChanged(const DocumentChange &what)
{
    // Floating pictures that a change removed are dropped from the selection before anything else
    // runs.
    pruneSelectedFloats();
    // Every change other than a cell change goes through here, so the tabs and the scroll ranges
    // are rebuilt.
    if (what.kind != DocumentChange::Cells) {
        syncTabs();
        updateScrollBars();
        // Keep the selection on the sheet after rows or columns went.
        const Sheet *s = mCell->book().sheet(sheetIndex());
        // cols() and rows() include the label column and row, so the last real column is cols() -
        // 1. If a sheet shrinks to cols() = 6 while col2 = 8, the current cell moves to column
        // min(col1, 5).
        if (s && (mSelection.col2 >= s->cols() || mSelection.row2 >= s->rows()))
            moveTo(qMin(mSelection.col1, s->cols() - 1), qMin(mSelection.row1, s->rows() - 1));
    }
    // Setting a scroll bar policy lays the area out again even when it does not change, which
    // a command over thousands of cells would pay for every cell.
    const Qt::ScrollBarPolicy h = mCell->IsHScrollShown() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    const Qt::ScrollBarPolicy v = mCell->IsVScrollShown() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (horizontalScrollBarPolicy() != h)
        setHorizontalScrollBarPolicy(h);
    if (verticalScrollBarPolicy() != v)
        setVerticalScrollBarPolicy(v);
    viewport()->update();
}

void CellView::documentReplaced()
{
    // A newly shown book starts from its own current cell: nothing of the previous book's
    // selection, edit or chosen picture stays.
    cancelEdit();
    mSelectedFloat.clear();
    mSelectedFloats.clear();
    mDrag = Drag::None;
    mFloatPreview = QRectF();
    mFormatPainting = false;  // the looks it held were the previous book's
    mPainterClip = CellClip();
    viewport()->unsetCursor();
    const int col = qMax(1, mCell->GetCurrentCol()), row = qMax(1, mCell->GetCurrentRow());
    mAnchorCol = col;
    mAnchorRow = row;
    setSelection(CellRange{col, row, col, row});
    viewport()->update();
}

void CellView::updateScrollBars()
{
    const Sheet *s = mCell->book().sheet(sheetIndex());
    if (!s)
        return;
    const SheetGeometry geo(*s);
    // For a total width of 50000 (500 mm) at 100 %, w = ceil(50000 × 0.0378) = 1890 pixels. With
    // 800 pixels of room beside the labels, the horizontal range is 0…1090 and the page step is
    // 800.
    const double k = pixelsPerMm() / 100.0;
    const int w = int(std::ceil(geo.totalWidth() * k));
    const int h = int(std::ceil(geo.totalHeight() * k));
    const QSize room = viewport()->size() - QSize(labelWidth(), labelHeight());
    horizontalScrollBar()->setRange(0, qMax(0, w - room.width()));
    horizontalScrollBar()->setPageStep(qMax(1, room.width()));
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, qMax(0, h - room.height()));
    verticalScrollBar()->setPageStep(qMax(1, room.height()));
    verticalScrollBar()->setSingleStep(20);
}

void CellView::resizeEvent(QResizeEvent *event)
{
    // The tabs are placed before the scroll ranges are set, because their margin changes the
    // viewport size that the ranges use.
    QAbstractScrollArea::resizeEvent(event);
    placeTabs();
    updateScrollBars();
}

// Both offsets are ignored, because every position is worked out again from the scroll bar values.
// That is also why the whole viewport is repainted.
void CellView::scrollContentsBy(int, int)
{
    if (isEditing()) {
        // The editor moves with its cell, keeping its height.
        const QRect r = cellRectInViewport(mEditCol, mEditRow);
        // The editor stays centred vertically in its cell. For a 30-pixel cell and a 20-pixel
        // editor, spare = (30 − 2 − 20) / 2 = 4.
        const int spare = qMax(0, (r.height() - 2 - mEditor->height()) / 2);
        mEditor->move(r.left() + 1, r.top() + 1 + spare);
    }
    viewport()->update();
}

QRect CellView::cellRectInViewport(int col, int row) const
{
    const Sheet *s = mCell->book().sheet(sheetIndex());
    // Labels (column or row 0) and cells off the sheet give an empty rect, which callers test with
    // isNull.
    if (!s || !s->isValid(col, row) || col < 1 || row < 1)
        return {};
    CellRange area{col, row, col, row};
    const int m = s->mergeAt(col, row);
    if (m >= 0)
        area = s->merges().at(m);
    const SheetGeometry geo(*s);
    const double k = pixelsPerMm() / 100.0;
    auto x = [&](int c) {
        return labelWidth() + int(std::lround(geo.colPos(c) * k)) - horizontalScrollBar()->value();
    };
    auto y = [&](int r) {
        return labelHeight() + int(std::lround(geo.rowPos(r) * k)) - verticalScrollBar()->value();
    };
    // The right and bottom edges are the next column's and row's start minus 1. This way two
    // neighbouring cells never share a pixel, and rounding never leaves a gap between them.
    return QRect(QPoint(x(area.col1), y(area.row1)),
                 QPoint(x(area.col2 + 1) - 1, y(area.row2 + 1) - 1));
}

void CellView::cellAt(const QPoint &pos, int *col, int *row) const
{
    *col = *row = -1;
    const Sheet *s = mCell->book().sheet(sheetIndex());
    if (!s || !viewport()->rect().contains(pos))
        return;
    const SheetGeometry geo(*s);
    const double k = pixelsPerMm() / 100.0;
    // Points over the label column or row give index 0. Points past the sheet's total size give
    // -1.
    if (pos.x() < labelWidth()) {
        *col = 0;
    } else {
        const double mm = (pos.x() - labelWidth() + horizontalScrollBar()->value()) / k;
        *col = mm >= geo.totalWidth() ? -1 : geo.colAt(qint64(mm));
    }
    if (pos.y() < labelHeight()) {
        *row = 0;
    } else {
        const double mm = (pos.y() - labelHeight() + verticalScrollBar()->value()) / k;
        *row = mm >= geo.totalHeight() ? -1 : geo.rowAt(qint64(mm));
    }
}

void CellView::ensureVisible(int col, int row)
{
    const QRect r = cellRectInViewport(col, row);
    if (r.isNull())
        return;
    const QRect room(labelWidth(), labelHeight(), viewport()->width() - labelWidth(),
                     viewport()->height() - labelHeight());
    // The view scrolls right only when the cell fits in the room. A cell wider than the room
    // therefore keeps its left edge visible and does not get pushed off to the left.
    if (r.left() < room.left())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (room.left() - r.left()));
    else if (r.right() > room.right() && r.width() < room.width())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + (r.right() - room.right()));
    if (r.top() < room.top())
        verticalScrollBar()->setValue(verticalScrollBar()->value() - (room.top() - r.top()));
    else if (r.bottom() > room.bottom() && r.height() < room.height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + (r.bottom() - room.bottom()));
}

void CellView::fillScreenOptions(SheetPaintOptions &o) const
{
    const Sheet *s = mCell->book().sheet(sheetIndex());
    o.mode = SheetPaintOptions::Screen;
    o.pixelsPerMm = pixelsPerMm();
    o.showGrid = s && s->view().showGrid;
    o.readOnlyColor = SheetPainter::fromColorRef(mCell->RdonlyCellColor);
    // A single-cell selection is painted as the current cell only, not as a shaded range.
    o.hasSelection = !mSelection.isSingleCell();
    o.selection = mSelection;
    o.currentCol = mCell->GetCurrentCol();
    o.currentRow = mCell->GetCurrentRow();
    o.selectedFloat = mSelectedFloat;
    o.selectedFloats = mSelectedFloats;
    o.showPageBreaks = mCell->IsPageBreakShown();
    if (isEditing()) {
        o.editingCol = mEditCol;
        o.editingRow = mEditRow;
    }
}

void CellView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    // When there is no valid sheet to paint, the viewport stays plain white.
    painter.fillRect(event->rect(), Qt::white);
    SheetPainter sheetPainter(mCell->book(), sheetIndex());
    if (!sheetPainter.isValid())
        return;
    const SheetGeometry &geo = sheetPainter.geometry();
    SheetPaintOptions o;
    fillScreenOptions(o);
    const double k = o.pixelsPerMm / 100.0;
    const int lw = labelWidth(), lh = labelHeight();
    const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    // Pixel offsets are converted back into sheet units to find the first and last cells. The +1
    // at the far edge takes in a partly visible last column or row.
    const int firstCol = geo.colAt(qint64(sx / k));
    const int firstRow = geo.rowAt(qint64(sy / k));
    const int lastCol = geo.colAt(qint64((sx + viewport()->width()) / k) + 1);
    const int lastRow = geo.rowAt(qint64((sy + viewport()->height()) / k) + 1);
    // The origin is the viewport position of firstCol's and firstRow's corner. It is rounded as in
    // cellRectInViewport, so the painted cells and the editor's placement agree.
    const QPointF origin(lw + std::round(geo.colPos(firstCol) * k) - sx,
                         lh + std::round(geo.rowPos(firstRow) * k) - sy);
    const CellRange range{firstCol, firstRow, lastCol, lastRow};

    painter.save();
    // The cell area is clipped so that cells scrolled under the labels are not painted over them.
    painter.setClipRect(QRect(lw, lh, viewport()->width() - lw, viewport()->height() - lh));
    sheetPainter.paint(&painter, range, origin, o);
    painter.restore();

    if (lh > 0) {
        painter.save();
        painter.setClipRect(QRect(lw, 0, viewport()->width() - lw, lh));
        sheetPainter.paintColumnLabels(&painter, firstCol, lastCol, QPointF(origin.x(), 0), lh,
                                       o);
        // The selected columns' labels are marked.
        const double x1 = origin.x() + sheetPainter.xOf(mSelection.col1, firstCol, o);
        // A 3-pixel blue bar along the bottom of the column labels runs from the left edge of col1
        // to the left edge of col2 + 1, marking the selected columns.
        const double x2 = origin.x() + sheetPainter.xOf(mSelection.col2 + 1, firstCol, o);
        painter.fillRect(QRectF(x1, lh - 3, x2 - x1, 3), QColor(0x21, 0x5E, 0xC8));
        painter.restore();
    }
    if (lw > 0) {
        painter.save();
        painter.setClipRect(QRect(0, lh, lw, viewport()->height() - lh));
        sheetPainter.paintRowLabels(&painter, firstRow, lastRow, QPointF(0, origin.y()), lw, o);
        const double y1 = origin.y() + sheetPainter.yOf(mSelection.row1, firstRow, o);
        const double y2 = origin.y() + sheetPainter.yOf(mSelection.row2 + 1, firstRow, o);
        painter.fillRect(QRectF(lw - 3, y1, 3, y2 - y1), QColor(0x21, 0x5E, 0xC8));
        painter.restore();
    }
    // Only when both labels show is the corner where they meet filled grey. Otherwise it would
    // stay white.
    if (lw > 0 && lh > 0)
        painter.fillRect(QRect(0, 0, lw, lh), QColor(0xE4, 0xE4, 0xE4));
    // Drag feedback is painted last, so it lies over the cells and the labels.
    paintDragFeedback(&painter);
}

} // namespace lumora::cell
