#include "lots/AssessDefinition.h"

#include <cmath>

namespace lumora::lots {

QStringList AssessDefinition::noteLines(const QString &note)
{
    // Only the whole note's trailing white space is cut; blank lines inside it keep their
    // positions, so the fixed line indices stay correct.
    qsizetype end = note.size();
    while (end > 0 && note.at(end - 1).isSpace())
        --end;
    QStringList lines = note.left(end).split(u'\n');
    for (QString &l : lines) {
        // Notes written with CRLF split on the line feed alone, leaving a carriage return that is
        // dropped here.
        if (l.endsWith(u'\r'))
            l.chop(1);
    }
    return lines;
}

bool AssessDefinition::isDefinitionNote(const QString &note)
{
    // Cheap test first: most notes are short keys.
    if (note.size() < 30)
        return false;
    const qsizetype firstEnd = note.indexOf(u'\n');
    // A note without any line break is rejected here, before it is split.
    if (firstEnd < 0 || note.left(firstEnd).trimmed().compare(QLatin1String("AssesCell"), Qt::CaseInsensitive) != 0)
        return false;
    return noteLines(note).size() > 20;
}

std::optional<AssessDefinition> AssessDefinition::parse(const QString &note)
{
    if (!isDefinitionNote(note))
        return std::nullopt;
    AssessDefinition d;
    d.mLines = noteLines(note);
    // For example, 31 lines start the scan at 21, while 40 lines start it at 30. Index 20, the
    // slot count, is never read as a cell.
    const qsizetype from = std::max<qsizetype>(21, d.mLines.size() - 10);
    for (qsizetype k = from; k < d.mLines.size(); ++k) {
        int col = 0, row = 0;
        // A repeated cell is kept only once, in the order it first appeared.
        if (parseMeasuredLine(d.mLines.at(k), &col, &row) && !d.mCells.contains(QPoint(col, row)))
            d.mCells << QPoint(col, row);
    }
    const QString result = d.line(7);
    const QLatin1String key("Result=");
    int col = 0, row = 0;
    // The prefix is matched in any case; the rest uses the single-token form, so "Result=X16"
    // gives (24, 16).
    if (result.startsWith(key, Qt::CaseInsensitive) && parseMeasuredLine(result.mid(key.size()), &col, &row))
        d.mResult = QPoint(col, row);
    return d;
}

double AssessDefinition::passRate(bool national) const
{
    bool ok = false;
    const double r = line(national ? 2 : 5).toDouble(&ok);
    return ok && r >= 0 && r <= 1 ? r : 1.0;
}

double AssessDefinition::maxFactor(bool national) const
{
    bool ok = false;
    const double m = line(national ? 3 : 6).toDouble(&ok);
    return ok && std::isfinite(m) ? m : 0.0;
}

bool AssessDefinition::parseMeasuredLine(const QString &line, int *col, int *row)
{
    const QStringList parts = line.trimmed().split(u',');
    QString letters, digits;
    // The comma form takes only the first pair, so "M,16,M,16,M,16,M,16" reads as (13, 16); a lone
    // token such as "M16" is split at the first character that is not a letter.
    if (parts.size() >= 2) {
        letters = parts.at(0).trimmed();
        digits = parts.at(1).trimmed();
    } else {
        const QString t = parts.at(0).trimmed();
        qsizetype i = 0;
        while (i < t.size() && t.at(i).isLetter())
            ++i;
        letters = t.left(i);
        digits = t.mid(i);
    }
    // Three letters reach at most 18278 and six digits at most 999999, so neither loop below can
    // overflow an int before the kMaxIndex test.
    if (letters.isEmpty() || letters.size() > 3 || digits.isEmpty() || digits.size() > 6)
        return false;
    int c = 0;
    for (const QChar ch : letters) {
        const char16_t u = ch.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return false;
        // Bijective base 26 with no zero digit: "A" is 1, "Z" is 26 and "AA" is 27.
        c = c * 26 + (u - u'A' + 1);
    }
    int r = 0;
    for (const QChar ch : digits) {
        if (ch < u'0' || ch > u'9')
            return false;
        r = r * 10 + (ch.unicode() - u'0');
    }
    if (c < 1 || r < 1 || c > kMaxIndex || r > kMaxIndex)
        return false;
    *col = c;
    *row = r;
    return true;
}

QString AssessDefinition::columnLetters(int col)
{
    QString s;
    while (col > 0) {
        // The inverse of the parse. For example, 28 gives m 1, so "B", and then col 1 gives "A",
        // which makes "AB". A column of 0 or less gives an empty string.
        const int m = (col - 1) % 26;
        s.prepend(QChar(u'A' + m));
        col = (col - 1) / 26;
    }
    return s;
}

QString AssessDefinition::cellName(int col, int row)
{
    if (col < 1 || row < 1)
        return {};
    return columnLetters(col) + QString::number(row);
}

QString AssessDefinition::sheetCellName(int sheet, int col, int row)
{
    const QString name = cellName(col, row);
    // The sheet number is counted from 0 but shown counted from 1.
    return sheet == 0 ? name : QStringLiteral("%1!%2").arg(sheet + 1).arg(name);
}

QString AssessDefinition::resultLine(int col, int row)
{
    return QStringLiteral("Result=") + cellName(col, row);
}

QString AssessDefinition::measuredLine(int col, int row)
{
    const QString part = columnLetters(col) + u',' + QString::number(row);
    // The same pair is written four times, the layout that the definition lines use;
    // parseMeasuredLine reads only the first pair.
    return QStringList{part, part, part, part}.join(u',');
}

} // namespace lumora::lots
