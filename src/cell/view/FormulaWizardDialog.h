#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;

namespace lumora::cell {

class TCell;

// The formula dialog of the control ("公式输入") for one cell: an edit for the formula, preset
// with the cell's formula, and the engine's functions with their arguments and meaning; a
// double click (or "插入函数") puts the chosen function at the caret. OK checks the formula
// (syntax and function names) and writes it with TCell::SetFormula, one undo step; a formula
// with an error is told, not stored. An empty formula removes the cell's formula.
class FormulaWizardDialog : public QDialog
{
    Q_OBJECT

public:
    FormulaWizardDialog(TCell *cell, int col, int row, int sheet, QWidget *parent = nullptr);

    // Writes the formula; 1 when the document changed, 0 for no change or a refused formula
    // (told to the user).
    int apply();
    int changed() const { return mChanged; }
    // Puts a function of the list at the caret, as a double click on it does.
    void insertFunction(int index);

    QLineEdit *formulaEdit() const { return mFormula; }
    QListWidget *functionList() const { return mFunctions; }
    // The names offered, in list order (all of them known to the engine).
    static QStringList functionNames();
    // Empty when the formula may be stored; otherwise why not.
    static QString check(const QString &formula);

private:
    TCell *mCell;
    int mCol, mRow, mSheet;
    int mChanged = 0;
    QLineEdit *mFormula = nullptr;
    QListWidget *mFunctions = nullptr;
    QLabel *mHelp = nullptr;
};

} // namespace lumora::cell
