#pragma once

#include <QByteArray>
#include <QCborStreamReader>
#include <QString>

namespace lumora::cell {

// A checked reader over CBOR bytes. Every read states what it expects and its bounds; the first
// mismatch puts the reader in a failed state with a message, and every later read fails too, so
// the caller can read a whole structure and test once.
class CborInput
{
public:
    explicit CborInput(const QByteArray &data);

    bool ok() const { return mError.isEmpty(); }
    const QString &error() const { return mError; }
    bool fail(const QString &what);
    bool atEnd();

    bool readInt(qint64 &out);
    bool readInt(int &out, qint64 min, qint64 max);
    bool readBool(bool &out);
    bool readDouble(double &out);
    bool readText(QString &out, qsizetype maxChars);
    bool readBytes(QByteArray &out, qsizetype maxBytes);
    bool isNull();           // true and consumed when the next value is null
    bool nextIsText() const { return mReader.isString(); }
    bool nextIsNumber() const;

    // Enters an array or map; `length` is its element count or -1 when not given up front.
    bool enterArray(qint64 &length);
    bool enterMap(qint64 &length);
    bool hasNext();
    bool leave();
    // Skips one value of any kind, containers included (bounded nesting).
    bool skip();

private:
    bool enter(bool map, qint64 &length);

    QCborStreamReader mReader;
    QString mError;
    qint64 mSize = 0;
    int mDepth = 0;
};

} // namespace lumora::cell
