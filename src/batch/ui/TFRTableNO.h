#pragma once

#include "batch/TableRenumber.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

namespace lumora::batch {

// "顺序码生成": shows the numbered cells of a folder's tables (名称, 旧序号, 替换成), makes the
// new numbers from 前导, 起始数, 增幅, 后置, the direction, the pattern and "数字加框", and lets the
// names be edited before "&O确认". The caller writes the rows it returns.
class TFRTableNO : public QDialog
{
    Q_OBJECT

public:
    TFRTableNO(const QList<TableRenumber::Row> &rows, const QString &prefix, QWidget *parent = nullptr);

    // "&R生成": new numbers into the grid; false with the message shown for a bad field.
    bool generate();
    // The rows with the grid's names and numbers.
    QList<TableRenumber::Row> rows() const;

    QTableWidget *SG1 = nullptr;
    QLineEdit *LE1 = nullptr; // 前导
    QLineEdit *LE2 = nullptr; // 起始数
    QLineEdit *LE3 = nullptr; // 增幅
    QLineEdit *LE4 = nullptr; // 后置
    QComboBox *CB1 = nullptr; // + / -
    QComboBox *CB2 = nullptr; // 000 / 00000
    QCheckBox *CH1 = nullptr; // 数字加框

    void accept() override;

private:
    QList<TableRenumber::Row> mRows;
};

} // namespace lumora::batch
