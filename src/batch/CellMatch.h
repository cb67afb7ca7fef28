#pragma once

#include <QString>

namespace lumora::cell {
class TCell;
}

namespace lumora::batch {

// A cell of a table: sheet from 0, column and row from 1.
struct CellPos {
    int sheet = -1;
    int col = 0;
    int row = 0;
    bool isValid() const { return sheet >= 0 && col > 0 && row > 0; }
    bool operator==(const CellPos &o) const { return sheet == o.sheet && col == o.col && row == o.row; }
};

// How cell texts are matched by the find and the replacement: the cell's text is trimmed at
// both ends and an empty text never matches; "匹配整个单元格" asks the trimmed text to equal the
// searched one, otherwise to contain it; "区分大小写" respects letter case.
struct MatchOptions {
    bool wholeCell = false;
    bool caseSensitive = false;
};

class CellMatch
{
public:
    static bool matches(const QString &cellText, const QString &text, const MatchOptions &options);

    // The text a find compares: the value as shown (a formula's result, a number with the cell's
    // decimals).
    static QString shownText(const cell::TCell &cell, int col, int row, int sheet);

    // The next cell holding `text`, scanning rows top to bottom and each row left to right
    // (`down`), or bottom to top and right to left, across the sheets in that direction,
    // beginning just past `after` (an invalid position: from the first sheet's first cell going
    // down, from the last sheet's last cell going up). Only merged-cell origins are read. An
    // invalid position when there is none.
    static CellPos find(const cell::TCell &cell, const QString &text, const MatchOptions &options, bool down,
                        const CellPos &after = CellPos());
};

} // namespace lumora::batch
