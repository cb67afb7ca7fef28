#pragma once

#include <QDialog>

class QSpinBox;

namespace lumora {

namespace cell {
class TCell;
} // namespace cell

// "删除行" and "删除列": "从" 1 … count − 1 and "到" 2 … count, preset from the selection (its
// first line and the line after its last); "确定" deletes the lines from "从" up to before "到",
// or says "第一个数必须要小于第二个数" when "从" is not smaller. Closes in both cases.
class TDelLinesFrm : public QDialog
{
    Q_OBJECT

public:
    enum class Lines { Rows, Cols };

    TDelLinesFrm(cell::TCell &cell, Lines lines, QWidget *parent = nullptr);
    QSpinBox *fromBox() const { return mFrom; }
    QSpinBox *toBox() const { return mTo; }
    // True when lines were deleted.
    bool apply();

private:
    cell::TCell &mCell;
    const Lines mLines;
    QSpinBox *mFrom = nullptr;
    QSpinBox *mTo = nullptr;
};

} // namespace lumora
