#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace lumora::cell {
class TCell;
}

namespace lumora::lots {

struct TableVariable {
    QString description;
    QString value;
};

// The deviation variables of a table: the note of cell (2, 2) ("VariableCell", then one
// "description=value" line a variable), V1 for line 1, V2 for line 2 … A variable whose value
// does not read as a number is undefined: a condition naming it cannot be computed (a V-name in a
// condition is always the variable, never the cell of that name).
//
// A sheet's variables are those of its own cell (2, 2) (its own note even inside a merged area),
// else those of sheet 0.
class TableVariables
{
public:
    static bool isVariableNote(const QString &note);
    static QList<TableVariable> parse(const QString &note);
    static QString noteOf(const QList<TableVariable> &variables);
    // "description=value;" for each variable, concatenated: the text of the "变量打印" cells.
    static QString printText(const QList<TableVariable> &variables);
    // The variables that apply to `sheet`.
    static QList<TableVariable> ofSheet(const cell::TCell &cell, int sheet);
    // The cell whose note holds the variables of `sheet`: (2, 2) of the sheet itself when its
    // note is a variable note, else of sheet 0.
    static int sourceSheet(const cell::TCell &cell, int sheet);
    // Clears the control's variables and defines V1 … Vn (those with a value).
    static void define(cell::TCell &cell, const QList<TableVariable> &variables);
    // The numbers of the V-names a condition uses that `variables` gives no value.
    static QList<int> missingIn(const QString &condition, const QList<TableVariable> &variables);
    // Writes the note into (2, 2) of `sheet` and the list text into every "变量打印" cell of
    // every sheet. Returns the number of cells written.
    static int write(cell::TCell &cell, int sheet, const QList<TableVariable> &variables);
};

// Asks the user for the variable values of a sheet ("测量项变量值设定"): writes them (with
// TableVariables::write) and returns true, or false when cancelled. The program assembly sets
// the dialog; without one nothing is asked.
using VariableAsker = std::function<bool(cell::TCell &cell, int sheet)>;
VariableAsker &variableAsker();

} // namespace lumora::lots
