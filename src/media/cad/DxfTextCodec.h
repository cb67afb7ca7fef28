#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

namespace lumora::media::cad {

// Texts of a DXF file. Files of CAD programs before AC1021 hold texts in the code page their
// header names ($DWGCODEPAGE: ANSI_936 is decoded as GB18030, ANSI_1252, ANSI_950 ... through
// their own decoders); AC1021 and later hold UTF-8; a file naming no code page is read as UTF-8
// when it is valid UTF-8, otherwise as GB18030. Characters outside the code page are written as
// `\U+XXXX`, and texts of another code page as `\M+nXXXX`; both are decoded here.
//
// Writing always uses ANSI_936: GBK bytes, and `\U+XXXX` for every character GBK lacks.
class DxfTextCodec
{
public:
    // The decoder for a file: version from $ACADVER, code page from $DWGCODEPAGE (either may be
    // empty), and the whole file for the UTF-8 check when the header names no code page.
    static DxfTextCodec forFile(const QByteArray &acadVersion, const QByteArray &codePage,
                                const QByteArray &wholeFile);

    // A value's bytes as text, escapes resolved. Invalid bytes become U+FFFD and are counted.
    QString decode(const QByteArray &bytes);
    int invalidValues() const { return mInvalid; }
    // The name of the encoding chosen ("GB18030", "UTF-8" ...).
    QByteArray encodingName() const { return mName; }

    // `\U+XXXX` and `\M+nXXXX` sequences of a text resolved.
    static QString resolveEscapes(const QString &text);
    // A text as GBK bytes; characters GBK lacks as `\U+XXXX`; line breaks as spaces.
    static QByteArray encodeGbk(const QString &text);

private:
    explicit DxfTextCodec(const QByteArray &name);

    QByteArray mName;
    QStringDecoder mDecoder;
    int mInvalid = 0;
};

} // namespace lumora::media::cad
