#pragma once

#include <QByteArray>
#include <QString>

namespace lumora {

// The stored form of a table document: a four-byte marker, the uncompressed length (32-bit
// little-endian), the zlib data, and a light scrambling of a few byte windows.
//
//   offset 0  "XUZ" 0x16          marker
//   offset 4  length              of the uncompressed document
//   offset 8  zlib stream         (RFC 1950, with its check sum)
//
// Written streams carry "XUZ": three 11-byte windows (at 40, at 1000 and the last 11 bytes, each
// only when the stream is long enough) are combined with a key byte. "XLP" streams have every
// byte from offset 4 on combined with a second key byte; "XLZ" and "XUP" are not scrambled.
// Anything else is not a stored stream (a linked ".CLL" file, for example) and is handed on
// unchanged.
//
// Reading trusts nothing: the stated length is capped, and the zlib data must give exactly that
// many bytes; otherwise the document is refused with a clear reason. The caller's bytes are
// never changed.
//
// Limits. A table document holds at most kMaxDocumentSize (64 MiB) once inflated: the largest
// installed form inflates to under 20 KB, the largest table of the sample project to 22 KB, so a
// table with dozens of large photographs still fits, while a crafted stream (0.66 MB of zlib
// data inflates to 512 MiB) cannot make a reader hold more than the limit. A stream claiming more
// is refused before anything is inflated; one that inflates past its stated length is refused
// when it gets there. The output grows with what the data really gives, never past the stated
// length. Files of other programs embedded in a project are read with their own, larger limit
// (kMaxEmbeddedSize, the largest file the program embeds). The same limits are listed with the
// document format's other bounds in src/cell/FORMAT.md.
class TStreamZip
{
public:
    enum class Level { None, Fastest, Default, Max };

    enum class Result {
        Ok,           // uncompressed
        NotCompressed,// no marker: the data is not a stored stream
        Damaged,      // a marker, but the rest is damaged or cut short
    };

    // The two key bytes of the scrambling. Streams are read back only by builds with the same
    // values.
    static constexpr unsigned char kKey1 = 0x5A;
    static constexpr unsigned char kKey2 = 0xC3;

    // The largest table document a stream may hold, inflated. Writers refuse to store a larger
    // table, so every stored table reads back.
    static constexpr quint32 kMaxDocumentSize = 64u * 1024u * 1024u;
    // The largest embedded file (a drawing, a text document ...) a stream may hold, inflated.
    static constexpr quint32 kMaxEmbeddedSize = 512u * 1024u * 1024u;

    // The stored form of `document`.
    static QByteArray CompressStream(const QByteArray &document, Level level = Level::Default);

    // Reads a stored stream of at most `maxSize` inflated bytes. Ok: `document` holds the
    // uncompressed bytes. NotCompressed and Damaged leave `document` empty; for Damaged,
    // `error` says what is wrong (also when the document would be larger than `maxSize`).
    static Result UnCompressStream(const QByteArray &stored, QByteArray *document, QString *error = nullptr,
                                   quint32 maxSize = kMaxDocumentSize);
    // The document a stored stream holds: uncompressed when the stream carries a marker, the
    // bytes as they are when it does not (tables stored from files). False, with the reason in
    // `error`, only for a damaged stream or one that inflates beyond `maxSize`.
    static bool storedDocument(const QByteArray &stored, QByteArray *document, QString *error = nullptr,
                               quint32 maxSize = kMaxDocumentSize);
    // The limit in a reader's words ("64 MB"), for messages.
    static QString sizeText(quint64 bytes);

    // True when `data` begins with one of the four markers.
    static bool hasMarker(const QByteArray &data);

private:
    static void applyWindows(QByteArray &data);
};

} // namespace lumora
