/*
 * Applies one set of margins and one orientation to all sheets of each visited table, and reports
 * Changed only when at least one sheet differed. parseMargin checks a dialog field before the job
 * is built. visit converts the millimetres to tenths, switches the engine's current sheet to
 * compare and write each sheet, and puts the original sheet back at the end.
 */
#include "batch/PageSetupJob.h"

#include "cell/TCell.h"

namespace lumora::batch {

// Any nonzero orientation is stored as 1, so the comparison in visit only ever sees 0 or 1.
PageSetupJob::PageSetupJob(Margins margins, int orientation) : mMargins(margins), mOrientation(orientation ? 1 : 0)
{
}

bool PageSetupJob::parseMargin(const QString &text, const QString &field, int *mm, QString *error)
{
    const QString t = text.trimmed();
    // At most three characters, and all of them digits, so the value lies in 0..999 and toInt
    // cannot fail; a sign, a decimal point or an inner space is refused.
    bool ok = !t.isEmpty() && t.size() <= 3;
    for (QChar ch : t)
        ok = ok && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    if (!ok) {
        *error = QStringLiteral("%1边距必须是0到999之间的整数(毫米)。").arg(field);
        return false;
    }
    *mm = t.toInt();
    return true;
}

BatchJob::Verdict PageSetupJob::visit(const BatchTable &, cell::TCell &cell)
{
    // Worked example: a left margin of 25 mm becomes 250, the unit that PrintGetMargin returns and
    // the comparison below uses.
    const int left = mMargins.left * 10, right = mMargins.right * 10, top = mMargins.top * 10,
              bottom = mMargins.bottom * 10;
    const int current = cell.GetCurSheet();
    bool changed = false;
    for (int s = 0; s < cell.GetTotalSheets(); ++s) {
        // The margin and orientation calls act on the current sheet, so each sheet is made current
        // in turn.
        cell.SetCurSheet(s);
        if (cell.PrintGetMargin(0) != left || cell.PrintGetMargin(1) != top || cell.PrintGetMargin(2) != right
            || cell.PrintGetMargin(3) != bottom) {
            cell.PrintSetMargin(left, top, right, bottom);
            changed = true;
        }
        if (cell.PrintGetOrient() != mOrientation) {
            cell.PrintSetOrient(mOrientation);
            changed = true;
        }
    }
    // Restored so the visit leaves the current sheet as it found it.
    cell.SetCurSheet(current);
    return changed ? Verdict::Changed : Verdict::Unchanged;
}

} // namespace lumora::batch
