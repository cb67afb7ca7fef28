#include "store/TStreamZip.h"
#include "DbFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace lumora;

namespace {

QByteArray tableLike(int size)
{
    QByteArray out;
    while (out.size() < size)
        out += QByteArray("单元格 cell note 允许偏差 ").repeated(1) + QByteArray::number(out.size());
    out.truncate(size);
    return out;
}

} // namespace

TEST(TStreamZip, RoundTripsAnyBuffer)
{
    for (int size : {0, 1, 50, 51, 1010, 1011, 1892, 1893, 100000}) {
        const QByteArray doc = size == 100000 ? test::pseudoRandomBytes(size) : tableLike(size);
        const QByteArray stored = TStreamZip::CompressStream(doc);
        ASSERT_TRUE(TStreamZip::hasMarker(stored)) << size;
        QByteArray back;
        QString error;
        ASSERT_EQ(TStreamZip::UnCompressStream(stored, &back, &error), TStreamZip::Result::Ok)
            << size << " " << error.toStdString();
        EXPECT_EQ(back, doc) << size;
    }
}

TEST(TStreamZip, ScramblesOnlyTheWindows)
{
    // A short stream (≤ 50 bytes) is not scrambled: the zlib header sits in the clear at 8.
    const QByteArray shortStored = TStreamZip::CompressStream(QByteArray("ab"));
    ASSERT_LE(shortStored.size(), 50);
    // One of exactly 51 bytes has bytes 40 … 50 scrambled, and only those.
    bool found51 = false;
    for (int size = 1; size < 200 && !found51; ++size) {
        const QByteArray doc = test::pseudoRandomBytes(size, 99);
        const QByteArray stored = TStreamZip::CompressStream(doc, TStreamZip::Level::None);
        if (stored.size() != 51)
            continue;
        QByteArray plain("XUZ\x16", 4);
        for (int i = 0; i < 4; ++i)
            plain += char((quint32(size) >> (8 * i)) & 0xFF);
        plain += qCompress(doc, 0).mid(4);
        ASSERT_EQ(plain.size(), 51);
        for (int i = 0; i < 51; ++i)
            EXPECT_EQ(static_cast<unsigned char>(stored[i]) ^ static_cast<unsigned char>(plain[i]),
                      i >= 40 ? TStreamZip::kKey1 : 0) << i;
        found51 = true;
    }
    EXPECT_TRUE(found51);
    EXPECT_EQ(static_cast<unsigned char>(shortStored[8]), 0x78); // zlib header
    EXPECT_EQ(shortStored.left(4), QByteArray("XUZ\x16", 4));
    EXPECT_EQ(static_cast<unsigned char>(shortStored[4]), 2u);  // length, little-endian

    // A long one has its windows scrambled: uncompressing the stream as if it were "XLZ"
    // (no scrambling) must fail once a window covers zlib data.
    QByteArray stored = TStreamZip::CompressStream(test::pseudoRandomBytes(3000));
    ASSERT_GT(stored.size(), 1892);
    QByteArray asPlain = stored;
    asPlain[1] = 'L';
    QByteArray out;
    EXPECT_EQ(TStreamZip::UnCompressStream(asPlain, &out), TStreamZip::Result::Damaged);
}

TEST(TStreamZip, AcceptsTheOtherMarkers)
{
    const QByteArray doc = tableLike(4000);
    // An unscrambled stream, built by hand: marker, length, zlib data.
    QByteArray xlz("XLZ\0", 4);
    const quint32 n = quint32(doc.size());
    for (int i = 0; i < 4; ++i)
        xlz += char((n >> (8 * i)) & 0xFF);
    xlz += qCompress(doc).mid(4); // qCompress: 4-byte length then a zlib stream
    QByteArray out;
    ASSERT_EQ(TStreamZip::UnCompressStream(xlz, &out), TStreamZip::Result::Ok);
    EXPECT_EQ(out, doc);
    // "XLP": every byte from offset 4 on is combined with the second key byte.
    QByteArray xlp = xlz;
    xlp[2] = 'P';
    for (qsizetype i = 4; i < xlp.size(); ++i)
        xlp[i] = char(static_cast<unsigned char>(xlp[i]) ^ TStreamZip::kKey2);
    ASSERT_EQ(TStreamZip::UnCompressStream(xlp, &out), TStreamZip::Result::Ok);
    EXPECT_EQ(out, doc);
    QByteArray xup = xlz;
    xup.replace(0, 4, QByteArray(" XUP"));
    ASSERT_EQ(TStreamZip::UnCompressStream(xup, &out), TStreamZip::Result::Ok);
    EXPECT_EQ(out, doc);
}

TEST(TStreamZip, ForeignAndDamagedStreamsAreRefusedWithoutTouchingTheInput)
{
    const QByteArray doc = tableLike(20000);
    const QByteArray good = TStreamZip::CompressStream(doc);

    QByteArray out("junk");
    const QByteArray cll("\x01\x02CLL file", 10);
    EXPECT_EQ(TStreamZip::UnCompressStream(cll, &out), TStreamZip::Result::NotCompressed);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(TStreamZip::UnCompressStream(QByteArray(), &out), TStreamZip::Result::NotCompressed);

    struct Case {
        const char *name;
        QByteArray data;
    };
    QByteArray huge = good;
    huge[7] = char(0x7F); // claims about 2 GB
    // States a shorter length than the data gives.
    QByteArray plainShort("XLZ\0", 4);
    const quint32 less = quint32(doc.size() - 10);
    for (int i = 0; i < 4; ++i)
        plainShort += char((less >> (8 * i)) & 0xFF);
    plainShort += qCompress(doc).mid(4);
    QByteArray bitFlip = good;
    bitFlip[good.size() / 2] = char(bitFlip[good.size() / 2] ^ 0x40);
    const Case cases[] = {
        {"truncated", good.left(good.size() / 2)},
        {"header only", good.left(6)},
        {"huge length", huge},
        {"too long data", plainShort},
        {"bit flip", bitFlip},
        {"marker then random", QByteArray("XUZ\x16", 4) + test::pseudoRandomBytes(5000)},
    };
    for (const Case &c : cases) {
        const QByteArray before = c.data;
        QString error;
        EXPECT_EQ(TStreamZip::UnCompressStream(c.data, &out, &error), TStreamZip::Result::Damaged) << c.name;
        EXPECT_TRUE(out.isEmpty()) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_EQ(c.data, before) << c.name;
    }
}

// A table document holds at most kMaxDocumentSize once inflated: a stream stating more is
// refused before it is inflated, one giving more than it states is refused when it gets there,
// and the larger limit for embedded files is the caller's choice.
TEST(TStreamZip, BoundsTheInflatedSize)
{
    constexpr quint32 kLimit = TStreamZip::kMaxDocumentSize;
    QByteArray xlpOver = test::inflateBomb(kLimit + 1, 1024);
    xlpOver[2] = 'P';
    for (qsizetype i = 4; i < xlpOver.size(); ++i)
        xlpOver[i] = char(static_cast<unsigned char>(xlpOver[i]) ^ TStreamZip::kKey2);
    struct Case {
        const char *name;
        QByteArray stream;
        quint32 maxSize;
        qint64 expectedSize; // -1: refused
        const char *reason;
    };
    const Case cases[] = {
        {"exactly the limit", test::inflateBomb(kLimit, kLimit), kLimit, kLimit, nullptr},
        {"states one byte more", test::inflateBomb(kLimit + 1, kLimit + 1), kLimit, -1, "超过一个文档的上限 64 MB"},
        {"states 512 MiB", test::inflateBomb(512u << 20, 4096), kLimit, -1, "超过一个文档的上限 64 MB"},
        {"scrambled length over the limit", xlpOver, kLimit, -1, "超过一个文档的上限 64 MB"},
        {"states 4 KB, gives 80 MiB", test::inflateBomb(4096, 80LL << 20), kLimit, -1, "多于记录的长度 4096 字节"},
        {"states the limit, gives more", test::inflateBomb(kLimit, kLimit + 100), kLimit, -1, "多于记录的长度"},
        {"embedded file over the table limit", test::inflateBomb(kLimit + 1, kLimit + 1),
         TStreamZip::kMaxEmbeddedSize, qint64(kLimit) + 1, nullptr},
        {"states little, gives nothing", test::inflateBomb(60u << 20, 0), kLimit, -1, "应为"},
    };
    for (const Case &c : cases) {
        QByteArray out("previous");
        QString error;
        const bool ok = TStreamZip::storedDocument(c.stream, &out, &error, c.maxSize);
        if (c.expectedSize < 0) {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_TRUE(out.isEmpty()) << c.name;
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.name << ": " << error.toStdString();
        } else {
            EXPECT_TRUE(ok) << c.name << ": " << error.toStdString();
            EXPECT_EQ(out.size(), c.expectedSize) << c.name;
            EXPECT_EQ(out.count('\0'), c.expectedSize) << c.name;
        }
    }
}
