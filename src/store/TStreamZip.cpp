/*
 * Reads and writes the stored form of table documents: zlib data behind an eight-byte header of
 * marker and uncompressed length, with some bytes combined with a key byte. CompressStream
 * compresses, writes the header and scrambles. UnCompressStream recognises the marker with
 * markerText, checks the stated length against the caller's limit, unscrambles a copy by the
 * marker's scheme and inflates into a growing buffer that must end at exactly the stated length.
 * storedDocument wraps it for callers that also accept unmarked bytes, and applyWindows is its own
 * inverse, so it serves both directions.
 */
#include "store/TStreamZip.h"

#include <zlib.h>

#include <cstring>

namespace lumora {

namespace {

constexpr unsigned char kKey1 = TStreamZip::kKey1;
constexpr unsigned char kKey2 = TStreamZip::kKey2;
constexpr int kWindow = 11;
constexpr int kHeader = 8;

// The marker as compared: at most the first four bytes, cut at a zero byte and trimmed of bytes up
// to 0x20 at both ends. The written header "XUZ" 0x16 gives "XUZ", since 0x16 is a control byte;
// data shorter than four bytes gives what there is.
QByteArray markerText(const QByteArray &data)
{
    QByteArray m = data.left(4);
    const qsizetype zero = m.indexOf('\0');
    if (zero >= 0)
        m.truncate(zero);
    // Blanks and control characters around the marker do not count.
    qsizetype b = 0, e = m.size();
    while (b < e && static_cast<unsigned char>(m[b]) <= 0x20)
        ++b;
    while (e > b && static_cast<unsigned char>(m[e - 1]) <= 0x20)
        --e;
    return m.mid(b, e - b);
}

int zlibLevel(TStreamZip::Level level)
{
    switch (level) {
    case TStreamZip::Level::None: return 0;
    case TStreamZip::Level::Fastest: return 1;
    case TStreamZip::Level::Default: return Z_DEFAULT_COMPRESSION;
    case TStreamZip::Level::Max: return 9;
    }
    // Reached only for a value outside the enumeration.
    return Z_DEFAULT_COMPRESSION;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

// Each byte of a window is combined by XOR with kKey1, so applying this twice restores the data. A
// window exists only when the data is longer than the window's end. With 60 bytes only bytes 40 to
// 50 change; with 1500 bytes also 1000 to 1010; with 2000 bytes also the last 11, 1989 to 1999.
// The tail window starts at 1882 or later, so it never overlaps the others.
void TStreamZip::applyWindows(QByteArray &data)
{
    const qsizetype n = data.size();
    auto window = [&](qsizetype start) {
        for (qsizetype i = start; i < start + kWindow && i < n; ++i)
            data[i] = char(static_cast<unsigned char>(data[i]) ^ kKey1);
    };
    if (n > 50)
        window(40);
    if (n > 1010)
        window(1000);
    if (n > 1892)
        window(n - kWindow);
}

bool TStreamZip::hasMarker(const QByteArray &data)
{
    const QByteArray m = markerText(data);
    return m == "XUZ" || m == "XLP" || m == "XLZ" || m == "XUP";
}

QByteArray TStreamZip::CompressStream(const QByteArray &document, Level level)
{
    // compressBound is zlib's worst case for this input; compress2 replaces it with the size
    // actually written, which the truncate below keeps. A zlib failure returns an empty array.
    uLongf bound = compressBound(uLong(document.size()));
    QByteArray out(kHeader + qsizetype(bound), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef *>(out.data() + kHeader), &bound,
                             reinterpret_cast<const Bytef *>(document.constData()), uLong(document.size()),
                             zlibLevel(level));
    if (rc != Z_OK)
        return {};
    out.truncate(kHeader + qsizetype(bound));
    out[0] = 'X';
    out[1] = 'U';
    out[2] = 'Z';
    out[3] = char(0x16);
    // Little-endian: a 300-byte document gives 0x2C 0x01 0x00 0x00.
    const quint32 length = quint32(document.size());
    for (int i = 0; i < 4; ++i)
        out[4 + i] = char((length >> (8 * i)) & 0xFF);
    // Scrambled last, over the whole stream. The windows all start past the header, so marker and
    // length stay plain, as UnCompressStream expects for "XUZ".
    applyWindows(out);
    return out;
}

QString TStreamZip::sizeText(quint64 bytes)
{
    constexpr quint64 kMiB = 1024 * 1024;
    if (bytes >= kMiB)
        return QStringLiteral("%1 MB").arg(double(bytes) / double(kMiB), 0, 'f', bytes % kMiB ? 1 : 0);
    return QStringLiteral("%1 字节").arg(bytes);
}

bool TStreamZip::storedDocument(const QByteArray &stored, QByteArray *document, QString *error,
                                quint32 maxSize)
{
    switch (UnCompressStream(stored, document, error, maxSize)) {
    case Result::Ok:
        return true;
    // Unmarked bytes are taken as the document itself.
    case Result::NotCompressed:
        *document = stored;
        return true;
    case Result::Damaged:
        break;
    }
    return false;
}

TStreamZip::Result TStreamZip::UnCompressStream(const QByteArray &stored, QByteArray *document, QString *error,
                                                quint32 maxSize)
{
    // Cleared first, so every return but Ok leaves it empty.
    document->clear();
    const QByteArray marker = markerText(stored);
    if (marker != "XUZ" && marker != "XLP" && marker != "XLZ" && marker != "XUP")
        return Result::NotCompressed;
    if (stored.size() < kHeader) {
        setError(error, QStringLiteral("表格数据不完整"));
        return Result::Damaged;
    }
    // The stated length is looked at before anything is copied or inflated.
    const unsigned char lengthKey = marker == "XLP" ? kKey2 : 0;
    quint32 length = 0;
    for (int i = 0; i < 4; ++i)
        length |= quint32(static_cast<unsigned char>(stored[4 + i]) ^ lengthKey) << (8 * i);
    if (length > maxSize) {
        setError(error, QStringLiteral("表格数据过大: 记录的长度 %1 字节, 超过一个文档的上限 %2")
                            .arg(length)
                            .arg(sizeText(maxSize)));
        return Result::Damaged;
    }
    // The caller's bytes stay untouched; all unscrambling happens on this copy.
    QByteArray data = stored;
    if (marker == "XUZ") {
        applyWindows(data);
    } else if (marker == "XLP") {
        for (qsizetype i = 4; i < data.size(); ++i)
            data[i] = char(static_cast<unsigned char>(data[i]) ^ kKey2);
    }

    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK) {
        setError(error, QStringLiteral("表格数据解压失败"));
        return Result::Damaged;
    }
    zs.next_in = reinterpret_cast<Bytef *>(data.data() + kHeader);
    zs.avail_in = uInt(data.size() - kHeader);
    // The output starts near what the data can plausibly give and doubles as it fills, never
    // past the stated length: a stream that claims a large document but holds little costs
    // little.
    const qsizetype compressed = data.size() - kHeader;
    // The compressed size is capped at 16 MiB before it is multiplied. With 1,000 compressed bytes
    // claiming 1 MiB, the buffer starts at max(64 KiB, 16,000) = 64 KiB and doubles to 128, 256
    // and 512 KiB, then 1 MiB. A claimed 10 KiB starts at 10 KiB, and a claimed 0 starts empty and
    // goes straight to the probe.
    const qsizetype start = qMax<qsizetype>(64 * 1024, qMin<qsizetype>(compressed, qsizetype(1) << 24) * 16);
    QByteArray out(qMin<qsizetype>(qsizetype(length), start), Qt::Uninitialized);
    int rc = Z_OK;
    bool longer = false;
    while (true) {
        const qsizetype produced = qsizetype(zs.total_out);
        // Set again on every pass from total_out, because a resize may move the buffer.
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + produced);
        zs.avail_out = uInt(out.size() - produced);
        rc = inflate(&zs, Z_NO_FLUSH);
        // Z_BUF_ERROR only says that no progress was possible, and the checks below judge it; any
        // other error ends the loop as damage.
        if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR))
            break;
        if (zs.avail_out != 0)
            break; // the input ran out before the stream's end: cut short
        if (out.size() < qsizetype(length)) {
            out.resize(qMin<qsizetype>(qsizetype(length), out.size() * 2));
            continue;
        }
        // Full at the stated length: the stream must end here, not give more.
        unsigned char probe = 0;
        zs.next_out = &probe;
        zs.avail_out = 1;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_STREAM_END || zs.avail_out == 0) {
            longer = zs.avail_out == 0;
            rc = Z_DATA_ERROR;
        }
        break;
    }
    const uLong produced = zs.total_out;
    inflateEnd(&zs);
    // The produced count is checked too: a stream that ends below the stated length is damaged as
    // well.
    if (rc != Z_STREAM_END || produced != length) {
        if (longer)
            setError(error, QStringLiteral("表格数据已损坏: 解压得到的数据多于记录的长度 %1 字节").arg(length));
        else if (rc == Z_STREAM_END)
            setError(error, QStringLiteral("表格数据已损坏: 解压得到 %1 字节, 应为 %2 字节").arg(produced).arg(length));
        else
            setError(error, QStringLiteral("表格数据已损坏或不完整"));
        return Result::Damaged;
    }
    out.truncate(qsizetype(produced));
    *document = std::move(out);
    return Result::Ok;
}

} // namespace lumora
