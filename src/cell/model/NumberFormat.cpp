/*
 * Turns cell values into display text by number kind. display picks the route by the cell's value
 * kind: numbers go straight to formatNumber, and texts are shown as typed unless the kind formats
 * numbers and the text reads as a date (date kind only) or as a number. Errors show their text and
 * empty cells nothing. formatNumber dispatches on the kind to small helpers for fixed decimals,
 * digit grouping, clock time and capital-numeral amounts, and falls back to the general form for
 * unknown kinds and for values a kind cannot show. Every number is written with the C locale, so
 * the point and digits do not follow the user's settings.
 */
#include "cell/model/NumberFormat.h"

#include "cell/model/CellData.h"
#include "cell/model/CellStyle.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace lumora::cell {

namespace {

// A function-local static built on first use; serial 0 is this date, so serial 1 is the day after.
const QDate &epoch()
{
    static const QDate d(1899, 12, 30);
    return d;
}

// Day numbers beyond this are not dates anybody writes on a form.
constexpr double kMaxSerial = 3'000'000;

// Fixed decimals when the cell sets them, else up to 15 significant digits, which can bring an
// exponent for very large or very small values.
QString general(double v, int decimals)
{
    return decimals >= 0 ? QLocale::c().toString(v, 'f', decimals)
                         : QLocale::c().toString(v, 'g', 15);
}

// Digits after the point: the cell's own, else the kind's default (-1: as entered).
QString fixed(double v, int decimals, int fallback)
{
    const int d = decimals >= 0 ? decimals : fallback;
    if (d >= 0)
        return QLocale::c().toString(v, 'f', d);
    // As entered, without an exponent (grouping needs the plain digits).
    if (std::fabs(v) >= 1e15)
        return QLocale::c().toString(v, 'f', 0);
    // Shortest digits that read back as the same double, so 0.1 gives "0.1" and not seventeen
    // digits.
    return QLocale::c().toString(v, 'f', QLocale::FloatingPointShortest);
}

// Inserts a comma every three digits counting left from the point (or the end), never before the
// first digit or after a leading minus; going from the right keeps earlier positions valid:
// "1234567.8" gets commas at 4 then 1, "1,234,567.8", and "-123456" stops at index 1, giving
// "-123,456".
QString grouped(const QString &plain)
{
    qsizetype start = plain.startsWith(u'-') ? 1 : 0;
    qsizetype end = plain.indexOf(u'.');
    if (end < 0)
        end = plain.size();
    QString out = plain;
    for (qsizetype i = end - 3; i > start; i -= 3)
        out.insert(i, u',');
    return out;
}

QString time(double v)
{
    // Only the fraction of the day counts, and floor also handles negatives: -0.25 leaves 0.75,
    // i.e. 18:00.
    double frac = v - std::floor(v);
    qint64 seconds = qint64(std::llround(frac * 86400.0));
    // A fraction just below 1 can round to a full day, which would read 24:00; it wraps to 00:00.
    // Example: 0.3541667 gives 30600 seconds, "08:30", with no seconds part since 30600 % 60 is 0.
    if (seconds >= 86400)
        seconds = 0;
    const QString hm = QStringLiteral("%1:%2")
                           .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                           .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'));
    return seconds % 60 ? hm + QStringLiteral(":%1").arg(seconds % 60, 2, 10, QLatin1Char('0'))
                        : hm;
}

bool readsAsNumber(const QString &text, double &v)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    v = QLocale::c().toDouble(t, &ok);
    // Infinities and NaN do not count as numbers, so such texts stay text.
    return ok && std::isfinite(v);
}

} // namespace

QString NumberFormat::formatNumber(double v, int kind, int decimals)
{
    // NaN and infinities bypass the kinds, so no kind has to handle them.
    if (!std::isfinite(v))
        return general(v, -1);
    switch (kind) {
    case Fixed:
        return fixed(v, decimals, 2);
    case Thousands:
        return grouped(fixed(v, decimals, -1));
    case Percent:
        // Without decimals, 12 significant digits keep the multiplication by 100 from showing
        // binary noise: 0.07 gives "7%", not "7.000000000000001%".
        return (decimals >= 0 ? QLocale::c().toString(v * 100, 'f', decimals)
                              : QLocale::c().toString(v * 100, 'g', 12))
            + u'%';
    case Scientific:
        return QLocale::c().toString(v, 'E', decimals >= 0 ? decimals : 2);
    case Currency: {
        // Digits come from the absolute value so the minus can go in front of the currency sign.
        const QString digits = grouped(fixed(std::fabs(v), decimals, 2));
        return (v < 0 ? QStringLiteral("-¥") : QStringLiteral("¥")) + digits;
    }
    case Date: {
        const QDate d = serialToDate(v);
        // Serials outside the date bound fall back to the general form instead of showing nothing.
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : general(v, decimals);
    }
    case Text:
        return QLocale::c().toString(v, 'g', 15);
    case ChineseAmount: {
        const QString amount = chineseAmount(v);
        return amount.isEmpty() ? general(v, decimals) : amount;
    }
    case Time:
        return std::fabs(v) < kMaxSerial ? time(v) : general(v, decimals);
    default:
        return general(v, decimals);
    }
}

QString NumberFormat::display(const CellData &cell, const CellStyle &style)
{
    const int kind = style.numType;
    switch (cell.kind()) {
    case ValueKind::Number:
        return formatNumber(cell.number(), kind, style.decimals);
    case ValueKind::Text: {
        // Kinds that do not format numbers, and unknown kinds, show the text untouched.
        if (kind == General || kind == Text || kind > LastKind)
            return cell.text();
        // A typed date is tried before reading the text as a number, so "2024/3/5" shows as
        // "2024-03-05".
        if (kind == Date) {
            QDate d;
            if (parseDate(cell.text(), d))
                return d.toString(QStringLiteral("yyyy-MM-dd"));
        }
        double v = 0;
        if (readsAsNumber(cell.text(), v))
            return formatNumber(v, kind, style.decimals);
        return cell.text();
    }
    case ValueKind::Error:
        return cell.text();
    case ValueKind::Empty:
        break;
    }
    return {};
}

bool NumberFormat::parseDate(const QString &text, QDate &date)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{4})\\s*(?:[-/.]|年)\\s*(\\d{1,2})\\s*(?:[-/.]|月)\\s*(\\d{1,2})\\s*日?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    // An impossible date such as 2024-02-30 yields an invalid QDate, and the result is false.
    date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return date.isValid();
}

double NumberFormat::dateToSerial(const QDate &date)
{
    // An invalid date maps to 0, the epoch itself.
    return date.isValid() ? double(epoch().daysTo(date)) : 0.0;
}

QDate NumberFormat::serialToDate(double serial)
{
    if (!std::isfinite(serial) || std::fabs(serial) >= kMaxSerial)
        return {};
    // Floor puts a time of day in its own day: 45000.75 is day 45000. The bound above keeps
    // addDays inside QDate's range.
    return epoch().addDays(qint64(std::floor(serial)));
}

QString NumberFormat::chineseAmount(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e16)
        return {};
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units[4] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"),
                                     QStringLiteral("仟")};
    static const QString groups[4] = {QString(), QStringLiteral("万"), QStringLiteral("亿"),
                                      QStringLiteral("万亿")};
    // Rounded once to whole fen; jiao and fen are the tens and units of that count, so 1234.56
    // gives 123456, yuan 1234, jiao 5, fen 6.
    const qint64 cents = qint64(std::llround(std::fabs(value) * 100.0));
    const qint64 yuan = cents / 100;
    const int jiao = int(cents / 10 % 10);
    const int fen = int(cents % 10);
    // The negative marker appears only when something nonzero remains, so -0.001 is not shown as
    // negative.
    QString out = cents > 0 && value < 0 ? QStringLiteral("负") : QString();
    if (yuan > 0) {
        const QString s = QString::number(yuan);
        const int n = int(s.size());
        int zeros = 0;
        // Walks the yuan digits from the left; p is the power of ten, p % 4 picks the unit within
        // a group of four and p / 4 the group. A run of zeros becomes one zero numeral written
        // only before the next nonzero digit, so 1005 gives one-thousand, a single zero, then
        // five.
        for (int i = 0; i < n; ++i) {
            const int d = s.at(i).unicode() - u'0';
            const int p = n - 1 - i;
            if (d == 0) {
                ++zeros;
            } else {
                if (zeros > 0)
                    out += digits.at(0);
                zeros = 0;
                out += digits.at(d);
                out += units[p % 4];
            }
            // A group unit when anything of the group was written.
            if (p % 4 == 0 && p > 0 && zeros < 4)
                out += groups[p / 4];
        }
        out += u'元';
    } else if (jiao == 0 && fen == 0) {
        return QStringLiteral("零元整");
    }
    if (jiao > 0) {
        out += digits.at(jiao);
        out += u'角';
    } else if (fen > 0 && yuan > 0) {
        out += digits.at(0);
    }
    if (fen > 0) {
        out += digits.at(fen);
        out += u'分';
    } else {
        out += u'整';
    }
    return out;
}

} // namespace lumora::cell
