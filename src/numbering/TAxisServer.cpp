#include "numbering/TAxisServer.h"

#include <QFile>
#include <QStringDecoder>

namespace lumora {

namespace {

// The four header characters of each table's category, in the order of TAxisServer::Table.
const char16_t kHeaders[TAxisServer::TableCount][5] = {
    u"\uE039\uE03A\uE03B\uE03C", u"\uE0CB\uE0CC\uE0CD\uE0CE", u"\uE0FB\uE0FC\uE0FD\uE0FE",
    u"\uE523\uE510\uE511\uE512", u"\uE223\uE224\uE225\uE226", u"\uE22B\uE22C\uE22D\uE22E",
    u"\uE040\uE041\uE042\uE043", u"\uE52B\uE52C\uE52D\uE52E",
};

// The most entries a table takes: its token sequence up to k = 99.
const int kMaxEntries[TAxisServer::TableCount] = {100, 26, 26 * 99, 40 + 98 * 20, 26 * 99,
                                                  22 + 98 * 21, 100, 26};

QChar letter(int i)
{
    return QChar(u'A' + (i % 26));
}

// The characters of a category: one entry per character (a surrogate pair is one), control
// characters left out.
QStringList splitCharacters(const QString &text, qsizetype limit)
{
    QStringList out;
    for (qsizetype i = 0; i < text.size() && out.size() < limit; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out << text.mid(i, 2);
            ++i;
            continue;
        }
        if (c.isSurrogate() || c.category() == QChar::Other_Control)
            continue;
        out << QString(c);
    }
    return out;
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb("GB18030");
    if (gb.isValid()) {
        text = gb(bytes);
        if (!gb.hasError())
            return text;
    }
    // Neither: read what UTF-8 makes of it (bad bytes become U+FFFD, never a crash).
    return QString::fromUtf8(bytes);
}

} // namespace

TAxisServer &TAxisServer::instance()
{
    static TAxisServer server;
    return server;
}

QString TAxisServer::tokenText(Table which, int i)
{
    if (i < 0 || i >= kMaxEntries[which])
        return QString();
    switch (which) {
    case CriTex100:
        return QString::number(i + 1);
    case AxisLetter24:
    case BoxTextA:
        return QString(letter(i));
    case Axis1Letter24:
        return QString::number(i / 26 + 1) + u'/' + letter(i);
    case Axis1AndA:
        return QString::number(i / 26 + 1) + u'-' + letter(i);
    case Axis1100:
        if (i < 40)
            return QStringLiteral("1/") + QString::number(i + 1);
        return QString::number(2 + (i - 40) / 20) + u'/' + QString::number(1 + (i - 40) % 20);
    case Axis1And1:
        if (i < 22)
            return QStringLiteral("1-") + QString::number(i);
        return QString::number(2 + (i - 22) / 21) + u'-' + QString::number((i - 22) % 21);
    case BoxTex100:
        return QString::number(i);
    case TableCount:
        break;
    }
    return QString();
}

void TAxisServer::clear()
{
    mLoaded = false;
    mCategories.clear();
    for (QStringList &t : mTables)
        t.clear();
    mToGlyph.clear();
    mToPlain.clear();
}

bool TAxisServer::load(const QString &specialCharFile, QString *error)
{
    clear();
    mFileName = specialCharFile;
    QFile file(specialCharFile);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("没找到文件: ") + specialCharFile;
        return false;
    }
    loadData(file.read(kMaxFileBytes));
    if (mCategories.isEmpty()) {
        if (error)
            *error = QStringLiteral("特殊字符文件中没有字符类别: ") + specialCharFile;
        return false;
    }
    return true;
}

void TAxisServer::loadData(const QByteArray &bytes)
{
    clear();
    const QString text = decode(bytes.left(kMaxFileBytes));
    QString name;
    QString chars;
    bool open = false;
    int tableOf = -1;
    const auto finish = [&] {
        if (!open)
            return;
        if (mCategories.size() < kMaxCategories)
            mCategories.append({name, splitCharacters(chars, kMaxCategoryChars)});
        if (tableOf >= 0 && mTables[tableOf].isEmpty())
            mTables[tableOf] = splitCharacters(chars.trimmed(), kMaxEntries[tableOf]);
    };
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QString line = text.mid(start, end - start);
        start = end + 1;
        if (line.endsWith(u'\r'))
            line.chop(1);
        const qsizetype mark = line.indexOf(QStringLiteral(";;"));
        if (mark >= 0) {
            finish();
            open = true;
            chars.clear();
            tableOf = -1;
            for (int t = 0; t < TableCount; ++t) {
                if (line.indexOf(QStringLiteral(";; ") + QString::fromUtf16(kHeaders[t], 4)) >= 0) {
                    tableOf = t;
                    break;
                }
            }
            name = QString(line).remove(QStringLiteral(";;")).trimmed();
            continue;
        }
        if (open && chars.size() < kMaxCategoryChars * 2)
            chars += line;
        if (end == text.size())
            break;
    }
    finish();
    mLoaded = !mCategories.isEmpty();
    rebuildMaps();
}

void TAxisServer::rebuildMaps()
{
    mToGlyph.clear();
    mToPlain.clear();
    for (int t = 0; t < TableCount; ++t) {
        const QStringList &entries = mTables[t];
        const bool boxed = t == BoxTex100 || t == BoxTextA;
        for (int i = 0; i < entries.size(); ++i) {
            const QString inner = tokenText(Table(t), i);
            const QString &glyph = entries.at(i);
            if (inner.isEmpty() || glyph.size() != 1)
                continue;
            if (!boxed && !mToGlyph.contains(inner))
                mToGlyph.insert(inner, glyph);
            if (!mToPlain.contains(glyph.at(0)))
                mToPlain.insert(glyph.at(0), {inner, boxed});
        }
    }
}

void TAxisServer::setAxisBrackets(const QString &begin, const QString &end)
{
    mBegin = begin;
    mEnd = end;
}

QString TAxisServer::intoToTSTex(const QString &text) const
{
    if (mBegin.isEmpty() || mEnd.isEmpty() || mToGlyph.isEmpty() || !text.contains(mBegin))
        return text;
    // One pass: at each AxisBegin the text up to the nearest AxisEnd is looked up among the
    // tokens of the six axis tables. Tokens never contain a bracket and glyphs never form one,
    // so this gives what replacing table by table, entry by entry gives.
    constexpr qsizetype kLongestToken = 8;
    QString out;
    qsizetype done = 0;
    qsizetype at = text.indexOf(mBegin);
    while (at >= 0) {
        const qsizetype innerStart = at + mBegin.size();
        const qsizetype close = text.indexOf(mEnd, innerStart);
        if (close < 0)
            break;
        const qsizetype length = close - innerStart;
        if (length > 0 && length <= kLongestToken) {
            const QString inner = text.mid(innerStart, length).toUpper();
            const auto found = mToGlyph.constFind(inner);
            if (found != mToGlyph.constEnd()) {
                if (out.isEmpty())
                    out.reserve(text.size());
                out += QStringView(text).mid(done, at - done);
                out += found.value();
                done = close + mEnd.size();
                at = text.indexOf(mBegin, done);
                continue;
            }
        }
        at = text.indexOf(mBegin, at + 1);
    }
    if (done == 0)
        return text;
    out += QStringView(text).mid(done);
    return out;
}

QString TAxisServer::IntStrToBoxText(const QString &digits) const
{
    const QStringList &numbers = mTables[BoxTex100];
    const QStringList &letters = mTables[BoxTextA];
    if (numbers.isEmpty() && letters.isEmpty())
        return digits;
    // Entry i replaces the decimal text of i, "0" … "9" first, so every digit is boxed alone
    // and no two-digit entry is ever reached; then each capital letter.
    QString out;
    out.reserve(digits.size());
    for (const QChar c : digits) {
        const int d = c.unicode() - u'0';
        const int l = c.unicode() - u'A';
        if (d >= 0 && d <= 9 && d < numbers.size())
            out += numbers.at(d);
        else if (l >= 0 && l < 26 && l < letters.size())
            out += letters.at(l);
        else
            out += c;
    }
    return out;
}

QString TAxisServer::IntToLetter(int n) const
{
    const QStringList &letters = mTables[AxisLetter24];
    return n >= 1 && n <= letters.size() ? letters.at(n - 1) : QString();
}

QString TAxisServer::inttoCriInt(int n) const
{
    const QStringList &numbers = mTables[CriTex100];
    return n >= 1 && n <= 100 && n <= numbers.size() ? numbers.at(n - 1) : QString();
}

QString TAxisServer::toPlainText(const QString &text) const
{
    if (mToPlain.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const auto found = mToPlain.constFind(c);
        if (found == mToPlain.constEnd())
            out += c;
        else if (found->second)
            out += found->first;
        else
            out += mBegin + found->first + mEnd;
    }
    return out;
}

QString TAxisServer::privateToPlainText(const QString &text) const
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const auto found = c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF ? mToPlain.constFind(c)
                                                                            : mToPlain.constEnd();
        if (found == mToPlain.constEnd())
            out += c;
        else if (found->second)
            out += found->first;
        else
            out += mBegin + found->first + mEnd;
    }
    return out;
}

QStringList TAxisServer::category(const QString &name) const
{
    for (const auto &c : mCategories)
        if (c.first == name)
            return c.second;
    return {};
}

} // namespace lumora
