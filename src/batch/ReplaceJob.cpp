/*
 * Runs find-and-replace pairs over the cells of each visited table, at most one pair per cell, and
 * counts replaced cells across the run. For each nonblank cell, the first pair that CellMatch
 * accepts is chosen. Formula cells, non-anchor cells of a merge, unchanged results and over-long
 * results are then filtered out before the optional question and the write.
 */
#include "batch/ReplaceJob.h"

#include "cell/TCell.h"
#include "cell/formula/CellAddress.h"
#include "cell/model/Limits.h"

namespace lumora::batch {

const QString ReplaceJob::kAskText = QStringLiteral("要替换这个单元格的内容吗? ");

ReplaceJob::ReplaceJob(QList<Pair> pairs, MatchOptions options, Ask ask)
    : mPairs(std::move(pairs)), mOptions(options), mAsk(std::move(ask))
{
    // Empty find texts are dropped here, so a job whose pairs are all blank leaves every table
    // Unchanged.
    mPairs.removeIf([](const Pair &p) { return p.find.isEmpty(); });
}

BatchJob::Verdict ReplaceJob::visit(const BatchTable &table, cell::TCell &cell)
{
    if (mPairs.isEmpty())
        return Verdict::Unchanged;
    const Qt::CaseSensitivity cs = mOptions.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    bool changed = false;
    int replaced = 0;
    for (int s = 0; s < cell.GetTotalSheets(); ++s) {
        const int cols = cell.GetCols(s), rows = cell.GetRows(s);
        // Scanning starts at row 1 and column 1; row 0 and column 0 are never examined.
        for (int r = 1; r < rows; ++r) {
            for (int c = 1; c < cols; ++c) {
                const QString text = cell.GetCellString(c, r, s);
                if (text.trimmed().isEmpty())
                    continue;
                const Pair *pair = nullptr;
                for (const Pair &p : std::as_const(mPairs))
                    if (CellMatch::matches(text, p.find, mOptions)) {
                        pair = &p;
                        break;
                    }
                // The formula is checked only after a pair matched.
                if (!pair || !cell.GetFormula(c, r, s).isEmpty())
                    continue;
                int c1, r1, c2, r2;
                // In a merged range, only the top-left cell is replaced; the other cells it covers
                // are skipped.
                if (cell.GetMergeRange(c, r, s, c1, r1, c2, r2) == 1 && (c1 != c || r1 != r))
                    continue;
                QString result = text;
                // Only the case option applies to the replacement itself. Example: text "A-a",
                // find "a", replace "b", case-insensitive gives "b-b".
                result.replace(pair->find, pair->replace, cs);
                // CellMatch may accept a cell in which this replace finds nothing to change; such
                // a cell is skipped.
                if (result == text)
                    continue;
                if (result.size() > cell::limits::kMaxTextChars) {
                    // The refused cell is listed with the table, its sheet counted from 1 and its
                    // cell address, and the scan goes on.
                    note(QStringLiteral("%1: 第%2页 %3 替换后文字过长,未替换")
                             .arg(table.name)
                             .arg(s + 1)
                             .arg(cell::CellAddress::format(c, r)));
                    continue;
                }
                if (pair->ask && mAsk) {
                    const Answer answer = mAsk(table, CellPos{s, c, r}, text);
                    if (answer == Answer::Cancel)
                        return Verdict::Abandon;
                    if (answer == Answer::No)
                        continue;
                }
                cell.SetCellString(c, r, s, result);
                changed = true;
                ++replaced;
            }
        }
    }
    mReplaced += replaced;
    return changed ? Verdict::Changed : Verdict::Unchanged;
}

} // namespace lumora::batch
