/*
 * Maps a QVariant to the storage kind it is bound as, and gives the integer or text form for those
 * kinds. boundKind picks the kind from the variant's type id; boundInteger and boundText then
 * convert values of that kind.
 */
#include "platform/db/BoundValue.h"

#include "platform/db/Statement.h"

#include <QDate>
#include <QDateTime>

namespace lumora::db {

BoundKind boundKind(const QVariant &value)
{
    const int type = value.typeId();
    // An invalid variant and an explicit nullptr both bind as NULL.
    if (!value.isValid() || type == QMetaType::Nullptr)
        return BoundKind::Null;
    switch (type) {
    case QMetaType::QByteArray:
        return BoundKind::Blob;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return BoundKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return BoundKind::Real;
    default:
        return BoundKind::Text;
    }
}

qint64 boundInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        // True is stored as -1, not 1.
        return value.toBool() ? -1 : 0;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Unsigned values above the qint64 range keep their bits and come out negative.
        return qint64(value.toULongLong());
    default:
        return value.toLongLong();
    }
}

QString boundText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        // Dates use the fixed yyyy-MM-dd form, e.g. 2024-03-05.
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return value.toString();
    }
}

} // namespace lumora::db
