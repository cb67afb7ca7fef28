/*
 * Evaluates a parsed formula tree against a Book. evaluate dispatches on the node kind: names and
 * references look in the variables table first, cell references go through sheetOf to the sheet's
 * cells, operators go through binary, and calls go to FormulaFunctions::call, which calls back
 * into evaluate, forEachValue and collectNumbers. Values convert only when needed: toNumber turns
 * empty into 0 and numeric text into a number. Errors pass upward unchanged, and the first one
 * found wins. The book and variables are held by reference, so both must outlive the evaluator.
 */
#include "cell/formula/FormulaEvaluator.h"

#include "cell/formula/FormulaFunctions.h"
#include "cell/model/Book.h"

#include <QLocale>

#include <cmath>

namespace lumora::cell {

namespace {

// Uses a relative tolerance of 1e-12 of the larger magnitude, so 0.1 + 0.2 equals 0.3. The exact
// test comes first so equal infinities compare equal; their difference would be NaN.
bool nearlyEqual(double a, double b)
{
    return a == b || std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
}

// Overflow to infinity and NaN results both become a Num error rather than a number.
FormulaValue finite(double v)
{
    return std::isfinite(v) ? FormulaValue::fromNumber(v) : FormulaValue::fromError(FormulaError::Num);
}

} // namespace

FormulaEvaluator::FormulaEvaluator(const Book &book, const Variables &variables, int sheet)
    : mBook(book)
    , mVariables(variables)
    , mSheet(sheet)
{
}

bool FormulaEvaluator::parseNumber(const QString &text, double &out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    out = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(out);
}

FormulaValue FormulaEvaluator::cellValue(const CellData &cell)
{
    switch (cell.kind()) {
    case ValueKind::Empty:
        return {};
    case ValueKind::Number:
        return FormulaValue::fromNumber(cell.number());
    case ValueKind::Text:
        return FormulaValue::fromText(cell.text());
    case ValueKind::Error:
        // Error cells keep their code in the text, and errorFromCode maps it back to the error
        // kind.
        return FormulaValue::fromError(errorFromCode(cell.text()));
    }
    return {};
}

// Empty becomes 0, so blank cells add as zero. Text "3.5" becomes 3.5 and text "abc" becomes a
// Value error; errors pass through unchanged.
FormulaValue FormulaEvaluator::toNumber(const FormulaValue &v)
{
    switch (v.type) {
    case FormulaValue::Empty:
        return FormulaValue::fromNumber(0.0);
    case FormulaValue::Number:
    case FormulaValue::Error:
        return v;
    case FormulaValue::Text: {
        double d = 0;
        if (parseNumber(v.text, d))
            return FormulaValue::fromNumber(d);
        return FormulaValue::fromError(FormulaError::Value);
    }
    }
    return FormulaValue::fromError(FormulaError::Value);
}

// Without a sheet name this is the current sheet, or -1 if it does not exist. An exact label match
// is tried before a case-insensitive one, so the exact spelling wins when two labels differ only
// in case.
int FormulaEvaluator::sheetOf(const FormulaNode &ref) const
{
    if (!ref.hasSheet)
        return mBook.sheet(mSheet) ? mSheet : -1;
    const auto &sheets = mBook.sheets();
    for (int i = 0; i < sheets.size(); ++i)
        if (sheets.at(i).label() == ref.sheet)
            return i;
    for (int i = 0; i < sheets.size(); ++i)
        if (sheets.at(i).label().compare(ref.sheet, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Names qualified with a sheet are never variables. The lookup upper-cases the node text, so the
// table's keys must be upper case.
bool FormulaEvaluator::isVariable(const FormulaNode &node, double *value) const
{
    if (node.hasSheet || (node.kind != FormulaNode::Name && node.kind != FormulaNode::Ref))
        return false;
    const auto it = mVariables.constFind(node.text.toUpper());
    if (it == mVariables.constEnd())
        return false;
    if (value)
        *value = it.value();
    return true;
}

FormulaValue FormulaEvaluator::evaluate(const FormulaNode &node) const
{
    switch (node.kind) {
    case FormulaNode::Number:
        return FormulaValue::fromNumber(node.number);
    case FormulaNode::Text:
        return FormulaValue::fromText(node.text);
    case FormulaNode::Name: {
        double v = 0;
        if (isVariable(node, &v))
            return FormulaValue::fromNumber(v);
        // TRUE and FALSE count only when no variable has that name; any other unknown name is a
        // Name error.
        if (node.text.compare(u"TRUE", Qt::CaseInsensitive) == 0)
            return FormulaValue::fromNumber(1);
        if (node.text.compare(u"FALSE", Qt::CaseInsensitive) == 0)
            return FormulaValue::fromNumber(0);
        return FormulaValue::fromError(FormulaError::Name);
    }
    case FormulaNode::Ref: {
        double v = 0;
        // The variable is checked before the cell, so a variable named "V1" hides cell V1. A
        // missing sheet or an invalid cell is a Reference error.
        if (isVariable(node, &v))
            return FormulaValue::fromNumber(v);
        const int s = sheetOf(node);
        const Sheet *sheet = mBook.sheet(s);
        if (!sheet || !sheet->isValid(node.col1, node.row1))
            return FormulaValue::fromError(FormulaError::Reference);
        return cellValue(sheet->cell(node.col1, node.row1));
    }
    // A range used as a single value is a Reference error if its sheet is missing, otherwise a
    // Value error.
    case FormulaNode::Range:
        // A range where one value is needed.
        return FormulaValue::fromError(sheetOf(node) < 0 ? FormulaError::Reference
                                                          : FormulaError::Value);
    case FormulaNode::Negate: {
        const FormulaValue v = toNumber(evaluate(*node.args[0]));
        return v.isError() ? v : FormulaValue::fromNumber(-v.number);
    }
    case FormulaNode::Not: {
        const FormulaValue v = toNumber(evaluate(*node.args[0]));
        // Not is true only when the operand converts to zero; text such as "abc" gives a Value
        // error.
        return v.isError() ? v : FormulaValue::fromBool(v.number == 0.0);
    }
    case FormulaNode::Binary:
        return binary(node);
    case FormulaNode::Call:
        return FormulaFunctions::call(*this, node);
    case FormulaNode::ErrorLiteral:
        return FormulaValue::fromError(errorFromCode(node.text));
    }
    return FormulaValue::fromError(FormulaError::Syntax);
}

FormulaValue FormulaEvaluator::binary(const FormulaNode &node) const
{
    // When both sides fail, the left side's error is returned.
    const FormulaValue a = evaluate(*node.args[0]);
    const FormulaValue b = evaluate(*node.args[1]);
    // Both sides are computed, even for and/or: a condition with a part that cannot be
    // computed is an error, not a pass.
    if (a.isError())
        return a;
    if (b.isError())
        return b;

    switch (node.op) {
    case FormulaNode::Concat: {
        auto text = [](const FormulaValue &v) {
            // Numbers are printed with 15 significant digits in the C locale, so 1/3 joined with
            // "x" gives "0.333333333333333x".
            return v.type == FormulaValue::Number ? QLocale::c().toString(v.number, 'g', 15)
                                                  : v.text;
        };
        return FormulaValue::fromText(text(a) + text(b));
    }
    case FormulaNode::Eq: case FormulaNode::Ne: case FormulaNode::Lt:
    case FormulaNode::Le: case FormulaNode::Gt: case FormulaNode::Ge: {
        // When both sides convert, they compare as numbers within the nearlyEqual tolerance; empty
        // counts as 0, so empty = 0 is true. Otherwise both compare as case-insensitive text, with
        // numbers printed by QString::number (6 significant digits). For example, 2 against "abc"
        // compares "2" with "abc", so 2 < "abc" is true.
        const FormulaValue na = toNumber(a);
        const FormulaValue nb = toNumber(b);
        int cmp = 0;
        if (!na.isError() && !nb.isError()) {
            cmp = nearlyEqual(na.number, nb.number) ? 0 : (na.number < nb.number ? -1 : 1);
        } else {
            const QString ta = a.type == FormulaValue::Number ? QString::number(a.number) : a.text;
            const QString tb = b.type == FormulaValue::Number ? QString::number(b.number) : b.text;
            cmp = ta.compare(tb, Qt::CaseInsensitive);
            cmp = cmp < 0 ? -1 : (cmp > 0 ? 1 : 0);
        }
        switch (node.op) {
        case FormulaNode::Eq: return FormulaValue::fromBool(cmp == 0);
        case FormulaNode::Ne: return FormulaValue::fromBool(cmp != 0);
        case FormulaNode::Lt: return FormulaValue::fromBool(cmp < 0);
        case FormulaNode::Le: return FormulaValue::fromBool(cmp <= 0);
        case FormulaNode::Gt: return FormulaValue::fromBool(cmp > 0);
        default: return FormulaValue::fromBool(cmp >= 0);
        }
    }
    default:
        break;
    }

    // The left operand converts first, so its Value error wins over the right's.
    const FormulaValue na = toNumber(a);
    if (na.isError())
        return na;
    const FormulaValue nb = toNumber(b);
    if (nb.isError())
        return nb;
    const double x = na.number;
    const double y = nb.number;
    switch (node.op) {
    case FormulaNode::Add: return finite(x + y);
    case FormulaNode::Sub: return finite(x - y);
    case FormulaNode::Mul: return finite(x * y);
    case FormulaNode::Div:
        // Division by zero and 0 raised to a negative power give DivZero. Other non-finite
        // results, such as (-8)^(1/3) giving NaN, give Num.
        return y == 0.0 ? FormulaValue::fromError(FormulaError::DivZero) : finite(x / y);
    case FormulaNode::Pow:
        if (x == 0.0 && y < 0.0)
            return FormulaValue::fromError(FormulaError::DivZero);
        return finite(std::pow(x, y));
    case FormulaNode::And: return FormulaValue::fromBool(x != 0.0 && y != 0.0);
    case FormulaNode::Or: return FormulaValue::fromBool(x != 0.0 || y != 0.0);
    default:
        return FormulaValue::fromError(FormulaError::Syntax);
    }
}

FormulaValue FormulaEvaluator::forEachValue(
    const FormulaNode &arg, const std::function<void(const FormulaValue &)> &visit) const
{
    // A scalar argument is visited once, even when empty. Its error is returned without a visit.
    if (arg.kind != FormulaNode::Range) {
        const FormulaValue v = evaluate(arg);
        if (v.isError())
            return v;
        visit(v);
        return {};
    }
    const Sheet *sheet = mBook.sheet(sheetOf(arg));
    if (!sheet)
        return FormulaValue::fromError(FormulaError::Reference);
    // Both corners must be valid cells, or the whole range is a Reference error.
    if (!sheet->isValid(arg.col1, arg.row1) || !sheet->isValid(arg.col2, arg.row2))
        return FormulaValue::fromError(FormulaError::Reference);
    const auto &rows = sheet->storedRows();
    // The loops are clipped to the rows and columns the sheet stores, so cells past them are never
    // visited. A start past row2 or col2 visits nothing.
    const int lastRow = std::min<int>(arg.row2, int(rows.size()) - 1);
    for (int r = arg.row1; r <= lastRow; ++r) {
        const Sheet::Row &row = rows.at(r);
        const int lastCol = std::min<int>(arg.col2, int(row.size()) - 1);
        for (int c = arg.col1; c <= lastCol; ++c) {
            const FormulaValue v = cellValue(row.at(c));
            // The first error cell in row-major order stops the walk. Empty cells are skipped.
            if (v.isError())
                return v;
            if (v.type != FormulaValue::Empty)
                visit(v);
        }
    }
    return {};
}

// In a range, text that is not a number is ignored, so SUM(A1:A3) with "x" in A2 adds the others.
// A scalar text like SUM("x") is a Value error. A scalar empty value adds nothing.
FormulaValue FormulaEvaluator::collectNumbers(const FormulaNode &call, QList<double> &out) const
{
    for (const auto &arg : call.args) {
        const bool range = arg->kind == FormulaNode::Range;
        bool bad = false;
        const FormulaValue r = forEachValue(*arg, [&](const FormulaValue &v) {
            double d = 0;
            if (v.type == FormulaValue::Number)
                out.append(v.number);
            else if (v.type == FormulaValue::Text && parseNumber(v.text, d))
                out.append(d);
            else if (!range && v.type == FormulaValue::Text)
                bad = true;
        });
        if (r.isError())
            return r;
        if (bad)
            return FormulaValue::fromError(FormulaError::Value);
    }
    return {};
}

} // namespace lumora::cell
