#include "store/ui/TNodeTree.h"

#include "platform/MessageService.h"
#include "shell/TAppIni.h"
#include "store/NodeTypes.h"
#include "store/ui/TTreeNode.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace lumora {

using namespace store;

namespace {

// A table node: pasting onto it pastes into its folder.
bool IsPasteIntoParent(int nodeType)
{
    return nodeType == NodeType::Table || nodeType == NodeType::SubItemTable
           || nodeType == NodeType::SubDivisionTable || nodeType == NodeType::DivisionTable
           || nodeType == NodeType::InspectionLotTable;
}

void addTriStateCheckBox(QTreeWidgetItem *item)
{
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    item->setCheckState(0, Qt::Unchecked);
}

TCopySource sourceOf(QTreeWidgetItem *item)
{
    TCopySource source;
    const TNodeData *data = TTreeNode::dataOf(item);
    if (data) {
        source.id = data->id;
        source.NodeType = data->NodeType;
        source.PJid = data->PJid;
        source.ModelID = data->ModelID;
        source.caption = data->Caption[0];
    }
    for (int i = 0; i < item->childCount(); ++i) {
        if (TTreeNode::dataOf(item->child(i)))
            source.children.append(sourceOf(item->child(i)));
    }
    return source;
}

} // namespace

TNodeTree::TNodeTree(TNodeServer &server) : mServer(server) {}

int TNodeTree::currentProject()
{
    const TAppIni *ini = TAppIni::instance();
    return ini ? ini->CURPJID : 0;
}

TTreeNode *TNodeTree::AddTreeNode(QTreeWidget *tree, QTreeWidgetItem *parent, int id, int PJid,
                                  int ModelID, int NodeType, const QString &caption, bool select)
{
    TNodeData data;
    data.id = id;
    data.PJid = PJid;
    data.ModelID = ModelID;
    data.NodeType = NodeType;
    data.Caption[0] = caption;
    data.ModelSign = mServer.GetTemplateModelSign();
    auto *node = new TTreeNode(data);
    if (parent)
        parent->addChild(node);
    else
        tree->addTopLevelItem(node);
    mServer.Modified = true;
    if (select) {
        tree->clearSelection();
        tree->scrollToItem(node);
        tree->setCurrentItem(node);
        node->setSelected(true);
    }
    return node;
}

void TNodeTree::CopyPData(const TNodeData &from, TNodeData &to)
{
    to.id = from.id;
    to.PJid = from.PJid;
    to.NodeType = from.NodeType;
    to.ModelID = from.ModelID;
    to.ModelSign = from.ModelSign;
    to.ModiftType = from.ModiftType;
    to.FIleName = from.FIleName;
    for (int i = 0; i < 4; ++i)
        to.Caption[i] = from.Caption[i];
}

QTreeWidgetItem *TNodeTree::GetCURPJNode(QTreeWidget *tree)
{
    const int project = currentProject();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const TNodeData *data = TTreeNode::dataOf(tree->topLevelItem(i));
        if (data && data->PJid == project)
            return tree->topLevelItem(i);
    }
    return nullptr;
}

bool TNodeTree::ParentinChild(QTreeWidgetItem *A, QTreeWidgetItem *B)
{
    for (QTreeWidgetItem *p = B; p; p = p->parent()) {
        if (p == A)
            return true;
    }
    return false;
}

QTreeWidgetItem *TNodeTree::findNode(QTreeWidget *tree, int id, int NodeType)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const TNodeData *data = TTreeNode::dataOf(*it);
        if (data && data->id == id && data->NodeType == NodeType)
            return *it;
    }
    return nullptr;
}

TNodeTarget TNodeTree::targetOf(QTreeWidgetItem *item)
{
    TNodeTarget target;
    if (const TNodeData *data = TTreeNode::dataOf(item)) {
        target.id = data->id;
        target.NodeType = data->NodeType;
        target.PJid = data->PJid;
        target.ModelID = data->ModelID;
    }
    const TNodeData *parent = item ? TTreeNode::dataOf(item->parent()) : nullptr;
    target.parentId = parent ? parent->id : -1;
    return target;
}

QTreeWidgetItem *TNodeTree::parentItemFor(QTreeWidgetItem *T, int parentId)
{
    if (!T || parentId == -1)
        return nullptr;
    const TNodeData *data = TTreeNode::dataOf(T);
    if (data && data->id == parentId)
        return T;
    return T->parent();
}

TTreeNode *TNodeTree::show(QTreeWidget *tree, QTreeWidgetItem *T, const TNewNode &node, bool select)
{
    QTreeWidgetItem *parent = parentItemFor(T, node.UID);
    TTreeNode *item = AddTreeNode(tree, parent, node.id, node.PJid, node.ModelID, node.NodeType,
                                  node.NodeName, false);
    item->data().ModelSign = node.ModelSign;
    if (node.afterTarget && T) {
        // Shown where it was stored: right after the target.
        if (parent) {
            parent->removeChild(item);
            parent->insertChild(parent->indexOfChild(T) + 1, item);
        } else {
            tree->takeTopLevelItem(tree->indexOfTopLevelItem(item));
            tree->insertTopLevelItem(tree->indexOfTopLevelItem(T) + 1, item);
        }
    }
    if (select) {
        tree->clearSelection();
        tree->scrollToItem(item);
        tree->setCurrentItem(item);
        item->setSelected(true);
    }
    return item;
}

// --- Clipboard and delete ----------------------------------------------------------------------

void TNodeTree::Copy(QTreeWidget *tree)
{
    mServer.ClipBarFlist.clear();
    for (QTreeWidgetItem *item : tree->selectedItems()) {
        const TNodeData *data = TTreeNode::dataOf(item);
        if (!data)
            continue;
        mServer.ClipBarFlist
            << QStringLiteral("%1,%2,%3").arg(data->id).arg(data->NodeType).arg(data->Caption[0]);
    }
    mServer.ClipBarFMode = 1;
}

bool TNodeTree::Paste(QTreeWidget *tree, QTreeWidgetItem *target)
{
    if (mServer.ClipBarFMode == -1 || !target)
        return false;
    const TNodeData *targetData = TTreeNode::dataOf(target);
    if (targetData && IsPasteIntoParent(targetData->NodeType))
        target = target->parent();
    QList<QTreeWidgetItem *> found;
    for (const QString &entry : std::as_const(mServer.ClipBarFlist)) {
        int id = 0;
        int type = 0;
        QString caption;
        if (!TNodeServer::parseClipEntry(entry, &id, &type, &caption))
            continue;
        QTreeWidgetItem *node = findNode(tree, id, type);
        if (!node)
            continue; // deleted since it was copied
        if (target && ParentinChild(node, target)) {
            const QString caption = TTreeNode::dataOf(node)->Caption[0];
            Msg::box(QStringLiteral("错误！"),
                     QStringLiteral("无法粘贴: %1 : 目标节点与源节点相同.").arg(caption), MsgIcon::Error);
            return false;
        }
        found.append(node);
    }
    if (found.isEmpty())
        return false;
    QList<TCopySource> sources;
    for (QTreeWidgetItem *node : std::as_const(found))
        sources.append(sourceOf(node));
    const TNodeTarget where = targetOf(target);
    const auto pasted = mServer.PasteSubtrees(sources, target ? &where : nullptr, currentProject());
    if (!pasted)
        return false;
    for (const TCopiedNode &node : *pasted)
        showCopied(tree, node.topLevel ? nullptr : target, node);
    return true;
}

void TNodeTree::showCopied(QTreeWidget *tree, QTreeWidgetItem *parent, const TCopiedNode &node)
{
    TTreeNode *item = AddTreeNode(tree, parent, node.id, node.PJid, node.ModelID, node.NodeType,
                                  node.caption, false);
    for (const TCopiedNode &child : node.children)
        showCopied(tree, item, child);
}

bool TNodeTree::DeleteTreeS(QTreeWidget *tree, QTreeWidgetItem *node)
{
    Q_UNUSED(tree);
    const TNodeData *data = TTreeNode::dataOf(node);
    if (!data)
        return false;
    QString error;
    if (!mServer.DeleteSubtreeRows(data->id, data->NodeType, &error)) {
        Msg::error(QStringLiteral("删除节点时发生错误: %1\n%2").arg(data->Caption[0], error));
        return false;
    }
    delete node; // its subtree goes with it
    return true;
}

// --- Creation ----------------------------------------------------------------------------------

QTreeWidgetItem *TNodeTree::addCellFileNode2(QTreeWidget *tree, QTreeWidgetItem *T,
                                             bool IsFromTemplate, bool addtoend, int AExampleCellID,
                                             const QString &ANodeName, int AModelID, int ANodeType)
{
    const TNodeTarget target = targetOf(T);
    const auto node = mServer.addCellFileNode2(T ? &target : nullptr, IsFromTemplate, addtoend,
                                               AExampleCellID, ANodeName, AModelID, ANodeType);
    return node ? show(tree, T, *node, true) : nullptr;
}

QTreeWidgetItem *TNodeTree::CloningCellFileNode(QTreeWidget *tree, QTreeWidgetItem *T,
                                                bool isFromTemplate, bool addtoend,
                                                int AExampleCellID, const QString &ANodeName,
                                                int AModelID, int ANodeType)
{
    const TNodeTarget target = targetOf(T);
    const auto node = mServer.CloningCellFileNode(T ? &target : nullptr, isFromTemplate, addtoend,
                                                  AExampleCellID, ANodeName, AModelID, ANodeType);
    if (!node)
        return nullptr;
    TTreeNode *item = show(tree, T, *node, true);
    addTriStateCheckBox(item);
    return item;
}

QTreeWidgetItem *TNodeTree::addUserFenBUFileNode(QTreeWidget *tree, QTreeWidgetItem *folder,
                                                 const QString &ANodeName, int ANodeType,
                                                 int AModelID)
{
    if (!folder)
        return nullptr;
    const auto node = mServer.addUserFenBUFileNode(targetOf(folder), ANodeName, ANodeType, AModelID);
    return node ? show(tree, folder, *node, true) : nullptr;
}

QTreeWidgetItem *TNodeTree::addUserFenxiangFileNode(QTreeWidget *tree, QTreeWidgetItem *folder,
                                                    const QString &ANodeName, int ANodeType,
                                                    int AModelID)
{
    if (!folder)
        return nullptr;
    const auto node = mServer.addUserFenxiangFileNode(targetOf(folder), ANodeName, ANodeType, AModelID);
    return node ? show(tree, folder, *node, true) : nullptr;
}

QTreeWidgetItem *TNodeTree::addLinkFileNode(QTreeWidget *tree, QTreeWidgetItem *T,
                                            const QString &AFileName, const QString &ANodeName,
                                            int ANodeType)
{
    if (!T)
        return nullptr;
    const TNodeTarget target = targetOf(T);
    const auto node = mServer.addLinkFileNode(&target, AFileName, ANodeName, ANodeType);
    return node ? show(tree, T, *node, true) : nullptr;
}

QTreeWidgetItem *TNodeTree::addFolderNode(QTreeWidget *tree, QTreeWidgetItem *T,
                                          const QString &ANodeName, int ANodeType)
{
    const TNodeTarget target = targetOf(T);
    const auto node = mServer.addFolderNode(T ? &target : nullptr, ANodeName, ANodeType);
    if (!node)
        return nullptr;
    TTreeNode *item = show(tree, T, *node, true);
    addTriStateCheckBox(item);
    return item;
}

QTreeWidgetItem *TNodeTree::addFolderNode2(QTreeWidget *tree, QTreeWidgetItem *AToParentNode,
                                           bool IsSelect, const QString &ANodeName, int ANodeType,
                                           int AModelID)
{
    const TNodeTarget target = targetOf(AToParentNode);
    const auto node = mServer.addFolderNode2(AToParentNode ? &target : nullptr, ANodeName, ANodeType,
                                             AModelID);
    // Shown below the node its row names as parent.
    return node ? show(tree, AToParentNode, *node, IsSelect) : nullptr;
}

QTreeWidgetItem *TNodeTree::addFenBuFolderNode(QTreeWidget *tree, QTreeWidgetItem *T, int ishide,
                                               int AVid, int AFenBu, const QString &ANodeName,
                                               int ANodeType)
{
    const TNodeTarget target = targetOf(T);
    const auto node = mServer.addFenBuFolderNode(T ? &target : nullptr, ishide, AVid, AFenBu,
                                                 ANodeName, ANodeType);
    if (!node)
        return nullptr;
    TTreeNode *item = show(tree, T, *node, true);
    addTriStateCheckBox(item);
    return item;
}

QTreeWidgetItem *TNodeTree::addPJFolderNode(QTreeWidget *tree, QTreeWidgetItem *T,
                                            const QString &ANodeName, int ANodeType)
{
    const TNodeTarget target = targetOf(T);
    const auto node = mServer.addPJFolderNode(T ? &target : nullptr, ANodeName, ANodeType);
    if (!node)
        return nullptr;
    if (TAppIni *ini = TAppIni::instance())
        ini->CURPJID = node->id;
    TTreeNode *item = show(tree, nullptr, *node, true);
    addTriStateCheckBox(item);
    return item;
}

QTreeWidgetItem *TNodeTree::addCoreFileNode(QTreeWidget *tree, QTreeWidgetItem *T,
                                            const QString &AFileName, const QString &ANodeName,
                                            int ANodeType)
{
    const TNodeTarget target = targetOf(T);
    const auto node = mServer.addCoreFileNode(T ? &target : nullptr, AFileName, ANodeName, ANodeType);
    return node ? show(tree, T, *node, true) : nullptr;
}

QTreeWidgetItem *TNodeTree::addCoreFOlderNode(QTreeWidget *tree, QTreeWidgetItem *T,
                                              const QString &ANodeName, int ANodeType)
{
    const TNodeTarget target = targetOf(T);
    const auto node = mServer.addCoreFOlderNode(T ? &target : nullptr, ANodeName, ANodeType);
    return node ? show(tree, T, *node, true) : nullptr;
}

} // namespace lumora
