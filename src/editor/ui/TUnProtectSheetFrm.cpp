/*
 * Asks for the current sheet's password and unprotects the sheet with it through TCell. The
 * okCancel helper connects OK to apply. apply closes the dialog only when UnProtectSheet reports
 * success, so a wrong password can be retried without reopening.
 */
#include "editor/ui/TUnProtectSheetFrm.h"

#include "cell/TCell.h"
#include "editor/ui/SheetDialogParts.h"
#include "platform/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lumora {

using namespace SheetDialogParts;

TUnProtectSheetFrm::TUnProtectSheetFrm(cell::TCell &cell, QWidget *parent) : QDialog(parent), mCell(cell)
{
    setWindowTitle(QStringLiteral("口令"));
    auto *form = new QFormLayout(this);
    mPassword = new QLineEdit(this);
    mPassword->setEchoMode(QLineEdit::Password);
    mPassword->setMaxLength(64);
    form->addRow(QStringLiteral("请输入口令"), mPassword);
    form->addRow(okCancel(this, QStringLiteral("确定"), QStringLiteral("取消"), [this] { apply(); }));
}

bool TUnProtectSheetFrm::apply()
{
    // Any result below 1 counts as a wrong password. The sheet stays protected, the dialog stays
    // open, and focus returns to the box.
    if (mCell.UnProtectSheet(mCell.GetCurSheet(), mPassword->text()) < 1) {
        Msg::error(QStringLiteral("口令不对，请重输"));
        mPassword->setFocus();
        return false;
    }
    accept();
    return true;
}

} // namespace lumora
