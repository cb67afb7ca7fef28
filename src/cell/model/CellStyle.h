#pragma once

#include <QHashFunctions>

#include <array>

namespace lumora::cell {

// One border line: its style in the control's numbering (0 none, 1 hair line, 2 thin, 3 medium,
// 4 thick, 5 dashed, 6 dotted, 7 dash-dot, 8 dash-dot-dot, 9 double) and its colour as a
// palette index (-1 the default colour).
struct Border
{
    int style = 0;
    int color = -1;
    bool operator==(const Border &) const = default;
};

// Sides of a cell for borders, in the control's numbering.
enum BorderSide { BorderLeft = 0, BorderTop = 1, BorderRight = 2, BorderBottom = 3 };
// Diagonals: from top-left to bottom-right, and from bottom-left to top-right.
enum Diagonal { DiagonalDown = 0, DiagonalUp = 1 };

// Alignment bits of a cell.
enum AlignBits {
    AlignLeft = 1, AlignRight = 2, AlignHCenter = 4,
    AlignTop = 8, AlignBottom = 16, AlignVCenter = 32,
    AlignHorizontalMask = 7, AlignVerticalMask = 56
};

// Font style bits.
enum FontStyleBits { FontBold = 2, FontItalic = 4, FontUnderline = 8, FontStrikeOut = 16 };

// The look of a cell. Styles are shared: the book keeps one table and cells hold an index into
// it, so a form of a thousand cells in three looks stores three styles.
struct CellStyle
{
    int font = 0;          // index into the book's font table
    int fontSize = 10;     // points
    int fontStyle = 0;     // FontStyleBits
    int textColor = -1;    // palette index, -1 default
    int backColor = -1;    // palette index, -1 none
    int align = AlignLeft | AlignVCenter;
    int textStyle = 0;     // 0 one line, 2 wrap
    int lineSpacing = 0;   // extra space between lines, in points
    int orientation = 1;   // 1 horizontal, 2 vertical stacked, 3 rotated left, 4 rotated right
    int numType = 0;       // number format kind
    int decimals = -1;     // digits after the point; -1 as entered
    std::array<Border, 4> borders{};
    std::array<Border, 2> diagonals{};

    bool operator==(const CellStyle &) const = default;
};

inline size_t qHash(const Border &b, size_t seed = 0) noexcept
{
    return qHashMulti(seed, b.style, b.color);
}

inline size_t qHash(const CellStyle &s, size_t seed = 0) noexcept
{
    size_t h = qHashMulti(seed, s.font, s.fontSize, s.fontStyle, s.textColor, s.backColor,
                          s.align, s.textStyle, s.lineSpacing, s.orientation, s.numType,
                          s.decimals);
    for (const Border &b : s.borders)
        h = qHash(b, h);
    for (const Border &b : s.diagonals)
        h = qHash(b, h);
    return h;
}

} // namespace lumora::cell

namespace lumora::cell {

// Bounds of the style fields, shared by the facade (which refuses other values) and the reader
// (which rejects a document holding them).
struct StyleBounds
{
    static constexpr int kMaxFontSize = 400;
    static constexpr int kMaxFontStyle = 31;
    static constexpr int kMaxAlign = 63;
    static constexpr int kMaxTextStyle = 15;
    static constexpr int kMaxLineSpacing = 1000;
    static constexpr int kMaxOrientation = 4;
    static constexpr int kMaxNumType = 255;
    static constexpr int kMaxDecimals = 30;
    static constexpr int kMaxBorderStyle = 15;
};

// True when every field is inside its bounds and the indices fit tables of the given sizes.
inline bool isValidStyle(const CellStyle &s, int fontCount, int colorCount)
{
    auto color = [colorCount](int c) { return c >= -1 && c < colorCount; };
    auto border = [&](const Border &b) {
        return b.style >= 0 && b.style <= StyleBounds::kMaxBorderStyle && color(b.color);
    };
    bool ok = s.font >= 0 && s.font < fontCount && s.fontSize >= 1
        && s.fontSize <= StyleBounds::kMaxFontSize && s.fontStyle >= 0
        && s.fontStyle <= StyleBounds::kMaxFontStyle && color(s.textColor) && color(s.backColor)
        && s.align >= 0 && s.align <= StyleBounds::kMaxAlign && s.textStyle >= 0
        && s.textStyle <= StyleBounds::kMaxTextStyle && s.lineSpacing >= 0
        && s.lineSpacing <= StyleBounds::kMaxLineSpacing && s.orientation >= 0
        && s.orientation <= StyleBounds::kMaxOrientation && s.numType >= 0
        && s.numType <= StyleBounds::kMaxNumType && s.decimals >= -1
        && s.decimals <= StyleBounds::kMaxDecimals;
    for (const Border &b : s.borders)
        ok = ok && border(b);
    for (const Border &b : s.diagonals)
        ok = ok && border(b);
    return ok;
}

} // namespace lumora::cell
