#include "store/ui/TBuildTV.h"

#include "platform/db/Connection.h"
#include "store/ui/TTreeNode.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QTreeWidget>

namespace lumora {

namespace {
constexpr int kHolderId = -2;
constexpr int kProgressEvery = 202;
}

bool TBuildTV::BuildMVCTree(db::Connection &connection, QTreeWidget *tree, QProgressBar *progress,
                            const QString &sql, int rootId, QTreeWidgetItem *rootNode,
                            const QList<QPair<QString, QVariant>> &values)
{
    if (!connection.isOpen() || !tree)
        return false;
    db::Statement q = connection.prepare(sql);
    if (!q.isValid())
        return false;
    for (const auto &[name, value] : values)
        q.bind(name, value);

    const auto has = [&q](const char *column) { return q.columnIndex(QString::fromLatin1(column)) >= 0; };
    const bool hasHide = has("ishide"), hasType = has("NodeType"), hasModel = has("ModelID"),
               hasPJ = has("PJID"), hasSign = has("ModelSign"), hasValue = has("Value"),
               hasDefault = has("DefaultStr"), hasVar = has("VarName");

    int total = 0;
    if (progress) {
        while (q.next())
            ++total;
        q.reset();
        progress->setRange(0, qMax(total, 1));
        progress->setValue(0);
        progress->show();
    }
    if (!FullNodeList.contains(rootId))
        FullNodeList.insert(rootId, rootNode);

    QTreeWidgetItem *holder = nullptr;
    if (VisbNotPanter && tree->topLevelItemCount() == 0) {
        TNodeData d;
        d.id = kHolderId;
        d.Caption[0] = QStringLiteral("V4.01表格");
        d.NodeType = 7;
        d.ModelID = -1;
        holder = new TTreeNode(d);
        if (TriStateChecks) {
            holder->setFlags(holder->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            holder->setCheckState(0, Qt::Unchecked);
        }
        tree->addTopLevelItem(holder);
    }

    FFullLoad = true;
    FCancelLoadToTv = false;
    int row = 0;
    while (q.next()) {
        if (FCancelLoadToTv) {
            FFullLoad = false;
            break;
        }
        const int id = int(q.integer(QStringLiteral("ID")));
        const int uid = int(q.integer(QStringLiteral("UID")));
        const bool hidden = hasHide && q.integer(QStringLiteral("ishide")) == 1;
        const auto parentIt = hidden ? FullNodeList.constEnd() : FullNodeList.constFind(uid);
        const bool known = parentIt != FullNodeList.constEnd();
        if (!known && !VisbNotPanter)
            continue;

        TNodeData d;
        d.id = id;
        d.Caption[0] = q.text(QStringLiteral("NodeName"));
        if (hasValue)
            d.Caption[1] = q.text(QStringLiteral("Value"));
        if (hasDefault)
            d.Caption[1] = q.text(QStringLiteral("DefaultStr"));
        if (hasVar)
            d.Caption[2] = q.text(QStringLiteral("VarName"));
        if (hasType)
            d.NodeType = int(q.integer(QStringLiteral("NodeType")));
        d.ModelID = hasModel ? int(q.integer(QStringLiteral("ModelID"))) : id;
        d.PJid = hasPJ ? int(q.integer(QStringLiteral("PJID"))) : 0;
        if (hasSign)
            d.ModelSign = q.text(QStringLiteral("ModelSign"));
        auto *node = new TTreeNode(d);
        if (TriStateChecks) {
            node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            node->setCheckState(0, Qt::Unchecked);
        }

        QTreeWidgetItem *parent = known ? parentIt.value() : holder;
        if (parent)
            parent->addChild(node);
        else
            tree->addTopLevelItem(node);
        FullNodeList.insert(id, node);

        ++row;
        if (progress && row % kProgressEvery == 0)
            progress->setValue(row);
        if (row % 64 == 0)
            QCoreApplication::processEvents();
    }
    if (holder && holder->childCount() == 0)
        delete holder;
    if (progress)
        progress->hide();
    return true;
}

} // namespace lumora
