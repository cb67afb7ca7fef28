/*
 * Runs the two-tree import dialog. The left tree is built from the source connection and the right
 * from the project connection. Adding copies source subtrees under the first selected right node:
 * each copy takes the ID mMinId and keeps its source ID in ModelID. Removing or sending back a
 * copy makes its source usable again. Moving acts on whichever tree last had the focus. Nothing is
 * written here; placedNodes() reads the right tree in pre-order for the import plan.
 */
#include "tree/ui/TFRimporttoPJ.h"

#include "platform/MessageService.h"
#include "store/ui/TBuildTV.h"
#include "store/ui/TNodeTree.h"
#include "store/ui/TTreeNode.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace lumora {

namespace {

const QString kNewMark = QStringLiteral("[*]");
const QString kDamagedMark = QStringLiteral("[损坏]");
// The raw caption of a node, kept beside the shown text that carries the marks.
constexpr int kCaptionRole = Qt::UserRole + 7;
// A left node copied from the project tree by "<<" that stands for no source row.
constexpr int kNotASourceRole = Qt::UserRole + 8;

// Document nodes hold no nodes below them.
bool holdsNoNodes(int type)
{
    switch (type) {
    // Nodes of these types cannot be the target of ">", so Action1 is disabled on them.
    case 5: case 6: case 107: case 108: case 109: case 139: case 156:
        return true;
    default:
        return false;
    }
}

// The selected nodes whose ancestors are not selected too, in tree order.
QList<QTreeWidgetItem *> upperMost(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> out;
    // The Selected iterator walks in tree order. A node counts only if none of its ancestors is
    // selected, so a subtree is taken once through its top. Nodes without node data are skipped.
    for (QTreeWidgetItemIterator it(tree, QTreeWidgetItemIterator::Selected); *it; ++it) {
        bool inside = false;
        for (QTreeWidgetItem *p = (*it)->parent(); p && !inside; p = p->parent())
            inside = p->isSelected();
        if (!inside && TTreeNode::dataOf(*it))
            out << *it;
    }
    return out;
}

// Walks `item` and its subtree without recursion.
void walk(QTreeWidgetItem *item, const std::function<void(QTreeWidgetItem *)> &visit)
{
    QList<QTreeWidgetItem *> stack{item};
    while (!stack.isEmpty()) {
        QTreeWidgetItem *at = stack.takeLast();
        visit(at);
        // Children are pushed last-first so that they pop in order, which gives a pre-order visit.
        for (int i = at->childCount() - 1; i >= 0; --i)
            stack << at->child(i);
    }
}

} // namespace

TFRimporttoPJ::TFRimporttoPJ(db::Connection &source, db::Connection &project, const QSet<int> &damaged,
                             int aMinId, QWidget *parent)
    : QDialog(parent), mDamaged(damaged), mMinId(aMinId)
{
    setObjectName(QStringLiteral("TFRimporttoPJ"));
    setWindowTitle(QStringLiteral("导入工程项目文件"));
    resize(820, 560);

    const auto makeTree = [this](const char *name) {
        auto *tree = new QTreeWidget(this);
        tree->setObjectName(QString::fromLatin1(name));
        tree->setHeaderHidden(true);
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        tree->setContextMenuPolicy(Qt::ActionsContextMenu);
        // The dialog filters both trees so that focus changes can pick the tree the move actions
        // work on.
        tree->installEventFilter(this);
        connect(tree, &QTreeWidget::itemSelectionChanged, this, &TFRimporttoPJ::updateActions);
        return tree;
    };
    mLeft = makeTree("TV1");
    mRight = makeTree("TV2");
    mCurtv = mLeft;

    const auto makeAction = [this](const char *name, const QString &caption, const QString &hint,
                                   void (TFRimporttoPJ::*run)()) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint.isEmpty() ? caption : hint);
        a->setStatusTip(hint);
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    QAction *add = makeAction("Action1", QStringLiteral(">"), QStringLiteral("添加到工程"), &TFRimporttoPJ::Action1Execute);
    QAction *remove = makeAction("Action2", QStringLiteral("<"), QStringLiteral("从工程中移去"), &TFRimporttoPJ::Action2Execute);
    QAction *addAll = makeAction("Action3", QStringLiteral(">>"), QString(), &TFRimporttoPJ::Action3Execute);
    QAction *back = makeAction("Action4", QStringLiteral("<<"), QString(), &TFRimporttoPJ::Action4Execute);
    QAction *up = makeAction("Action5", QStringLiteral("上移一行"), QString(), &TFRimporttoPJ::Action5Execute);
    QAction *down = makeAction("Action6", QStringLiteral("下移一行"), QString(), &TFRimporttoPJ::Action6Execute);
    // Up and down appear as context menu actions on both trees, because the trees use
    // ActionsContextMenu.
    for (QTreeWidget *tree : {mLeft, mRight})
        tree->addActions({up, down});

    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QAction *a : {add, remove, addAll, back, up, down}) {
        auto *b = new QToolButton(this);
        b->setDefaultAction(a);
        b->setObjectName(QStringLiteral("btn") + a->objectName());
        b->setMinimumWidth(72);
        buttons->addWidget(b);
    }
    buttons->addStretch();

    const auto column = [this](const QString &caption, QTreeWidget *tree) {
        auto *box = new QVBoxLayout;
        box->addWidget(new QLabel(caption, this));
        box->addWidget(tree);
        return box;
    };
    auto *trees = new QHBoxLayout;
    trees->addLayout(column(QStringLiteral("源文件工程目录"), mLeft), 1);
    trees->addLayout(buttons);
    trees->addLayout(column(QStringLiteral("目标文件工程目录"), mRight), 1);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("DoImport"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(trees, 1);
    layout->addLayout(bottom);

    buildTree(mLeft, source);
    buildTree(mRight, project);
    // This runs after both trees are built, because it reads the right tree's selection.
    updateActions();
}

void TFRimporttoPJ::buildTree(QTreeWidget *tree, db::Connection &connection)
{
    TBuildTV builder;
    builder.BuildProjectTree(connection, tree);
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const TNodeData *d = TTreeNode::dataOf(*it);
        if (!d)
            continue;
        (*it)->setData(0, kCaptionRole, d->Caption[0]);
        // Only source nodes on the left are greyed for damage. The project tree never is.
        if (tree == mLeft && mDamaged.contains(d->id))
            (*it)->setDisabled(true);
        label(*it);
    }
    if (QTreeWidgetItem *first = tree->topLevelItem(0))
        first->setExpanded(true);
}

bool TFRimporttoPJ::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && (watched == mLeft || watched == mRight))
        setCurtv(static_cast<QTreeWidget *>(watched));
    return QDialog::eventFilter(watched, event);
}

QAction *TFRimporttoPJ::action(const QString &name) const
{
    return findChild<QAction *>(name);
}

void TFRimporttoPJ::setCurtv(QTreeWidget *tree)
{
    mCurtv = tree;
    updateActions();
}

bool TFRimporttoPJ::isNew(QTreeWidgetItem *item) const
{
    const TNodeData *d = TTreeNode::dataOf(item);
    // Every copy made by addCopy gets exactly mMinId (for example -1001), so any ID at or below it
    // marks a node to import.
    return d && d->id <= mMinId;
}

void TFRimporttoPJ::label(QTreeWidgetItem *item) const
{
    const TNodeData *d = TTreeNode::dataOf(item);
    if (!d)
        return;
    const QString caption = item->data(0, kCaptionRole).toString();
    // A left node brought back by "<<" from the project carries kNotASourceRole. It never shows
    // the damage mark, even if its ID is in the damaged set.
    const bool damaged = item->treeWidget() == mLeft && !item->data(0, kNotASourceRole).toBool()
                         && mDamaged.contains(d->id);
    // Example: a damaged left node that holds a copy's restored ID shows "[损坏]" plus its caption,
    // and a right copy with caption "A" shows "[*]A".
    item->setText(0, (damaged ? kDamagedMark : QString()) + (d->id <= mMinId ? kNewMark : QString()) + caption);
}

void TFRimporttoPJ::updateActions()
{
    // The target is the first top-most selected right node. ">" is enabled only when that node may
    // hold children.
    QTreeWidgetItem *target = upperMost(mRight).value(0);
    const TNodeData *t = TTreeNode::dataOf(target);
    action(QStringLiteral("Action1"))->setEnabled(t && !holdsNoNodes(t->NodeType));
    action(QStringLiteral("Action2"))->setEnabled(!mRight->selectedItems().isEmpty());
    const bool enabled = mCurtv && mCurtv->isEnabled();
    action(QStringLiteral("Action5"))->setEnabled(enabled);
    action(QStringLiteral("Action6"))->setEnabled(enabled);
}

void TFRimporttoPJ::setUsable(QTreeWidgetItem *item, bool usable)
{
    walk(item, [this, usable](QTreeWidgetItem *at) {
        const TNodeData *d = TTreeNode::dataOf(at);
        const bool blocked = d && (mDamaged.contains(d->id) || at->data(0, kNotASourceRole).toBool());
        // Making a node usable again still leaves damaged nodes and not-a-source nodes greyed.
        at->setDisabled(!usable || blocked);
    });
}

QTreeWidgetItem *TFRimporttoPJ::addCopy(QTreeWidgetItem *from, QTreeWidgetItem *under)
{
    // Parents before children, without recursion: each source node with the copy it got.
    QTreeWidgetItem *top = nullptr;
    QList<QPair<QTreeWidgetItem *, QTreeWidgetItem *>> stack{{from, under}};
    while (!stack.isEmpty()) {
        const auto [source, parent] = stack.takeLast();
        const TNodeData *d = TTreeNode::dataOf(source);
        // A skipped node drops its whole subtree, because its children are never pushed. If `from`
        // itself is skipped, the result is nullptr and the caller leaves the source untouched.
        if (!d || mDamaged.contains(d->id) || source->data(0, kNotASourceRole).toBool())
            continue;
        TNodeData copy = *d;
        copy.ModelID = d->id;
        // ModelID keeps the source row's ID so that "<" can find the source node again and the
        // plan knows what to copy.
        copy.id = mMinId;
        auto *node = new TTreeNode(copy);
        node->setData(0, kCaptionRole, source->data(0, kCaptionRole));
        parent->addChild(node);
        label(node);
        if (!top)
            top = node;
        for (int i = source->childCount() - 1; i >= 0; --i)
            stack.append({source->child(i), node});
    }
    return top;
}

void TFRimporttoPJ::addSelected(bool removeFromLeft)
{
    QTreeWidgetItem *target = upperMost(mRight).value(0);
    const TNodeData *t = TTreeNode::dataOf(target);
    if (!t || holdsNoNodes(t->NodeType))
        return;
    const QList<QTreeWidgetItem *> chosen = upperMost(mLeft);
    for (QTreeWidgetItem *item : chosen) {
        // Disabled nodes (already added, damaged or not a source) are not added again.
        if (item->isDisabled())
            continue;
        if (!addCopy(item, target))
            continue;
        if (removeFromLeft)
            delete item;
        else
            setUsable(item, false);
    }
    mLeft->clearSelection();
    target->setExpanded(true);
    updateActions();
}

void TFRimporttoPJ::Action1Execute()
{
    addSelected(false);
}

void TFRimporttoPJ::Action3Execute()
{
    addSelected(true);
}

void TFRimporttoPJ::Action2Execute()
{
    // The index maps left IDs to nodes. When several left nodes share an ID, the one visited last
    // wins.
    QHash<int, QTreeWidgetItem *> leftById;
    for (QTreeWidgetItemIterator it(mLeft); *it; ++it)
        if (const TNodeData *d = TTreeNode::dataOf(*it))
            leftById.insert(d->id, *it);
    const QList<QTreeWidgetItem *> chosen = upperMost(mRight);
    for (QTreeWidgetItem *item : chosen) {
        // Every new node leaving the view, below the chosen one too, frees its source node.
        walk(item, [this, &leftById](QTreeWidgetItem *at) {
            if (isNew(at))
                if (QTreeWidgetItem *origin = leftById.value(TTreeNode::dataOf(at)->ModelID))
                    setUsable(origin, true);
        });
        // Deleting the top-most node removes its whole subtree from the right tree.
        delete item;
    }
    updateActions();
}

void TFRimporttoPJ::Action4Execute()
{
    // Nothing happens unless a left node is selected to receive the nodes.
    QTreeWidgetItem *target = upperMost(mLeft).value(0);
    if (!target)
        return;
    const QList<QTreeWidgetItem *> chosen = upperMost(mRight);
    for (QTreeWidgetItem *item : chosen) {
        // The copy on the left stands for the source row a new node came from; a project node
        // copied there stands for none and cannot be added back.
        QList<QPair<QTreeWidgetItem *, QTreeWidgetItem *>> stack{{item, target}};
        while (!stack.isEmpty()) {
            const auto [from, parent] = stack.takeLast();
            TNodeData copy = *TTreeNode::dataOf(from);
            // Example: a copy with id -1001 and ModelID 57 goes back as ID 57 and is usable. A
            // project node with ID 12 keeps 12, is flagged as not a source and stays greyed.
            const bool source = copy.id <= mMinId;
            if (source)
                copy.id = copy.ModelID;
            auto *node = new TTreeNode(copy);
            node->setData(0, kCaptionRole, from->data(0, kCaptionRole));
            node->setData(0, kNotASourceRole, !source);
            parent->addChild(node);
            node->setDisabled(!source || mDamaged.contains(copy.id));
            label(node);
            for (int i = from->childCount() - 1; i >= 0; --i)
                stack.append({from->child(i), node});
        }
        delete item;
    }
    updateActions();
}

void TFRimporttoPJ::moveBlock(bool up)
{
    if (!mCurtv || !mCurtv->isEnabled())
        return;
    // A message appears only when the selected block has no sibling to swap with in the chosen
    // direction.
    if (TNodeTree::MoveSelectedInView(mCurtv, up) == TNodeTree::SiblingMove::NoNeighbour)
        Msg::box(kTitleHint,
                 up ? QStringLiteral("没有上一级节点,不能上移.") : QStringLiteral("没有下一级节点,不能下移."),
                 MsgIcon::Information);
}

void TFRimporttoPJ::Action5Execute()
{
    moveBlock(true);
}

void TFRimporttoPJ::Action6Execute()
{
    moveBlock(false);
}

QList<ImportPlacedNode> TFRimporttoPJ::placedNodes() const
{
    QList<ImportPlacedNode> out;
    QHash<QTreeWidgetItem *, int> indexOf;
    for (QTreeWidgetItemIterator it(mRight); *it; ++it) {
        const TNodeData *d = TTreeNode::dataOf(*it);
        if (!d)
            continue;
        ImportPlacedNode node;
        node.isNew = d->id <= mMinId;
        node.id = d->id;
        node.sourceId = d->ModelID;
        // The pre-order walk means a parent is indexed before its children. Top-level nodes get
        // -1, and a parent without node data, which is never indexed, gives -2. Example: a root at
        // index 0 gets -1, and its first child at index 1 gets parent 0.
        node.parent = (*it)->parent() ? indexOf.value((*it)->parent(), -2) : -1;
        indexOf.insert(*it, int(out.size()));
        out << node;
    }
    return out;
}

} // namespace lumora
