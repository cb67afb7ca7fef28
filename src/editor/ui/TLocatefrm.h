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

// "定位": "单元格" (a cell name such as B3) and "页号" (from 1, opening with the current sheet's
// number); "定位" goes to that cell of sheet 页号 − 1 and closes, or says "没有找到该单元格或表页"
// and stays. "关闭" closes.
class TLocatefrm : public QDialog
{
    Q_OBJECT

public:
    TLocatefrm(cell::TCell &cell, QWidget *parent = nullptr);
    QLineEdit *cellEdit() const { return mName; }
    QSpinBox *pageBox() const { return mPage; }
    bool apply();

private:
    cell::TCell &mCell;
    QLineEdit *mName = nullptr;
    QSpinBox *mPage = nullptr;
};

} // namespace lumora
