#pragma once

#include "cell/formula/FormulaEvaluator.h"

namespace lumora::cell {

class Book;

// Keeps formulas pointing at the same cells when rows or columns of a sheet are inserted or
// deleted: references after the change move with their cells, ranges grow or shrink, and a
// reference to a deleted cell (or a range deleted as a whole) becomes #REF!. Formulas on every
// sheet are looked at, since other sheets refer to this one by its label.
class ReferenceShifter
{
public:
    enum Axis { Rows, Cols };

    // Call after the sheet itself has changed. `count` lines were inserted before `start`, or
    // deleted from `start` on.
    static void shift(Book &book, const FormulaEvaluator::Variables &variables, int sheet,
                      Axis axis, int start, int count, bool inserted);

    // The formula as copied to a cell `dCol` columns and `dRow` rows away: the parts of its
    // references without a "$" marker move by that much, marked parts stay. A reference moved
    // off the sheet becomes #REF!. A formula that does not parse is returned as it is.
    static QString offsetFormula(const QString &formula,
                                 const FormulaEvaluator::Variables &variables, int dCol, int dRow);
};

} // namespace lumora::cell
