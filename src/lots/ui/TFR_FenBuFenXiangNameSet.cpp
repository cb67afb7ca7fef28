/*
 * Collects a name and a table ID for one tree node. setNode loads the caption and presets the
 * table ID to the node's own ID. After that, every change of the start or end marker text
 * recomputes the name from the caption through TemplateAssignment::extractName. The dialog writes
 * nothing itself; its accessors are read after it closes.
 */
#include "lots/ui/TFR_FenBuFenXiangNameSet.h"

#include "lots/TemplateAssignment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora::lots {

TFR_FenBuFenXiangNameSet::TFR_FenBuFenXiangNameSet(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("设置分部分项名称及对应表格ID"));
    mCaptionLabel = new QLabel(this);
    mIdLabel = new QLabel(this);
    mTableId = new QLineEdit(this);
    mName = new QLineEdit(this);
    mStartChoice = new QComboBox(this);
    mStartChoice->addItems({QStringLiteral("无"), QStringLiteral("空格"), QStringLiteral("下横线"), QStringLiteral("其它")});
    mStart = new QLineEdit(this);
    mEndChoice = new QComboBox(this);
    mEndChoice->addItems({QStringLiteral("工程检验批"), QStringLiteral("工程质量验收"), QStringLiteral("检验批质量验收记录"),
                          QStringLiteral("质量验收记录"), QStringLiteral("分项工程检验批质量验收记录")});
    // The end field starts with the first ending. The connections are made after this, so no
    // recompute runs in the constructor, while the caption is still empty.
    mEnd = new QLineEdit(mEndChoice->currentText(), this);
    mChinese = new QCheckBox(QStringLiteral("是中文标记"), this);
    mKeepName = new QCheckBox(QStringLiteral("不修改"), this);
    mKeepId = new QCheckBox(QStringLiteral("不修改"), this);
    // Choice 1 puts a space, 2 an underscore, and 0 and 3 clear the field. The text change then
    // triggers recompute.
    connect(mStartChoice, &QComboBox::currentIndexChanged, this, [this](int i) {
        mStart->setText(i == 1 ? QStringLiteral(" ") : i == 2 ? QStringLiteral("_") : QString());
    });
    connect(mEndChoice, &QComboBox::currentIndexChanged, this, [this] { mEnd->setText(mEndChoice->currentText()); });
    // Any marker edit overwrites the name field, so a name typed by hand is lost when a marker
    // changes afterwards.
    for (QLineEdit *e : {mStart, mEnd})
        connect(e, &QLineEdit::textChanged, this, [this] { recompute(); });
    // The checkbox only triggers recompute; its state is read nowhere else.
    connect(mChinese, &QCheckBox::toggled, this, [this] { recompute(); });

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("节点标题:"), mCaptionLabel);
    form->addRow(QStringLiteral("节点ID:"), mIdLabel);
    auto *idRow = new QHBoxLayout;
    idRow->addWidget(mTableId);
    idRow->addWidget(mKeepId);
    form->addRow(QStringLiteral("分部分项统计表ID:"), idRow);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(mName);
    nameRow->addWidget(mKeepName);
    form->addRow(QStringLiteral("分部分项名称:"), nameRow);
    form->addRow(QStringLiteral("开始标记"), mStartChoice);
    form->addRow(QStringLiteral("开头标记:"), mStart);
    form->addRow(QStringLiteral("结束标记"), mEndChoice);
    form->addRow(QStringLiteral("结束标记:"), mEnd);
    form->addRow(QString(), mChinese);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TFR_FenBuFenXiangNameSet::setNode(const QString &caption, int id)
{
    mCaption = caption;
    mCaptionLabel->setText(caption);
    mIdLabel->setText(QString::number(id));
    // The table ID stays the node ID until it is edited.
    mTableId->setText(QString::number(id));
    recompute();
}

void TFR_FenBuFenXiangNameSet::recompute()
{
    // The marker is skipped by its length in characters, Chinese or not.
    mName->setText(TemplateAssignment::extractName(mCaption, mStart->text(), mEnd->text()));
}

void TFR_FenBuFenXiangNameSet::setStartMarker(const QString &marker)
{
    mStart->setText(marker);
}

void TFR_FenBuFenXiangNameSet::setEndMarker(const QString &marker)
{
    mEnd->setText(marker);
}

QString TFR_FenBuFenXiangNameSet::name() const
{
    // Trimmed again, since the field may have been edited by hand after recompute.
    return mName->text().trimmed();
}

int TFR_FenBuFenXiangNameSet::tableId() const
{
    bool ok = false;
    const int v = mTableId->text().trimmed().toInt(&ok);
    // An empty or non-numeric table ID yields 0.
    return ok ? v : 0;
}

bool TFR_FenBuFenXiangNameSet::keepName() const
{
    return mKeepName->isChecked();
}

bool TFR_FenBuFenXiangNameSet::keepId() const
{
    return mKeepId->isChecked();
}

} // namespace lumora::lots
