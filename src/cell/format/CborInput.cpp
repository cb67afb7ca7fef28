/*
 * A bounds-checked pull reader over a CBOR byte buffer. Each read looks at the next head with
 * peekHead, checks its major type and the caller's limits, then advances mPos and calls
 * consumed(). fail() keeps only the first message, and the public readers check ok() first and
 * return false without moving once it reports a failure, so callers can chain reads and test once.
 * Containers are opened with enterArray or enterMap, which record a remaining count per depth in
 * mLeft (-1 when indefinite); leave() skips whatever the caller left unread and then expects the
 * break byte. Text is checked against strict UTF-8 rules, and length limits are counted in UTF-16
 * units.
 */
#include "cell/format/CborInput.h"

#include <QtEndian>
#include <QtNumeric>

#include <cmath>
#include <cstring>
#include <limits>

namespace lumora::cell {

namespace {

// CBOR major types, taken from the top three bits of a head byte.
constexpr int kMajorUnsigned = 0;
constexpr int kMajorNegative = 1;
constexpr int kMajorBytes = 2;
constexpr int kMajorText = 3;
constexpr int kMajorArray = 4;
constexpr int kMajorMap = 5;
constexpr int kMajorTag = 6;
constexpr int kMajorSimple = 7;

// Additional-information values under the simple-values major type.
constexpr int kInfoFalse = 20;
constexpr int kInfoTrue = 21;
constexpr int kInfoNull = 22;
constexpr int kInfoHalf = 25;
constexpr int kInfoFloat = 26;
constexpr int kInfoDouble = 27;
constexpr int kInfoIndefinite = 31;
// Stored in Head::arg to mark an indefinite length.
constexpr quint64 kIndefinite = std::numeric_limits<quint64>::max();
// Ends an indefinite string or container.
constexpr uchar kBreak = 0xFF;

bool isAscii(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    // Eight bytes at a time while they last.
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        // The mask tests the top bit of each of the eight bytes; any set bit means a byte above
        // 0x7F.
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < n; ++i)
        if (p[i] & 0x80)
            return false;
    return true;
}

// UTF-16 code units of well-formed UTF-8: every byte but continuation bytes starts one unit,
// and a four-byte sequence makes two.
qsizetype utf16Length(QByteArrayView bytes)
{
    // Without branches, so that the compiler can count many bytes at a time.
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype units = 0;
    for (qsizetype i = 0; i < n; ++i)
        units += qsizetype((p[i] & 0xC0) != 0x80) + qsizetype(p[i] >= 0xF0);
    return units;
}

// Decodes well-formed UTF-8 (RFC 3629: no overlong forms, no surrogates, nothing above
// U+10FFFF) into `out` in one pass; false on the first sequence that is not.
bool decodeUtf8(QByteArrayView bytes, QString &out)
{
    // The count assumes well-formed input. The `w` checks below keep writes inside the buffer when
    // the input turns out not to be well-formed.
    const qsizetype units = utf16Length(bytes);
    out = QString(units, Qt::Uninitialized);
    auto *d = reinterpret_cast<char16_t *>(out.data());
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    qsizetype w = 0;
    while (i < n) {
        const uchar c = p[i];
        if (c < 0x80) {
            if (w >= units)
                return false;
            d[w++] = c;
            ++i;
            continue;
        }
        int more = 0;
        // These bound the second byte. E0 and F0 raise the floor to reject overlong forms, ED
        // lowers the ceiling to reject surrogates, and F4 lowers it to stay at or below U+10FFFF.
        uchar low = 0x80, high = 0xBF;
        char32_t cp = 0;
        // Leads C0 and C1 could only start overlong forms, and leads from F5 up have no meaning,
        // so they fall to the final else.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // `n - i <= more` means fewer than `more` bytes follow the lead byte.
        if (n - i <= more || p[i + 1] < low || p[i + 1] > high)
            return false;
        for (int k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        i += more + 1;
        // Code points above the BMP become a surrogate pair; for example, U+1F600 gives 0xF600
        // after subtracting 0x10000, so the units are D83D and DE00.
        if (cp >= 0x10000) {
            if (w + 2 > units)
                return false;
            d[w++] = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            d[w++] = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            if (w >= units)
                return false;
            d[w++] = char16_t(cp);
        }
    }
    // Every counted unit must have been filled, or the string would keep uninitialized units.
    return w == units;
}

// An IEEE 754 half-precision number.
double halfToDouble(quint16 bits)
{
    // Subnormals are mantissa × 2^-24, and normals are (mantissa + 1024) × 2^(exponent − 25); for
    // example, 0x3C00 has exponent 15 and mantissa 0, giving 1024 × 2^-10 = 1.0.
    const int exponent = (bits >> 10) & 0x1F;
    const int mantissa = bits & 0x3FF;
    double v;
    if (exponent == 0)
        v = std::ldexp(double(mantissa), -24);
    else if (exponent == 31)
        v = mantissa ? qQNaN() : qInf();
    else
        v = std::ldexp(double(mantissa + 1024), exponent - 25);
    return (bits & 0x8000) ? -v : v;
}

} // namespace

// mData views mBuffer, the reader's own member, rather than the caller's array.
CborInput::CborInput(const QByteArray &data) : mBuffer(data), mData(mBuffer) {}

bool CborInput::fail(const QString &what)
{
    if (mError.isEmpty())
        mError = what;
    return false;
}

bool CborInput::atEnd()
{
    // Reports false after any failure, even when the position is at the end.
    return ok() && mPos == mData.size();
}

bool CborInput::peekHead(Head &h) const
{
    // peekHead never moves mPos and never records an error; callers decide what a false result
    // means. It returns false when the bytes of the argument run past the end.
    if (mPos >= mData.size())
        return false;
    const auto *p = reinterpret_cast<const uchar *>(mData.data()) + mPos;
    const qsizetype left = mData.size() - mPos;
    h.major = p[0] >> 5;
    h.info = p[0] & 0x1F;
    // An info value below 24 is the argument itself; for example, head byte 0x83 is major 4, info
    // 3: an array of three.
    if (h.info < 24) {
        h.arg = quint64(h.info);
        h.size = 1;
        return true;
    }
    switch (h.info) {
    case 24:
        if (left < 2)
            return false;
        h.arg = p[1];
        h.size = 2;
        return true;
    case 25:
        if (left < 3)
            return false;
        h.arg = qFromBigEndian<quint16>(p + 1);
        h.size = 3;
        return true;
    case 26:
        if (left < 5)
            return false;
        h.arg = qFromBigEndian<quint32>(p + 1);
        h.size = 5;
        return true;
    case 27:
        if (left < 9)
            return false;
        h.arg = qFromBigEndian<quint64>(p + 1);
        h.size = 9;
        return true;
    case kInfoIndefinite:
        // Only strings and containers have an indefinite length; a lone "break" is read by
        // hasNext() and leave() only.
        if (h.major != kMajorBytes && h.major != kMajorText && h.major != kMajorArray
            && h.major != kMajorMap)
            return false;
        h.arg = kIndefinite;
        h.size = 1;
        return true;
    default:
        return false; // 28 to 30 are reserved
    }
}

bool CborInput::readInt(qint64 &out)
{
    if (!ok())
        return false;
    Head h;
    if (!peekHead(h) || (h.major != kMajorUnsigned && h.major != kMajorNegative))
        return fail(QStringLiteral("数据已损坏: 此处应为整数"));
    if (h.major == kMajorUnsigned) {
        // Unsigned values above the qint64 maximum are rejected rather than wrapped.
        if (h.arg > quint64(std::numeric_limits<qint64>::max()))
            return fail(QStringLiteral("数据已损坏: 整数超出范围"));
        out = qint64(h.arg);
    } else {
        // The value is -1 - arg.
        if (h.arg >= quint64(std::numeric_limits<qint64>::max()))
            return fail(QStringLiteral("数据已损坏: 整数超出范围"));
        // For example, an argument of 0 gives -1 and an argument of 9 gives -10.
        out = -1 - qint64(h.arg);
    }
    mPos += h.size;
    consumed();
    return true;
}

bool CborInput::readIntChecked(int &out, qint64 min, qint64 max)
{
    qint64 v = 0;
    if (!readInt(v))
        return false;
    // The range is inclusive. On failure `out` is left as it was.
    if (v < min || v > max)
        return fail(QStringLiteral("数据已损坏: 数值 %1 不在 %2 … %3 之内").arg(v).arg(min).arg(max));
    out = int(v);
    return true;
}

bool CborInput::readBool(bool &out)
{
    if (!ok())
        return false;
    Head h;
    if (!peekHead(h) || h.major != kMajorSimple || (h.info != kInfoFalse && h.info != kInfoTrue))
        return fail(QStringLiteral("数据已损坏: 此处应为逻辑值"));
    out = h.info == kInfoTrue;
    mPos += h.size;
    consumed();
    return true;
}

bool CborInput::nextIsText() const
{
    Head h;
    return peekHead(h) && h.major == kMajorText;
}

bool CborInput::nextIsNumber() const
{
    Head h;
    if (!peekHead(h))
        return false;
    // Accepts the same heads that readDouble reads: integers and the three float widths.
    return h.major == kMajorUnsigned || h.major == kMajorNegative
        || (h.major == kMajorSimple
            && (h.info == kInfoHalf || h.info == kInfoFloat || h.info == kInfoDouble));
}

bool CborInput::peekUnsigned(quint64 &out) const
{
    Head h;
    if (!ok() || !peekHead(h) || h.major != kMajorUnsigned)
        return false;
    out = h.arg;
    return true;
}

bool CborInput::readDouble(double &out)
{
    if (!ok())
        return false;
    Head h;
    if (!peekHead(h))
        return fail(QStringLiteral("数据已损坏: 此处应为数值"));
    if (h.major == kMajorUnsigned || h.major == kMajorNegative) {
        qint64 v = 0;
        if (!readInt(v))
            return false;
        out = double(v);
        return true;
    }
    if (h.major != kMajorSimple)
        return fail(QStringLiteral("数据已损坏: 此处应为数值"));
    // A double's bits are copied as they are, a float is widened and a half is converted.
    if (h.info == kInfoDouble) {
        const quint64 bits = h.arg;
        std::memcpy(&out, &bits, sizeof out);
    } else if (h.info == kInfoFloat) {
        const quint32 bits = quint32(h.arg);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        out = f;
    } else if (h.info == kInfoHalf) {
        out = halfToDouble(quint16(h.arg));
    } else {
        return fail(QStringLiteral("数据已损坏: 此处应为数值"));
    }
    mPos += h.size;
    consumed();
    return true;
}

// For a definite length, `out` views mData directly. For an indefinite one, it views mScratch,
// which the next indefinite string read overwrites.
bool CborInput::readString(int major, QByteArrayView &out, qsizetype maxBytes, const QString &tooLong)
{
    const bool text = major == kMajorText;
    const QString cut = text ? QStringLiteral("数据已损坏: 文字不完整")
                             : QStringLiteral("数据已损坏: 字节串不完整");
    Head h;
    if (!peekHead(h) || h.major != major)
        return fail(text ? QStringLiteral("数据已损坏: 此处应为文字")
                         : QStringLiteral("数据已损坏: 此处应为字节串"));
    if (h.arg != kIndefinite) {
        if (h.arg > quint64(maxBytes))
            return fail(tooLong);
        // The length is compared with the bytes left after the head, so the slice cannot run past
        // the end.
        if (h.arg > quint64(mData.size() - mPos - h.size))
            return fail(cut);
        out = mData.sliced(mPos + h.size, qsizetype(h.arg));
        mPos += h.size + qsizetype(h.arg);
        consumed();
        return true;
    }
    // Chunks of the same kind, each of a definite length, up to a "break".
    qsizetype pos = mPos + 1;
    mScratch.clear();
    while (true) {
        if (pos >= mData.size())
            return fail(cut);
        if (uchar(mData[pos]) == kBreak) {
            ++pos;
            break;
        }
        // peekHead reads at mPos, so the position is moved to the chunk and put back at once.
        const qsizetype saved = mPos;
        mPos = pos;
        Head chunk;
        const bool read = peekHead(chunk);
        mPos = saved;
        if (!read || chunk.major != major || chunk.arg == kIndefinite)
            return fail(cut);
        if (chunk.arg > quint64(mData.size() - pos - chunk.size))
            return fail(cut);
        // Written as a subtraction so that the running total against maxBytes cannot overflow.
        if (chunk.arg > quint64(maxBytes - mScratch.size()))
            return fail(tooLong);
        mScratch.append(mData.sliced(pos + chunk.size, qsizetype(chunk.arg)));
        pos += chunk.size + qsizetype(chunk.arg);
    }
    out = mScratch;
    mPos = pos;
    consumed();
    return true;
}

bool CborInput::readKey(QByteArrayView &out, qsizetype maxChars)
{
    if (!ok())
        return false;
    const QString tooLong = QStringLiteral("数据已损坏: 文字过长");
    // A UTF-16 unit takes at least one byte of UTF-8; more bytes than four a unit cannot fit.
    if (!readString(kMajorText, out, maxChars * 4, tooLong))
        return false;
    // An ASCII key has one UTF-16 unit per byte, so its byte count is its length.
    if (isAscii(out)) {
        if (out.size() > maxChars)
            return fail(tooLong);
        return true;
    }
    // Keys are plain ASCII; any other one is checked as a text is.
    QString decoded;
    if (utf16Length(out) > maxChars)
        return fail(tooLong);
    if (!decodeUtf8(out, decoded))
        return fail(QStringLiteral("数据已损坏: 文字不完整"));
    return true;
}

bool CborInput::readText(QString &out, qsizetype maxChars)
{
    if (!ok())
        return false;
    QByteArrayView bytes;
    const QString tooLong = QStringLiteral("数据已损坏: 文字过长");
    if (!readString(kMajorText, bytes, maxChars * 4, tooLong))
        return false;
    if (isAscii(bytes)) {
        if (bytes.size() > maxChars)
            return fail(tooLong);
        // Bytes below 0x80 mean the same in Latin-1 and UTF-8, so this conversion is exact.
        out = QString::fromLatin1(bytes.data(), bytes.size());
        return true;
    }
    if (utf16Length(bytes) > maxChars)
        return fail(tooLong);
    if (!decodeUtf8(bytes, out))
        return fail(QStringLiteral("数据已损坏: 文字不完整"));
    return true;
}

bool CborInput::readBytes(QByteArray &out, qsizetype maxBytes)
{
    if (!ok())
        return false;
    QByteArrayView bytes;
    if (!readString(kMajorBytes, bytes, maxBytes, QStringLiteral("数据已损坏: 字节串过长")))
        return false;
    // Copied, because the view points into the buffer or into scratch space that later reads
    // reuse.
    out = bytes.toByteArray();
    return true;
}

bool CborInput::isNull()
{
    Head h;
    // A missing null is not an error: the position stays put, so the caller can read another type.
    if (!ok() || !peekHead(h) || h.major != kMajorSimple || h.info != kInfoNull)
        return false;
    mPos += h.size;
    consumed();
    return true;
}

bool CborInput::enter(bool map, qint64 &length)
{
    if (!ok())
        return false;
    Head h;
    if (!peekHead(h) || h.major != (map ? kMajorMap : kMajorArray))
        return fail(map ? QStringLiteral("数据已损坏: 此处应为映射表") : QStringLiteral("数据已损坏: 此处应为数组"));
    // The depth is checked before it grows, which keeps mLeft[mDepth] within its bounds.
    if (mDepth >= limits::kMaxNesting)
        return fail(QStringLiteral("数据已损坏: 嵌套层次过深"));
    length = -1;
    if (h.arg != kIndefinite) {
        // Counts above the int maximum are rejected.
        if (h.arg > quint64(std::numeric_limits<int>::max()))
            return fail(QStringLiteral("数据已损坏: 个数超出范围"));
        length = qint64(h.arg);
    }
    mPos += h.size;
    consumed();
    ++mDepth;
    // A map counts keys and values as separate items; for example, three pairs leave six.
    mLeft[mDepth] = length < 0 ? -1 : (map ? 2 * length : length);
    return true;
}

bool CborInput::enterArray(qint64 &length) { return enter(false, length); }
bool CborInput::enterMap(qint64 &length) { return enter(true, length); }

bool CborInput::hasNextChecked()
{
    if (!ok())
        return false;
    // At the top level, any remaining byte means another value follows.
    if (mDepth == 0)
        return mPos < mData.size();
    if (mLeft[mDepth] >= 0)
        return mLeft[mDepth] > 0;
    // Running out of data inside an indefinite container is damage, not an end.
    if (mPos >= mData.size())
        return fail(QStringLiteral("数据已损坏"));
    return uchar(mData[mPos]) != kBreak;
}

bool CborInput::leave()
{
    if (!ok())
        return false;
    if (mDepth == 0)
        return fail(QStringLiteral("数据已损坏: 容器不完整"));
    // Elements the caller did not want are skipped, so that newer writers can append fields.
    while (hasNext())
        if (!skip())
            return false;
    if (!ok())
        return false;
    // Only an indefinite container ends with a break byte, which is consumed here.
    if (mLeft[mDepth] < 0) {
        if (mPos >= mData.size() || uchar(mData[mPos]) != kBreak)
            return fail(QStringLiteral("数据已损坏: 容器不完整"));
        ++mPos;
    }
    --mDepth;
    return true;
}

bool CborInput::skipValue(int depthLeft)
{
    // Advances mPos without calling consumed(). skip() accounts once for the whole value, and
    // depthLeft bounds how deep nested containers may go.
    Head h;
    if (!peekHead(h))
        return false;
    switch (h.major) {
    case kMajorUnsigned:
    case kMajorNegative:
    case kMajorSimple:
        // Info 31 under the simple type is a lone break, which is not a value.
        if (h.major == kMajorSimple && h.info == kInfoIndefinite)
            return false;
        mPos += h.size;
        return true;
    case kMajorBytes:
    case kMajorText: {
        QByteArrayView ignored;
        const int saved = mDepth;
        mDepth = 0; // the string is not counted here: the caller counts the whole value
        // Half of the maximum size serves as no limit, and it keeps maxBytes − mScratch.size()
        // from overflowing.
        const bool read = readString(h.major, ignored, std::numeric_limits<qsizetype>::max() / 2,
                                     QStringLiteral("数据已损坏"));
        mDepth = saved;
        return read;
    }
    case kMajorTag:
        // A tag is only a head; the tagged value follows and is skipped at the same depth.
        mPos += h.size;
        return skipValue(depthLeft);
    case kMajorArray:
    case kMajorMap: {
        if (depthLeft <= 0)
            return false;
        mPos += h.size;
        if (h.arg == kIndefinite) {
            while (true) {
                if (mPos >= mData.size())
                    return false;
                if (uchar(mData[mPos]) == kBreak) {
                    ++mPos;
                    return true;
                }
                if (!skipValue(depthLeft - 1))
                    return false;
            }
        }
        // Every item takes at least a byte: a count beyond the bytes left is damage.
        const quint64 items = h.major == kMajorMap ? 2 * h.arg : h.arg;
        // For example, a map of 10 pairs with 15 bytes left needs 20 items and fails.
        if (h.arg > quint64(mData.size()) || items > quint64(mData.size() - mPos))
            return false;
        for (quint64 i = 0; i < items; ++i)
            if (!skipValue(depthLeft - 1))
                return false;
        return true;
    }
    }
    return false;
}

bool CborInput::skip()
{
    if (!ok())
        return false;
    // Nesting already entered uses up part of the depth budget, so skipped values cannot go past
    // the overall limit.
    if (!skipValue(limits::kMaxNesting - mDepth))
        return fail(QStringLiteral("数据已损坏"));
    consumed();
    return true;
}

} // namespace lumora::cell
