/*
 * Turns the byte values of a DXF file into text, and text back into GBK bytes. forFile picks one
 * encoding per file: the version first, then the header code page, then a whole-file UTF-8 trial,
 * and otherwise GB18030. It builds a codec holding a stateless decoder. decode then converts each
 * value, bypassing the decoder for pure ASCII, and sends any result containing a backslash through
 * resolveEscapes. encodeGbk needs no codec instance and serves every string the writer emits.
 */
#include "media/cad/DxfTextCodec.h"

#include <QStringEncoder>

namespace lumora::media::cad {

namespace {

// The encoding behind a $DWGCODEPAGE value; empty for an unknown one.
QByteArray encodingOfCodePage(const QByteArray &codePage)
{
    // Matching is done on the trimmed upper-case form, so "ansi_1252 " matches the same as
    // "ANSI_1252".
    const QByteArray cp = codePage.trimmed().toUpper();
    if (cp == "ANSI_936" || cp == "GB2312" || cp == "GBK")
        return QByteArrayLiteral("GB18030");
    if (cp == "UTF-8" || cp == "UTF8")
        return QByteArrayLiteral("UTF-8");
    if (cp == "ANSI_950" || cp == "BIG5")
        return QByteArrayLiteral("Big5");
    if (cp == "ANSI_932" || cp == "DOS932")
        return QByteArrayLiteral("Shift_JIS");
    if (cp == "ANSI_949")
        return QByteArrayLiteral("windows-949");
    if (cp == "ANSI_1361")
        return QByteArrayLiteral("windows-1361");
    // Single-byte Windows pages keep their number: "ANSI_1251" becomes "windows-1251" by dropping
    // the five-character "ANSI_" prefix.
    if (cp.startsWith("ANSI_125") || cp == "ANSI_874")
        return "windows-" + cp.mid(5);
    if (cp == "ASCII" || cp.startsWith("ISO8859"))
        return QByteArrayLiteral("ISO-8859-1");
    return {};
}

// The decoder for the n of `\M+n`.
QByteArray encodingOfMbcs(QChar n)
{
    switch (n.unicode()) {
    case '1': return QByteArrayLiteral("Shift_JIS");
    case '2': return QByteArrayLiteral("Big5");
    case '3': return QByteArrayLiteral("windows-949");
    case '4': return QByteArrayLiteral("windows-1361");
    case '5': return QByteArrayLiteral("GB18030");
    default: return {};
    }
}

// Returns false when fewer than `count` characters remain after `from`, so callers need not check
// the length first.
bool allHex(const QString &s, qsizetype from, int count)
{
    if (from + count > s.size())
        return false;
    for (int i = 0; i < count; ++i) {
        const char16_t c = s[from + i].unicode();
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

} // namespace

DxfTextCodec::DxfTextCodec(const QByteArray &name)
    : mName(name), mDecoder(name.constData(), QStringDecoder::Flag::Stateless)
{
    // An encoding name the Qt decoder does not know falls back to GB18030, keeping mName in step
    // with the decoder actually used.
    if (!mDecoder.isValid()) {
        mName = QByteArrayLiteral("GB18030");
        mDecoder = QStringDecoder("GB18030", QStringDecoder::Flag::Stateless);
    }
}

DxfTextCodec DxfTextCodec::forFile(const QByteArray &acadVersion, const QByteArray &codePage,
                                   const QByteArray &wholeFile)
{
    const QByteArray v = acadVersion.trimmed().toUpper();
    // Only a six-character "ACnnnn" tag is checked: "AC1021" and later give UTF-8 whatever the
    // header code page says, while "AC1015" falls through to the code page.
    if (v.startsWith("AC") && v.size() == 6 && v.mid(2).toInt() >= 1021)
        return DxfTextCodec(QByteArrayLiteral("UTF-8"));
    const QByteArray named = encodingOfCodePage(codePage);
    if (!named.isEmpty())
        return DxfTextCodec(named);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoded text is discarded; only hasError decides between UTF-8 and GB18030.
    const QString decoded = utf8.decode(wholeFile);  // converting is what checks
    return DxfTextCodec(utf8.hasError() ? QByteArrayLiteral("GB18030") : QByteArrayLiteral("UTF-8"));
}

QString DxfTextCodec::decode(const QByteArray &bytes)
{
    // Values made only of bytes below 0x80 read the same in Latin-1, so they never touch the
    // decoder and are never counted as invalid.
    bool ascii = true;
    for (char c : bytes)
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    QString text;
    if (ascii) {
        text = QString::fromLatin1(bytes);
    } else {
        // The state is reset before each value so that hasError reflects this value alone and
        // mInvalid grows by at most one per value.
        mDecoder.resetState();
        text = mDecoder.decode(bytes);
        if (mDecoder.hasError())
            ++mInvalid;
    }
    if (text.contains(QLatin1Char('\\')))
        text = resolveEscapes(text);
    return text;
}

QString DxfTextCodec::resolveEscapes(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // An escape needs a backslash, a kind letter and '+', and i + 2 < size makes sure all
        // three are present. Any sequence that does not fully match is copied through one
        // character at a time.
        if (c == QLatin1Char('\\') && i + 2 < text.size() && text[i + 2] == QLatin1Char('+')) {
            const QChar kind = text[i + 1].toUpper();
            if (kind == QLatin1Char('U') && allHex(text, i + 3, 4)) {
                const char16_t u = char16_t(text.mid(i + 3, 4).toUInt(nullptr, 16));
                out.append(QChar(u));
                // Skips the kind letter, '+' and four digits, and the loop's ++i steps past the
                // last one: "\U+4E2D" found at i = 0 resumes at 7.
                i += 6;
                continue;
            }
            if (kind == QLatin1Char('M') && i + 3 < text.size() && allHex(text, i + 4, 4)) {
                const QByteArray enc = encodingOfMbcs(text[i + 3]);
                if (!enc.isEmpty()) {
                    // The four hex digits form a two-byte code, high byte first: for n = 5 and
                    // "B0A1", the bytes 0xB0 0xA1 are decoded as GB18030.
                    const uint code = text.mid(i + 4, 4).toUInt(nullptr, 16);
                    QByteArray bytes;
                    bytes.append(char(code >> 8));
                    bytes.append(char(code & 0xff));
                    QStringDecoder d(enc.constData(), QStringDecoder::Flag::Stateless);
                    const QString s = d.isValid() ? d.decode(bytes) : QString();
                    // A failed or empty decode leaves the whole sequence in the output as literal
                    // text.
                    if (!s.isEmpty() && !d.hasError()) {
                        out.append(s);
                        i += 7;
                        continue;
                    }
                }
            }
        }
        out.append(c);
    }
    return out;
}

QByteArray DxfTextCodec::encodeGbk(const QString &text)
{
    QStringEncoder gb("GB18030", QStringEncoder::Flag::Stateless);
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            // ASCII passes through byte for byte except CR and LF, which become spaces so that the
            // value stays on one DXF line.
            out.append(u == '\n' || u == '\r' ? ' ' : char(u));
            continue;
        }
        // Surrogate halves are never encoded on their own; they reach the escape branch, so a
        // character above U+FFFF is written as two \U+ escapes, one per half.
        QByteArray b = c.isSurrogate() ? QByteArray() : QByteArray(gb.encode(QStringView(&c, 1)));
        // GBK is the two-byte part of GB18030; four-byte sequences are not understood by
        // programs reading ANSI_936.
        if (b.size() == 2) {
            out.append(b);
        } else {
            // rightJustified pads the hex to at least four digits, so the reader's four-digit \U+
            // pattern matches.
            out.append("\\U+");
            out.append(QByteArray::number(uint(u), 16).toUpper().rightJustified(4, '0'));
        }
    }
    return out;
}

} // namespace lumora::media::cad
