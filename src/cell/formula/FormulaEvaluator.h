#pragma once

#include "cell/formula/FormulaNode.h"
#include "cell/formula/FormulaValue.h"

#include <QHash>
#include <QList>

#include <functional>

namespace lumora::cell {

class Book;
class CellData;

// Computes a parsed formula against a book. Variables (upper-case names) take precedence over
// cell addresses of the same spelling, so a variable "V1" is not the cell V1. Evaluation only
// recurses as deep as the parsed tree, which the parser bounds.
class FormulaEvaluator
{
public:
    using Variables = QHash<QString, double>;

    FormulaEvaluator(const Book &book, const Variables &variables, int sheet);

    FormulaValue evaluate(const FormulaNode &node) const;

    // Calls `visit` with every value of a range argument or the value of a scalar one; stops
    // and returns the first error. Range cells outside what the sheet stores are empty and
    // are skipped.
    FormulaValue forEachValue(const FormulaNode &arg,
                              const std::function<void(const FormulaValue &)> &visit) const;
    // Numbers of all arguments for aggregate functions: numbers and numeric texts of ranges,
    // numbers of scalars (a scalar text that is not a number is an error).
    FormulaValue collectNumbers(const FormulaNode &call, QList<double> &out) const;

    // The sheet a reference points at, or -1 when no such sheet exists.
    int sheetOf(const FormulaNode &ref) const;
    // A node naming a defined variable (a plain name or an address-like one).
    bool isVariable(const FormulaNode &node, double *value = nullptr) const;

    static FormulaValue cellValue(const CellData &cell);
    static FormulaValue toNumber(const FormulaValue &v);
    static bool parseNumber(const QString &text, double &out);

private:
    FormulaValue binary(const FormulaNode &node) const;

    const Book &mBook;
    const Variables &mVariables;
    int mSheet;
};

} // namespace lumora::cell
