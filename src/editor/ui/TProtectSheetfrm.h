#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace lumora {

namespace cell {
class TCell;
} // namespace cell

// "表页保护": "表页被保护后，表页将被禁止修改", an optional password entered twice ("密码：",
// "重复密码：", masked). "确定" protects the current sheet (an empty password is allowed) or
// says "两次输入的密码不一致，请重输" and stays on the first box.
class TProtectSheetfrm : public QDialog
{
    Q_OBJECT

public:
    TProtectSheetfrm(cell::TCell &cell, QWidget *parent = nullptr);
    QLineEdit *passwordEdit() const { return mPassword; }
    QLineEdit *repeatEdit() const { return mRepeat; }
    bool apply();

private:
    cell::TCell &mCell;
    QLineEdit *mPassword = nullptr;
    QLineEdit *mRepeat = nullptr;
};

} // namespace lumora
