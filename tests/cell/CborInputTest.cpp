// The document reader's CBOR input: every encoding the format allows reads to the same values,
// and malformed or out-of-bounds bytes fail without reading past the buffer.
#include "cell/format/CborInput.h"
#include "cell/model/Limits.h"

#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborValue>

#include <functional>

using namespace lumora::cell;

namespace {

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

// Reads [int, text, bytes, number, bool, null] and says what it found, or why it failed.
QString readRecord(const QByteArray &data)
{
    CborInput in(data);
    qint64 n = 0;
    qint64 i = 0;
    QString text;
    QByteArray bytes;
    double d = 0;
    bool b = false;
    if (!in.enterArray(n) || !in.readInt(i) || !in.readText(text, 100) || !in.readBytes(bytes, 100)
        || !in.readDouble(d) || !in.readBool(b) || !in.isNull() || in.hasNext() || !in.leave()
        || !in.atEnd())
        return QStringLiteral("failed: ") + in.error();
    return QStringLiteral("%1|%2|%3|%4|%5").arg(i).arg(text, QString::fromLatin1(bytes.toHex())).arg(d).arg(b);
}

} // namespace

// The same record in every encoding a writer may choose: shortest and long integer heads,
// indefinite arrays and chunked strings, numbers as half, single or double floats.
TEST(CborInput, EveryEncodingOfARecordReadsTheSame)
{
    const QString expected = QStringLiteral("-500|表a|0102|1.5|1");
    const std::vector<std::pair<const char *, QByteArray>> cases = {
        {"shortest", hex("86" "3901f3" "64e8a1a861" "420102" "f93e00" "f5" "f6")},
        {"double", hex("86" "3901f3" "64e8a1a861" "420102" "fb3ff8000000000000" "f5" "f6")},
        {"single", hex("86" "3901f3" "64e8a1a861" "420102" "fa3fc00000" "f5" "f6")},
        {"long heads", hex("98" "06" "3b00000000000001f3" "7a00000004e8a1a861" "5900020102"
                           "fb3ff8000000000000" "f5" "f6")},
        {"indefinite array", hex("9f" "3901f3" "64e8a1a861" "420102" "f93e00" "f5" "f6" "ff")},
        {"chunked text and bytes", hex("86" "3901f3" "7f" "63e8a1a8" "6161" "ff" "5f" "4101" "4102" "ff"
                                       "f93e00" "f5" "f6")},
    };
    for (const auto &[name, data] : cases)
        EXPECT_EQ(readRecord(data), expected) << name;
    // Qt's own writer agrees.
    const QByteArray qt = QCborValue(QCborArray{-500, QStringLiteral("表a"), QByteArray("\x01\x02", 2), 1.5,
                                                true, QCborValue(nullptr)})
                              .toCbor();
    EXPECT_EQ(readRecord(qt), expected);
}

// Damage at the level of the encoding: each is refused, with no read outside the buffer.
TEST(CborInput, MalformedBytesAreRefused)
{
    const std::vector<std::pair<const char *, QByteArray>> cases = {
        {"cut in a head", hex("86" "3901")},
        {"cut in a text", hex("86" "3901f3" "64e8a1")},
        {"text length past the end", hex("86" "3901f3" "7affffffff" "00")},
        {"reserved head", hex("86" "1c")},
        {"indefinite integer", hex("86" "1f")},
        {"break instead of a value", hex("86" "ff")},
        {"overlong UTF-8", hex("86" "3901f3" "62c0af" "420102" "f93e00" "f5" "f6")},
        {"surrogate in UTF-8", hex("86" "3901f3" "63eda080" "420102" "f93e00" "f5" "f6")},
        {"UTF-8 beyond U+10FFFF", hex("86" "3901f3" "64f4908080" "420102" "f93e00" "f5" "f6")},
        {"UTF-8 cut short", hex("86" "3901f3" "62e8a1" "420102" "f93e00" "f5" "f6")},
        {"chunk of another kind", hex("86" "3901f3" "7f" "4161" "ff" "420102" "f93e00" "f5" "f6")},
        {"nested indefinite chunk", hex("86" "3901f3" "7f" "7f" "6161" "ff" "ff" "420102" "f93e00" "f5" "f6")},
        {"indefinite text never ended", hex("86" "3901f3" "7f" "6161")},
        {"indefinite array never ended", hex("9f" "3901f3")},
        {"integer below the range", hex("86" "3b7fffffffffffffff")},
        {"integer above the range", hex("86" "1b8000000000000000")},
        {"bytes where text is wanted", hex("86" "3901f3" "420102")},
        {"too few elements", hex("87" "3901f3" "64e8a1a861" "420102" "f93e00" "f5" "f6")},
        {"trailing byte", hex("86" "3901f3" "64e8a1a861" "420102" "f93e00" "f5" "f6" "00")},
    };
    for (const auto &[name, data] : cases) {
        // A copy of exactly that size, so a read past its end would be seen by a sanitizer.
        const QByteArray exact(data.constData(), data.size());
        EXPECT_TRUE(readRecord(exact).startsWith(QStringLiteral("failed"))) << name;
    }
}

// The bounds: a text of the most characters allowed reads, one more does not (in UTF-16
// units, as the model counts them); the same for bytes; containers nest to the limit and no
// deeper, also inside a value that is skipped.
TEST(CborInput, BoundsHoldAtTheirEdge)
{
    const auto text = [](const QString &s) { return QCborValue(s).toCbor(); };
    const auto readsText = [](const QByteArray &data, qsizetype max) {
        CborInput in(data);
        QString out;
        QByteArrayView key;
        CborInput keys(data);
        const bool read = in.readText(out, max) && in.atEnd();
        EXPECT_EQ(keys.readKey(key, max), read);
        return read;
    };
    const QString cjk = QString(10, QChar(0x8868));
    const QString astral = QString::fromUcs4(U"\U0001F600\U0001F600\U0001F600");
    EXPECT_TRUE(readsText(text(QStringLiteral("abcdefghij")), 10));
    EXPECT_FALSE(readsText(text(QStringLiteral("abcdefghijk")), 10));
    EXPECT_TRUE(readsText(text(cjk), 10));
    EXPECT_FALSE(readsText(text(cjk + QLatin1Char('a')), 10));
    EXPECT_TRUE(readsText(text(astral), 6));
    EXPECT_FALSE(readsText(text(astral), 5));

    const auto readsBytes = [](const QByteArray &data, qsizetype max) {
        CborInput in(data);
        QByteArray out;
        return in.readBytes(out, max) && in.atEnd() && out.size() <= max;
    };
    EXPECT_TRUE(readsBytes(QCborValue(QByteArray(64, 'x')).toCbor(), 64));
    EXPECT_FALSE(readsBytes(QCborValue(QByteArray(65, 'x')).toCbor(), 64));
    EXPECT_FALSE(readsBytes(hex("5f" "5820") + QByteArray(32, 'x') + hex("5821") + QByteArray(33, 'x') + hex("ff"), 64));

    const int limit = limits::kMaxNesting;
    const auto nested = [](int depth) { return QByteArray(depth, '\x81') + '\x00'; };
    const auto entersAll = [](const QByteArray &data, int depth) {
        CborInput in(data);
        qint64 n = 0;
        for (int i = 0; i < depth; ++i)
            if (!in.enterArray(n))
                return false;
        return true;
    };
    EXPECT_TRUE(entersAll(nested(limit), limit));
    EXPECT_FALSE(entersAll(nested(limit + 1), limit + 1));
    // Skipped from inside one array: the skipped value may nest to what is left of the limit.
    const auto skips = [](const QByteArray &inner) {
        CborInput in(QByteArray("\x81", 1) + inner);
        qint64 n = 0;
        return in.enterArray(n) && in.skip() && in.leave() && in.atEnd();
    };
    EXPECT_TRUE(skips(nested(limit - 1)));
    EXPECT_FALSE(skips(nested(limit)));
    // A count of billions with nothing behind it is refused at once.
    EXPECT_FALSE(skips(hex("9bffffffffffffffff")));
    EXPECT_FALSE(skips(hex("bb7fffffffffffffff" "00")));
}
