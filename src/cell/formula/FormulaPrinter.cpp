/*
 * Writes a FormulaNode tree back to text in one recursive walk. precedence mirrors the parser's
 * levels, so child() can decide where parentheses are needed. References go through
 * CellAddress::format and sheetPrefix, and literals through quoted.
 */
#include "cell/formula/FormulaPrinter.h"

#include "cell/formula/CellAddress.h"

#include <QLocale>

namespace lumora::cell {

namespace {

// Binding strength, loosest first, as the parser reads them.
int precedence(const FormulaNode &n)
{
    // Not sits between and (2) and the comparisons (4), matching parseNot's place in the parser.
    // Negate sits above '^' because the parser binds a sign tighter than '^'.
    if (n.kind == FormulaNode::Not)
        return 3;
    if (n.kind == FormulaNode::Negate)
        return 9;
    // Leaves and calls never need parentheses.
    if (n.kind != FormulaNode::Binary)
        return 10;
    switch (n.op) {
    case FormulaNode::Or: return 1;
    case FormulaNode::And: return 2;
    case FormulaNode::Eq: case FormulaNode::Ne: case FormulaNode::Lt:
    case FormulaNode::Le: case FormulaNode::Gt: case FormulaNode::Ge: return 4;
    case FormulaNode::Concat: return 5;
    case FormulaNode::Add: case FormulaNode::Sub: return 6;
    case FormulaNode::Mul: case FormulaNode::Div: return 7;
    case FormulaNode::Pow: return 8;
    }
    return 10;
}

const char *opText(FormulaNode::Op op)
{
    switch (op) {
    case FormulaNode::Add: return "+";
    case FormulaNode::Sub: return "-";
    case FormulaNode::Mul: return "*";
    case FormulaNode::Div: return "/";
    case FormulaNode::Pow: return "^";
    case FormulaNode::Concat: return "&";
    case FormulaNode::Eq: return "=";
    case FormulaNode::Ne: return "<>";
    case FormulaNode::Lt: return "<";
    case FormulaNode::Le: return "<=";
    case FormulaNode::Gt: return ">";
    case FormulaNode::Ge: return ">=";
    // These are words, so spaces keep them apart from their operands.
    case FormulaNode::And: return " and ";
    case FormulaNode::Or: return " or ";
    }
    return "?";
}

// Wraps the text in the quote character and doubles each quote inside: a"b with '"' gives "a""b".
QString quoted(const QString &text, QChar quote)
{
    QString out(quote);
    for (QChar c : text) {
        if (c == quote)
            out += quote;
        out += c;
    }
    return out + quote;
}

QString sheetPrefix(const FormulaNode &n)
{
    if (!n.hasSheet)
        return {};
    // A label prints bare only if it starts with a letter or '_' and holds only letters, digits
    // and '_'; a label that reads as a cell address is quoted as well. Others, such as "My Sheet",
    // print as 'My Sheet'!.
    bool plain = !n.sheet.isEmpty() && (n.sheet[0].isLetter() || n.sheet[0] == u'_');
    for (QChar c : n.sheet)
        plain = plain && (c.isLetterOrNumber() || c == u'_');
    int col = 0, row = 0;
    if (CellAddress::parse(n.sheet, col, row))
        plain = false;
    return (plain ? n.sheet : quoted(n.sheet, u'\'')) + u'!';
}

QString printNode(const FormulaNode &n);

// A child printed inside a parent of precedence `outer`; `strict` asks for parentheses at equal
// precedence too (the right side of a left-associative operator, '^' included).
QString child(const FormulaNode &c, int outer, bool strict)
{
    const int p = precedence(c);
    const QString text = printNode(c);
    // Example: Sub(a, Sub(b, c)) prints a-(b-c), while Sub(Sub(a, b), c) prints a-b-c. A Pow under
    // a Negate prints -(2^3).
    return (p < outer || (strict && p == outer)) ? u'(' + text + u')' : text;
}

QString printNode(const FormulaNode &n)
{
    switch (n.kind) {
    case FormulaNode::Number:
        // Uses the shortest round-trip form in the C locale, so parsing the text gives back the
        // same double.
        return QLocale::c().toString(n.number, 'g', QLocale::FloatingPointShortest);
    case FormulaNode::Text:
        return quoted(n.text, u'"');
    case FormulaNode::ErrorLiteral:
    case FormulaNode::Name:
        return n.text;
    case FormulaNode::Ref:
        return sheetPrefix(n) + CellAddress::format(n.col1, n.row1, n.absCol1, n.absRow1);
    case FormulaNode::Range:
        return sheetPrefix(n) + CellAddress::format(n.col1, n.row1, n.absCol1, n.absRow1) + u':'
            + CellAddress::format(n.col2, n.row2, n.absCol2, n.absRow2);
    case FormulaNode::Negate:
        return u'-' + child(*n.args[0], precedence(n), false);
    case FormulaNode::Not:
        // "not (a and b)" keeps its parentheses because and binds looser than not; "not a=b" needs
        // none.
        return QStringLiteral("not ") + child(*n.args[0], precedence(n), false);
    case FormulaNode::Binary: {
        // Every binary operator is left associative ('^' too, and unary minus binds tighter
        // than '^'): the right side needs parentheses at equal precedence.
        const int p = precedence(n);
        return child(*n.args[0], p, false) + QLatin1StringView(opText(n.op))
            + child(*n.args[1], p, true);
    }
    case FormulaNode::Call: {
        QString out = n.text + u'(';
        // Arguments are separated by ',' and need no parentheses, since each was parsed as a full
        // expression.
        for (size_t i = 0; i < n.args.size(); ++i) {
            if (i)
                out += u',';
            out += printNode(*n.args[i]);
        }
        return out + u')';
    }
    }
    return {};
}

} // namespace

QString FormulaPrinter::print(const FormulaNode &node)
{
    return printNode(node);
}

} // namespace lumora::cell
