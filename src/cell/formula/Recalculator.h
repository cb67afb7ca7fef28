#pragma once

#include "cell/formula/FormulaEvaluator.h"

namespace lumora::cell {

class Book;
class CellData;

// Recomputes formula cells. CalculateAll orders the formulas so that each is computed after the
// formulas it reads; formulas on a cycle (and those reading them) get a circular-reference
// error. Nothing here recurses over cells, so long chains cannot exhaust the stack.
class Recalculator
{
public:
    // Recomputes every formula of the book; returns how many there were.
    static int calculateAll(Book &book, const FormulaEvaluator::Variables &variables);
    // Computes the formula of one cell from the current values and stores the result.
    static void calculateCell(Book &book, const FormulaEvaluator::Variables &variables, int sheet,
                              int col, int row);
    static void storeResult(CellData &cell, const FormulaValue &value);
};

} // namespace lumora::cell
