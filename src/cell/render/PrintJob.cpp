/*
 * Turns a print job into paint options for each sheet and turns a typed sheet list into sheet
 * indices. paintOptions starts from the sheet's own output options and, unless the sheet keeps its
 * own set-up, overrides lines, values, backgrounds and the cell rule by mode. parseSheetList
 * normalizes separators, checks every part through pageNumber before expanding any range, then
 * expands ranges clipped to the sheet count.
 */
#include "cell/render/PrintJob.h"

#include "cell/model/Book.h"
#include "cell/render/SheetPrinter.h"

namespace lumora::cell {

namespace {

// A page number as typed: ASCII or full-width digits, at most nine of them (larger numbers are
// clipped to the sheets anyway). -1 when it is not a number.
qint64 pageNumber(QString text)
{
    text = text.trimmed();
    // Twelve characters at most keeps n below 10^12, far inside qint64, so the loop cannot
    // overflow.
    if (text.isEmpty() || text.size() > 12)
        return -1;
    qint64 n = 0;
    for (QChar c : std::as_const(text)) {
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c.unicode() - u'0';
        else if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            d = c.unicode() - 0xFF10;
        if (d < 0)
            return -1;
        n = n * 10 + d;
    }
    // "0" returns 0 rather than -1; callers reject it with their own p <= 0 checks.
    return n;
}

} // namespace

bool PrintJob::keepsOwnSetup(const Book &book, int sheet)
{
    const Sheet *s = book.sheet(sheet);
    // The label is trimmed first, so " 填表说明 " also keeps its own set-up.
    return s && s->label().trimmed().compare(QStringLiteral("填表说明"), Qt::CaseInsensitive) == 0;
}

SheetPaintOptions PrintJob::paintOptions(const Book &book, int sheet, double pixelsPerMm) const
{
    // For a sheet that keeps its own set-up these options are returned untouched, grid included.
    SheetPaintOptions o = SheetPrinter::outputOptions(book, sheet, pixelsPerMm);
    if (keepsOwnSetup(book, sheet))
        return o;
    // Every mode below prints without the grid.
    o.printGrid = false;
    switch (mode) {
    case All:
        o.printLines = true;
        o.printValues = true;
        o.printBackground = background;
        o.cellRule = SheetPaintOptions::AllCells;
        break;
    case UserContent:
        o.printLines = false;
        o.printValues = true;
        o.printBackground = false;
        o.cellRule = SheetPaintOptions::EditableCells;
        break;
    case Cells:
        o.printLines = false;
        o.printValues = true;
        o.printBackground = false;
        o.cellRule = SheetPaintOptions::ListedCells;
        // The options point at this job's own cell set, so they are only usable while the job
        // lives and its cells stay unchanged.
        o.listedCells = &cells;
        break;
    case StoredFlags:
        o.printLines = false;
        o.printValues = true;
        o.printBackground = false;
        o.cellRule = SheetPaintOptions::StoredFlags;
        break;
    }
    return o;
}

QList<int> PrintJob::parseSheetList(const QString &input, int sheetCount, QString *error)
{
    auto refuse = [&] {
        if (error)
            *error = QStringLiteral("指定表页不正确:“%1”。请输入如 1,3,5-7 的表页号。")
                         .arg(input.left(100));
        return QList<int>();
    };
    QString text = input;
    // Full-width separators become ASCII first, so the splits below only need ',' and '-'.
    text.replace(QChar(0xFF0C), u',');   // ，
    text.replace(QChar(0x3001), u',');   // 、
    text.replace(QChar(0xFF0D), u'-');   // －
    const QStringList parts = text.split(u',');
    // More than 10000 parts is refused outright, which bounds the checking work.
    if (parts.size() > 10000)
        return refuse();
    struct Part { qint64 from, to; };
    QList<Part> wanted;
    for (const QString &part : parts) {
        if (part.trimmed().isEmpty())
            continue;   // "1,,3" and a trailing comma are harmless
        const QStringList ends = part.split(u'-');
        if (ends.size() == 1) {
            const qint64 p = pageNumber(ends[0]);
            if (p <= 0)
                return refuse();
            wanted.append({p, p});
        } else if (ends.size() == 2) {
            const bool noFrom = ends[0].trimmed().isEmpty();
            const bool noTo = ends[1].trimmed().isEmpty();
            const qint64 a = noFrom ? 0 : pageNumber(ends[0]);
            const qint64 b = noTo ? 0 : pageNumber(ends[1]);
            // A lone "-" is refused, as is a side that is not a number, such as "3-x".
            if ((!noFrom && a <= 0) || (!noTo && b <= 0) || (noFrom && noTo))
                return refuse();
            if (noFrom || noTo || b < a)
                continue;   // "5-" and "7-5" name no page
            wanted.append({a, b});
        } else {
            return refuse();
        }
    }
    QList<int> sheets;
    for (const Part &p : std::as_const(wanted)) {
        // Clipped to the table's sheets, so "1-999999999" costs no more than the sheets there are.
        const qint64 last = qMin<qint64>(p.to, sheetCount);
        for (qint64 page = p.from; page <= last; ++page)
            sheets.append(int(page - 1));
        // Checked only after a whole part, so the list can end a little above 100000.
        if (sheets.size() > 100000)
            break;
    }
    // The message is set even when every part was valid but named only sheets past the end.
    if (sheets.isEmpty() && error)
        *error = QStringLiteral("没有要打印的表页。");
    return sheets;
}

} // namespace lumora::cell
