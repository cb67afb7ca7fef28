#pragma once

#include "cell/formula/FormulaValue.h"

namespace lumora::cell {

class FormulaEvaluator;
struct FormulaNode;

// The built-in functions: SUM AVERAGE MAX MIN COUNT COUNTA PRODUCT MEDIAN STDEV, ROUND ROUNDUP
// ROUNDDOWN TRUNC INT ABS SQRT MOD POWER SIGN EXP LN LOG LOG10 PI CEILING FLOOR, IF IFERROR AND
// OR NOT, LEN. An unknown name gives a name error, a wrong number of arguments a syntax error.
class FormulaFunctions
{
public:
    static FormulaValue call(const FormulaEvaluator &ev, const FormulaNode &node);
    static bool isKnown(const QString &upperName);
    // Rounds half away from zero, forgiving the binary representation (2.675 → 2.68).
    static double roundHalfAway(double x, int digits);
};

} // namespace lumora::cell
