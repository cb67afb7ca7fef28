// Formula text from arbitrary bytes: parsing and computing must never crash or hang, an error
// result must never read as a pass (1), and a parsed formula printed back must parse to the
// same text again.
#include "cell/TCell.h"
#include "cell/formula/FormulaParser.h"
#include "cell/formula/FormulaPrinter.h"
#include "cell/formula/FormulaValue.h"

#include <cstdlib>

using namespace lumora::cell;

namespace {

TCell &document()
{
    static TCell *cell = [] {
        auto *c = new TCell;
        c->EnableUndo(false);
        c->InsertSheet(1, 1);
        c->SetSheetLabel(1, QStringLiteral("数据"));
        for (int r = 1; r < 10; ++r)
            for (int col = 1; col < 10; ++col)
                c->SetCellDouble(col, r, (r + col) % 2, r * col - 7.5);
        c->SetCellString(2, 2, 0, QStringLiteral("文字"));
        c->SetCellString(3, 3, 0, QStringLiteral(" 42 "));
        c->DefineDoubleVar(QStringLiteral("GBScale"), 1);
        c->DefineDoubleVar(QStringLiteral("VC"), 3);
        c->DefineDoubleVar(QStringLiteral("CV"), 8);
        c->DefineDoubleVar(QStringLiteral("V1"), 2);
        return c;
    }();
    return *cell;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TCell &cell = document();
    int kind = 0;
    const double v = cell.CalcNumFormula(text, 1, 1, 0, kind);
    if (kind < 0 && v == 1.0)
        std::abort();
    if (FormulaNodePtr tree = FormulaParser::parse(text)) {
        const QString printed = FormulaPrinter::print(*tree);
        FormulaNodePtr again = FormulaParser::parse(printed);
        if (!again || FormulaPrinter::print(*again) != printed)
            std::abort();
    }
    // As a cell formula too, read by another formula, recalculated, and moved by row and
    // column edits (which print the formula again).
    cell.SetFormula(5, 5, 0, text);
    cell.SetFormula(6, 6, 0, QStringLiteral("E5+1"));
    cell.CalculateAll();
    const int line = size > 0 ? 1 + data[0] % 8 : 1;
    // Blank lines go in and out again, so the data stays the same from run to run.
    cell.InsertRow(line, 1, 0);
    cell.InsertCol(line, 1, 0);
    cell.DeleteRow(line, 1, 0);
    cell.DeleteCol(line, 1, 0);
    cell.CalculateAll();
    cell.SetFormula(5, 5, 0, QString());
    cell.SetFormula(6, 6, 0, QString());
    return 0;
}
