#include "cell/render/CellImageCache.h"

#include <QBuffer>
#include <QCache>
#include <QCryptographicHash>
#include <QImageReader>
#include <QMutex>

namespace lumora::cell {

namespace {

constexpr int kMaxSide = 16384;
constexpr qint64 kMaxPixels = 64ll * 1024 * 1024;
constexpr int kBudgetKb = 256 * 1024;  // decoded images kept, in kilobytes

struct Entry
{
    QByteArray data;  // kept so that the key can be checked against the real bytes
    QImage image;
};

QMutex &cacheMutex()
{
    static QMutex m;
    return m;
}

QCache<QByteArray, Entry> &cache()
{
    static QCache<QByteArray, Entry> c(kBudgetKb);
    return c;
}

// Identity of the bytes: their length, the address of their shared storage and a digest of
// their head. Two documents holding the same file share nothing but still decode alike.
QByteArray keyOf(const QByteArray &data)
{
    QByteArray key = QByteArray::number(data.size()) + '/'
        + QByteArray::number(quintptr(data.constData()), 16) + '/';
    key += QCryptographicHash::hash(QByteArrayView(data).first(qMin<qsizetype>(data.size(), 4096)),
                                    QCryptographicHash::Md5);
    return key;
}

QImage decode(const QByteArray &data)
{
    QByteArray copy = data;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid()
        && (size.width() > kMaxSide || size.height() > kMaxSide
            || qint64(size.width()) * size.height() > kMaxPixels))
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

} // namespace

QImage CellImageCache::image(const QByteArray &data)
{
    if (data.isEmpty())
        return {};
    const QByteArray key = keyOf(data);
    {
        QMutexLocker lock(&cacheMutex());
        if (Entry *e = cache().object(key); e && e->data.size() == data.size()
            && e->data.constData() == data.constData())
            return e->image;
    }
    QImage image = decode(data);
    QMutexLocker lock(&cacheMutex());
    const int cost = qMax(1, int(image.sizeInBytes() / 1024));
    cache().insert(key, new Entry{data, image}, qMin(cost, kBudgetKb));
    return image;
}

void CellImageCache::clear()
{
    QMutexLocker lock(&cacheMutex());
    cache().clear();
}

} // namespace lumora::cell
