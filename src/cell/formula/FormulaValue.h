#pragma once

#include <QString>

namespace lumora::cell {

// Why a formula has no proper value. Errors are values: they flow through the calculation and
// end up in the cell, they are never thrown.
enum class FormulaError {
    None = 0,
    Syntax,     // the text is not a formula
    Reference,  // a cell or sheet that does not exist
    DivZero,    // division by zero
    Circular,   // the cell depends on itself
    Value,      // an operand of the wrong kind (text where a number is needed ...)
    Name,       // unknown function or variable
    Num,        // a number outside a function's domain (square root of -1 ...)
};

// Kinds reported by CalcNumFormula: a number, a text, or an error (negative).
enum FormulaKind {
    KindNumber = 0,
    KindText = 1,
    KindErrorSyntax = -1,
    KindErrorReference = -2,
    KindErrorDivZero = -3,
    KindErrorCircular = -4,
    KindErrorValue = -5,
    KindErrorName = -6,
    KindErrorNum = -7,
};

// A value during calculation.
struct FormulaValue
{
    enum Type { Empty, Number, Text, Error };

    Type type = Empty;
    double number = 0.0;
    QString text;
    FormulaError error = FormulaError::None;

    static FormulaValue fromNumber(double v) { return {Number, v, {}, FormulaError::None}; }
    static FormulaValue fromText(const QString &t) { return {Text, 0.0, t, FormulaError::None}; }
    static FormulaValue fromError(FormulaError e) { return {Error, 0.0, {}, e}; }
    static FormulaValue fromBool(bool b) { return fromNumber(b ? 1.0 : 0.0); }

    bool isError() const { return type == Error; }
};

// The text a cell shows for an error ("#DIV/0!" ...), and back.
QString errorCode(FormulaError error);
FormulaError errorFromCode(const QString &code);
int formulaKind(const FormulaValue &value);

} // namespace lumora::cell
