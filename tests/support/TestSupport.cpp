/*
 * Helpers shared by the tests: a temporary folder that removes itself, with paths and writes
 * inside it; reading a whole file; building a compressed stream whose header states a size other
 * than what it inflates to; and listing the captions of a menu's visible items.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include <zlib.h>

namespace lumora::test {

TempDir::TempDir() : mDir(QDir::tempPath() + QStringLiteral("/lumora-test-XXXXXX")) {}

QByteArray inflateBomb(quint32 stated, qint64 real)
{
    z_stream zs{};
    deflateInit(&zs, 9);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out("XLZ\x16", 4);
    // The stated size follows the four marker bytes, low byte first: stated 0x01020304 is written
    // as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.append(char((stated >> (8 * i)) & 0xFF));
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    qint64 left = real;
    int flush = Z_NO_FLUSH;
    // Each pass feeds at most 1 MiB of zeros, and the last piece is deflated with Z_FINISH. So
    // real = 3 MiB takes three passes, and real = 0 takes one empty finishing pass.
    do {
        const qint64 piece = qMin<qint64>(left, zeros.size());
        left -= piece;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        zs.avail_in = uInt(piece);
        // This repeats while deflate fills the whole 64 KiB chunk, because more output may still
        // be waiting.
        do {
            zs.next_out = reinterpret_cast<Bytef *>(chunk.data());
            zs.avail_out = uInt(chunk.size());
            deflate(&zs, flush);
            out.append(chunk.constData(), chunk.size() - qsizetype(zs.avail_out));
        } while (zs.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&zs);
    return out;
}

QString TempDir::file(const QString &name) const
{
    return mDir.filePath(name);
}

QString TempDir::write(const QString &name, const QByteArray &content) const
{
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return path;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList visibleCaptions(const QMenu &menu)
{
    QStringList out;
    for (QAction *a : menu.actions()) {
        if (a->isVisible())
            out << a->text();
    }
    return out;
}

} // namespace lumora::test
