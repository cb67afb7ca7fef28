#pragma once

#include "tree/ProjectImportPlan.h"

#include <QDialog>
#include <QSet>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumora {

namespace db {
class Connection;
}

// The two-tree dialog of the project import ("导入工程项目文件"): the source project's tree on
// the left ("源文件工程目录"), the open project's on the right ("目标文件工程目录"). The user
// places source nodes into the project tree and orders it; nothing is written here: placedNodes()
// hands the arranged right tree to the import plan after "确定".
//
// A right node with an ID at or below the import threshold `aMinId` is to be imported; it keeps
// its source node's ID in ModelID and is labelled "[*]". Added source nodes are greyed; a source
// node whose stored document is damaged is labelled "[损坏]", greyed and never added.
class TFRimporttoPJ : public QDialog
{
    Q_OBJECT

public:
    TFRimporttoPJ(db::Connection &source, db::Connection &project, const QSet<int> &damaged,
                  int aMinId, QWidget *parent = nullptr);

    QTreeWidget *TV1() const { return mLeft; }
    QTreeWidget *TV2() const { return mRight; }
    // The tree that last had the focus (the moves act on it).
    QTreeWidget *Curtv() const { return mCurtv; }
    void setCurtv(QTreeWidget *tree);
    QAction *action(const QString &name) const;
    int aMinId() const { return mMinId; }

    // ">": the selected source nodes with their subtrees below the first selected project node.
    void Action1Execute();
    // "<": the selected project-tree nodes leave the view; source nodes they came from are
    // usable again.
    void Action2Execute();
    // ">>": as ">", the added source nodes leave the left view.
    void Action3Execute();
    // "<<": the selected project-tree nodes go below the first selected source node.
    void Action4Execute();
    // Moves the selected block of the current tree up or down among its siblings.
    void Action5Execute();
    void Action6Execute();
    // Enables the commands by the selection.
    void updateActions();

    // The right tree in tree order (parents first), as the import plan takes it.
    QList<ImportPlacedNode> placedNodes() const;

protected:
    // The tree that receives the focus becomes the current tree.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTree(QTreeWidget *tree, db::Connection &connection);
    void addSelected(bool removeFromLeft);
    QTreeWidgetItem *addCopy(QTreeWidgetItem *from, QTreeWidgetItem *under);
    void setUsable(QTreeWidgetItem *item, bool usable);
    void moveBlock(bool up);
    bool isNew(QTreeWidgetItem *item) const;
    void label(QTreeWidgetItem *item) const;

    QTreeWidget *mLeft = nullptr;
    QTreeWidget *mRight = nullptr;
    QTreeWidget *mCurtv = nullptr;
    QSet<int> mDamaged;
    int mMinId = -1001;
};

} // namespace lumora
