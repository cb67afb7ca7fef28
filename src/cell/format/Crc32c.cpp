/*
 * Computes CRC-32C over a byte view. A 256-entry table built at compile time drives a
 * byte-at-a-time loop. On x86-64 with GCC or Clang, when the processor reports SSE 4.2, its CRC
 * instruction is used instead. Both paths start from all ones and invert the result, so they
 * agree.
 */
#include "cell/format/Crc32c.h"

#include <array>
#include <cstring>

namespace lumora::cell {

namespace {

// Entry i is the register after eight reflected steps over byte i; each step shifts right and XORs
// the polynomial when the dropped bit was set.
constexpr std::array<quint32, 256> makeTable()
{
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<quint32, 256> kTable = makeTable();

quint32 bytewise(quint32 crc, const unsigned char *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        crc = kTable[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
    return crc;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The processor's own CRC-32C instruction (SSE 4.2): eight bytes a step, the same sum.
__attribute__((target("sse4.2"))) quint32 hardware(quint32 crc, const unsigned char *p, qsizetype n)
{
    quint64 c = crc;
    while (n >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        c = __builtin_ia32_crc32di(c, word);
        p += 8;
        n -= 8;
    }
    // The 64-bit steps keep the sum in the low 32 bits; the last zero to seven bytes then go one
    // at a time.
    crc = quint32(c);
    while (n-- > 0)
        crc = __builtin_ia32_crc32qi(crc, *p++);
    return crc;
}

bool hasHardware()
{
    static const bool has = __builtin_cpu_supports("sse4.2");
    return has;
}
#endif

} // namespace

quint32 Crc32c::of(QByteArrayView data)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data.data());
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (hasHardware())
        return hardware(0xFFFFFFFFu, p, data.size()) ^ 0xFFFFFFFFu;
#endif
    return bytewise(0xFFFFFFFFu, p, data.size()) ^ 0xFFFFFFFFu;
}

} // namespace lumora::cell
