/*
 * Builds the fill dialog's controls and turns their state into FillOptions for LotFill::fill,
 * which does the work on the current control. The dialog keeps a raw pointer to the control and a
 * QPointer to its document, and setCell replaces both. fill refuses when the document has gone or
 * the workbook is read-only.
 */
#include "lots/ui/TFRJYPFiLLCeLL.h"

#include "lots/LotEvaluation.h"
#include "lots/LotHooks.h"

#include "cell/TCell.h"
#include "platform/MessageService.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lumora::lots {

TFRJYPFiLLCeLL::TFRJYPFiLLCeLL(cell::TCell &cell, QWidget *parent) : QDialog(parent), mCell(&cell), mDocument(&cell.document())
{
    setWindowTitle(QStringLiteral("填充学习数据"));
    auto *standard = new QGroupBox(this);
    mNational = new QRadioButton(QStringLiteral("按国家标准评定"), standard);
    mEnterprise = new QRadioButton(QStringLiteral("按企业标准评定"), standard);
    (lotsNationalStandard() ? mNational : mEnterprise)->setChecked(true);
    auto *sl = new QVBoxLayout(standard);
    sl->addWidget(mNational);
    sl->addWidget(mEnterprise);
    auto *range = new QGroupBox(this);
    mPage = new QRadioButton(QStringLiteral("当前页"), range);
    mRow = new QRadioButton(QStringLiteral("当前行"), range);
    mPage->setChecked(true);
    auto *rl = new QVBoxLayout(range);
    rl->addWidget(mPage);
    rl->addWidget(mRow);
    mDecimals = new QSpinBox(this);
    mDecimals->setRange(0, 9);
    auto *decimals = new QHBoxLayout;
    decimals->addWidget(new QLabel(QStringLiteral("保留"), this));
    decimals->addWidget(mDecimals);
    decimals->addWidget(new QLabel(QStringLiteral("小数"), this));
    mTerms = new QCheckBox(QStringLiteral("填写评定术语"), this);
    mTerms->setChecked(true);
    mStatus = new QLabel(this);
    auto *fillButton = new QPushButton(QStringLiteral("填充"), this);
    connect(fillButton, &QPushButton::clicked, this, [this] { fill(); });
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(standard);
    top->addWidget(range);
    layout->addLayout(top);
    layout->addLayout(decimals);
    layout->addWidget(mTerms);
    layout->addWidget(fillButton);
    layout->addWidget(mStatus);
}

void TFRJYPFiLLCeLL::setCell(cell::TCell &cell)
{
    mCell = &cell;
    mDocument = &cell.document();
}

FillOptions TFRJYPFiLLCeLL::options() const
{
    FillOptions o;
    o.national = mNational->isChecked();
    o.currentRow = mRow->isChecked();
    o.decimals = mDecimals->value();
    o.writeTerms = mTerms->isChecked();
    // The seed function is passed on as it is, empty or not.
    o.seed = seed;
    return o;
}

FillResult TFRJYPFiLLCeLL::fill()
{
    // mDocument is a QPointer, so it reads null once the document is destroyed, and the
    // short-circuit keeps mCell from being touched then.
    if (!mDocument || mCell->WorkbookReadonly) {
        Msg::error(LotEvaluation::kReadOnly);
        FillResult r;
        r.refused = true;
        return r;
    }
    mStatus->setText(QStringLiteral("正在计算.请稍候...."));
    // repaint draws the waiting text at once, because the fill runs synchronously on this thread
    // with no event processing before it ends.
    mStatus->repaint();
    const FillResult r = LotFill::fill(*mCell, options());
    mStatus->setText(r.status);
    return r;
}

} // namespace lumora::lots
