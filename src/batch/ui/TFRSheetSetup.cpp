/*
 * Collects a page orientation and four margins for a page setup applied to many tables. Each edit
 * accepts at most three digits. values parses the fields in turn with PageSetupJob::parseMargin,
 * and accept closes the dialog only when they all pass, so the caller can read values after exec
 * returns Accepted.
 */
#include "batch/ui/TFRSheetSetup.h"

#include "platform/MessageService.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace lumora::batch {

TFRSheetSetup::TFRSheetSetup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFRSheetSetup"));
    setWindowTitle(QStringLiteral("批量设置选择节点和它的所有子节点表格"));
    // Modal: the caller waits in exec until the dialog is confirmed or cancelled.
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("修改系统格式表格,外部文件格式无效"), this));
    auto *orientation = new QGroupBox(QStringLiteral("进纸方向"), this);
    auto *orientationLayout = new QHBoxLayout(orientation);
    RbPortrait = new QRadioButton(QStringLiteral("纵向"), orientation);
    RbLandscape = new QRadioButton(QStringLiteral("横向"), orientation);
    RbPortrait->setChecked(true);
    orientationLayout->addWidget(RbPortrait);
    orientationLayout->addWidget(RbLandscape);
    layout->addWidget(orientation);
    auto *box = new QGroupBox(QStringLiteral("表格缺省边距值:"), this);
    auto *form = new QFormLayout(box);
    // Each field is one margin row: a line edit that takes only digits, plus an "mm" label.
    const auto field = [&](const QString &label, const QString &value) {
        auto *edit = new QLineEdit(value, box);
        // The length limit and the pattern together keep the input to 0 to 3 digits; an empty
        // field still gets past both and is left to parseMargin.
        edit->setMaxLength(3);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edit));
        auto *row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(new QLabel(QStringLiteral("mm"), box));
        form->addRow(label, row);
        return edit;
    };
    // Defaults in mm: left 25, right 2, top 20, bottom 2.
    SEditLMargin = field(QStringLiteral("左(&L):"), QStringLiteral("25"));
    SEditRMargin = field(QStringLiteral("右(&R):"), QStringLiteral("2"));
    SEditTMargin = field(QStringLiteral("上(&T):"), QStringLiteral("20"));
    SEditBMargin = field(QStringLiteral("下(&B):"), QStringLiteral("2"));
    layout->addWidget(box);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    // "确定(&O)" goes through the overridden accept, so invalid input keeps the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &TFRSheetSetup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFRSheetSetup::reject);
    layout->addWidget(buttons);
}

bool TFRSheetSetup::values(PageSetupJob::Margins *margins, int *orientation)
{
    QString error;
    // The || chain stops at the first bad field, so only its message is shown. Margins parsed
    // before it are already written into *margins.
    if (!PageSetupJob::parseMargin(SEditLMargin->text(), QStringLiteral("左"), &margins->left, &error)
        || !PageSetupJob::parseMargin(SEditRMargin->text(), QStringLiteral("右"), &margins->right, &error)
        || !PageSetupJob::parseMargin(SEditTMargin->text(), QStringLiteral("上"), &margins->top, &error)
        || !PageSetupJob::parseMargin(SEditBMargin->text(), QStringLiteral("下"), &margins->bottom, &error)) {
        Msg::hint(error);
        return false;
    }
    *orientation = RbLandscape->isChecked() ? 1 : 0;
    return true;
}

void TFRSheetSetup::accept()
{
    PageSetupJob::Margins margins;
    int orientation = 0;
    // The values are parsed here only to validate them and are then discarded; the caller calls
    // values again to get them.
    if (values(&margins, &orientation))
        QDialog::accept();
}

} // namespace lumora::batch
