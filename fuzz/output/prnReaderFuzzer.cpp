// The overlay scheme reader on any bytes: it must never crash, and every cell it gives lies in
// the sheet.
#include "cell/render/PrintScheme.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto r = lumora::cell::PrintScheme::parse(bytes, 30, 200);
    for (const QPoint &p : r.cells)
        if (p.x() < 1 || p.x() >= 30 || p.y() < 1 || p.y() >= 200)
            std::abort();
    return 0;
}
