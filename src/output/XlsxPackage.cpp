/*
 * Reads single members of a zip package by hand, with limits set by the caller. The constructor
 * opens the file and loads the central directory once. Every other method walks that copy entry by
 * entry, stepping over each entry's fixed 46 bytes plus its name, extra and comment lengths.
 * stream finds a member by exact name, jumps to its local header, and either copies stored bytes
 * or inflates deflated ones into a sink. member gathers those pieces into one array.
 */
#include "output/XlsxPackage.h"

#include <zlib.h>

namespace lumora {

namespace {

constexpr qint64 kPiece = 256 * 1024;

// Fields are little-endian, as zip stores them. An offset past the buffer yields 0, so a truncated
// directory or header ends the caller's checks instead of reading beyond the data.
quint32 u32(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 4 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 u16(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

// The package's central directory, or empty.
QByteArray centralDirectory(QFile &file)
{
    const qint64 size = file.size();
    // The end-of-directory record is 22 bytes followed by a comment of at most 65535 bytes, so it
    // must lie within this tail. A file smaller than that is read whole from offset 0.
    const qint64 tailSize = qMin<qint64>(size, 65536 + 22);
    if (!file.seek(size - tailSize))
        return {};
    const QByteArray tail = file.read(tailSize);
    const qsizetype eocd = tail.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0)
        return {};
    const quint32 dirSize = u32(tail, eocd + 12), dirOffset = u32(tail, eocd + 16);
    // Offset 12 of the record holds the directory's size and offset 16 its position. A directory
    // over 64 MB, or one reaching past the end of the file, counts as no directory.
    if (dirSize > 64u * 1024 * 1024 || qint64(dirOffset) + dirSize > size || !file.seek(dirOffset))
        return {};
    return file.read(dirSize);
}

} // namespace

XlsxPackage::XlsxPackage(const QString &file) : mFile(file)
{
    if (mFile.open(QIODevice::ReadOnly))
        mDirectory = centralDirectory(mFile);
}

qint64 XlsxPackage::unpackedSize() const
{
    if (mDirectory.isEmpty())
        return -1;
    qint64 total = 0;
    // Stops at the first entry without the directory signature, so a damaged tail yields the sum
    // of the entries before it rather than failing.
    for (qsizetype at = 0; at + 46 <= mDirectory.size();) {
        if (u32(mDirectory, at) != 0x02014b50)
            break;
        total += u32(mDirectory, at + 24);
        at += 46 + u16(mDirectory, at + 28) + u16(mDirectory, at + 30) + u16(mDirectory, at + 32);
    }
    return total;
}

qint64 XlsxPackage::largestPackedSize() const
{
    if (mDirectory.isEmpty())
        return -1;
    qint64 largest = 0;
    for (qsizetype at = 0; at + 46 <= mDirectory.size();) {
        if (u32(mDirectory, at) != 0x02014b50)
            break;
        largest = qMax<qint64>(largest, u32(mDirectory, at + 20));
        at += 46 + u16(mDirectory, at + 28) + u16(mDirectory, at + 30) + u16(mDirectory, at + 32);
    }
    return largest;
}

QByteArray XlsxPackage::member(const QByteArray &name, qint64 maxBytes)
{
    QByteArray out;
    const bool ok = stream(name, maxBytes, [&out](const QByteArray &piece) {
        out += piece;
        return true;
    });
    return ok ? out : QByteArray();
}

bool XlsxPackage::stream(const QByteArray &wanted, qint64 maxBytes,
                         const std::function<bool(const QByteArray &)> &sink)
{
    const QByteArray &dir = mDirectory;
    for (qsizetype at = 0; at + 46 <= dir.size();) {
        if (u32(dir, at) != 0x02014b50)
            return false;
        const quint16 method = u16(dir, at + 10);
        const quint32 packed = u32(dir, at + 20), unpacked = u32(dir, at + 24);
        const quint16 nameLen = u16(dir, at + 28), extraLen = u16(dir, at + 30),
                      commentLen = u16(dir, at + 32);
        const quint32 local = u32(dir, at + 42);
        const QByteArray name = dir.mid(at + 46, nameLen);
        at += 46 + nameLen + extraLen + commentLen;
        if (name != wanted)
            continue;
        // The stated sizes are checked before any reading. For a stored member the packed size is
        // exactly what gets copied, so it is checked against the limit too.
        if (qint64(unpacked) > maxBytes || (method == 0 && qint64(packed) > maxBytes)
            || !mFile.seek(local))
            return false;
        const QByteArray header = mFile.read(30);
        if (u32(header, 0) != 0x04034b50)
            return false;
        // The local header carries its own name and extra lengths at offsets 26 and 28, which may
        // differ from the directory's. The data therefore begins after those lengths.
        if (!mFile.seek(qint64(local) + 30 + u16(header, 26) + u16(header, 28)))
            return false;
        if (method == 0) {
            for (qint64 left = packed; left > 0;) {
                const QByteArray piece = mFile.read(qMin(left, kPiece));
                if (piece.isEmpty())
                    return false;
                left -= piece.size();
                if (!sink(piece))
                    return true;
            }
            return true;
        }
        if (method != 8)
            return false;
        z_stream z{};
        // Negative window bits select raw deflate, since zip members carry no zlib header.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return false;
        QByteArray out(qsizetype(kPiece), Qt::Uninitialized);
        qint64 left = packed, produced = 0;
        int rc = Z_OK;
        QByteArray in;   // kept while the inflater may still point into it
        while (rc != Z_STREAM_END) {
            if (z.avail_in == 0 && left > 0) {
                in = mFile.read(qMin(left, kPiece));
                if (in.isEmpty())
                    break;
                left -= in.size();
                z.next_in = reinterpret_cast<Bytef *>(in.data());
                z.avail_in = uInt(in.size());
            }
            bool more = true;
            do {
                z.next_out = reinterpret_cast<Bytef *>(out.data());
                z.avail_out = uInt(out.size());
                rc = inflate(&z, Z_NO_FLUSH);
                // Z_BUF_ERROR only means no progress was possible with the current buffers. It is
                // tolerated so that more input can be fetched.
                if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                    inflateEnd(&z);
                    return false;
                }
                const qsizetype got = out.size() - qsizetype(z.avail_out);
                produced += got;
                // The count actually produced enforces the limit, not the stated size. A member
                // that claims a small size but inflates further is still cut off.
                if (produced > maxBytes) {
                    inflateEnd(&z);
                    return false;
                }
                if (got > 0 && !sink(out.left(got))) {
                    inflateEnd(&z);
                    return true;
                }
                // A full output buffer may mean more output is pending from the same input, so
                // inflate runs again before more input is read.
                more = z.avail_out == 0 && rc != Z_STREAM_END;
            } while (more);
            if (rc == Z_BUF_ERROR && z.avail_in == 0 && left == 0)
                break;   // the input ended before the stream did
        }
        inflateEnd(&z);
        return rc == Z_STREAM_END;
    }
    return false;
}

} // namespace lumora
