/*
 * Builds and runs the dialog that refreshes project information in tables already filled, over a
 * chosen set of tables. The constructor lays out two groups of radio buttons, one for which tables
 * and one for which cells. refresh() turns those choices into a BatchHost scope and a
 * RefreshInfoJob, runs the job over the ids the host returns, and shows the summary. "确定" reaches
 * refresh() through accept().
 */
#include "batch/ui/TFRresBase.h"

#include "batch/BatchScope.h"
#include "batch/RefreshInfoJob.h"
#include "batch/ui/BatchHost.h"
#include "platform/MessageService.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lumora::batch {

TFRresBase::TFRresBase(BatchHost &host, TInfoServer &info, QWidget *parent) : QDialog(parent), mHost(host), mInfo(info)
{
    setObjectName(QStringLiteral("TFRresBase"));
    setWindowTitle(QStringLiteral("刷新工程信息到表格"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *tables = new QGroupBox(QStringLiteral("刷新表格范围"), this);
    auto *tablesLayout = new QVBoxLayout(tables);
    RbCurrent = new QRadioButton(QStringLiteral("当前表格"), tables);
    RbSiblings = new QRadioButton(QStringLiteral("仅同级目录表格"), tables);
    RbSubtree = new QRadioButton(QStringLiteral("包含下级目录表格"), tables);
    RbAll = new QRadioButton(QStringLiteral("全部表格"), tables);
    // The narrowest table range starts checked, so refresh() always has a scope even if the user
    // picks nothing.
    RbCurrent->setChecked(true);
    for (QRadioButton *b : {RbCurrent, RbSiblings, RbSubtree, RbAll})
        tablesLayout->addWidget(b);
    layout->addWidget(tables);
    auto *cells = new QGroupBox(QStringLiteral("刷新单元格范围"), this);
    auto *cellsLayout = new QVBoxLayout(cells);
    RbOnlyEmpty = new QRadioButton(QStringLiteral("只刷新基本单元格"), cells);
    RbOverwrite = new QRadioButton(QStringLiteral("刷新全部单元格,如原单元有内容也覆盖"), cells);
    RbOnlyEmpty->setChecked(true);
    cellsLayout->addWidget(RbOnlyEmpty);
    cellsLayout->addWidget(RbOverwrite);
    layout->addWidget(cells);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFRresBase::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFRresBase::reject);
    layout->addWidget(buttons);
}

BatchSummary TFRresBase::refresh()
{
    // When none of the other three is checked, the scope stays Focused, which is the "当前表格"
    // choice. The "包含下级目录表格" button maps to Scope::Selected.
    BatchHost::Scope scope = BatchHost::Scope::Focused;
    if (RbSiblings->isChecked())
        scope = BatchHost::Scope::Siblings;
    else if (RbSubtree->isChecked())
        scope = BatchHost::Scope::Selected;
    else if (RbAll->isChecked())
        scope = BatchHost::Scope::All;
    // When the host has no ids callback, the job runs over an empty list.
    // BatchScope::isProjectTable is passed as the filter for the ids that come back.
    const QList<int> ids = mHost.ids ? mHost.ids(scope, BatchScope::isProjectTable) : QList<int>();
    // While "只刷新基本单元格" is checked, the job writes only empty cells; otherwise it overwrites.
    RefreshInfoJob job(mInfo, RbOnlyEmpty->isChecked());
    const BatchSummary summary = mHost.run(ids, job);
    // A refused run shows its failure text only when that text is non-empty. Any other run shows
    // the summary's own text.
    if (summary.refused) {
        if (!summary.failure.isEmpty())
            Msg::hint(summary.failure);
    } else {
        Msg::hint(summary.text());
    }
    return summary;
}

void TFRresBase::accept()
{
    // The dialog closes whatever the refresh returned. The summary has already been shown as a
    // hint.
    refresh();
    QDialog::accept();
}

} // namespace lumora::batch
