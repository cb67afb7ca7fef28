// PLACEHOLDER body of the axis service (see TAxisServer.h): fixed tables of the font's private
// code points, brackets "[" and "]".
#include "numbering/TAxisServer.h"

#include <QRegularExpression>

namespace lumora {

namespace {

// Maps n onto the font's private code points: each of the five ranges of n starts its own
// contiguous run, so neighbouring n within one range give neighbouring code points; n outside
// 1..100 yields 0, which inttoCriInt reads as no glyph.
char16_t circled(int n)
{
    if (n >= 1 && n <= 6)
        return char16_t(0xE039 + n - 1);
    if (n >= 7 && n <= 9)
        return char16_t(0xE02C + n - 7);
    if (n == 10)
        return char16_t(0xE01E);
    if (n >= 11 && n <= 87)
        return char16_t(0xE07E + n - 11);
    if (n >= 88 && n <= 100)
        return char16_t(0xE0E6 + n - 88);
    return 0;
}

} // namespace

// Built on the first call; every later call returns that same object.
TAxisServer &TAxisServer::instance()
{
    static TAxisServer server;
    return server;
}

bool TAxisServer::load(const QString &, QString *)
{
    return true;
}

QString TAxisServer::inttoCriInt(int n) const
{
    const char16_t c = circled(n);
    return c ? QString(QChar(c)) : QString();
}

// Letters 1..26 map onto one contiguous run of code points; any other n gives an empty string.
QString TAxisServer::IntToLetter(int n) const
{
    return n >= 1 && n <= 26 ? QString(QChar(char16_t(0xE0CB + n - 1))) : QString();
}

QString TAxisServer::IntStrToBoxText(const QString &digits) const
{
    return digits;
}

// Each bracketed number of one to three digits, or single letter, is swapped for its glyph: "[3]"
// goes through inttoCriInt(3), "[c]" through IntToLetter(3) after upper-casing. A value with no
// glyph, such as "[0]" or "[150]", keeps its brackets, and text like "[2/A]" does not match at
// all.
QString TAxisServer::intoToTSTex(const QString &text) const
{
    static const QRegularExpression axis(QStringLiteral("\\[([0-9]{1,3}|[A-Za-z])\\]"));
    QString out;
    qsizetype last = 0;
    for (auto it = axis.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString inner = m.captured(1);
        QString glyph;
        if (inner.at(0).isLetter())
            glyph = IntToLetter(inner.at(0).toUpper().unicode() - 'A' + 1);
        else
            glyph = inttoCriInt(inner.toInt());
        out += text.mid(last, m.capturedStart() - last);
        out += glyph.isEmpty() ? m.captured(0) : glyph;
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

QString TAxisServer::toPlainText(const QString &text) const
{
    return text;
}

QStringList TAxisServer::category(const QString &) const
{
    return {};
}

} // namespace lumora
