/*
 * Lets the user pick a volume position from a tree built from the library's T_Volume rows, then
 * reports the focused node's ID and caption. OK follows whether the current item carries node
 * data, so rows without data cannot be accepted. A double click accepts only when OK is enabled.
 */
#include "output/ui/TFRSelectFenXiangForm.h"

#include "platform/MessageService.h"
#include "store/ProjectSchema.h"
#include "store/ui/TBuildTV.h"
#include "store/ui/TExportTreeNode.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lumora {

namespace col = store::col;
namespace tbl = store::tbl;

TFRSelectFenXiangForm::TFRSelectFenXiangForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFRSelectFenXiangForm"));
    setWindowTitle(QStringLiteral("选择组卷位置"));
    resize(420, 520);
    TV = new QTreeWidget;
    TV->setObjectName(QStringLiteral("TV"));
    TV->setColumnCount(1);
    TV->setHeaderHidden(true);
    auto *buttons = new QDialogButtonBox;
    BtnOk = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    BtnCancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    // OK stays off until a node with data is focused.
    BtnOk->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(TV, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { BtnOk->setEnabled(TExportTreeNode::dataOf(current) != nullptr); });
    connect(TV, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (BtnOk->isEnabled())
            accept();
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TV);
    layout->addWidget(buttons);
}

bool TFRSelectFenXiangForm::BuildTree(db::Connection &library)
{
    QString error;
    const QString sql = QStringLiteral("Select * from %1 ORDER BY Uid DESC,SortNo ").arg(tbl::T_Volume);
    if (!TBuildTV::BuildExportMVCTree(library, TV, sql, &error)) {
        Msg::error(QStringLiteral("读取组卷位置时发生错误:") + error);
        return false;
    }
    TV->expandAll();
    // After a rebuild, OK is switched off again until the user focuses a position.
    BtnOk->setEnabled(false);
    return true;
}

int TFRSelectFenXiangForm::positionId() const
{
    const TExportNodeData *data = TExportTreeNode::dataOf(TV->currentItem());
    // 0 when nothing is focused or the item carries no node data.
    return data ? data->id : 0;
}

QString TFRSelectFenXiangForm::positionName() const
{
    const TExportNodeData *data = TExportTreeNode::dataOf(TV->currentItem());
    // Caption[0] holds the node's name; empty when nothing usable is focused.
    return data ? data->Caption[0] : QString();
}

} // namespace lumora
