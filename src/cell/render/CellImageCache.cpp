#include "cell/render/CellImageCache.h"

#include <QBuffer>
#include <QCache>
#include <QCryptographicHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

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

// Parsed vector pictures, by the same identity as decoded ones. A renderer is used under the
// lock: QSvgRenderer is not meant for several threads at once.
QMutex &vectorMutex()
{
    static QMutex m;
    return m;
}

struct VectorEntry
{
    QByteArray data;
    std::shared_ptr<QSvgRenderer> renderer;
};

QCache<QByteArray, VectorEntry> &vectorCache()
{
    static QCache<QByteArray, VectorEntry> c(200);
    return c;
}

// The renderer of the bytes (null when they do not parse); call with vectorMutex() held.
QSvgRenderer *rendererOf(const QByteArray &data)
{
    const QByteArray key = keyOf(data);
    if (VectorEntry *e = vectorCache().object(key); e && e->data.size() == data.size()
        && e->data.constData() == data.constData())
        return e->renderer.get();
    auto renderer = std::make_shared<QSvgRenderer>(data);
    const QSize size = renderer->defaultSize();
    if (!renderer->isValid() || size.isEmpty() || size.width() > kMaxSide
        || size.height() > kMaxSide)
        renderer.reset();
    vectorCache().insert(key, new VectorEntry{data, renderer});
    return renderer.get();
}

QImage decode(const QByteArray &data)
{
    if (CellImageCache::isVector(data)) {
        QMutexLocker lock(&vectorMutex());
        QSvgRenderer *renderer = rendererOf(data);
        if (!renderer)
            return {};
        QImage image(renderer->defaultSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer->render(&painter);
        return image;
    }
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
    {
        QMutexLocker lock(&cacheMutex());
        cache().clear();
    }
    QMutexLocker lock(&vectorMutex());
    vectorCache().clear();
}

bool CellImageCache::isVector(const QByteArray &data)
{
    const QByteArrayView head = QByteArrayView(data).first(qMin<qsizetype>(data.size(), 4096));
    const QByteArrayView start = head.trimmed();
    return (start.startsWith("<?xml") || start.startsWith("<svg")
            || start.startsWith("\xEF\xBB\xBF"))
        && head.contains("<svg");
}

QSize CellImageCache::vectorSize(const QByteArray &data)
{
    QMutexLocker lock(&vectorMutex());
    QSvgRenderer *renderer = rendererOf(data);
    return renderer ? renderer->defaultSize() : QSize();
}

bool CellImageCache::paintVector(QPainter *painter, const QRectF &target, const QByteArray &data)
{
    QMutexLocker lock(&vectorMutex());
    QSvgRenderer *renderer = rendererOf(data);
    if (!renderer || !painter)
        return false;
    renderer->render(painter, target);
    return true;
}

} // namespace lumora::cell
