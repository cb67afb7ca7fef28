// The decoded-picture cache: one entry per picture content, every byte counted, a bounded total.
#include "cell/render/CellImageCache.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

using namespace lumora::cell;

namespace {

QByteArray png(int side, QRgb colour)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    image.setPixel(0, 0, qRgba(1, 2, 3, 4)); // not one flat colour throughout
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

} // namespace

TEST(CellImageCache, APictureIsHeldOnceWhereverItsBytesComeFrom)
{
    CellImageCache::clear();
    EXPECT_EQ(CellImageCache::heldBytes(), 0);
    const QByteArray seal = png(300, qRgb(200, 0, 0));
    const QImage first = CellImageCache::image(seal);
    ASSERT_FALSE(first.isNull());
    const qint64 held = CellImageCache::heldBytes();
    EXPECT_GE(held, first.sizeInBytes());
    // The same picture read again from another table: other storage, same bytes.
    for (int table = 0; table < 50; ++table) {
        const QByteArray again(seal.constData(), seal.size());
        EXPECT_EQ(CellImageCache::image(again), first);
    }
    EXPECT_EQ(CellImageCache::heldBytes(), held);
    // Another picture is another entry; a broken one is remembered at a small cost.
    EXPECT_FALSE(CellImageCache::image(png(300, qRgb(0, 0, 200))).isNull());
    EXPECT_TRUE(CellImageCache::image(QByteArray("\x89PNG broken", 11)).isNull());
    EXPECT_GT(CellImageCache::heldBytes(), held);
    CellImageCache::clear();
    EXPECT_EQ(CellImageCache::heldBytes(), 0);
}

TEST(CellImageCache, ManyPicturesStayWithinTheBudget)
{
    CellImageCache::clear();
    // 1024 × 1024 pixels: 4 MB each once decoded, many times the budget in all.
    const int count = int(CellImageCache::budgetBytes() / (4 << 20)) + 10;
    for (int i = 0; i < count; ++i) {
        ASSERT_FALSE(CellImageCache::image(png(1024, qRgb(i, 255 - i, 7))).isNull()) << i;
        ASSERT_LE(CellImageCache::heldBytes(), CellImageCache::budgetBytes()) << i;
    }
    EXPECT_GT(CellImageCache::heldBytes(), CellImageCache::budgetBytes() / 2);
    CellImageCache::clear();
}
