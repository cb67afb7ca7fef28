#include "cell/format/CborInput.h"

#include "cell/model/Limits.h"

#include <cmath>
#include <limits>

namespace lumora::cell {

CborInput::CborInput(const QByteArray &data)
    : mReader(data)
    , mSize(data.size())
{
}

bool CborInput::fail(const QString &what)
{
    if (mError.isEmpty())
        mError = what;
    return false;
}

bool CborInput::atEnd()
{
    return ok() && mReader.lastError() == QCborError::NoError && mReader.currentOffset() == mSize;
}

bool CborInput::readInt(qint64 &out)
{
    if (!ok())
        return false;
    if (mReader.isUnsignedInteger()) {
        const quint64 v = quint64(mReader.toUnsignedInteger());
        if (v > quint64(std::numeric_limits<qint64>::max()))
            return fail(QStringLiteral("integer out of range"));
        out = qint64(v);
    } else if (mReader.isNegativeInteger()) {
        const quint64 v = quint64(mReader.toNegativeInteger());  // value is -v
        if (v > quint64(std::numeric_limits<qint64>::max()))
            return fail(QStringLiteral("integer out of range"));
        out = -qint64(v);
    } else {
        return fail(QStringLiteral("integer expected"));
    }
    if (!mReader.next())
        return fail(QStringLiteral("damaged data"));
    return true;
}

bool CborInput::readInt(int &out, qint64 min, qint64 max)
{
    qint64 v = 0;
    if (!readInt(v))
        return false;
    if (v < min || v > max)
        return fail(QStringLiteral("value %1 outside %2 … %3").arg(v).arg(min).arg(max));
    out = int(v);
    return true;
}

bool CborInput::readBool(bool &out)
{
    if (!ok())
        return false;
    if (!mReader.isBool())
        return fail(QStringLiteral("boolean expected"));
    out = mReader.toBool();
    if (!mReader.next())
        return fail(QStringLiteral("damaged data"));
    return true;
}

bool CborInput::nextIsNumber() const
{
    return mReader.isInteger() || mReader.isDouble() || mReader.isFloat() || mReader.isFloat16();
}

bool CborInput::readDouble(double &out)
{
    if (!ok())
        return false;
    if (mReader.isDouble())
        out = mReader.toDouble();
    else if (mReader.isFloat())
        out = mReader.toFloat();
    else if (mReader.isFloat16())
        out = float(mReader.toFloat16());
    else if (mReader.isInteger()) {
        qint64 v = 0;
        if (!readInt(v))
            return false;
        out = double(v);
        return true;
    } else
        return fail(QStringLiteral("number expected"));
    if (!mReader.next())
        return fail(QStringLiteral("damaged data"));
    return true;
}

bool CborInput::readText(QString &out, qsizetype maxChars)
{
    if (!ok())
        return false;
    if (!mReader.isString())
        return fail(QStringLiteral("text expected"));
    if (mReader.isLengthKnown() && mReader.length() > quint64(maxChars) * 4)
        return fail(QStringLiteral("text too long"));
    out.clear();
    auto r = mReader.readString();
    while (r.status == QCborStreamReader::Ok) {
        out += r.data;
        if (out.size() > maxChars)
            return fail(QStringLiteral("text too long"));
        r = mReader.readString();
    }
    if (r.status == QCborStreamReader::Error)
        return fail(QStringLiteral("damaged text"));
    return true;
}

bool CborInput::readBytes(QByteArray &out, qsizetype maxBytes)
{
    if (!ok())
        return false;
    if (!mReader.isByteArray())
        return fail(QStringLiteral("bytes expected"));
    if (mReader.isLengthKnown() && mReader.length() > quint64(maxBytes))
        return fail(QStringLiteral("bytes too long"));
    out.clear();
    auto r = mReader.readByteArray();
    while (r.status == QCborStreamReader::Ok) {
        out += r.data;
        if (out.size() > maxBytes)
            return fail(QStringLiteral("bytes too long"));
        r = mReader.readByteArray();
    }
    if (r.status == QCborStreamReader::Error)
        return fail(QStringLiteral("damaged bytes"));
    return true;
}

bool CborInput::isNull()
{
    if (!ok() || !mReader.isNull())
        return false;
    if (!mReader.next())
        return fail(QStringLiteral("damaged data"));
    return true;
}

bool CborInput::enter(bool map, qint64 &length)
{
    if (!ok())
        return false;
    if (map ? !mReader.isMap() : !mReader.isArray())
        return fail(map ? QStringLiteral("map expected") : QStringLiteral("array expected"));
    if (mDepth >= limits::kMaxNesting)
        return fail(QStringLiteral("nesting too deep"));
    length = -1;
    if (mReader.isLengthKnown()) {
        const quint64 n = mReader.length();
        if (n > quint64(std::numeric_limits<int>::max()))
            return fail(QStringLiteral("count out of range"));
        length = qint64(n);
    }
    if (!mReader.enterContainer())
        return fail(QStringLiteral("damaged container"));
    ++mDepth;
    return true;
}

bool CborInput::enterArray(qint64 &length) { return enter(false, length); }
bool CborInput::enterMap(qint64 &length) { return enter(true, length); }

bool CborInput::hasNext()
{
    if (!ok())
        return false;
    if (mReader.lastError() != QCborError::NoError)
        return fail(QStringLiteral("damaged data"));
    return mReader.hasNext();
}

bool CborInput::leave()
{
    if (!ok())
        return false;
    // Elements the caller did not want are skipped, so that newer writers can append fields.
    while (mReader.hasNext())
        if (!skip())
            return false;
    if (mReader.lastError() != QCborError::NoError || !mReader.leaveContainer())
        return fail(QStringLiteral("damaged container"));
    --mDepth;
    return true;
}

bool CborInput::skip()
{
    if (!ok())
        return false;
    if (mReader.lastError() != QCborError::NoError || mReader.type() == QCborStreamReader::Invalid)
        return fail(QStringLiteral("damaged data"));
    if (!mReader.next(limits::kMaxNesting - mDepth))
        return fail(QStringLiteral("damaged data"));
    return true;
}

} // namespace lumora::cell
