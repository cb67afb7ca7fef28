#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace lumora::cell {

// CRC-32C (Castagnoli polynomial, reflected, initial and final value 0xFFFFFFFF), the check sum
// a table document carries over its own bytes. It finds every change of one, two or three bits
// and every burst of up to 32 bits; "123456789" gives 0xE3069283.
class Crc32c
{
public:
    static quint32 of(QByteArrayView data);
};

} // namespace lumora::cell
