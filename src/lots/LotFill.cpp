/*
 * Fills the measured cells of the current sheet with random values that pass their definitions'
 * conditions. fill picks the mode: the current row only, or the whole page. In page mode it first
 * writes the first drop-down item into the first header of any header row where no header is
 * ticked. It then fills each row's governing definition and, optionally, writes the first
 * drop-down item into empty drop-down cells. Filler holds the state shared across definitions: one
 * LotCondition, a generator seeded once, the running FillResult and the set of definitions already
 * handled. fillDefinition derives the allowed range and draws values; valueFor fits each value to
 * its cell's decimals.
 */
#include "lots/LotFill.h"

#include "lots/DefinitionLookup.h"
#include "lots/FillLimits.h"
#include "lots/LotCondition.h"
#include "lots/LotEvaluation.h"

#include "cell/TCell.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <cmath>
#include <random>

namespace lumora::lots {

namespace {

// Callers pass at most 15, so the product fits in qint64; n ≤ 0 gives 1.
qint64 pow10(int n)
{
    qint64 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// The cell's fixed decimals, or -1 when it shows numbers as entered.
int fixedDecimals(const cell::TCell &cell, int col, int row, int sheet)
{
    // -1 when the sheet is missing or the position invalid; otherwise the decimals of the cell's
    // style.
    const cell::Sheet *s = cell.book().sheet(sheet);
    if (!s || !s->isValid(col, row))
        return -1;
    return cell.book().style(s->cell(col, row).style()).decimals;
}

// One fill run. The generator, result and `filled` persist across every fillDefinition call of
// that run.
struct Filler {
    cell::TCell &cell;
    const FillOptions &options;
    LotCondition cond;
    std::mt19937_64 random;
    FillResult result;
    QSet<quint64> filled;

    Filler(cell::TCell &c, const FillOptions &o, quint64 seed)
        : cell(c), options(o), cond(c, o.national), random(seed)
    {
    }

    bool passes(int sheet, const QString &condition, double v)
    {
        return cond.evaluate(sheet, condition, v) == LotCondition::Pass;
    }

    // Fills the governing definition at (col, row) once.
    void fillDefinition(int sheet, int col, int row)
    {
        // The key is packed like the evaluation's, col high and row low. It is inserted before any
        // check, so a skipped definition is not retried when another row leads to it.
        const quint64 key = (quint64(quint32(col)) << 32) | quint32(row);
        if (filled.contains(key))
            return;
        filled.insert(key);
        const auto def = DefinitionLookup::definitionAt(cell, sheet, col, row);
        if (!def || def->measuredCells().isEmpty())
            return;
        const QString condition = def->condition(options.national);
        // FillLimits computes limit expressions through this callback on the current sheet; no
        // range means the definition is skipped.
        const auto range = FillLimits::rangeOf(condition, [&](const QString &e) { return cond.compute(sheet, e); });
        const QString label = AssessDefinition::cellName(col, row);
        if (!range) {
            result.skipped << label;
            return;
        }
        // The fill's grid step is 10^-d, e.g. d = 2 draws hundredths.
        const int d = std::clamp(options.decimals, 0, 9);
        const qint64 scale = pow10(d);
        // Integer steps of 10^-d inside the range (a limit of more decimals rounds inward).
        const double lo = range->lower * double(scale), hi = range->upper * double(scale);
        // The bound of 9e15 lies below 2^53, so the scaled limits convert to qint64 exactly.
        if (std::abs(lo) > 9e15 || std::abs(hi) > 9e15) {
            result.skipped << label;
            return;
        }
        const qint64 first = qint64(std::ceil(lo - 1e-7)), last = qint64(std::floor(hi + 1e-7));
        // The range holds no grid point, e.g. [0.12, 0.18] with d = 0 gives first = 1 and last =
        // 0.
        if (last < first) {
            result.skipped << label;
            return;
        }
        std::uniform_int_distribution<qint64> draw(first, last);
        // Values to write, decided before writing: an item with no passing value stays as it is.
        QList<std::pair<QPoint, double>> values;
        // All values are decided first; one cell without a passing value abandons the whole
        // definition before anything is written.
        for (const QPoint &p : def->measuredCells()) {
            if (p.x() >= cell.GetCols(sheet) || p.y() >= cell.GetRows(sheet))
                continue;
            const int g = fixedDecimals(cell, p.x(), p.y(), sheet);
            const auto value = valueFor(sheet, condition, draw(random), scale, g, *range);
            if (!value) {
                result.skipped << label;
                return;
            }
            values.append({p, *value});
        }
        for (const auto &[p, v] : values) {
            // Writes when the cell is empty, holds another number, or holds a formula, which the
            // value replaces. `values` counts unchanged cells too.
            if (cell.GetCellString(p.x(), p.y(), sheet).isEmpty() || cell.GetCellDouble(p.x(), p.y(), sheet) != v
                || !cell.GetFormula(p.x(), p.y(), sheet).isEmpty())
                cell.SetCellDouble(p.x(), p.y(), sheet, v);
            ++result.values;
        }
        ++result.items;
    }

    // The drawn step u / scale, rounded to the cell's decimals g, brought inward when rounding
    // left the condition; nullopt when no value on the cell's grid passes.
    std::optional<double> valueFor(int sheet, const QString &condition, qint64 u, qint64 scale, int g,
                                   const FillRange &range)
    {
        // Example: u = 37 with scale 10 gives 3.7; a cell with 0 decimals rounds it to 4. If 4
        // fails the range [-3.8, 3.8], the candidates are 3 (one step towards the middle 0), then
        // -3 and 3 (the inner grid ends).
        double v = double(u) / double(scale);
        if (g >= 0 && g < 10)
            v = LotFill::roundHalfAway(v, g);
        if (passes(sheet, condition, v))
            return v;
        // A cell without fixed decimals keeps the fill's grid value, which lies inside the range,
        // so it has no inward fallback.
        if (g < 0 || g >= 10)
            return std::nullopt;
        // Inward: the nearest grid values inside the range, towards its middle.
        const double step = 1.0 / double(pow10(g));
        const double in1 = std::ceil(range.lower / step - 1e-7) * step;
        const double in2 = std::floor(range.upper / step + 1e-7) * step;
        const double mid = (range.lower + range.upper) / 2;
        for (double c : {v < mid ? v + step : v - step, in1, in2}) {
            c = LotFill::roundHalfAway(c, g);
            // A candidate must lie within the range, with 1e-9 slack, and must also pass the
            // condition itself.
            if (c >= range.lower - 1e-9 && c <= range.upper + 1e-9 && passes(sheet, condition, c))
                return c;
        }
        return std::nullopt;
    }
};

} // namespace

// Example: 2.675 to 2 decimals scales to 267.4999…, whose fraction plus 1e-9 reaches 0.5, giving
// 2.68. For -2.5 to 0 decimals, 2.5 rounds to 3 and copysign restores -3.
double LotFill::roundHalfAway(double v, int decimals)
{
    const double p = double(pow10(std::clamp(decimals, 0, 15)));
    const double scaled = std::abs(v * p);
    // The nearest double to a decimal half may sit just below it: a fraction within 1e-9 of
    // one half counts as the half.
    const double whole = std::floor(scaled);
    const double r = whole + (scaled - whole + 1e-9 >= 0.5 ? 1.0 : 0.0);
    // Adding 0.0 turns a result of -0.0 (e.g. -0.4 to 0 decimals) into 0.0.
    return std::copysign(r, v) / p + 0.0;
}

FillResult LotFill::fill(cell::TCell &cell, const FillOptions &options)
{
    FillResult refused;
    // Refused before any seed is drawn or undo group is opened.
    if (cell.WorkbookReadonly) {
        refused.refused = true;
        refused.status = LotEvaluation::kReadOnly;
        return refused;
    }
    const quint64 seed = options.seed ? options.seed() : quint64(QDateTime::currentMSecsSinceEpoch());
    Filler f(cell, options, seed);
    // A negative current sheet falls back to sheet 0.
    const int sheet = std::max(0, cell.GetCurSheet());
    const int rows = cell.GetRows(sheet), cols = cell.GetCols(sheet);
    cell.BeginUndoGroup(QStringLiteral("随机数据"));
    if (options.currentRow) {
        const int row = cell.GetCurrentRow();
        // A current row outside 1 … rows − 1 fills nothing. Only the row's first parseable
        // definition is used, and only when its lookup gives Found.
        for (int col = 1; col < cols && row >= 1 && row < rows; ++col) {
            if (!DefinitionLookup::isTopLeft(cell, sheet, col, row))
                continue;
            const auto def = AssessDefinition::parse(cell.GetCellNote(col, row, sheet));
            if (!def)
                continue;
            const QPoint m = def->firstMeasuredCell();
            int gc = -1, gr = -1;
            if (m.x() > 0 && DefinitionLookup::FindDefinitionCell(cell, sheet, m.x(), m.y(), &gc, &gr) == DefinitionLookup::Found)
                f.fillDefinition(sheet, gc, gr);
            break;
        }
    } else {
        // Each row of group headers is one group: when none of its headers is ticked, the
        // first gets the first item of its list.
        QMap<int, QList<int>> headers;
        for (int row = 1; row < rows; ++row)
            for (int col = 1; col < cols; ++col)
                if (DefinitionLookup::isMultigroupNote(cell.GetCellNote(col, row, sheet))
                    && DefinitionLookup::isTopLeft(cell, sheet, col, row))
                    headers[row] << col;
        for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
            bool ticked = false;
            for (int col : it.value())
                ticked |= DefinitionLookup::isTicked(cell.GetCellString(col, it.key(), sheet));
            const QStringList items = cell.GetDroplistItems(it.value().first(), it.key(), sheet);
            // Only the row's first header changes, and only when no header in the row is ticked
            // and it has drop-down items.
            if (!ticked && !items.isEmpty())
                cell.SetCellString(it.value().first(), it.key(), sheet, items.first());
        }
        // This runs after the header writes, so FindDefinitionCell sees any selection just made.
        for (int row = 1; row < rows; ++row)
            for (int col = 1; col < cols; ++col) {
                if (!DefinitionLookup::isTopLeft(cell, sheet, col, row))
                    continue;
                const QString note = cell.GetCellNote(col, row, sheet);
                if (const auto def = AssessDefinition::parse(note)) {
                    const QPoint m = def->firstMeasuredCell();
                    int gc = -1, gr = -1;
                    if (m.x() > 0 && DefinitionLookup::FindDefinitionCell(cell, sheet, m.x(), m.y(), &gc, &gr) == DefinitionLookup::Found)
                        f.fillDefinition(sheet, gc, gr);
                    // A definition cell never receives a term.
                    continue;
                }
                // Term cells must have cell type 3, blank text, and a note that is not a group
                // header; writeTerms must also be on.
                if (!options.writeTerms || DefinitionLookup::isMultigroupNote(note) || cell.GetCellType(col, row, sheet) != 3
                    || !cell.GetCellString(col, row, sheet).trimmed().isEmpty())
                    continue;
                const QStringList items = cell.GetDroplistItems(col, row, sheet);
                if (!items.isEmpty()) {
                    cell.SetCellString(col, row, sheet, items.first());
                    ++f.result.terms;
                }
            }
    }
    cell.EndUndoGroup();
    f.result.status = QStringLiteral("完成....");
    // The status names each skipped definition cell after the count.
    if (!f.result.skipped.isEmpty())
        f.result.status += QStringLiteral(" %1项没有可填的测值: %2").arg(f.result.skipped.size()).arg(f.result.skipped.join(QStringLiteral(", ")));
    return f.result;
}

} // namespace lumora::lots
