#include "output/XlsxAlignment.h"

#include <QFile>
#include <QXmlStreamReader>

#include <zlib.h>

namespace lumora {

namespace {

constexpr qint64 kMaxStyles = 16 * 1024 * 1024;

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
    const qint64 tailSize = qMin<qint64>(size, 65536 + 22);
    if (!file.seek(size - tailSize))
        return {};
    const QByteArray tail = file.read(tailSize);
    const qsizetype eocd = tail.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0)
        return {};
    const quint32 dirSize = u32(tail, eocd + 12), dirOffset = u32(tail, eocd + 16);
    if (dirSize > 64u * 1024 * 1024 || qint64(dirOffset) + dirSize > size || !file.seek(dirOffset))
        return {};
    return file.read(dirSize);
}

// The bytes of one member of a zip package, or empty.
QByteArray member(QFile &file, const QByteArray &wanted)
{
    const QByteArray dir = centralDirectory(file);
    for (qsizetype at = 0; at + 46 <= dir.size();) {
        if (u32(dir, at) != 0x02014b50)
            return {};
        const quint16 method = u16(dir, at + 10);
        const quint32 packed = u32(dir, at + 20), unpacked = u32(dir, at + 24);
        const quint16 nameLen = u16(dir, at + 28), extraLen = u16(dir, at + 30),
                      commentLen = u16(dir, at + 32);
        const quint32 local = u32(dir, at + 42);
        const QByteArray name = dir.mid(at + 46, nameLen);
        at += 46 + nameLen + extraLen + commentLen;
        if (name != wanted)
            continue;
        if (unpacked > kMaxStyles || packed > kMaxStyles || !file.seek(local))
            return {};
        const QByteArray header = file.read(30);
        if (u32(header, 0) != 0x04034b50)
            return {};
        if (!file.seek(qint64(local) + 30 + u16(header, 26) + u16(header, 28)))
            return {};
        const QByteArray data = file.read(packed);
        if (method == 0)
            return data;
        if (method != 8)
            return {};
        QByteArray out(qsizetype(unpacked), Qt::Uninitialized);
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return {};
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        z.avail_in = uInt(data.size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        const int rc = inflate(&z, Z_FINISH);
        const qsizetype produced = qsizetype(z.total_out);
        inflateEnd(&z);
        if (rc != Z_STREAM_END)
            return {};
        out.truncate(produced);
        return out;
    }
    return {};
}

} // namespace

QHash<int, XlsxAlignment::Entry> XlsxAlignment::parseStyles(const QByteArray &xml)
{
    QHash<int, Entry> entries;
    QXmlStreamReader r(xml);
    bool inCellXfs = false;
    int index = -1;
    while (!r.atEnd() && !r.hasError()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto name = r.name();
            if (name == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && name == QLatin1String("xf")) {
                ++index;
            } else if (inCellXfs && index >= 0 && name == QLatin1String("alignment")) {
                Entry e;
                const auto wrap = r.attributes().value(QLatin1String("wrapText"));
                e.wrap = wrap == QLatin1String("1") || wrap == QLatin1String("true");
                const int rotation = r.attributes().value(QLatin1String("textRotation")).toInt();
                if (rotation == 255)
                    e.orientation = 2;
                else if (rotation >= 45 && rotation <= 90)
                    e.orientation = 3;
                else if (rotation >= 135 && rotation <= 180)
                    e.orientation = 4;
                if (e.wrap || e.orientation != 1)
                    entries.insert(index, e);
            }
        } else if (r.isEndElement() && r.name() == QLatin1String("cellXfs")) {
            break;
        }
    }
    return entries;
}

qint64 XlsxAlignment::unpackedSize(const QString &xlsxFile)
{
    QFile file(xlsxFile);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray dir = centralDirectory(file);
    if (dir.isEmpty())
        return -1;
    qint64 total = 0;
    for (qsizetype at = 0; at + 46 <= dir.size();) {
        if (u32(dir, at) != 0x02014b50)
            break;
        total += u32(dir, at + 24);
        at += 46 + u16(dir, at + 28) + u16(dir, at + 30) + u16(dir, at + 32);
    }
    return total;
}

QHash<int, XlsxAlignment::Entry> XlsxAlignment::read(const QString &xlsxFile)
{
    QFile file(xlsxFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseStyles(member(file, QByteArrayLiteral("xl/styles.xml")));
}

} // namespace lumora
