#pragma once

#include "cell/render/SheetGeometry.h"

#include <QtGlobal>

namespace lumora::cell {

class Book;
class Sheet;

// Where a one-line text wider than its cell may be shown: over the empty cells beside it in
// its row. Left-aligned text runs to the right, right-aligned text to the left, centred text
// both ways (half the overflow on each side); the spill stops at the first cell that is not
// empty (a value, a picture, a check box or any part of a merged area) and at the sheet's edge.
// Hidden columns are passed over when empty. Only plain horizontal text spills: not wrapped,
// one line, not merged, without a picture of its own.
class TextSpill
{
public:
    struct Extent
    {
        int first = 0;  // the first and last column the text may show over
        int last = 0;
    };

    // Whether the cell's text may spill at all (see the class comment); `text` as shown.
    static bool canSpill(const Book &book, const Sheet &sheet, int col, int row,
                         const QString &text);
    // Whether the neighbour the text would run into first is free (cheap: tells whether a
    // measurement of the text is worth it).
    static bool hasRoom(const Sheet &sheet, int col, int row, int align);
    // Whether a cell is free for a neighbour's text.
    static bool isFree(const Sheet &sheet, int col, int row);
    // The columns a text of width `needed` (hundredths of a millimetre, padding included)
    // may show over, from cell (col, row) with the style's horizontal alignment `align`.
    static Extent extent(const Sheet &sheet, const SheetGeometry &geometry, int col, int row,
                         int align, qint64 needed);
};

} // namespace lumora::cell
