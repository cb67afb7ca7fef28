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

// "设置表页尺寸": the rows and columns of the current sheet as the clerk sees them (without the
// label row and column): "行数" 1 … 32767, "列数" 1 … 256. "确定" sets the columns, then the rows.
class TSetSizefrm : public QDialog
{
    Q_OBJECT

public:
    TSetSizefrm(cell::TCell &cell, QWidget *parent = nullptr);
    QSpinBox *rowsBox() const { return mRows; }
    QSpinBox *colsBox() const { return mCols; }
    void apply();

private:
    cell::TCell &mCell;
    QSpinBox *mRows = nullptr;
    QSpinBox *mCols = nullptr;
};

} // namespace lumora
