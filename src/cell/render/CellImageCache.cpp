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
// Everything the caches hold, in kilobytes: decoded images, and vector pictures.
constexpr int kBudgetKb = 96 * 1024;
constexpr int kVectorBudgetKb = 16 * 1024;

struct Entry
{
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

// The cost of holding `bytes` bytes, in the caches' kilobytes (at least one: an entry is never
// free).
int costOf(qint64 bytes)
{
    return int(qMin<qint64>(qMax<qint64>(1, (bytes + 1023) / 1024), kBudgetKb));
}

// The key of a picture: a digest of all its bytes, with their length. Pictures with the same
// bytes decode alike, wherever they come from.
QByteArray keyOf(const QByteArray &data)
{
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    hash.addData(data);
    return QByteArray::number(data.size()) + '/' + hash.result();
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
    std::shared_ptr<QSvgRenderer> renderer;
};

// Counted by the bytes the renderer was parsed from: its tree is of that order.
QCache<QByteArray, VectorEntry> &vectorCache()
{
    static QCache<QByteArray, VectorEntry> c(kVectorBudgetKb);
    return c;
}

// The renderer of the bytes (null when they do not parse); call with vectorMutex() held.
QSvgRenderer *rendererOf(const QByteArray &data)
{
    const QByteArray key = keyOf(data);
    if (VectorEntry *e = vectorCache().object(key))
        return e->renderer.get();
    auto renderer = std::make_shared<QSvgRenderer>(data);
    const QSize size = renderer->defaultSize();
    if (!renderer->isValid() || size.isEmpty() || size.width() > kMaxSide
        || size.height() > kMaxSide)
        renderer.reset();
    QSvgRenderer *result = renderer.get();
    vectorCache().insert(key, new VectorEntry{renderer}, qMin(costOf(data.size()), kVectorBudgetKb));
    return result;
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
        if (Entry *e = cache().object(key))
            return e->image;
    }
    QImage image = decode(data);
    QMutexLocker lock(&cacheMutex());
    // The key is held too; an image bigger than the whole budget is given back, not kept.
    cache().insert(key, new Entry{image}, costOf(image.sizeInBytes() + key.size()));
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

qint64 CellImageCache::heldBytes()
{
    qint64 held = 0;
    {
        QMutexLocker lock(&cacheMutex());
        held += qint64(cache().totalCost()) * 1024;
    }
    QMutexLocker lock(&vectorMutex());
    return held + qint64(vectorCache().totalCost()) * 1024;
}

qint64 CellImageCache::budgetBytes()
{
    return qint64(kBudgetKb + kVectorBudgetKb) * 1024;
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
