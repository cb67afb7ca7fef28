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

// "删除列": as "删除行" for columns.
class TDelColsFrm : public QDialog
{
    Q_OBJECT

public:
    TDelColsFrm(cell::TCell &cell, QWidget *parent = nullptr);
    QSpinBox *fromBox() const { return mFrom; }
    QSpinBox *toBox() const { return mTo; }
    bool apply();

private:
    cell::TCell &mCell;
    QSpinBox *mFrom = nullptr;
    QSpinBox *mTo = nullptr;
};

} // namespace lumora
