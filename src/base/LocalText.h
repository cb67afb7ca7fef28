#pragma once

#include <QByteArray>
#include <QString>

namespace lumora {

// Text files as clerks' programs write them: UTF-8 when the bytes are valid UTF-8, else GB18030
// (which includes GBK and GB2312, what Chinese editions of office programs write by default).
// A leading byte-order mark is dropped.
class LocalText
{
public:
    // False when the bytes are neither valid UTF-8 nor valid GB18030; `text` is then empty.
    static bool decode(const QByteArray &bytes, QString *text);
};

} // namespace lumora
