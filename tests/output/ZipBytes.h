#pragma once

#include <QByteArray>

// Little-endian fields of the zip packages the workbook tests write by hand.
namespace lumora::test {

inline void le32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

inline void le16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

} // namespace lumora::test
