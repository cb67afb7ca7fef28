/*
 * Exercises the formula engine through TCell and directly through the parser and printer. Hostile
 * input must end as a syntax error, and evaluation needs a context sheet that exists. A 20000-cell
 * dependency chain computes in one CalculateAll and turns circular once closed into a ring. Stored
 * results keep their text, number or error kind. Printing a parsed tree gives canonical text that
 * parses and prints back identically and evaluates alike. CalcNumFormula returns a double and
 * reports the result's kind through its last argument.
 */
#include "cell/TCell.h"
#include "cell/formula/FormulaParser.h"
#include "cell/formula/FormulaValue.h"

#include <gtest/gtest.h>

using namespace lumora::cell;

// Hostile formula text gives a syntax error, quickly and without deep recursion.
TEST(Formula, HostileTextIsASyntaxError)
{
    // Each case is either nested far deeper than a real formula or malformed, for example a number
    // glued to a name, a range without an end, or a sheet name with no cell. Every one must return
    // 0.0 with KindErrorSyntax.
    const std::vector<std::pair<const char *, QString>> cases = {
        {"deep parentheses", QString(100000, u'(') + u'1' + QString(100000, u')')},
        {"deep unary minus", QString(100000, u'-') + u'1'},
        {"deep not", QStringLiteral("not ").repeated(20000) + u'1'},
        {"deep calls", QStringLiteral("ABS(").repeated(20000) + u'1' + QString(20000, u')')},
        {"very long sum", QStringLiteral("1+").repeated(30000) + u'1'},
        {"unterminated text", QStringLiteral("\"abc")},
        {"stray operator", QStringLiteral("1 +* 2")},
        {"number glued to name", QStringLiteral("3GBScale")},
        {"half range", QStringLiteral("SUM(A1:)")},
        {"sheet without cell", QStringLiteral("数据!")},
    };
    TCell cell;
    for (const auto &[name, text] : cases) {
        int kind = 0;
        EXPECT_EQ(cell.CalcNumFormula(text, 1, 1, 0, kind), 0.0) << name;
        EXPECT_EQ(kind, int(KindErrorSyntax)) << name;
    }
    // Nesting that is deep but reasonable still works.
    int kind = -1;
    // Fifty levels of parentheses must still evaluate to the number 7.
    EXPECT_EQ(cell.CalcNumFormula(QString(50, u'(') + u'7' + QString(50, u')'), 1, 1, 0, kind), 7);
    EXPECT_EQ(kind, int(KindNumber));
}

TEST(Formula, ContextSheetMustExist)
{
    TCell cell;
    int kind = 0;
    // Sheet 5 does not exist in a new document and -1 is negative; both give 0.0 with
    // KindErrorReference.
    EXPECT_EQ(cell.CalcNumFormula(QStringLiteral("1"), 1, 1, 5, kind), 0.0);
    EXPECT_EQ(kind, int(KindErrorReference));
    EXPECT_EQ(cell.CalcNumFormula(QStringLiteral("1"), 1, 1, -1, kind), 0.0);
    EXPECT_EQ(kind, int(KindErrorReference));
}

// A long chain of formulas computes in order without recursion over cells.
TEST(Formula, LongChainCalculatesInOnePass)
{
    TCell cell;
    cell.SetCols(3, 0);
    cell.SetRows(20001, 0);
    // Undo is switched off for the 19999 SetFormula calls that follow.
    cell.EnableUndo(false);
    cell.SetCellDouble(1, 1, 0, 1);
    // Formulas are set from the bottom up, so each one refers to a row whose formula is set after
    // it. With A_r = A_(r-1) + 1 and A1 = 1, A20000 comes out as 20000.
    for (int r = 20000; r >= 2; --r)
        cell.SetFormula(1, r, 0, QStringLiteral("A%1+1").arg(r - 1));
    // CalculateAll returns 19999 here, the number of formula cells in rows 2 to 20000.
    EXPECT_EQ(cell.CalculateAll(), 19999);
    EXPECT_EQ(cell.GetCellDouble(1, 20000, 0), 20000.0);

    // Closing the chain into a ring makes every member circular.
    cell.SetFormula(1, 1, 0, QStringLiteral("A20000+1"));
    cell.CalculateAll();
    EXPECT_EQ(cell.GetCellString(1, 1, 0), QStringLiteral("#CIRCULAR!"));
    EXPECT_EQ(cell.GetCellString(1, 12345, 0), QStringLiteral("#CIRCULAR!"));
}

// Formula results, once stored, read back as what they are.
TEST(Formula, ResultsKeepTheirKind)
{
    TCell cell;
    cell.SetFormula(1, 1, 0, QStringLiteral("=\"合\" & \"格\""));
    // Comparing the concatenated text with a text literal stores 1.0 as a number.
    cell.SetFormula(2, 1, 0, QStringLiteral("=A1=\"合格\""));
    cell.SetFormula(3, 1, 0, QStringLiteral("=SQRT(-4)"));
    EXPECT_EQ(cell.GetCellString(1, 1, 0), QStringLiteral("合格"));
    EXPECT_EQ(cell.GetCellDouble(2, 1, 0), 1.0);
    EXPECT_EQ(cell.GetCellString(3, 1, 0), QStringLiteral("#NUM!"));
    int kind = 0;
    // C1 holds #NUM!, and referencing it passes that error kind on to the result.
    cell.CalcNumFormula(QStringLiteral("C1 + 1"), 1, 1, 0, kind);
    EXPECT_EQ(kind, int(KindErrorNum));
    // Removing the formula keeps the last value.
    cell.SetFormula(1, 1, 0, QString());
    EXPECT_EQ(cell.GetFormula(1, 1, 0), QString());
    EXPECT_EQ(cell.GetCellString(1, 1, 0), QStringLiteral("合格"));
}

#include "cell/formula/FormulaPrinter.h"

// Printing a parsed formula and parsing it again gives the same tree: the printed text is
// stable and computes the same value.
TEST(Formula, PrintedFormulasParseBackToTheSameMeaning)
{
    // Each pair is an input and its expected print. Parentheses are dropped where the grouping
    // matches the parser's own: subtraction and ^ group to the left, so (2^3)^2 prints as 2^3^2
    // while 2^(3^2) keeps them. Unary minus binds tighter than ^, so (-2)^2 prints as -2^2.
    // Function names are upper-cased and range corners are ordered, so B$9:$A3 becomes $A3:B$9. A
    // sheet named like a cell stays quoted, and 1.5e-7 prints as 1.5e-07.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("=1+2*3"), QStringLiteral("1+2*3")},
        {QStringLiteral("(1+2)*3"), QStringLiteral("(1+2)*3")},
        {QStringLiteral("1-(2-3)"), QStringLiteral("1-(2-3)")},
        {QStringLiteral("(1-2)-3"), QStringLiteral("1-2-3")},
        {QStringLiteral("-2^2"), QStringLiteral("-2^2")},
        {QStringLiteral("(-2)^2"), QStringLiteral("-2^2")},
        {QStringLiteral("2^-1"), QStringLiteral("2^-1")},
        {QStringLiteral("-(2^2)"), QStringLiteral("-(2^2)")},
        {QStringLiteral("(2^3)^2"), QStringLiteral("2^3^2")},
        {QStringLiteral("2^(3^2)"), QStringLiteral("2^(3^2)")},
        {QStringLiteral("2^3^2"), QStringLiteral("2^3^2")},
        {QStringLiteral("-2^-2^2"), QStringLiteral("-2^-2^2")},
        {QStringLiteral("2*-3^2"), QStringLiteral("2*-3^2")},
        {QStringLiteral("(VC>=-5*GBScale) and (VC<=5*GBScale)"),
         QStringLiteral("VC>=-5*GBScale and VC<=5*GBScale")},
        {QStringLiteral("not (1 or 0)"), QStringLiteral("not (1 or 0)")},
        {QStringLiteral("-(not 1)"), QStringLiteral("-(not 1)")},
        {QStringLiteral("\"a\"\"b\" & 1"), QStringLiteral("\"a\"\"b\"&1")},
        {QStringLiteral("sum($A$1:B2, '数 据'!C3, 数据!A1)"),
         QStringLiteral("SUM($A$1:B2,'数 据'!C3,数据!A1)")},
        {QStringLiteral("B$9:$A3"), QStringLiteral("$A3:B$9")},
        {QStringLiteral("'A1'!B2"), QStringLiteral("'A1'!B2")},
        {QStringLiteral("#REF!+1.5e-7"), QStringLiteral("#REF!+1.5e-07")},
        {QStringLiteral("1=2=0"), QStringLiteral("1=2=0")},
        {QStringLiteral("1=(2=0)"), QStringLiteral("1=(2=0)")},
    };
    TCell cell;
    // These two variables let the comparison case evaluate with actual numbers.
    cell.DefineDoubleVar(QStringLiteral("VC"), 2);
    cell.DefineDoubleVar(QStringLiteral("GBScale"), 1);
    for (const auto &[text, printed] : cases) {
        FormulaNodePtr tree = FormulaParser::parse(text);
        ASSERT_TRUE(tree) << text.toStdString();
        const QString once = FormulaPrinter::print(*tree);
        EXPECT_EQ(once.toStdString(), printed.toStdString());
        // Parsing the printed text and printing it again must give the same string, so one print
        // already reaches the canonical form.
        FormulaNodePtr again = FormulaParser::parse(once);
        ASSERT_TRUE(again) << once.toStdString();
        EXPECT_EQ(FormulaPrinter::print(*again).toStdString(), once.toStdString());
        int k1 = 0, k2 = 0;
        // Original and printed text must agree in kind and value, which catches a print that drops
        // parentheses the meaning needs.
        const double v1 = cell.CalcNumFormula(text, 1, 1, 0, k1);
        const double v2 = cell.CalcNumFormula(once, 1, 1, 0, k2);
        EXPECT_EQ(k1, k2) << text.toStdString();
        EXPECT_EQ(v1, v2) << text.toStdString();
    }
}
