#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "cell/model/Limits.h"

namespace lumora::cell {

// A checked reader over CBOR bytes (RFC 8949). Every read states what it expects and its
// bounds; the first mismatch puts the reader in a failed state with a message, and every later
// read fails too, so the caller can read a whole structure and test once.
//
// It reads the buffer in place: integers, floats and lengths are decoded straight from the
// bytes, texts are checked to be UTF-8 and converted once, and nothing is allocated but the
// values handed out. Everything is bounded: a length never reaches past the buffer, containers
// nest at most limits::kMaxNesting deep, and a damaged or cut buffer fails, never reads outside.
class CborInput
{
public:
    explicit CborInput(const QByteArray &data);

    bool ok() const { return mError.isEmpty(); }
    const QString &error() const { return mError; }
    bool fail(const QString &what);
    // True when the buffer has been read to its last byte.
    bool atEnd();
    // The offset of the next byte to read.
    qsizetype offset() const { return mPos; }

    bool readInt(qint64 &out);
    // Most integers of a document are small (indices, flags): they are read here without a
    // call; every other one by readIntChecked().
    bool readInt(int &out, qint64 min, qint64 max)
    {
        if (mError.isEmpty() && mPos < mData.size()) {
            const uchar b = uchar(mData[mPos]);
            if (b < 24 && b >= min && b <= max) {
                out = b;
                ++mPos;
                consumed();
                return true;
            }
        }
        return readIntChecked(out, min, max);
    }
    bool readBool(bool &out);
    bool readDouble(double &out);
    bool readText(QString &out, qsizetype maxChars);
    // Reads a short text (a map key) without converting it: `out` views its UTF-8 bytes, valid
    // until the next read. Bounded and checked as readText.
    bool readKey(QByteArrayView &out, qsizetype maxChars);
    bool readBytes(QByteArray &out, qsizetype maxBytes);
    bool isNull();           // true and consumed when the next value is null
    bool nextIsText() const;
    bool nextIsNumber() const;
    // True when the next value is an unsigned integer; its value in `out`, not consumed.
    bool peekUnsigned(quint64 &out) const;

    // Enters an array or map; `length` is its element count or -1 when not given up front.
    bool enterArray(qint64 &length);
    bool enterMap(qint64 &length);
    bool hasNext()
    {
        if (mError.isEmpty() && mDepth > 0 && mLeft[mDepth] >= 0)
            return mLeft[mDepth] > 0;
        return hasNextChecked();
    }
    bool leave();
    // Skips one value of any kind, containers included (bounded nesting).
    bool skip();

private:
    // The head of the item at the read position: major type, additional information, the
    // argument (a value or a length) and the head's size in bytes. False when the head is
    // cut off or malformed.
    struct Head {
        int major = 0;
        int info = 0;
        quint64 arg = 0;
        int size = 0;
    };
    bool peekHead(Head &h) const;
    bool enter(bool map, qint64 &length);
    // Reads a text or byte string (major 3 or 2) at the read position into `out` as bytes:
    // definite strings are viewed in place, indefinite ones gathered into mScratch. `maxBytes`
    // bounds the whole.
    bool readString(int major, QByteArrayView &out, qsizetype maxBytes, const QString &tooLong);
    bool skipValue(int depthLeft);
    bool readIntChecked(int &out, qint64 min, qint64 max);
    bool hasNextChecked();
    // Counts one item read inside the current container.
    void consumed()
    {
        if (mDepth > 0 && mLeft[mDepth] > 0)
            --mLeft[mDepth];
    }

    QByteArray mBuffer; // holds the bytes mData views
    QByteArrayView mData;
    qsizetype mPos = 0;
    QString mError;
    int mDepth = 0;
    // Items left in each open container (map entries count twice); -1: indefinite length.
    qint64 mLeft[limits::kMaxNesting + 1] = {};
    QByteArray mScratch;
};

} // namespace lumora::cell
