#pragma once

#include "store/TNodeData.h"

#include <QTreeWidgetItem>

namespace lumora {

// A node of the program's tree controls: a tree item that owns its TNodeData.
class TTreeNode : public QTreeWidgetItem
{
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;

    explicit TTreeNode(const TNodeData &data) : QTreeWidgetItem(kType), mData(data)
    {
        setText(0, data.Caption[0]);
    }

    TNodeData &data() { return mData; }
    const TNodeData &data() const { return mData; }

    // The record of a tree item; nullptr for items that are not TTreeNodes.
    static TNodeData *dataOf(QTreeWidgetItem *item)
    {
        return item && item->type() == kType ? &static_cast<TTreeNode *>(item)->mData : nullptr;
    }

private:
    TNodeData mData;
};

} // namespace lumora
