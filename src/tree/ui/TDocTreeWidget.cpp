/*
 * Holds the tree control used by the document tree window. Drag and drop acts only on drags that
 * start in the same tree. While dragging, the window's canDropOn callback decides whether the node
 * under the cursor accepts the drop. On drop, only the window's dropOn callback acts, and the view
 * never moves rows itself. In wide mode, scrollTo also widens the single column and scrolls
 * sideways to the node.
 */
#include "tree/ui/TDocTreeWidget.h"

#include <QDragMoveEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QDropEvent>
#include <QMouseEvent>

namespace lumora {

TDocTreeWidget::TDocTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void TDocTreeWidget::setInternalDrops(bool on)
{
    setDragEnabled(on);
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
    setDropIndicatorShown(on);
    setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
    setDefaultDropAction(Qt::CopyAction);
}

// Calling it again with the current value does nothing. Turning wide mode off resizes the column
// to the viewport width right away.
void TDocTreeWidget::setWideContent(bool on)
{
    if (on == mWide)
        return;
    mWide = on;
    header()->setStretchLastSection(!on);
    if (!on)
        header()->resizeSection(0, viewport()->width());
}

void TDocTreeWidget::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTreeWidget::scrollTo(index, hint);
    // Sideways handling runs only in wide mode and only for a valid index.
    if (!mWide || !index.isValid())
        return;
    int level = 0;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ++level;
    // The column grows to hold the node (room for the check box and icon before its text).
    const int start = level * indentation();
    // Example: at level 3 with an indentation of 20, start is 60, and needed is 60 + 60 + the text
    // width (100) = 220. A 150-wide column grows to 220.
    const int needed = start + 3 * indentation() + fontMetrics().horizontalAdvance(index.data().toString());
    if (header()->sectionSize(0) < needed) {
        header()->resizeSection(0, needed);
        updateGeometries();
    }
    QScrollBar *bar = horizontalScrollBar();
    const int width = viewport()->width();
    // The view scrolls sideways only when the node's start is left of the view or past three
    // quarters of its width. Example: width 400, start 60, bar at 200 gives the new value max(0,
    // 60 - 100) = 0.
    if (start < bar->value() || start > bar->value() + width * 3 / 4)
        bar->setValue(qMax(0, start - width / 4));
}

void TDocTreeWidget::mousePressEvent(QMouseEvent *event)
{
    emit mousePressed();
    QTreeWidget::mousePressEvent(event);
}

void TDocTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    // Drags from other widgets are refused, and so is every drag while no canDropOn is set.
    if (event->source() != this || !canDropOn) {
        event->ignore();
        return;
    }
    QTreeWidget::dragEnterEvent(event);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TDocTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    // The base class scrolls and opens branches while dragging.
    QTreeWidget::dragMoveEvent(event);
    QTreeWidgetItem *onto = itemAt(event->position().toPoint());
    if (event->source() == this && canDropOn && canDropOn(onto)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TDocTreeWidget::dropEvent(QDropEvent *event)
{
    QTreeWidgetItem *onto = itemAt(event->position().toPoint());
    // The base dropEvent is not called. These lines end the auto-scroll and the drag state it
    // would end, and repaint away the drop indicator.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    if (event->source() != this || !dropOn) {
        event->ignore();
        return;
    }
    // Reported as a copy so that the view never removes the dragged rows itself: the window
    // moves them once their rows are stored.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    dropOn(onto);
}

} // namespace lumora
