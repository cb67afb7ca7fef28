/*
 * Turns query rows into tree-control nodes, each placed below the node of its UID, and separately
 * fills the volume tree from rows read by store::ExportTree. BuildMVCTree makes nodes off the
 * control, records each in FullNodeList with its level, and hands the top-level ones over in one
 * call at the end. These maps and the counters persist on the builder, so a later build can attach
 * rows to nodes of an earlier one. A change of the pass column within one result ends one build
 * and starts the next.
 */
#include "store/ui/TBuildTV.h"

#include "platform/db/Connection.h"
#include "store/ExportTree.h"
#include "store/NodeTypes.h"
#include "store/TreeRules.h"
#include "store/ui/TExportTreeNode.h"
#include "store/ui/TTreeNode.h"
#include "store/ui/TriStateChecks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QProgressBar>
#include <QStyle>
#include <QTreeWidget>

namespace lumora {

namespace {
// ID of the holder node; it is never entered in FullNodeList, so no row can find it as a parent.
constexpr int kHolderId = -2;
constexpr int kProgressEvery = 202;
const QString kTooDeepNote = QStringLiteral("目录层次过深");
}

void TBuildTV::markFlattened(QTreeWidgetItem *item, int storedParent)
{
    item->setData(0, kStoredParentRole, storedParent);
    item->setToolTip(0, kTooDeepNote);
    item->setStatusTip(0, kTooDeepNote);
    QFont font = item->font(0);
    font.setItalic(true);
    item->setFont(0, font);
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

    // Columns are looked up once, not on every row.
    const auto column = [&q](const char *name) { return q.columnIndex(QString::fromLatin1(name)); };
    const int cId = column("ID"), cUid = column("UID"), cName = column("NodeName"), cHide = column("ishide"),
              cType = column("NodeType"), cModel = column("ModelID"), cPJ = column("PJID"),
              cSign = column("ModelSign"), cValue = column("Value"), cDefault = column("DefaultStr"),
              cVar = column("VarName"), cPass = column(kPassColumn);

    int total = 0;
    if (progress) {
        // Counting steps through the whole result once and resets the statement, and happens only
        // when a progress bar is given. An empty result still gets range 0..1, as 0..0 would make
        // the bar a busy indicator.
        while (q.next())
            ++total;
        q.reset();
        progress->setRange(0, qMax(total, 1));
        progress->setValue(0);
        progress->show();
    }
    if (!FullNodeList.contains(rootId))
        FullNodeList.insert(rootId, rootNode);

    // The nodes are made apart from the tree control and handed to it together at the end: a
    // node added to a shown tree costs the control's bookkeeping for every row.
    QList<QTreeWidgetItem *> top;
    QTreeWidgetItem *holder = nullptr;
    const auto startPass = [&] {
        // A holder is made only when unknown-parent rows are kept and nothing has been added yet,
        // either to the control or in this build. In a second pass, the first pass's nodes in top
        // keep another holder from being made, so that pass's orphans go to top level.
        if (VisbNotPanter && tree->topLevelItemCount() == 0 && top.isEmpty()) {
            TNodeData d;
            d.id = kHolderId;
            d.Caption[0] = QStringLiteral("V4.01表格");
            d.NodeType = 7;
            d.ModelID = -1;
            holder = new TTreeNode(d);
            if (TriStateChecks)
                lumora::TriStateChecks::add(holder);
            top.append(holder);
        }
    };
    const auto endPass = [&] {
        if (holder && holder->childCount() == 0) {
            top.removeOne(holder);
            delete holder;
        }
        holder = nullptr;
    };
    startPass();

    FFullLoad = true;
    // Reset so a cancel from an earlier build does not stop this one. DoCancel, run from
    // processEvents, stops the loop at the next row; the nodes made so far are still handed to the
    // control, and FullLoad is false.
    FCancelLoadToTv = false;
    int row = 0;
    qint64 pass = 0;
    while (q.next()) {
        if (FCancelLoadToTv) {
            FFullLoad = false;
            break;
        }
        // pass starts at 0, so rows numbered 0, 0, 1, 1 end the first build at the first row
        // numbered 1.
        if (cPass >= 0 && q.integer(cPass) != pass) {
            // The rows of the next pass: as a build of its own with this builder.
            pass = q.integer(cPass);
            endPass();
            startPass();
        }
        const int id = int(q.integer(cId));
        const int uid = int(q.integer(cUid));
        const bool hidden = cHide >= 0 && q.integer(cHide) == 1;
        // A hidden row never gets a parent: it is skipped, or with VisbNotPanter placed below the
        // holder or at top level.
        const auto parentIt = hidden ? FullNodeList.constEnd() : FullNodeList.constFind(uid);
        const bool known = parentIt != FullNodeList.constEnd();
        if (!known && !VisbNotPanter)
            continue;

        TNodeData d;
        d.id = id;
        d.Caption[0] = q.text(cName);
        if (cValue >= 0)
            d.Caption[1] = q.text(cValue);
        if (cDefault >= 0)
            d.Caption[1] = q.text(cDefault);
        if (cVar >= 0)
            d.Caption[2] = q.text(cVar);
        if (cType >= 0)
            d.NodeType = int(q.integer(cType));
        d.ModelID = cModel >= 0 ? int(q.integer(cModel)) : id;
        d.PJid = cPJ >= 0 ? int(q.integer(cPJ)) : 0;
        if (cSign >= 0)
            d.ModelSign = q.text(cSign);
        auto *node = new TTreeNode(d);
        if (TriStateChecks)
            lumora::TriStateChecks::add(node);

        // A known UID can map to nullptr, as the root of a top-level build does; such nodes go to
        // top level.
        QTreeWidgetItem *parent = known ? parentIt.value() : holder;
        // Levels count from the build's root; a node without a known parent starts again at 1.
        const int parentLevel = known ? FLevel.value(uid, 0) : 0;
        const int level = parentLevel + 1;
        if (level > store::TreeRules::kMaxShownDepth) {
            // Shown below the ancestor of the deepest shown level, the same one for the whole
            // deep branch.
            parent = parentLevel == store::TreeRules::kMaxShownDepth ? parentIt.value()
                                                                     : FShownBelow.value(uid, parent);
            FShownBelow.insert(id, parent);
            markFlattened(node, uid);
            ++FFlattened;
        }
        FLevel.insert(id, level);
        FDeepest = qMax(FDeepest, level);
        if (parent)
            parent->addChild(node);
        else
            top.append(node);
        // A later row with the same ID replaces this entry, and rows after it attach below the
        // newer node.
        FullNodeList.insert(id, node);

        ++row;
        if (progress && row % kProgressEvery == 0)
            progress->setValue(row);
        // Every 64 rows the event loop runs, which is where DoCancel can be called.
        if (row % 64 == 0)
            QCoreApplication::processEvents();
    }
    endPass();
    tree->addTopLevelItems(top);
    if (progress)
        progress->hide();
    return true;
}

const QString &TBuildTV::projectTreeSql()
{
    // Each pass keeps its own ORDER BY (and so the order it always had, ties included); the
    // second pass's rows follow the first's.
    static const QString sql = QStringLiteral(
        "SELECT * FROM (SELECT *, 0 AS %1 FROM D_TreeStandard "
        "WHERE ((ID > :above) AND (ishide = :shown)) ORDER BY UID, SortNo) "
        "UNION ALL "
        "SELECT * FROM (SELECT *, 1 AS %1 FROM D_TreeStandard "
        "WHERE ((ID < :below) AND (ishide = :shown)) ORDER BY UID DESC, SortNo)")
                                  .arg(QLatin1String(kPassColumn));
    return sql;
}

bool TBuildTV::BuildProjectTree(db::Connection &connection, QTreeWidget *tree)
{
    // above -1 and below 0 select IDs from 0 up in the first pass and IDs below 0 in the second,
    // both with ishide 0. rootId -1 maps to nullptr, so rows with UID -1 become top-level nodes.
    return BuildMVCTree(connection, tree, nullptr, projectTreeSql(), -1, nullptr,
                        {{QStringLiteral("above"), -1}, {QStringLiteral("below"), 0}, {QStringLiteral("shown"), 0}});
}

bool TBuildTV::BuildExportMVCTree(db::Connection &connection, QTreeWidget *tree, const QString &sql,
                                  QString *error)
{
    if (!tree)
        return false;
    // Cleared before any check, so each failure below leaves the tree empty.
    tree->clear();
    QList<store::ExportTreeRow> rows;
    if (!connection.isOpen()) {
        if (error)
            *error = QStringLiteral("数据库没有打开");
        return false;
    }
    if (!store::ExportTree::read(connection, sql, &rows, error))
        return false;
    QStyle *style = QApplication::style();
    const QIcon topIcon = style->standardIcon(QStyle::SP_DriveHDIcon);
    const QIcon tableIcon = style->standardIcon(QStyle::SP_FileIcon);
    const QIcon folderIcon = style->standardIcon(QStyle::SP_DirIcon);
    const auto isTable = [](int t) {
        return t == store::NodeType::Table || t == store::NodeType::InspectionLotTable
               || (t >= store::NodeType::SubItemTable && t <= store::NodeType::DivisionTable);
    };
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    QList<QTreeWidgetItem *> top;
    for (const store::ExportTreeRow &row : std::as_const(rows)) {
        auto *node = new TExportTreeNode(row.data);
        node->setIcon(0, row.parent < 0 ? topIcon : isTable(row.data.NodeType) ? tableIcon : folderIcon);
        if (row.parent < 0)
            top.append(node);
        else
            items.at(row.parent)->addChild(node);
        items.append(node);
    }
    tree->addTopLevelItems(top);
    return true;
}

} // namespace lumora
