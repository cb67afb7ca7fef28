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

// "口令": the password of the current sheet ("请输入口令", masked); "确定" unprotects it, or says
// "口令不对，请重输" and stays on the box.
class TUnProtectSheetFrm : public QDialog
{
    Q_OBJECT

public:
    TUnProtectSheetFrm(cell::TCell &cell, QWidget *parent = nullptr);
    QLineEdit *passwordEdit() const { return mPassword; }
    bool apply();

private:
    cell::TCell &mCell;
    QLineEdit *mPassword = nullptr;
};

} // namespace lumora
