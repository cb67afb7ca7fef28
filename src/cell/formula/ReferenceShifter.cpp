/*
 * Rewrites formula text when lines of a sheet are inserted or deleted, or when a formula is copied
 * elsewhere. Each formula is parsed, its reference nodes are adjusted in place, and it is printed
 * back only when something changed, so untouched formulas keep their exact text. Shift holds the
 * line arithmetic, shiftTree applies it to references aimed at the changed sheet, and offsetTree
 * moves the relative parts. Either function turns a reference it cannot keep into a #REF! literal.
 */
#include "cell/formula/ReferenceShifter.h"

#include "cell/formula/FormulaParser.h"
#include "cell/formula/FormulaPrinter.h"
#include "cell/model/Book.h"
#include "cell/model/Limits.h"

namespace lumora::cell {

namespace {

struct Shift
{
    int start;
    int count;
    bool inserted;

    // One line index; false when the line was deleted.
    bool line(int &i) const
    {
        if (inserted) {
            if (i >= start)
                i += count;
            return true;
        }
        if (i < start)
            return true;
        if (i < start + count)
            return false;
        i -= count;
        return true;
    }

    // A span of lines; false when all of it was deleted.
    bool span(int &a, int &b) const
    {
        // An insertion inside a range grows it: 3..8 with start 5 and count 2 becomes 3..10. An
        // insertion at a itself shifts the whole range.
        if (inserted) {
            if (a >= start)
                a += count;
            if (b >= start)
                b += count;
            return true;
        }
        // An end that falls inside the deleted block snaps to its edge: the first end becomes
        // start and the last becomes start-1. Deleting 5..6 turns 3..6 into 3..4, and 5..9 into
        // 5..7.
        const int end = start + count - 1;
        if (a >= start && b <= end)
            return false;
        const int na = a < start ? a : (a > end ? a - count : start);
        const int nb = b < start ? b : (b > end ? b - count : start - 1);
        a = na;
        b = nb;
        return true;
    }
};

void toRefError(FormulaNode &n)
{
    // The node becomes an error literal and loses its children, so the printer writes #REF! in
    // place of the whole reference.
    n.kind = FormulaNode::ErrorLiteral;
    n.text = QStringLiteral("#REF!");
    n.args.clear();
}

// Adjusts the references of one tree; true when something changed.
bool shiftTree(FormulaNode &n, const FormulaEvaluator &ev, int sheet, ReferenceShifter::Axis axis,
               const Shift &shift)
{
    bool changed = false;
    // Only references resolving to the changed sheet are adjusted; variables and references to
    // other sheets pass through, but their arguments are still visited.
    if ((n.kind == FormulaNode::Ref || n.kind == FormulaNode::Range) && !ev.isVariable(n)
        && ev.sheetOf(n) == sheet) {
        // a and b alias the node's fields for the chosen axis, so Shift writes straight into the
        // tree.
        int &a = axis == ReferenceShifter::Rows ? n.row1 : n.col1;
        int &b = axis == ReferenceShifter::Rows ? n.row2 : n.col2;
        const int oldA = a, oldB = b;
        const bool kept = n.kind == FormulaNode::Ref ? shift.line(a) : shift.span(a, b);
        // A single reference keeps its second coordinate equal to the first.
        if (n.kind == FormulaNode::Ref)
            b = a;
        if (!kept) {
            toRefError(n);
            return true;
        }
        // A formula is counted as changed only when a coordinate moved, so formulas lying wholly
        // before the change are not reprinted.
        changed = a != oldA || b != oldB;
    }
    for (auto &arg : n.args)
        changed |= shiftTree(*arg, ev, sheet, axis, shift);
    return changed;
}

// Moves the unmarked parts of every reference of a tree; true when something changed.
bool offsetTree(FormulaNode &n, const FormulaEvaluator::Variables &variables, int dCol, int dRow)
{
    bool changed = false;
    // A bare reference without a sheet whose uppercased text is a variable name is left untouched.
    const bool variable = !n.hasSheet && n.kind == FormulaNode::Ref
        && variables.contains(n.text.toUpper());
    if ((n.kind == FormulaNode::Ref || n.kind == FormulaNode::Range) && !variable) {
        // Fixed ($) parts are not moved, but they are still checked against the bounds 1 to max-1.
        auto move = [](int &v, bool fixed, int by, int max) {
            if (!fixed)
                v += by;
            return v >= 1 && v < max;
        };
        // The non-short-circuit & moves all four fields before the check. Column 2 moved by -2
        // gives 0, so the reference becomes #REF!.
        const bool ok = move(n.col1, n.absCol1, dCol, limits::kMaxCols)
            & move(n.row1, n.absRow1, dRow, limits::kMaxRows)
            & move(n.col2, n.absCol2, dCol, limits::kMaxCols)
            & move(n.row2, n.absRow2, dRow, limits::kMaxRows);
        if (!ok) {
            toRefError(n);
            return true;
        }
        // Moving only the relative end can invert a range, and the swap carries the $ markers
        // along with their coordinates. Columns 3 (fixed) and 5 (relative) moved by -3 give 3 and
        // 2, which are swapped to 2 and 3.
        if (n.col1 > n.col2) {
            std::swap(n.col1, n.col2);
            std::swap(n.absCol1, n.absCol2);
        }
        if (n.row1 > n.row2) {
            std::swap(n.row1, n.row2);
            std::swap(n.absRow1, n.absRow2);
        }
        // Any reference that is not a variable counts as changed, even when every part is fixed,
        // so such a formula is reprinted.
        changed = true;
    }
    for (auto &arg : n.args)
        changed |= offsetTree(*arg, variables, dCol, dRow);
    return changed;
}

} // namespace

QString ReferenceShifter::offsetFormula(const QString &formula,
                                        const FormulaEvaluator::Variables &variables, int dCol,
                                        int dRow)
{
    if ((dCol == 0 && dRow == 0) || formula.isEmpty())
        return formula;
    FormulaNodePtr tree = FormulaParser::parse(formula);
    // A formula that does not parse, or one with nothing to move, comes back as the original text.
    if (!tree || !offsetTree(*tree, variables, dCol, dRow))
        return formula;
    return FormulaPrinter::print(*tree);
}

void ReferenceShifter::shift(Book &book, const FormulaEvaluator::Variables &variables, int sheet,
                             Axis axis, int start, int count, bool inserted)
{
    const Shift s{start, count, inserted};
    // Every sheet is scanned, because formulas on other sheets can refer to the changed one.
    for (int si = 0; si < book.sheetCount(); ++si) {
        const auto &rows = book.sheet(si)->storedRows();
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows.at(r).size(); ++c) {
                const CellData &cell = book.sheet(si)->storedRows().at(r).at(c);
                if (!cell.hasExtra() || cell.extra().formula.isEmpty())
                    continue;
                FormulaNodePtr tree = FormulaParser::parse(cell.extra().formula);
                if (!tree)
                    continue;
                // The evaluator is built for the formula's own sheet si, and sheetOf is compared
                // against the changed sheet from that point of view.
                const FormulaEvaluator ev(book, variables, si);
                if (shiftTree(*tree, ev, sheet, axis, s))
                    book.editSheet(si)->editCell(c, r)->editExtra().formula =
                        FormulaPrinter::print(*tree);
            }
    }
}

} // namespace lumora::cell
