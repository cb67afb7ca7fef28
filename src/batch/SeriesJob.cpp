/*
 * Writes a numbered text into fixed cells of each table. check() turns the rows into planned
 * sheet, column and row targets once: the dialog may call it beforehand, or the first visit calls
 * it. visit() then computes each target's text from the table's index in the run and writes it
 * into the top-left cell of the target's merge range when the text differs.
 */
#include "batch/SeriesJob.h"

#include "batch/NumberText.h"

#include "cell/TCell.h"
#include "cell/formula/CellAddress.h"

namespace lumora::batch {

namespace {

// A whole number of at most nine digits (with a sign); blank reads 0.
bool wholeNumber(const QString &text, qint64 *value)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    *value = t.toLongLong(&ok);
    // The range is checked after parsing, so "1000000000" parses but is refused.
    return ok && *value >= -999999999 && *value <= 999999999;
}

} // namespace

SeriesJob::SeriesJob(QList<Row> rows) : mRows(std::move(rows)) {}

bool SeriesJob::check(QString *error)
{
    // Cleared so that calling check again does not plan any row twice.
    mPlanned.clear();
    for (int i = 0; i < mRows.size(); ++i) {
        const Row &row = mRows.at(i);
        const QString page = row.page.trimmed();
        // A row with a blank 页号 is ignored without a note.
        if (page.isEmpty())
            continue;
        bool ok = false;
        const int sheet = page.toInt(&ok);
        // Only non-numbers and negative sheets fail here; a sheet past a table's end is found per
        // table in visit().
        if (!ok || sheet < 0) {
            *error = QStringLiteral("页号错误:") + row.page;
            return false;
        }
        int col = 0, line = 0;
        if (!cell::CellAddress::parse(row.cell.trimmed(), col, line)) {
            *error = QStringLiteral("位置错误:") + row.cell;
            return false;
        }
        qint64 start = 0, step = 0;
        if (!wholeNumber(row.start, &start) || !wholeNumber(row.step, &step)) {
            note(QStringLiteral("第%1行: 变量或增幅不是整数,此行未填写").arg(i + 1));
            continue;
        }
        mPlanned << Planned{row, sheet, col, line};
    }
    mChecked = true;
    return true;
}

QString SeriesJob::textFor(const Row &row, int n)
{
    // Blank start or step gives prefix and suffix only, even though check() reads a blank field as
    // 0.
    if (row.start.trimmed().isEmpty() || row.step.trimmed().isEmpty())
        return row.prefix + row.suffix;
    // Worked example: start 5, step 10, format "0000", n = 2 gives 10 × 2 + 5 = 25, written as
    // "0025".
    const qint64 value = row.step.trimmed().toLongLong() * n + row.start.trimmed().toLongLong();
    return row.prefix + NumberText::padded(value, int(row.format.size())) + row.suffix;
}

BatchJob::Verdict SeriesJob::visit(const BatchTable &table, cell::TCell &cell)
{
    if (!mChecked) {
        QString error;
        // A failed check abandons this table and leaves mChecked false, so the next visit checks
        // again.
        if (!check(&error)) {
            note(error);
            return Verdict::Abandon;
        }
    }
    bool changed = false;
    for (const Planned &p : std::as_const(mPlanned)) {
        if (p.sheet >= cell.GetTotalSheets()) {
            note(QStringLiteral("%1: 没有第%2页,%3未填写").arg(table.name, p.row.page.trimmed(), p.row.cell.trimmed()));
            continue;
        }
        if (p.col >= cell.GetCols(p.sheet) || p.line >= cell.GetRows(p.sheet)) {
            note(QStringLiteral("%1: 第%2页没有单元格%3").arg(table.name, p.row.page.trimmed(), p.row.cell.trimmed()));
            continue;
        }
        int c1, r1, c2, r2;
        // Reads and writes go to c1, r1, the cell the engine reports for the target's range.
        cell.GetMergeRange(p.col, p.line, p.sheet, c1, r1, c2, r2);
        if (!cell.GetFormula(c1, r1, p.sheet).isEmpty()) {
            note(QStringLiteral("%1: %2是公式单元格,未填写").arg(table.name, p.row.cell.trimmed()));
            continue;
        }
        const QString text = textFor(p.row, table.index);
        // Text already in place is not rewritten, so a table that already holds its series stays
        // Unchanged.
        if (cell.GetCellString(c1, r1, p.sheet) == text)
            continue;
        cell.SetCellString(c1, r1, p.sheet, text);
        changed = true;
    }
    return changed ? Verdict::Changed : Verdict::Unchanged;
}

} // namespace lumora::batch
