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
            return fail(QStringLiteral("数据已损坏: 整数超出范围"));
        out = qint64(v);
    } else if (mReader.isNegativeInteger()) {
        const quint64 v = quint64(mReader.toNegativeInteger());  // value is -v
        if (v > quint64(std::numeric_limits<qint64>::max()))
            return fail(QStringLiteral("数据已损坏: 整数超出范围"));
        out = -qint64(v);
    } else {
        return fail(QStringLiteral("数据已损坏: 此处应为整数"));
    }
    if (!mReader.next())
        return fail(QStringLiteral("数据已损坏"));
    return true;
}

bool CborInput::readInt(int &out, qint64 min, qint64 max)
{
    qint64 v = 0;
    if (!readInt(v))
        return false;
    if (v < min || v > max)
        return fail(QStringLiteral("数据已损坏: 数值 %1 不在 %2 … %3 之内").arg(v).arg(min).arg(max));
    out = int(v);
    return true;
}

bool CborInput::readBool(bool &out)
{
    if (!ok())
        return false;
    if (!mReader.isBool())
        return fail(QStringLiteral("数据已损坏: 此处应为逻辑值"));
    out = mReader.toBool();
    if (!mReader.next())
        return fail(QStringLiteral("数据已损坏"));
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
        return fail(QStringLiteral("数据已损坏: 此处应为数值"));
    if (!mReader.next())
        return fail(QStringLiteral("数据已损坏"));
    return true;
}

bool CborInput::readText(QString &out, qsizetype maxChars)
{
    if (!ok())
        return false;
    if (!mReader.isString())
        return fail(QStringLiteral("数据已损坏: 此处应为文字"));
    if (mReader.isLengthKnown() && mReader.length() > quint64(maxChars) * 4)
        return fail(QStringLiteral("数据已损坏: 文字过长"));
    out.clear();
    auto r = mReader.readString();
    while (r.status == QCborStreamReader::Ok) {
        out += r.data;
        if (out.size() > maxChars)
            return fail(QStringLiteral("数据已损坏: 文字过长"));
        r = mReader.readString();
    }
    if (r.status == QCborStreamReader::Error)
        return fail(QStringLiteral("数据已损坏: 文字不完整"));
    return true;
}

bool CborInput::readBytes(QByteArray &out, qsizetype maxBytes)
{
    if (!ok())
        return false;
    if (!mReader.isByteArray())
        return fail(QStringLiteral("数据已损坏: 此处应为字节串"));
    if (mReader.isLengthKnown() && mReader.length() > quint64(maxBytes))
        return fail(QStringLiteral("数据已损坏: 字节串过长"));
    out.clear();
    auto r = mReader.readByteArray();
    while (r.status == QCborStreamReader::Ok) {
        out += r.data;
        if (out.size() > maxBytes)
            return fail(QStringLiteral("数据已损坏: 字节串过长"));
        r = mReader.readByteArray();
    }
    if (r.status == QCborStreamReader::Error)
        return fail(QStringLiteral("数据已损坏: 字节串不完整"));
    return true;
}

bool CborInput::isNull()
{
    if (!ok() || !mReader.isNull())
        return false;
    if (!mReader.next())
        return fail(QStringLiteral("数据已损坏"));
    return true;
}

bool CborInput::enter(bool map, qint64 &length)
{
    if (!ok())
        return false;
    if (map ? !mReader.isMap() : !mReader.isArray())
        return fail(map ? QStringLiteral("数据已损坏: 此处应为映射表") : QStringLiteral("数据已损坏: 此处应为数组"));
    if (mDepth >= limits::kMaxNesting)
        return fail(QStringLiteral("数据已损坏: 嵌套层次过深"));
    length = -1;
    if (mReader.isLengthKnown()) {
        const quint64 n = mReader.length();
        if (n > quint64(std::numeric_limits<int>::max()))
            return fail(QStringLiteral("数据已损坏: 个数超出范围"));
        length = qint64(n);
    }
    if (!mReader.enterContainer())
        return fail(QStringLiteral("数据已损坏: 容器不完整"));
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
        return fail(QStringLiteral("数据已损坏"));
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
        return fail(QStringLiteral("数据已损坏: 容器不完整"));
    --mDepth;
    return true;
}

bool CborInput::skip()
{
    if (!ok())
        return false;
    if (mReader.lastError() != QCborError::NoError || mReader.type() == QCborStreamReader::Invalid)
        return fail(QStringLiteral("数据已损坏"));
    if (!mReader.next(limits::kMaxNesting - mDepth))
        return fail(QStringLiteral("数据已损坏"));
    return true;
}

} // namespace lumora::cell
