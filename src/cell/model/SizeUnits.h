#pragma once

#include <QtGlobal>

#include <cmath>

namespace lumora::cell {

// Column widths and row heights are kept in hundredths of a millimetre. The facade speaks two
// size types: 0 = tenths of a millimetre, 1 = pixels at a fixed 96 dots per inch
// (1 px = 25.4 / 96 mm). Both convert to the inner unit and back without loss for whole values.
namespace units {

enum SizeType { TenthMm = 0, Pixel = 1 };

inline int fromSizeType(double value, int sizeType)
{
    const double v = sizeType == Pixel ? value * 2540.0 / 96.0 : value * 10.0;
    return int(std::lround(qBound(0.0, v, 10'000'000.0)));
}

inline int toSizeType(int hundredthsMm, int sizeType)
{
    return sizeType == Pixel ? int(std::lround(hundredthsMm * 96.0 / 2540.0))
                             : int(std::lround(hundredthsMm / 10.0));
}

inline int toPixels(int hundredthsMm) { return toSizeType(hundredthsMm, Pixel); }

constexpr int kDefaultColWidth = 1905;  // 72 px
constexpr int kDefaultRowHeight = 635;  // 24 px
constexpr int kMaxSize = 1'000'000;     // ten metres: anything larger is damage

} // namespace units
} // namespace lumora::cell
