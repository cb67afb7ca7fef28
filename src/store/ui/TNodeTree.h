#pragma once

#include "store/TNodeData.h"
#include "store/TNodeServer.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace lumora {

class TTreeNode;

// The tree-control side of the node store: the operations that take tree nodes. Each one asks
// the node store (TNodeServer) to write, and adds, moves or removes tree nodes only for what was
// stored, so the tree never shows a node the database does not hold.
//
// The current project (CURPJID of the settings) is read and, when a project folder is made,
// written through the settings object when one is installed.
class TNodeTree
{
public:
    explicit TNodeTree(TNodeServer &server);

    TNodeServer &server() const { return mServer; }

    // Adds a node below `parent` (top level when null) carrying a new record with the given
    // values and the working library's sign; sets the store's Modified flag. With `select` the
    // selection is cleared and the new node scrolled to and made current.
    TTreeNode *AddTreeNode(QTreeWidget *tree, QTreeWidgetItem *parent, int id, int PJid,
                           int ModelID, int NodeType, const QString &caption, bool select);
    // Copies id, PJid, NodeType, ModelID, ModelSign, ModiftType, FIleName and the first four
    // captions.
    static void CopyPData(const TNodeData &from, TNodeData &to);
    // The first top-level node whose PJid is the current project; nullptr when none.
    static QTreeWidgetItem *GetCURPJNode(QTreeWidget *tree);
    // True when `A` is `B` or one of its ancestors.
    static bool ParentinChild(QTreeWidgetItem *A, QTreeWidgetItem *B);
    // The node with this ID and kind; nullptr when none.
    static QTreeWidgetItem *findNode(QTreeWidget *tree, int id, int NodeType);
    // What the store needs to know of a tree node to place or paste next to it.
    static TNodeTarget targetOf(QTreeWidgetItem *item);
    // The current project (settings CURPJID; 0 without settings).
    static int currentProject();

    // Puts the selected nodes on the store's clipboard.
    void Copy(QTreeWidget *tree);
    // Pastes the clipboard below `target` (into its folder when it is a table). Refuses a paste
    // into a copied node's own subtree. False when nothing was pasted.
    bool Paste(QTreeWidget *tree, QTreeWidgetItem *target);
    // Deletes the node, its subtree and every dependent row; the tree node goes only when the
    // rows went. False (the node stays, the reason shown) on failure.
    bool DeleteTreeS(QTreeWidget *tree, QTreeWidgetItem *node);

    // The nodes the tree shows beside `node` (below the same ancestor, because they lie too
    // deep to show in place) that lie below `node` in the tree table, in tree order. They go
    // with `node` wherever it goes: copied, moved or deleted.
    static QList<QTreeWidgetItem *> flattenedBelow(QTreeWidgetItem *node);

    // --- Moving ----------------------------------------------------------------------------
    // The selected nodes (with a record) whose parent is not itself selected, in selection order;
    // a node shown flattened counts as below the selected nodes it lies below in the table.
    static QList<QTreeWidgetItem *> upperMostSelected(QTreeWidget *tree);
    // True for the nodes that stand for no row: the hint node and the placeholder root.
    static bool isPseudoNode(QTreeWidgetItem *item);
    // Where nodes dropped on `onto` go: its folder when it is a document node (a document holds
    // no nodes), else `onto` itself; nullptr when there is no such project node.
    static QTreeWidgetItem *dropTargetFor(QTreeWidgetItem *onto);
    // True when `dragged` may be moved below `target`: no dragged node is a project folder or a
    // placeholder, has `target` as its parent already, or holds `target` in its subtree.
    static bool canMoveTo(const QList<QTreeWidgetItem *> &dragged, QTreeWidgetItem *target);
    // Moves the project nodes `nodes` (with their subtrees) below `target`, each appended after
    // its last child, with fresh IDs below every existing one (TNodeServer::MoveSubtreeRows):
    // the records take the new IDs and the target's project. The map from old to new IDs, or
    // nothing when refused or not stored (the reason shown; the tree unchanged).
    std::optional<QHash<int, int>> MoveNodes(QTreeWidget *tree, const QList<QTreeWidgetItem *> &nodes,
                                             QTreeWidgetItem *target);

    enum class SiblingMove { Moved, Nothing, NoNeighbour, Failed };
    // Moves the selected siblings (the block of the first selected node's parent) one place up
    // or down: the sibling before the block goes after it, or the sibling after it before it;
    // then every child of the parent takes its position from 0 as SortNo. On Failed the reason
    // was shown and the order is as before.
    SiblingMove MoveSelected(QTreeWidget *tree, bool up);
    // The same move in the view only: nothing is written (Failed never happens).
    static SiblingMove MoveSelectedInView(QTreeWidget *tree, bool up);
    // Writes every child of `parent` (top level when null) its position from 0 as SortNo.
    bool RenumberChildren(QTreeWidget *tree, QTreeWidgetItem *parent, QString *error = nullptr);

    // Creation; each returns the new tree node, or nullptr when nothing was created.
    QTreeWidgetItem *addCellFileNode2(QTreeWidget *tree, QTreeWidgetItem *T, bool IsFromTemplate,
                                      bool addtoend, int AExampleCellID, const QString &ANodeName,
                                      int AModelID, int ANodeType);
    QTreeWidgetItem *CloningCellFileNode(QTreeWidget *tree, QTreeWidgetItem *T, bool isFromTemplate,
                                         bool addtoend, int AExampleCellID,
                                         const QString &ANodeName, int AModelID, int ANodeType);
    QTreeWidgetItem *addUserFenBUFileNode(QTreeWidget *tree, QTreeWidgetItem *folder,
                                          const QString &ANodeName, int ANodeType, int AModelID);
    QTreeWidgetItem *addUserFenxiangFileNode(QTreeWidget *tree, QTreeWidgetItem *folder,
                                             const QString &ANodeName, int ANodeType,
                                             int AModelID);
    QTreeWidgetItem *addLinkFileNode(QTreeWidget *tree, QTreeWidgetItem *T, const QString &AFileName,
                                     const QString &ANodeName, int ANodeType);
    QTreeWidgetItem *addFolderNode(QTreeWidget *tree, QTreeWidgetItem *T, const QString &ANodeName,
                                   int ANodeType);
    QTreeWidgetItem *addFolderNode2(QTreeWidget *tree, QTreeWidgetItem *AToParentNode, bool IsSelect,
                                    const QString &ANodeName, int ANodeType, int AModelID);
    QTreeWidgetItem *addFenBuFolderNode(QTreeWidget *tree, QTreeWidgetItem *T, int ishide, int AVid,
                                        int AFenBu, const QString &ANodeName, int ANodeType);
    // Also makes the new project the current one.
    QTreeWidgetItem *addPJFolderNode(QTreeWidget *tree, QTreeWidgetItem *T, const QString &ANodeName,
                                     int ANodeType);
    QTreeWidgetItem *addCoreFileNode(QTreeWidget *tree, QTreeWidgetItem *T, const QString &AFileName,
                                     const QString &ANodeName, int ANodeType);
    QTreeWidgetItem *addCoreFOlderNode(QTreeWidget *tree, QTreeWidgetItem *T,
                                       const QString &ANodeName, int ANodeType);

private:
    static SiblingMove moveBlock(QTreeWidget *tree, bool up, QTreeWidgetItem **parent,
                                 QTreeWidgetItem **neighbour, int *from);
    // The tree node that shows the row with ID `parentId`: `T` or its parent.
    static QTreeWidgetItem *parentItemFor(QTreeWidgetItem *T, int parentId);
    TTreeNode *show(QTreeWidget *tree, QTreeWidgetItem *T, const TNewNode &node, bool select);
    void showCopied(QTreeWidget *tree, QTreeWidgetItem *parent, const TCopiedNode &node);

    TNodeServer &mServer;
};

} // namespace lumora
