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

// "插入行列": how many rows or columns to insert ("插入行列数", from 1, default 1); the caller
// sets the label ("插入行数:" or "插入列数:") and inserts after OK.
class TInsertColRowfrm : public QDialog
{
    Q_OBJECT

public:
    explicit TInsertColRowfrm(const QString &label, QWidget *parent = nullptr);
    int count() const;
    QSpinBox *countBox() const { return mCount; }

private:
    QSpinBox *mCount = nullptr;
};

} // namespace lumora
