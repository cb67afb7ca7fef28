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

// "列宽": "列宽" and "单位" as "行高"; every selected column gets the width.
class TColWidthfrm : public QDialog
{
    Q_OBJECT

public:
    TColWidthfrm(cell::TCell &cell, QWidget *parent = nullptr);
    QSpinBox *widthBox() const { return mSize; }
    QComboBox *unitBox() const { return mUnit; }
    void apply();

private:
    cell::TCell &mCell;
    QSpinBox *mSize = nullptr;
    QComboBox *mUnit = nullptr;
};

} // namespace lumora
