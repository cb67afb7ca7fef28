/*
 * Builds archive document numbers from their parts and spells integers in Chinese words.
 * positive() splits a number at 亿 and then at 万, recursing on the leading part, and
 * belowTenThousand() spells each group of up to four digits. A 零 joins groups only when the lower
 * group has a leading zero.
 */
#include "numbering/DocumentNumber.h"

namespace lumora {

namespace {

bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

struct Words {
    const char16_t *digits;
    const char16_t *units; // 十 百 千
};

const Words kLower{u"零一二三四五六七八九", u"十百千"};
const Words kUpper{u"零壹贰叁肆伍陆柒捌玖", u"拾佰仟"};

// 1 … 9999 in words: a run of zeros between digits reads as one 零, trailing zeros are dropped.
QString belowTenThousand(int n, const Words &w)
{
    QString out;
    // Set only after some digit has been written, so leading zeros produce nothing. It adds a 零
    // only when a later nonzero digit follows, so trailing zeros are dropped.
    bool zero = false;
    for (int place = 3; place >= 0; --place) {
        int scale = 1;
        for (int i = 0; i < place; ++i)
            scale *= 10;
        // For 1010: place 3 gives 一千; place 2 is zero; place 1 gives 零一十; place 0 is zero and adds
        // nothing, so the result is 一千零一十.
        const int d = (n / scale) % 10;
        if (d == 0) {
            zero = !out.isEmpty();
            continue;
        }
        if (zero)
            out += QChar(w.digits[0]);
        zero = false;
        out += QChar(w.digits[d]);
        if (place > 0)
            out += QChar(w.units[place - 1]);
    }
    return out;
}

// n >= 1 in words: above 亿 and 万 the leading part is read on its own and the rest follows,
// with 零 when the rest does not fill its group.
QString positive(quint64 n, const Words &w, bool upper)
{
    const quint64 yi = 100000000ULL;
    const quint64 wan = 10000ULL;
    if (n >= yi) {
        const quint64 rest = n % yi;
        QString out = positive(n / yi, w, upper) + (upper ? QStringLiteral("亿") : QStringLiteral("亿"));
        if (rest)
            out += (rest < yi / 10 ? QString(QChar(w.digits[0])) : QString()) + positive(rest, w, upper);
        return out;
    }
    if (n >= wan) {
        const quint64 rest = n % wan;
        QString out = positive(n / wan, w, upper) + QStringLiteral("万");
        if (rest)
            out += (rest < wan / 10 ? QString(QChar(w.digits[0])) : QString()) + positive(rest, w, upper);
        return out;
    }
    return belowTenThousand(int(n), w);
}

} // namespace

QString documentSequence(const QString &sequence)
{
    const QString s = sequence.trimmed();
    // For example, "7" becomes "007". Digit strings of three or more and any non-digit text are
    // returned as trimmed.
    if (allDigits(s) && s.size() < 3)
        return QString(3 - s.size(), QLatin1Char('0')) + s;
    return s;
}

QString composeDocumentNumber(const QString &work, const QString &subPart, const QString &kind,
                              const QString &sequence, const QString &suffix)
{
    // The sub-part is cut to two characters before trimming, so " 2x" gives "2" and an all-blank
    // sub-part drops its leading "-".
    const QString sub = subPart.left(2).trimmed();
    return QStringLiteral("%1%2-%3-%4%5")
        .arg(work.left(2).trimmed(), sub.isEmpty() ? QString() : QStringLiteral("-") + sub,
             kind.trimmed(), documentSequence(sequence), suffix.trimmed());
}

QString NumberToChinese(qint64 n, bool upperCase)
{
    const Words &w = upperCase ? kUpper : kLower;
    if (n == 0)
        return QString(QChar(w.digits[0]));
    // The negation is done as -(n+1)+1 in unsigned form, so the lowest qint64 does not overflow
    // when negated.
    if (n < 0)
        return QStringLiteral("负") + positive(quint64(-(n + 1)) + 1, w, upperCase);
    return positive(quint64(n), w, upperCase);
}

} // namespace lumora
