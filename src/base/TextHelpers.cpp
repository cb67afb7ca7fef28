/*
 * Parses and writes spreadsheet cell addresses, searches and trims text, pulls limit tokens out of
 * deviation conditions, rounds numbers and keeps the event loop running during waits. The
 * functions share no state. ColRowToCellAddress builds on ColumnLetters, and ExtractBounds on
 * ExtractBound.
 */
#include "base/TextHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cmath>
#include <limits>

namespace lumora {

namespace {

// Columns beyond this are not real addresses; reading them would overflow.
constexpr qint64 kMaxColumn = 1 << 24;

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

} // namespace

void CellAddressToColRow(const QString &text, int &col, int &row)
{
    int i = 0;
    qint64 value = 0;
    bool tooLarge = false;
    while (i < text.size() && isAsciiLetter(text.at(i))) {
        // The letters form a base-26 number with digits 1 … 26. "AB" gives 1*26 + 2 = 28, and col
        // becomes 27. Clamping at kMaxColumn stops a long run of letters from overflowing, and
        // tooLarge then leaves col untouched.
        value = value * 26 + (text.at(i).toUpper().unicode() - 'A' + 1);
        if (value > kMaxColumn) {
            tooLarge = true;
            value = kMaxColumn;
        }
        ++i;
    }
    bool ok = false;
    const int number = text.mid(i).trimmed().toInt(&ok);
    // Excluding the int minimum keeps number - 1 from overflowing. Unreadable or empty rests give
    // -1, and so does "0".
    row = ok && number > std::numeric_limits<int>::min() ? number - 1 : -1;
    if (i > 0 && row >= 0 && !tooLarge)
        col = int(value - 1);
}

QString ColumnLetters(int col)
{
    QString letters;
    if (col < 0)
        return letters;
    // Widening to qint64 lets INT_MAX take the +1. Each pass takes the last letter from (m - 1) %
    // 26. For col 26, m is 27 and gives 'A', then m is 1 and gives 'A', so the result is "AA".
    qint64 m = qint64(col) + 1;
    while (m > 0) {
        letters.prepend(QChar(QLatin1Char(char('A' + (m - 1) % 26))));
        m = (m - 1) / 26;
    }
    return letters;
}

QString ColRowToCellAddress(int col, int row)
{
    // Widening lets row INT_MAX become INT_MAX + 1 without overflow.
    return ColumnLetters(col) + QString::number(qint64(row) + 1);
}

QString ReplaceAll(const QString &text, const QString &find, const QString &with)
{
    if (find.isEmpty())
        return text;
    QString out = text;
    return out.replace(find, with, Qt::CaseSensitive);
}

QString StripLineBreaksAndBlanks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QLatin1Char(' '))
            out.append(c);
    }
    return out;
}

QString NonLetterChars(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (!c.isLetter())
            out.append(c);
    }
    return out;
}

int PosFrom(const QString &text, const QString &sub, int start)
{
    if (text.isEmpty() || sub.isEmpty())
        return 0;
    // Turns the 1-based start into an index. PosFrom("abcabc", "c", 4) searches from index 3,
    // finds index 5 and returns 6.
    const int from = start <= 0 ? 0 : start - 1;
    if (from >= text.size())
        return 0;
    const qsizetype at = text.indexOf(sub, from, Qt::CaseSensitive);
    return at < 0 ? 0 : int(at) + 1;
}

QString ExtractBound(const QString &text)
{
    auto skipped = [](QChar c) {
        return c.isLetter() || c == QLatin1Char('(') || c == QLatin1Char(')')
               || c == QLatin1Char('<') || c == QLatin1Char('=') || c == QLatin1Char('>');
    };
    auto taken = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-')
               || c == QLatin1Char('.');
    };
    int i = 0;
    // For "(VC>=-5*GBScale)" this skips "(VC>=", stops at '-', and the next loop takes "-5" up to
    // '*'.
    while (i < text.size() && skipped(text.at(i)))
        ++i;
    const int begin = i;
    while (i < text.size() && taken(text.at(i)))
        ++i;
    return text.mid(begin, i - begin);
}

void ExtractBounds(const QString &condition, QString &lower, QString &upper)
{
    lower.clear();
    upper.clear();
    QString word = QStringLiteral("and");
    // "and" is looked for before "or", so a condition that holds both splits at "and".
    qsizetype at = condition.indexOf(word, 0, Qt::CaseSensitive);
    if (at < 0) {
        word = QStringLiteral("or");
        at = condition.indexOf(word, 0, Qt::CaseSensitive);
    }
    if (at < 0)
        return;
    lower = ExtractBound(condition.left(at).trimmed());
    upper = ExtractBound(condition.mid(at + word.size()).trimmed());
}

double RoundTo(int digits, double x)
{
    // NaN and infinities come back unchanged.
    if (!std::isfinite(x))
        return x;
    const double factor = std::pow(10.0, digits);
    // Adding 0.5 to the magnitude before truncating rounds halves away from zero. For RoundTo(1,
    // -1.26), 12.6 + 0.5 truncates to 13, giving 1.3 and then -1.3. A zero result is returned
    // without a sign.
    const double scaled = std::trunc(std::fabs(x) * factor + 0.5) / factor;
    return std::signbit(x) && scaled != 0 ? -scaled : scaled;
}

void WaitPumping(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // Events are processed at least once even when ms <= 0. Each pass runs them for at most 20 ms,
    // then sleeps 1 ms so the loop does not spin.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (timer.elapsed() < ms)
            QThread::msleep(1);
    } while (timer.elapsed() < ms);
}

QString withDetail(const QString &message, const QString &detail)
{
    QString sentence = message.trimmed();
    // Trailing ASCII and full-width colons are dropped, so the sentence does not end in a colon
    // before the detail line.
    while (sentence.endsWith(QLatin1Char(':')) || sentence.endsWith(QChar(0xFF1A)))
        sentence.chop(1);
    const QString more = detail.trimmed();
    return more.isEmpty() ? sentence : sentence + QLatin1Char('\n') + more;
}

} // namespace lumora
