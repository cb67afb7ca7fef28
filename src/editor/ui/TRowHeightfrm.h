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

// "行高": "行高" 1 … 256 and "单位" ("0.1毫米", "象素", default 象素); opens with the current
// row's height in pixels; "确定" gives every selected row that height in the chosen unit.
class TRowHeightfrm : public QDialog
{
    Q_OBJECT

public:
    TRowHeightfrm(cell::TCell &cell, QWidget *parent = nullptr);
    QSpinBox *heightBox() const { return mSize; }
    QComboBox *unitBox() const { return mUnit; }
    void apply();

private:
    cell::TCell &mCell;
    QSpinBox *mSize = nullptr;
    QComboBox *mUnit = nullptr;
};

} // namespace lumora
