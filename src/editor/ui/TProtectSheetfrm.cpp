/*
 * Asks for an optional sheet password twice and protects the current sheet of the given TCell with
 * it. The okCancel helper connects the OK button to apply. apply compares the two boxes before
 * calling ProtectSheet, and only after that call closes the dialog with accept.
 */
#include "editor/ui/TProtectSheetfrm.h"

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

TProtectSheetfrm::TProtectSheetfrm(cell::TCell &cell, QWidget *parent) : QDialog(parent), mCell(cell)
{
    setWindowTitle(QStringLiteral("表页保护"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("表页被保护后，表页将被禁止修改"), this));
    auto *group = new QGroupBox(QStringLiteral("设置密码(可选)"), this);
    auto *form = new QFormLayout(group);
    mPassword = new QLineEdit(group);
    mRepeat = new QLineEdit(group);
    // Both boxes get the same masking and the same 64-character cap, so a password that fits one
    // fits the other.
    for (QLineEdit *e : {mPassword, mRepeat}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(64);
    }
    form->addRow(QStringLiteral("密码："), mPassword);
    form->addRow(QStringLiteral("重复密码："), mRepeat);
    layout->addWidget(group);
    layout->addLayout(okCancel(this, QStringLiteral("确定"), QStringLiteral("取消"), [this] { apply(); }));
}

bool TProtectSheetfrm::apply()
{
    // Two empty boxes are equal, so protecting without a password goes through. On a mismatch
    // nothing is protected, the dialog stays open and focus returns to the first box.
    if (mPassword->text() != mRepeat->text()) {
        Msg::error(QStringLiteral("两次输入的密码不一致，请重输"));
        mPassword->setFocus();
        return false;
    }
    mCell.ProtectSheet(mCell.GetCurSheet(), mPassword->text());
    accept();
    return true;
}

} // namespace lumora
