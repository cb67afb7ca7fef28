#pragma once

#include "lots/TableVariables.h"

#include <QDialog>

class QTableWidget;

namespace lumora::cell {
class TCell;
}

namespace lumora::lots {

// "测量项变量值设定": the deviation variables of a table in a three-column grid (变量名:,
// 变量说明=, 变量数值), ten rows to start. OK ("确定") keeps the rows with a description and
// writes the note of cell (2, 2) of the sheet and every "变量打印" cell (TableVariables::write).
class TFRJYPPCSetVar : public QDialog
{
    Q_OBJECT
public:
    TFRJYPPCSetVar(cell::TCell &cell, int sheet, QWidget *parent = nullptr);
    QList<TableVariable> variables() const;
    // The variables dialog as the lots' asker: modal over `parent`.
    static bool ask(cell::TCell &cell, int sheet, QWidget *parent);
    // "确定": writes the variables and closes.
    void accept() override;

private:

    cell::TCell &mCell;
    int mSheet;
    QTableWidget *mGrid = nullptr;
};

} // namespace lumora::lots
