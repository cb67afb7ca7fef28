#pragma once

#include "store/TExportNodeData.h"

#include <QTreeWidgetItem>

namespace lumora {

// A node of the volume tree: a tree item that owns its TExportNodeData and shows the node name
// in column 0 and the six participation marks in columns 1 … 6.
class TExportTreeNode : public QTreeWidgetItem
{
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 2;

    explicit TExportTreeNode(const TExportNodeData &data) : QTreeWidgetItem(kType), mData(data)
    {
        for (int c = 0; c <= TExportNodeData::kParties; ++c)
            setText(c, data.Caption.at(size_t(c)));
    }

    TExportNodeData &data() { return mData; }
    const TExportNodeData &data() const { return mData; }

    // The record of a tree item; nullptr for items that are not volume-tree nodes.
    static TExportNodeData *dataOf(QTreeWidgetItem *item)
    {
        return item && item->type() == kType ? &static_cast<TExportTreeNode *>(item)->mData : nullptr;
    }

private:
    TExportNodeData mData;
};

} // namespace lumora
