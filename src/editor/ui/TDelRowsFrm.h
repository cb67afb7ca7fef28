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

// "删除行": "从" 1 … rows − 1 and "到" 2 … rows, preset from the selection (its first row and
// the row after its last); "确定" deletes the rows from "从" up to before "到", or says
// "第一个数必须要小于第二个数" when "从" is not smaller. Closes in both cases.
class TDelRowsFrm : public QDialog
{
    Q_OBJECT

public:
    TDelRowsFrm(cell::TCell &cell, QWidget *parent = nullptr);
    QSpinBox *fromBox() const { return mFrom; }
    QSpinBox *toBox() const { return mTo; }
    // True when rows were deleted.
    bool apply();

private:
    cell::TCell &mCell;
    QSpinBox *mFrom = nullptr;
    QSpinBox *mTo = nullptr;
};

} // namespace lumora
