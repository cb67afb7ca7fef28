// libFuzzer target for the axis service: the special-character reader on any bytes, and the
// conversions on any text and brackets.
// Input: byte 0 chooses the part (even: the reader, odd: the conversions), byte 1 the brackets,
// the rest is the file (reader) or the UTF-8 text (conversions).
#include "numbering/TAxisServer.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

using lumora::TAxisServer;

// A small file holding every table: the first entries of each, as the installed file lists them.
QByteArray tablesFile()
{
    QString text = QStringLiteral("数学符号;;\n±×÷\n");
    const char16_t *headers[] = {u"\uE039\uE03A\uE03B\uE03C", u"\uE0CB\uE0CC\uE0CD\uE0CE", u"\uE0FB\uE0FC\uE0FD\uE0FE",
                                 u"\uE523\uE510\uE511\uE512", u"\uE223\uE224\uE225\uE226", u"\uE22B\uE22C\uE22D\uE22E",
                                 u"\uE040\uE041\uE042\uE043", u"\uE52B\uE52C\uE52D\uE52E"};
    char16_t next = 0xE600;
    for (int t = 0; t < TAxisServer::TableCount; ++t) {
        text += QStringLiteral("表;; ") + QString::fromUtf16(headers[t], 4) + u'\n';
        for (int i = 0; i < 60; ++i)
            text += QChar(t == 0 && i < 20 ? char16_t(0x2460 + i) : next++);
        text += u'\n';
    }
    return text.toUtf8();
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 2), int(size - 2));
    TAxisServer axis;
    static const char *const brackets[][2] = {{"[", "]"}, {"(", ")"}, {"", ""}, {"|", "|"}, {"《", "》"}, {"[[", "]]"}};
    const auto &b = brackets[data[1] % 6];
    axis.setAxisBrackets(QString::fromUtf8(b[0]), QString::fromUtf8(b[1]));
    if (data[0] % 2 == 0) {
        axis.loadData(rest);
        for (const auto &c : axis.categories())
            check(c.second.size() <= TAxisServer::kMaxCategoryChars);
        check(axis.categories().size() <= TAxisServer::kMaxCategories);
        axis.intoToTSTex(QStringLiteral("1-2[3]轴 [2/A] [51]"));
        axis.IntStrToBoxText(QStringLiteral("12AB"));
        axis.toPlainText(QString::fromUtf8(rest.left(256)));
        return 0;
    }
    static const QByteArray file = tablesFile();
    axis.loadData(file);
    const QString text = QString::fromUtf8(rest);
    const QString glyphs = axis.intoToTSTex(text);
    axis.IntStrToBoxText(text);
    axis.privateToPlainText(glyphs);
    // Without a glyph of the tables in the typed text, the glyphs go back to the typed tokens
    // (letters may change case).
    bool hasGlyph = false;
    for (const QChar c : text)
        hasGlyph = hasGlyph || (c.unicode() >= 0x2460 && c.unicode() < 0x2474) || (c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF);
    if (!hasGlyph)
        check(axis.toPlainText(glyphs).toUpper() == text.toUpper());
    if (axis.axisBegin().isEmpty() || !text.contains(axis.axisBegin()))
        check(glyphs == text);
    return 0;
}
