#pragma once

#include <QTreeWidget>

#include <functional>

namespace lumora {

// A tree control of the document tree window. It tells the window when a mouse button is
// pressed in it (the window then works on this tree) and, when drops are enabled, lets the
// window decide where its own nodes may be dropped and what a drop does: the control itself
// never moves or removes a node.
class TDocTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TDocTreeWidget(QWidget *parent = nullptr);

    // True while a caption is being edited in place.
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }

    // Turns dragging of this tree's selected nodes onto its own nodes on or off.
    void setInternalDrops(bool on);

    // For a tree whose indentation goes beyond any width (hundreds of levels): the column
    // takes the width of the rows shown, and scrolling to a node scrolls sideways to it too.
    // Off: the column fits the tree's width.
    void setWideContent(bool on);

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // Whether the selected nodes may be dropped on `onto` (nullptr: on no node).
    std::function<bool(QTreeWidgetItem *onto)> canDropOn;
    // Drops the selected nodes on `onto`.
    std::function<void(QTreeWidgetItem *onto)> dropOn;

signals:
    void mousePressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool mWide = false;
};

} // namespace lumora
