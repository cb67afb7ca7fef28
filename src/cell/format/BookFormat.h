#pragma once

#include <QLatin1StringView>

// Constants of the document format; FORMAT.md next to the code describes the layout.
namespace lumora::cell::format {

inline constexpr QLatin1StringView kMagic{"LumoraCell"};
constexpr int kVersion = 1;

// Bits of a cell's packed flags word.
constexpr int kKindBits = 0x3;        // ValueKind
constexpr int kInputShift = 2;        // 3 bits of input kind
constexpr int kInputMask = 0x7;
constexpr int kFlagsShift = 5;        // CellData::Flags
constexpr int kFlagsMask = 0x7;

constexpr int kStyleFields = 23;
constexpr int kLineHidden = 1;
constexpr int kLinePageBreak = 2;

} // namespace lumora::cell::format
