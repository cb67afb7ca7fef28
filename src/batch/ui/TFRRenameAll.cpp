/*
 * Renames every node in the chosen scope of the current tree in one pass. start collects the
 * scope's ids, looks up each node's type and current name, and hands them with the form's fields
 * to RenameAll::apply. Captions are then updated only for the nodes it reports renamed.
 */
#include "batch/ui/TFRRenameAll.h"

#include "batch/BatchScope.h"
#include "batch/RenameAll.h"
#include "batch/ui/BatchHost.h"
#include "platform/MessageService.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora::batch {

TFRRenameAll::TFRRenameAll(BatchHost &host, QWidget *parent) : QDialog(parent), mHost(host)
{
    setObjectName(QStringLiteral("TFRRenameAll"));
    setWindowTitle(QStringLiteral("批量修改名称"));
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    EdName = new QLineEdit(this);
    // The base number starts at 0 and the step at 1; RenameAll::apply parses and checks both.
    EdBase = new QLineEdit(QStringLiteral("0"), this);
    EdStep = new QLineEdit(QStringLiteral("1"), this);
    EdSuffix = new QLineEdit(this);
    CbPattern = new QComboBox(this);
    // The first entry is an empty pattern; index 2 ("000") is the default.
    CbPattern->addItems({QString(), QStringLiteral("00"), QStringLiteral("000"), QStringLiteral("0000"),
                         QStringLiteral("00000"), QStringLiteral("000000"), QStringLiteral("0000000"),
                         QStringLiteral("00000000")});
    CbPattern->setCurrentIndex(2);
    CbScope = new QComboBox(this);
    CbScope->addItems({QStringLiteral("当前选择的节点"), QStringLiteral("已勾选的节点(仅子级)"), QStringLiteral("全部节点")});
    form->addRow(QStringLiteral("名称"), EdName);
    form->addRow(QStringLiteral("基数"), EdBase);
    form->addRow(QStringLiteral("增幅"), EdStep);
    form->addRow(QStringLiteral("后缀"), EdSuffix);
    form->addRow(QStringLiteral("格式"), CbPattern);
    form->addRow(QStringLiteral("搜索范围"), CbScope);
    layout->addLayout(form);
    BtStart = new QPushButton(QStringLiteral("开始(&A)"), this);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(BtStart);
    layout->addLayout(row);
    connect(BtStart, &QPushButton::clicked, this, [this] { start(); });
}

int TFRRenameAll::start()
{
    // Refuses quietly while a batch run is in progress, or when the host lacks the node store or
    // the ids callback.
    if (!mHost.nodes || !mHost.ids || mHost.running())
        return -1;
    const BatchHost::Scope kinds[] = {BatchHost::Scope::Focused, BatchHost::Scope::TickedLeaves, BatchHost::Scope::All};
    // Unlike the find dialog, the filter keeps every node, not only tables. An index of -1 is
    // clamped to the focused node.
    const QList<int> ids = mHost.ids(kinds[qBound(0, CbScope->currentIndex(), 2)], [](int) { return true; });
    if (ids.isEmpty()) {
        Msg::hint(BatchRunner::kNoNodes);
        return -1;
    }
    // The node rows are read from the template tree or the project tree, whichever the host is
    // showing.
    const BatchScope scope = mHost.templateTree ? BatchScope::templates(*mHost.nodes) : BatchScope::project(*mHost.nodes);
    QList<RenameAll::Node> nodes;
    // Ids with no row in that tree are dropped without notice.
    for (int id : ids)
        if (const store::TreeRow *row = scope.row(id))
            nodes << RenameAll::Node{id, row->NodeType, row->NodeName};
    QString error;
    const auto renamed = RenameAll::apply(*mHost.nodes, mHost.templateTree, nodes,
                                          RenameAll::Fields{EdName->text(), EdBase->text(), EdStep->text(),
                                                            EdSuffix->text(), CbPattern->currentText()},
                                          &error);
    // On failure RenameAll::apply reports the reason in error, and no caption is touched.
    if (!renamed) {
        Msg::hint(error);
        return -1;
    }
    // Only nodes in the returned list get a new caption; nodes it left out keep theirs.
    if (mHost.captionChanged)
        for (const RenameAll::Renamed &r : *renamed)
            mHost.captionChanged(r.id, r.name);
    return int(renamed->size());
}

} // namespace lumora::batch
