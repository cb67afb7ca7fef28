#include "lots/MeasuredValue.h"

#include <QRegularExpression>

#include <cmath>

namespace lumora::lots {

namespace {

// Full-width ASCII forms (U+FF01 … U+FF5E) and the ideographic space as ASCII; the minus sign
// U+2212 as "-". Other characters stay as they are.
QString narrowed(const QString &text)
{
    QString t;
    t.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // The full-width block maps to ASCII by subtracting 0xFEE0: U+FF11 becomes U+0031, "1".
        if (u >= 0xFF01 && u <= 0xFF5E)
            t += QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            t += u' ';
        else if (u == 0x2212)
            t += u'-';
        else
            t += ch;
    }
    return t.trimmed();
}

bool isNoValue(const QString &t)
{
    static const QStringList marks{QStringLiteral("/"), QStringLiteral("—"), QStringLiteral("——")};
    return t.isEmpty() || marks.contains(t);
}

} // namespace

MeasuredValue MeasuredValue::read(const QString &text)
{
    MeasuredValue v;
    // A measured value is short; a long text is no value (and is not scanned further).
    if (text.size() > 64) {
        v.kind = Text;
        return v;
    }
    const QString t = narrowed(text);
    if (isNoValue(t))
        return v;
    // Built once. The integer part takes up to 12 digits with an optional fraction of up to 6, or
    // the value is a bare fraction such as ".5"; a trailing point as in "3." also matches, with an
    // empty fraction.
    static const QRegularExpression re(
        QStringLiteral("^([+-]?)(?:(\\d{1,%1})(?:\\.(\\d{0,%2}))?|\\.(\\d{1,%2}))\\s*(mm|cm|m|MPa|N/mm2|N/mm²|%|‰|度|°)?$")
            .arg(kMaxIntegerDigits)
            .arg(kMaxFractionDigits),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch()) {
        v.kind = Text;
        return v;
    }
    // Example: ".5" has an empty integer capture, giving "0" and then "0.5"; "-3." gives "-3",
    // since an empty fraction adds no point. A "+" sign is dropped.
    QString digits = m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2);
    const QString fraction = m.captured(3) + m.captured(4);
    if (!fraction.isEmpty())
        digits += u'.' + fraction;
    if (m.captured(1) == QStringLiteral("-"))
        digits.prepend(u'-');
    bool ok = false;
    const double d = digits.toDouble(&ok);
    // A conversion failure or a non-finite result is classed as Text, not Empty.
    if (!ok || !std::isfinite(d)) {
        v.kind = Text;
        return v;
    }
    v.kind = Number;
    v.digits = digits;
    v.value = d;
    return v;
}

std::optional<double> MeasuredValue::number(const QString &text)
{
    const MeasuredValue v = read(text);
    if (v.kind != Number)
        return std::nullopt;
    return v.value;
}

} // namespace lumora::lots
