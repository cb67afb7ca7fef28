#pragma once

#include <QString>
#include <QVariant>

namespace lumora::db {

// How a bound value is stored, the same for both engines (the mapping Binding documents):
// invalid or nullptr → NULL, QByteArray → blob, bool and integers → integer (bool as -1 / 0),
// double and float → real, everything else → text (dates and date-times in our text form).
enum class BoundKind { Null, Integer, Real, Text, Blob };

BoundKind boundKind(const QVariant &value);
// The integer of a value of kind Integer.
qint64 boundInteger(const QVariant &value);
// The text of a value of kind Text.
QString boundText(const QVariant &value);

} // namespace lumora::db
