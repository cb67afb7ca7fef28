/*
 * Maps each listed formula error to its written code and a kind number through the single table
 * kErrors. errorCode and errorFromCode look it up in opposite directions, and the parser uses both
 * to accept error literals.
 */
#include "cell/formula/FormulaValue.h"

namespace lumora::cell {

namespace {

struct ErrorName
{
    FormulaError error;
    const char *code;
    int kind;
};

constexpr ErrorName kErrors[] = {
    {FormulaError::Syntax, "#ERROR!", KindErrorSyntax},
    {FormulaError::Reference, "#REF!", KindErrorReference},
    {FormulaError::DivZero, "#DIV/0!", KindErrorDivZero},
    {FormulaError::Circular, "#CIRCULAR!", KindErrorCircular},
    {FormulaError::Value, "#VALUE!", KindErrorValue},
    {FormulaError::Name, "#NAME?", KindErrorName},
    {FormulaError::Num, "#NUM!", KindErrorNum},
};

} // namespace

QString errorCode(FormulaError error)
{
    for (const ErrorName &e : kErrors)
        if (e.error == error)
            return QLatin1StringView(e.code);
    // An error missing from the table has no code.
    return {};
}

FormulaError errorFromCode(const QString &code)
{
    for (const ErrorName &e : kErrors)
        if (code == QLatin1StringView(e.code))
            return e.error;
    // Unknown text falls back to the value error.
    return FormulaError::Value;
}

int formulaKind(const FormulaValue &value)
{
    switch (value.type) {
    // An empty value counts as the number kind.
    case FormulaValue::Empty:
    case FormulaValue::Number:
        return KindNumber;
    case FormulaValue::Text:
        return KindText;
    case FormulaValue::Error:
        for (const ErrorName &e : kErrors)
            if (e.error == value.error)
                return e.kind;
        return KindErrorValue;
    }
    return KindErrorValue;
}

} // namespace lumora::cell
