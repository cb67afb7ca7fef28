#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace lumora::cell {

// One node of a parsed formula.
struct FormulaNode
{
    enum Kind { Number, Text, Ref, Range, Name, Negate, Not, Binary, Call, ErrorLiteral };
    enum Op { Add, Sub, Mul, Div, Pow, Concat, Eq, Ne, Lt, Le, Gt, Ge, And, Or };

    Kind kind = Number;
    Op op = Add;
    double number = 0.0;
    QString text;       // text literal, name, function name (upper case), ref as written,
                        // error code
    QString sheet;      // sheet label of a reference; empty = the formula's own sheet
    bool hasSheet = false;
    int col1 = 0, row1 = 0, col2 = 0, row2 = 0;
    // "$" markers of a reference's corners ("$B$3"): kept when the formula is printed again.
    bool absCol1 = false, absRow1 = false, absCol2 = false, absRow2 = false;
    int depth = 1;      // height of the subtree, bounded by the parser
    std::vector<std::unique_ptr<FormulaNode>> args;
};

using FormulaNodePtr = std::unique_ptr<FormulaNode>;

} // namespace lumora::cell
