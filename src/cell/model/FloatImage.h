#pragma once

#include <QString>

#include <array>

namespace lumora::cell {

// A named picture floating over a sheet. Its position and size are in pixels from the top-left
// corner of the sheet's first data cell; the anchor cell is where it was created. Attributes 1
// to 4 are on/off flags kept for the callers (5, the image index, is `image`).
struct FloatImage
{
    QString name;
    int image = -1;
    int anchorCol = 1;
    int anchorRow = 1;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::array<bool, 4> attributes{};

    bool operator==(const FloatImage &) const = default;
};

} // namespace lumora::cell
