/*
 * Overrides the DXF library's ASCII writer so that every group code and value it writes is
 * appended to one in-memory string, which buffer() exposes. Reals are written in their shortest
 * exact form.
 */
#include "media/cad/DxfBufferWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace lumora::media::cad {

// The base writer is pointed at /dev/null; these overrides write to mBuffer, with 64 KiB reserved
// up front.
DxfBufferWriter::DxfBufferWriter(DL_Codes::version version) : DL_WriterA("/dev/null", version)
{
    mBuffer.reserve(1 << 16);
}

void DxfBufferWriter::code(int gc) const
{
    // Group codes right-aligned in three places, as CAD programs write them.
    char buf[16];
    // %3d pads to three places, so code 0 becomes "  0"; codes of 1000 and up are written
    // unpadded.
    const int n = std::snprintf(buf, sizeof buf, gc < 1000 ? "%3d\n" : "%d\n", gc);
    mBuffer.append(buf, size_t(n));
}

void DxfBufferWriter::dxfReal(int gc, double value) const
{
    code(gc);
    // NaN and infinities are written as 0.
    if (!std::isfinite(value))
        value = 0;
    char buf[64];
    // to_chars with no format gives the shortest text that reads back to the same double; e.g. 5
    // comes out as "5" and then gains ".0".
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, r.ptr);
    // A real is always written with a decimal point, as readers of the format expect.
    if (s.find_first_of(".eEn") == std::string::npos)
        s += ".0";
    mBuffer += s;
    mBuffer.push_back('\n');
}

void DxfBufferWriter::dxfInt(int gc, int value) const
{
    code(gc);
    char buf[24];
    // Integers are right-aligned in six places.
    const int n = std::snprintf(buf, sizeof buf, "%6d\n", value);
    mBuffer.append(buf, size_t(n));
}

void DxfBufferWriter::dxfHex(int gc, int value) const
{
    code(gc);
    char buf[24];
    // The value is written in upper-case hexadecimal, read as unsigned.
    const int n = std::snprintf(buf, sizeof buf, "%X\n", unsigned(value));
    mBuffer.append(buf, size_t(n));
}

void DxfBufferWriter::dxfString(int gc, const char *value) const
{
    code(gc);
    // A null string writes an empty value line.
    if (value)
        mBuffer += value;
    mBuffer.push_back('\n');
}

void DxfBufferWriter::dxfString(int gc, const std::string &value) const
{
    code(gc);
    mBuffer += value;
    mBuffer.push_back('\n');
}

} // namespace lumora::media::cad
