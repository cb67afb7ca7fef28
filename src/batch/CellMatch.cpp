/*
 * Matches a search text against cell texts and scans a TCell for the next matching cell. matches()
 * applies the trim, case and whole-cell rules to one string. find() walks sheets, rows and columns
 * from a resume point, comparing each cell's shown text and accepting a merged range only at its
 * origin cell.
 */
#include "batch/CellMatch.h"

#include "cell/TCell.h"

namespace lumora::batch {

bool CellMatch::matches(const QString &cellText, const QString &text, const MatchOptions &options)
{
    const QString trimmed = cellText.trimmed();
    // Whitespace-only cells never match, and neither does an empty search text.
    if (trimmed.isEmpty() || text.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (options.wholeCell)
        return trimmed.compare(text, cs) == 0;
    return trimmed.contains(text, cs);
}

QString CellMatch::shownText(const cell::TCell &cell, int col, int row, int sheet)
{
    return cell.GetCellString2(col, row, sheet);
}

CellPos CellMatch::find(const cell::TCell &cell, const QString &text, const MatchOptions &options, bool down,
                        const CellPos &after)
{
    const int sheets = cell.GetTotalSheets();
    if (text.isEmpty() || sheets <= 0)
        return {};
    const auto hit = [&](int col, int row, int sheet) {
        if (!matches(shownText(cell, col, row, sheet), text, options))
            return false;
        int c1, r1, c2, r2;
        // GetMergeRange returning 1 marks a merged cell; the cell counts only if it is the range's
        // top-left corner, so a merged block is reported once.
        return cell.GetMergeRange(col, row, sheet, c1, r1, c2, r2) != 1 || (c1 == col && r1 == row);
    };
    if (down) {
        const int first = after.sheet >= 0 ? after.sheet : 0;
        for (int s = first; s < sheets; ++s) {
            const int cols = cell.GetCols(s), rows = cell.GetRows(s);
            const bool resume = s == after.sheet && after.isValid();
            // Rows and columns start at 1 and stop before GetRows/GetCols. With after {0, 3, 2}
            // going down, sheet 0 resumes at row 2, column 4, and row 3 starts again at column 1.
            for (int r = resume ? after.row : 1; r < rows; ++r)
                for (int c = (resume && r == after.row) ? after.col + 1 : 1; c < cols; ++c)
                    if (hit(c, r, s))
                        return {s, c, r};
        }
    } else {
        // A sheet index outside the table falls back to the last sheet.
        const int first = after.sheet >= 0 && after.sheet < sheets ? after.sheet : sheets - 1;
        for (int s = first; s >= 0; --s) {
            const int cols = cell.GetCols(s), rows = cell.GetRows(s);
            const bool resume = s == after.sheet && after.isValid();
            // The row is clamped to the sheet. If the clamp moved it, the column no longer resumes
            // from `after` and starts at the last column.
            for (int r = resume ? qMin(after.row, rows - 1) : rows - 1; r >= 1; --r)
                for (int c = (resume && r == after.row) ? after.col - 1 : cols - 1; c >= 1; --c)
                    if (hit(c, r, s))
                        return {s, c, r};
        }
    }
    return {};
}

} // namespace lumora::batch
