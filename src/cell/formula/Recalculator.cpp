/*
 * Recomputes the formula cells of a book in dependency order, without recursing over cells.
 * calculateAll parses each stored formula once into a FormulaCell. It then uses collectReads to
 * link each formula to the formula cells it reads, and drains a worklist: a cell with no pending
 * reads is evaluated and stored, and this lowers the waiting count of its dependents. Cells that
 * are never released sit on a cycle or behind one, and get Circular. calculateCell runs
 * collectReads against a one-entry table to catch a formula that reads its own cell.
 */
#include "cell/formula/Recalculator.h"

#include "cell/formula/FormulaParser.h"
#include "cell/model/Book.h"

#include <QHash>

#include <vector>

namespace lumora::cell {

namespace {

// One node of the dependency graph: dependents holds the indices of formulas reading this one, and
// each of them counts this cell once per read in its waiting.
struct FormulaCell
{
    int sheet;
    int col;
    int row;
    FormulaNodePtr tree;  // null: the formula does not parse
    std::vector<int> dependents;
    int waiting = 0;      // formulas this one reads that are not computed yet
};

quint64 keyOf(int sheet, int col, int row)
{
    // Packs a position into one hash key: sheet in the high 32 bits, row in bits 16 to 31, col in
    // the low 16. For example, sheet 1, col 3, row 5 gives 0x100050003. Keys are distinct only
    // while col and row stay below 65536.
    return (quint64(sheet) << 32) | (quint64(row) << 16) | quint64(col);
}

// Collects the formula cells a tree reads (by index into `cells`).
void collectReads(const FormulaNode &node, const FormulaEvaluator &ev,
                  const QHash<quint64, int> &index, const std::vector<FormulaCell> &cells,
                  const QHash<int, std::vector<int>> &bySheet, std::vector<int> &out)
{
    // A single reference counts only when it names a cell rather than a variable, its sheet
    // resolves (s >= 0), and that cell holds a formula.
    if (node.kind == FormulaNode::Ref && !ev.isVariable(node)) {
        const int s = ev.sheetOf(node);
        const auto it = index.constFind(keyOf(s, node.col1, node.row1));
        if (s >= 0 && it != index.constEnd())
            out.push_back(it.value());
    } else if (node.kind == FormulaNode::Range) {
        // A range adds every formula cell of its sheet that lies inside the rectangle, so bySheet
        // keeps this a scan of that sheet's formulas instead of every cell in the range.
        const int s = ev.sheetOf(node);
        const auto it = bySheet.constFind(s);
        if (it != bySheet.constEnd()) {
            const CellRange range{node.col1, node.row1, node.col2, node.row2};
            for (int i : it.value())
                if (range.contains(cells[i].col, cells[i].row))
                    out.push_back(i);
        }
    }
    // Recursing into arguments finds references nested inside function calls and operators; a cell
    // read twice is pushed twice.
    for (const auto &arg : node.args)
        collectReads(*arg, ev, index, cells, bySheet, out);
}

} // namespace

void Recalculator::storeResult(CellData &cell, const FormulaValue &value)
{
    switch (value.type) {
    // An empty result is stored as the number 0, not as a blank cell.
    case FormulaValue::Empty:
        cell.setNumber(0.0);
        break;
    case FormulaValue::Number:
        cell.setNumber(value.number);
        break;
    case FormulaValue::Text:
        cell.setText(value.text);
        break;
    case FormulaValue::Error:
        cell.setError(errorCode(value.error));
        break;
    }
}

void Recalculator::calculateCell(Book &book, const FormulaEvaluator::Variables &variables,
                                 int sheet, int col, int row)
{
    Sheet *s = book.editSheet(sheet);
    if (!s || !s->isValid(col, row))
        return;
    const QString formula = s->cell(col, row).extra().formula;
    if (formula.isEmpty())
        return;
    // The value starts as Syntax, so a formula that does not parse stores that error.
    FormulaValue value = FormulaValue::fromError(FormulaError::Syntax);
    if (FormulaNodePtr tree = FormulaParser::parse(formula)) {
        FormulaEvaluator ev(book, variables, sheet);
        // A formula reading its own cell is circular even before any recalculation.
        std::vector<int> reads;
        // A one-cell graph holding only this cell makes collectReads report a read exactly when
        // the formula refers to itself. For example, SUM(A1:C3) written in B2 covers B2, so the
        // result is Circular.
        QHash<quint64, int> self{{keyOf(sheet, col, row), 0}};
        std::vector<FormulaCell> cells(1);
        cells[0].sheet = sheet;
        cells[0].col = col;
        cells[0].row = row;
        QHash<int, std::vector<int>> bySheet{{sheet, {0}}};
        collectReads(*tree, ev, self, cells, bySheet, reads);
        value = reads.empty() ? ev.evaluate(*tree)
                              : FormulaValue::fromError(FormulaError::Circular);
    }
    // The result is stored whatever happened, so the cell's previous value is always replaced.
    storeResult(*book.editSheet(sheet)->editCell(col, row), value);
}

int Recalculator::calculateAll(Book &book, const FormulaEvaluator::Variables &variables)
{
    std::vector<FormulaCell> cells;
    QHash<quint64, int> index;
    QHash<int, std::vector<int>> bySheet;
    // First pass: every stored cell with a non-empty formula gets an entry, and its position in
    // cells is the index held by index and bySheet. Unparsable formulas also get an entry, with a
    // null tree.
    for (int s = 0; s < book.sheetCount(); ++s) {
        const auto &rows = book.sheet(s)->storedRows();
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows.at(r).size(); ++c) {
                const CellData &cell = rows.at(r).at(c);
                if (!cell.hasExtra() || cell.extra().formula.isEmpty())
                    continue;
                index.insert(keyOf(s, c, r), int(cells.size()));
                bySheet[s].push_back(int(cells.size()));
                cells.push_back(FormulaCell{s, c, r, FormulaParser::parse(cell.extra().formula),
                                            {}, 0});
            }
    }
    // A book without formulas returns 0 and is left untouched.
    if (cells.empty())
        return 0;

    // Each read adds one edge and one waiting count. A formula reading A1 twice therefore waits
    // twice and is released twice, which keeps the counts balanced. Unparsed cells have no reads.
    for (int i = 0; i < int(cells.size()); ++i) {
        if (!cells[i].tree)
            continue;
        FormulaEvaluator ev(book, variables, cells[i].sheet);
        std::vector<int> reads;
        collectReads(*cells[i].tree, ev, index, cells, bySheet, reads);
        for (int d : reads) {
            cells[d].dependents.push_back(i);
            ++cells[i].waiting;
        }
    }

    // ready is used as a stack. The order among ready cells does not matter, because only the
    // waiting count decides when a cell may run.
    std::vector<int> ready;
    for (int i = 0; i < int(cells.size()); ++i)
        if (cells[i].waiting == 0)
            ready.push_back(i);
    std::vector<bool> done(cells.size(), false);
    while (!ready.empty()) {
        const int i = ready.back();
        ready.pop_back();
        FormulaCell &fc = cells[i];
        FormulaValue value = FormulaValue::fromError(FormulaError::Syntax);
        if (fc.tree) {
            FormulaEvaluator ev(book, variables, fc.sheet);
            // Every cell this formula reads is already stored, so the evaluator sees fresh results
            // in the book.
            value = ev.evaluate(*fc.tree);
        }
        storeResult(*book.editSheet(fc.sheet)->editCell(fc.col, fc.row), value);
        done[i] = true;
        // A dependent becomes ready only when its last outstanding read has finished.
        for (int d : fc.dependents)
            if (--cells[d].waiting == 0)
                ready.push_back(d);
    }
    // What is left sits on a cycle or reads from one.
    for (int i = 0; i < int(cells.size()); ++i)
        if (!done[i])
            storeResult(*book.editSheet(cells[i].sheet)->editCell(cells[i].col, cells[i].row),
                        FormulaValue::fromError(FormulaError::Circular));
    // The count includes formulas that failed to parse or were circular.
    return int(cells.size());
}

} // namespace lumora::cell
