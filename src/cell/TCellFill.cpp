// TCell: filling a selection (copies and series) and filling across sheets.
#include "cell/TCell.h"

#include "cell/CommandSupport.h"
#include "cell/formula/Recalculator.h"
#include "cell/formula/ReferenceShifter.h"
#include "cell/model/NumberFormat.h"

#include <QPoint>

#include <cmath>

namespace lumora::cell {

namespace {

// FillSerial's type argument is checked against these numbers. Automatic is turned into Arithmetic
// with autoStep set.
enum SeriesType { Arithmetic = 0, Geometric = 1, Dates = 2, Automatic = 3 };

// Settings for one series fill. The step is used only when autoStep is false, and stop only when
// hasStop is set.
struct SeriesSpec
{
    int type = Arithmetic;
    bool autoStep = true;  // step from the first two values (or 1 / 2 from one)
    double step = 1;
    bool hasStop = false;
    double stop = 0;
};

// The first value of a series line: a number, or a date (day number) for date series.
struct Start
{
    bool ok = false;
    double value = 0;
    QString datePattern;  // a text date is continued as text in this pattern
};

// A number cell is taken as it is, even for a date series, where it serves as the day number. Text
// is read as a date only for Dates, otherwise as a number. Any other kind gives ok == false.
Start readStart(const CellData &cell, int type)
{
    Start s;
    if (cell.kind() == ValueKind::Number) {
        s.ok = true;
        s.value = cell.number();
        return s;
    }
    if (cell.kind() != ValueKind::Text)
        return s;
    QDate date;
    if (type == Dates && NumberFormat::parseDate(cell.text(), date)) {
        s.ok = true;
        s.value = NumberFormat::dateToSerial(date);
        const QString t = cell.text().trimmed();
        // A date text containing '年' continues in that form. Any other date text reuses its fifth
        // character as the separator: a text whose fifth character is '/' continues as yyyy/MM/dd.
        if (t.contains(u'年'))
            s.datePattern = QStringLiteral("yyyy年M月d日");
        else
            s.datePattern = QStringLiteral("yyyy") + t.at(4) + QStringLiteral("MM") + t.at(4)
                + QStringLiteral("dd");
        return s;
    }
    // Text that is not a date is still accepted if it parses as a number.
    double v = 0;
    if (FormulaEvaluator::parseNumber(cell.text(), v)) {
        s.ok = true;
        s.value = v;
    }
    return s;
}

// Writes the series of one line of cells; the number of cells written.
int writeLine(Book &b, Sheet &sh, const QList<QPoint> &line, const SeriesSpec &spec,
              qint64 &budget)
{
    // A line needs its first cell and at least one cell to fill.
    if (line.size() < 2)
        return 0;
    const CellData first = sh.cell(line.at(0).x(), line.at(0).y());
    const Start start = readStart(first, spec.type);
    const bool geometric = spec.type == Geometric;
    // A geometric series from 0 would stay at 0 and could not yield a ratio.
    if (!start.ok || (geometric && start.value == 0))
        return 0;
    double step = spec.step;
    int from = 1;
    // With autoStep, the step defaults to 1, or a ratio of 2. If the second cell is readable, the
    // step comes from the first two cells and writing starts at index 2, so the second cell is
    // kept. For example, 2 and 5 give step 3, then 8, 11. For a geometric series, 3 and 6 give
    // ratio 2, then 12, 24.
    if (spec.autoStep) {
        step = geometric ? 2 : 1;
        const Start second = readStart(sh.cell(line.at(1).x(), line.at(1).y()), spec.type);
        if (second.ok && (!geometric || start.value != 0)) {
            step = geometric ? second.value / start.value : second.value - start.value;
            from = 2;
        }
    }
    // A derived ratio or difference can overflow to infinity, and a zero ratio would turn the
    // series into zeros.
    if (!std::isfinite(step) || (geometric && step == 0))
        return 0;
    const CellStyle &firstStyle = b.style(first.style());
    // A stop below the start makes the series count down. With start 10, step -2 and stop 5 it
    // writes 8 and 6, then 4 ends the line.
    const bool upward = !spec.hasStop || spec.stop >= start.value;
    int written = 0;
    for (int i = from; i < line.size() && budget > 0; ++i) {
        // Each value comes from the start and its index, not from the previous cell, so repeated
        // additions do not pile up rounding.
        const double v = geometric ? start.value * std::pow(step, i) : start.value + step * i;
        // Overflowing or huge values end the line.
        if (!std::isfinite(v) || std::fabs(v) > 1e300)
            break;
        if (spec.hasStop && (upward ? v > spec.stop : v < spec.stop))
            break;
        const QPoint p = line.at(i);
        CellData cell = sh.cell(p.x(), p.y());
        // Read-only cells keep their place: the next cell still gets the value for its own index.
        // They do not use up the budget.
        if (CommandSupport::isReadOnly(cell))
            continue;
        const CellData before = cell;
        if (!start.datePattern.isEmpty()) {
            const QDate d = NumberFormat::serialToDate(v);
            if (!d.isValid())
                break;
            // A date series started from text stays text, written in the start's pattern.
            cell.setText(d.toString(start.datePattern));
        } else {
            cell.setNumber(v);
        }
        // A written value replaces any formula the cell held.
        if (cell.hasExtra() && !cell.extra().formula.isEmpty())
            cell.editExtra().formula.clear();
        // The series is shown like its first cell (a date series as dates).
        CellStyle style = b.style(cell.style());
        // Only the number type and decimals are taken from the first cell, so other styling stays.
        if (style.numType != firstStyle.numType || style.decimals != firstStyle.decimals) {
            style.numType = firstStyle.numType;
            style.decimals = firstStyle.decimals;
            const int index = b.internStyle(style);
            if (index >= 0)
                cell.setStyle(index);
        }
        cell.compactExtra();
        // The budget is shared by all lines of one command, so at most kMaxCommandCells cells are
        // processed. Cells that end up unchanged still count against it.
        --budget;
        // Unchanged cells are neither written nor counted in the result.
        if (cell == before)
            continue;
        *sh.editCell(p.x(), p.y()) = cell;
        ++written;
    }
    return written;
}

// The lines of a range: its columns (vertical) or rows, without cells hidden under merges.
QList<QList<QPoint>> linesOf(const Sheet &sh, const CellRange &range, bool vertical)
{
    // Covered cells sit in a row-major bit array relative to the range. For columns 2 to 4 (w = 3)
    // and row1 4, cell (3, 5) is bit (5-4)*3 + (3-2) = 4.
    const QBitArray covered = CommandSupport::coveredCells(sh, range);
    const int w = range.col2 - range.col1 + 1;
    QList<QList<QPoint>> lines;
    // Vertical gives one line per column, each running down its rows. Otherwise there is one line
    // per row, running across its columns.
    const int outer1 = vertical ? range.col1 : range.row1;
    const int outer2 = vertical ? range.col2 : range.row2;
    const int inner1 = vertical ? range.row1 : range.col1;
    const int inner2 = vertical ? range.row2 : range.col2;
    for (int o = outer1; o <= outer2; ++o) {
        QList<QPoint> line;
        for (int i = inner1; i <= inner2; ++i) {
            const int c = vertical ? o : i;
            const int r = vertical ? i : o;
            if (!covered.testBit(qsizetype(r - range.row1) * w + (c - range.col1)))
                line.append(QPoint(c, r));
        }
        // A line with every cell covered is still added. writeLine ignores lines shorter than two
        // cells.
        lines.append(line);
    }
    return lines;
}

} // namespace

// Normalises and clamps the range in place, with row and column 0 excluded. It fails on a missing
// or protected sheet or an empty result. Above kMaxCommandCells cells (three columns by four rows
// is 12) it also sets mLastError to a message naming the limit.
bool TCell::commandRange(int sheet, int &col1, int &row1, int &col2, int &row2)
{
    const Sheet *s = sheetAt(sheet);
    if (!s || s->isProtected())
        return false;
    if (col1 > col2)
        std::swap(col1, col2);
    if (row1 > row2)
        std::swap(row1, row2);
    col1 = std::max(col1, 1);
    row1 = std::max(row1, 1);
    col2 = std::min(col2, s->cols() - 1);
    row2 = std::min(row2, s->rows() - 1);
    if (col1 > col2 || row1 > row2)
        return false;
    if (qint64(col2 - col1 + 1) * (row2 - row1 + 1) > CommandSupport::kMaxCommandCells) {
        mLastError = QStringLiteral("选择的区域太大,一次最多处理 %1 个单元格")
                         .arg(CommandSupport::kMaxCommandCells);
        return false;
    }
    return true;
}

// Option 32 fills an arithmetic series and 64 a geometric one. Options 1, 2, 4, 8 and 16 copy from
// the first row, first column, last row, last column or top-left cell. Other values, and
// single-cell selections, return 0.
int TCell::Fill(int option)
{
    const int sheet = GetCurSheet();
    int c1 = mSelCol1, r1 = mSelRow1, c2 = mSelCol2, r2 = mSelRow2;
    if (!commandRange(sheet, c1, r1, c2, r2) || (c1 == c2 && r1 == r2))
        return 0;
    const CellRange range{c1, r1, c2, r2};
    if (option == 32 || option == 64) {
        // Per column, or per row for a one-row selection.
        SeriesSpec spec;
        spec.type = option == 64 ? Geometric : Arithmetic;
        // Each column is a line when the selection has more than one row; a one-row selection
        // fills across.
        const bool vertical = r1 != r2;
        int written = 0;
        mDoc.edit(QStringLiteral("Fill"), [&](Book &b) {
            Sheet *sh = b.editSheet(sheet);
            qint64 budget = CommandSupport::kMaxCommandCells;
            for (const QList<QPoint> &line : linesOf(*sh, range, vertical))
                written += writeLine(b, *sh, line, spec, budget);
            return written > 0;
        }, DocumentChange::cells(sheet, range));
        return written > 0 ? 1 : 0;
    }
    if (option != 1 && option != 2 && option != 4 && option != 8 && option != 16)
        return 0;
    bool changed = false;
    mDoc.edit(QStringLiteral("Fill"), [&](Book &b) {
        Sheet *sh = b.editSheet(sheet);
        const QBitArray covered = CommandSupport::coveredCells(*sh, range);
        const int w = c2 - c1 + 1;
        bool formulas = false;
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c) {
                // The source of this cell: the first row, column, last row or column, or the
                // first cell.
                int sc = c, sr = r;
                switch (option) {
                case 1: sr = r1; break;
                case 2: sc = c1; break;
                case 4: sr = r2; break;
                case 8: sc = c2; break;
                default: sc = c1; sr = r1; break;
                }
                // The source cell itself and cells hidden under merges are not filled.
                if ((sc == c && sr == r) || covered.testBit(qsizetype(r - r1) * w + (c - c1)))
                    continue;
                const CellData &target = sh->cell(c, r);
                if (CommandSupport::isReadOnly(target))
                    continue;
                const CellData source = sh->cell(sc, sr);
                // Formula references shift by the distance from the source. Copying from row 1
                // into row 4 moves them three rows.
                const QString formula = ReferenceShifter::offsetFormula(
                    source.extra().formula, mVariables, c - sc, r - sr);
                CellData cell = target;
                if (CommandSupport::copyContent(cell, source, formula, true)) {
                    *sh->editCell(c, r) = cell;
                    changed = true;
                    formulas |= !formula.isEmpty();
                }
            }
        // A full recalculation runs only when a copied cell brought a formula.
        if (formulas)
            Recalculator::calculateAll(b, mVariables);
        return changed;
    }, DocumentChange::cells(sheet, range));
    return changed ? 1 : 0;
}

// Direction 0 fills down each column and 1 across each row. Unlike Fill, it returns the number of
// cells written. Invalid type, direction, non-finite step or stop, or a rejected range returns 0.
int TCell::FillSerial(int col1, int row1, int col2, int row2, int sheet, int direction,
                      int type, double step, double stop, bool hasStop)
{
    if (type < Arithmetic || type > Automatic || (direction != 0 && direction != 1)
        || !std::isfinite(step) || (hasStop && !std::isfinite(stop))
        || !commandRange(sheet, col1, row1, col2, row2))
        return 0;
    SeriesSpec spec;
    spec.type = type == Automatic ? Arithmetic : type;
    spec.autoStep = type == Automatic;
    spec.step = step;
    spec.hasStop = hasStop;
    spec.stop = stop;
    const CellRange range{col1, row1, col2, row2};
    int written = 0;
    mDoc.edit(QStringLiteral("FillSerial"), [&](Book &b) {
        Sheet *sh = b.editSheet(sheet);
        qint64 budget = CommandSupport::kMaxCommandCells;
        for (const QList<QPoint> &line : linesOf(*sh, range, direction == 0))
            written += writeLine(b, *sh, line, spec, budget);
        return written > 0;
    }, DocumentChange::cells(sheet, range));
    return written;
}

// Copies the selection of the current sheet into the same cells of every other unprotected sheet,
// clipped to each sheet's size. Formulas are copied unshifted. At least two sheets are needed.
int TCell::FillBetweenSheet()
{
    const int sheet = GetCurSheet();
    int c1 = mSelCol1, r1 = mSelRow1, c2 = mSelCol2, r2 = mSelRow2;
    if (GetTotalSheets() < 2 || !commandRange(sheet, c1, r1, c2, r2))
        return 0;
    bool changed = false;
    mDoc.edit(QStringLiteral("FillBetweenSheet"), [&](Book &b) {
        // A copy of the source sheet taken before any sheet is edited.
        const Sheet source = *b.sheet(sheet);
        bool formulas = false;
        for (int t = 0; t < b.sheetCount(); ++t) {
            if (t == sheet || b.sheet(t)->isProtected())
                continue;
            Sheet *sh = b.editSheet(t);
            for (int r = r1; r <= std::min(r2, sh->rows() - 1); ++r)
                for (int c = c1; c <= std::min(c2, sh->cols() - 1); ++c) {
                    const CellData &target = sh->cell(c, r);
                    if (CommandSupport::isReadOnly(target))
                        continue;
                    const CellData &from = source.cell(c, r);
                    CellData cell = target;
                    if (CommandSupport::copyContent(cell, from, from.extra().formula, true)) {
                        *sh->editCell(c, r) = cell;
                        changed = true;
                        formulas |= !from.extra().formula.isEmpty();
                    }
                }
        }
        if (formulas)
            Recalculator::calculateAll(b, mVariables);
        return changed;
    });
    return changed ? 1 : 0;
}

} // namespace lumora::cell
