#include "store/ui/TriStateChecks.h"

#include "store/ui/TNodeTree.h"

#include <QList>
#include <QTreeWidget>

namespace lumora::TriStateChecks {

namespace {

// The state the program last gave a node, to tell a tick apart from any other change of the
// node (its caption, say) that the tree reports the same way.
constexpr int kKnownStateRole = Qt::UserRole + 41;

// Set while the program itself changes states, so that its own changes are not followed.
bool gUpdating = false;

class Updating
{
public:
    Updating() : mWas(gUpdating) { gUpdating = true; }
    ~Updating() { gUpdating = mWas; }

private:
    bool mWas;
};

bool hasCheckBox(const QTreeWidgetItem *item)
{
    return item && (item->flags() & Qt::ItemIsUserCheckable);
}

void setState(QTreeWidgetItem *item, Qt::CheckState state)
{
    // A node without a stored state reads as unticked but shows no box: the state is set.
    if (item->checkState(0) != state || !item->data(0, Qt::CheckStateRole).isValid())
        item->setCheckState(0, state);
    const QVariant known = item->data(0, kKnownStateRole);
    if (!known.isValid() || known.toInt() != int(state))
        item->setData(0, kKnownStateRole, int(state));
}

// The state the children of `item` add up to.
Qt::CheckState fromChildren(const QTreeWidgetItem *item)
{
    bool anyTicked = false;
    bool anyUnticked = false;
    for (int i = 0; i < item->childCount(); ++i) {
        const QTreeWidgetItem *child = item->child(i);
        if (!hasCheckBox(child))
            continue;
        switch (child->checkState(0)) {
        case Qt::Checked:
            anyTicked = true;
            break;
        case Qt::Unchecked:
            anyUnticked = true;
            break;
        case Qt::PartiallyChecked:
            return Qt::PartiallyChecked;
        }
        if (anyTicked && anyUnticked)
            return Qt::PartiallyChecked;
    }
    if (anyTicked)
        return Qt::Checked;
    return Qt::Unchecked;
}

void updateAncestors(QTreeWidgetItem *item)
{
    for (QTreeWidgetItem *parent = item->parent(); hasCheckBox(parent); parent = parent->parent()) {
        const Qt::CheckState state = fromChildren(parent);
        if (parent->checkState(0) == state && parent->data(0, kKnownStateRole).toInt() == int(state))
            break; // nothing above changes either
        setState(parent, state);
    }
}

void passDown(QTreeWidgetItem *item, Qt::CheckState state)
{
    QList<QTreeWidgetItem *> pending;
    for (int i = 0; i < item->childCount(); ++i)
        pending.append(item->child(i));
    while (!pending.isEmpty()) {
        QTreeWidgetItem *node = pending.takeLast();
        if (!hasCheckBox(node))
            continue;
        setState(node, state);
        for (int i = 0; i < node->childCount(); ++i)
            pending.append(node->child(i));
    }
}

} // namespace

void add(QTreeWidgetItem *item)
{
    if (!item)
        return;
    Updating guard;
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
    setState(item, Qt::Unchecked);
    updateAncestors(item);
}

void changed(QTreeWidgetItem *item)
{
    if (!hasCheckBox(item))
        return;
    const Qt::CheckState state = item->checkState(0);
    const QVariant known = item->data(0, kKnownStateRole);
    if (known.isValid() && known.toInt() == int(state))
        return;
    Updating guard;
    setState(item, state);
    if (state != Qt::PartiallyChecked) {
        passDown(item, state);
        // So do the nodes shown beside it that lie below it (too deep to show in place).
        for (QTreeWidgetItem *beside : TNodeTree::flattenedBelow(item)) {
            setState(beside, state);
            passDown(beside, state);
        }
    }
    updateAncestors(item);
}

void refreshFrom(QTreeWidgetItem *item)
{
    if (!hasCheckBox(item))
        return;
    Updating guard;
    if (item->childCount() > 0) {
        bool boxes = false;
        for (int i = 0; i < item->childCount() && !boxes; ++i)
            boxes = hasCheckBox(item->child(i));
        if (boxes)
            setState(item, fromChildren(item));
    }
    updateAncestors(item);
}

void follow(QTreeWidget *tree)
{
    if (!tree)
        return;
    QObject::connect(tree, &QTreeWidget::itemChanged, tree, [](QTreeWidgetItem *item, int column) {
        if (column == 0 && !gUpdating)
            changed(item);
    });
}

} // namespace lumora::TriStateChecks
