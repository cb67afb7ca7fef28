// TCell: variables and formulas.
#include "cell/TCell.h"

#include "cell/formula/FormulaParser.h"
#include "cell/formula/Recalculator.h"
#include "cell/model/Limits.h"

#include <cmath>

namespace lumora::cell {

// Keys are trimmed and uppercased, so " rate" and "RATE" name the same variable. The count limit
// is checked before insert, so once 65536 variables exist even redefining an existing name is
// ignored.
void TCell::DefineDoubleVar(const QString &name, double value)
{
    const QString key = name.trimmed().toUpper();
    if (key.isEmpty() || key.size() > 256 || mVariables.size() >= 65536)
        return;
    mVariables.insert(key, value);
}

// Parses `text` and evaluates it against the book and the variables for `sheet`. A parse failure
// sets KindErrorSyntax and a missing sheet sets KindErrorReference, each with a result of 0. `col`
// and `row` are not used.
double TCell::CalcNumFormula(const QString &text, int col, int row, int sheet, int &kind) const
{
    FormulaNodePtr tree = FormulaParser::parse(text);
    if (!tree) {
        kind = KindErrorSyntax;
        return 0.0;
    }
    if (!sheetAt(sheet)) {
        kind = KindErrorReference;
        return 0.0;
    }
    Q_UNUSED(col);
    Q_UNUSED(row);
    const FormulaEvaluator ev(book(), mVariables, sheet);
    const FormulaValue v = ev.evaluate(*tree);
    // `kind` is taken from the value before it is converted, so a text result keeps its own kind
    // even when a number is returned.
    kind = formulaKind(v);
    switch (v.type) {
    case FormulaValue::Number:
        return v.number;
    case FormulaValue::Text: {
        double d = 0.0;
        // A text result such as "12.5" is parsed into a number, and text that does not parse gives
        // 0.
        return FormulaEvaluator::parseNumber(v.text, d) ? d : 0.0;
    }
    default:
        return 0.0;
    }
}

void TCell::SetFormula(int col, int row, int sheet, const QString &formula)
{
    // A leading '=' is dropped, so "=A1+1" and "A1+1" are stored the same way.
    QString text = formula.trimmed();
    if (text.startsWith(u'='))
        text.remove(0, 1);
    // The length limit applies to the text after trimming and stripping. cellAt returning null
    // rejects an invalid position.
    if (text.size() > limits::kMaxFormulaLength || !cellAt(col, row, sheet))
        return;
    mDoc.edit(QStringLiteral("SetFormula"), [&](Book &b) {
        CellData *cell = b.editSheet(sheet)->editCell(col, row);
        // An empty formula removes the existing one and compacts the extra data. If the cell had
        // no formula, the callback returns false and no change is recorded.
        if (text.isEmpty()) {
            if (cell->extra().formula.isEmpty())
                return false;
            cell->editExtra().formula.clear();
            cell->compactExtra();
            return true;
        }
        cell->editExtra().formula = text;
        // Only this cell is recalculated when its formula is stored.
        Recalculator::calculateCell(b, mVariables, sheet, col, row);
        return true;
    }, DocumentChange::cells(sheet, CellRange{col, row, col, row}));
}

QString TCell::GetFormula(int col, int row, int sheet) const
{
    const CellData *c = cellAt(col, row, sheet);
    return c ? c->extra().formula : QString();
}

// Copies the whole book before recalculating, so the edit counts as a change only when at least
// one cell was calculated and the book actually differs. The count is returned either way.
int TCell::CalculateAll()
{
    int count = 0;
    mDoc.edit(QStringLiteral("CalculateAll"), [&](Book &b) {
        const Book before = b;
        count = Recalculator::calculateAll(b, mVariables);
        return count > 0 && !(b == before);
    });
    return count;
}

} // namespace lumora::cell
