#pragma once

#include <dl_writer_ascii.h>

#include <string>

namespace lumora::media::cad {

// The DXF library's writer, writing into memory instead of a stream of its own, with numbers in
// their shortest exact form (the library's own form rounds).
class DxfBufferWriter : public DL_WriterA
{
public:
    explicit DxfBufferWriter(DL_Codes::version version);

    void dxfReal(int gc, double value) const override;
    void dxfInt(int gc, int value) const override;
    void dxfHex(int gc, int value) const override;
    void dxfString(int gc, const char *value) const override;
    void dxfString(int gc, const std::string &value) const override;

    std::string &buffer() { return mBuffer; }

private:
    void code(int gc) const;

    mutable std::string mBuffer;
};

} // namespace lumora::media::cad
