/*
 * Decides whether a one-line cell text may run over the empty cells beside it, and how far.
 * canSpill rules out texts and cells that never spill. hasRoom checks only the first neighbour, so
 * a caller can skip measuring the text when there is no room. extent then walks outward with
 * isFree, adding column widths from SheetGeometry until the overflow is covered or an occupied
 * cell or the sheet's edge stops it. All four methods are static and only read the sheet.
 */
#include "cell/render/TextSpill.h"

#include "cell/model/Book.h"

namespace lumora::cell {

bool TextSpill::isFree(const Sheet &sheet, int col, int row)
{
    if (!sheet.isValid(col, row) || col < 1 || row < 1)
        return false;
    const CellData &cell = sheet.cell(col, row);
    // Only empty cells are free, and an empty check-box cell still counts as occupied.
    if (cell.kind() != ValueKind::Empty || cell.input() == InputCheck)
        return false;
    if (cell.hasExtra() && cell.extra().picture.image >= 0)
        return false;
    // A cell in any merged area blocks the spill, whichever cell of the area it is.
    return sheet.mergeAt(col, row) < 0;
}

bool TextSpill::hasRoom(const Sheet &sheet, int col, int row, int align)
{
    // Centred text may spill when either side has room; extent splits the overflow later.
    if (align & AlignHCenter)
        return isFree(sheet, col - 1, row) || isFree(sheet, col + 1, row);
    if (align & AlignRight)
        return isFree(sheet, col - 1, row);
    return isFree(sheet, col + 1, row);
}

bool TextSpill::canSpill(const Book &book, const Sheet &sheet, int col, int row,
                         const QString &text)
{
    // A line break means more than one line, and such text never spills.
    if (text.isEmpty() || text.contains(u'\n') || text.contains(u'\r'))
        return false;
    const CellData &cell = sheet.cell(col, row);
    if (cell.input() == InputCheck || (cell.hasExtra() && cell.extra().picture.image >= 0))
        return false;
    const CellStyle &style = book.style(cell.style());
    // Bit 2 of textStyle is the bit the property dialog sets for wrapping. Orientation 1 is
    // horizontal, the first entry in that dialog's list.
    if ((style.textStyle & 2) || style.orientation > 1)
        return false;
    return sheet.mergeAt(col, row) < 0;
}

TextSpill::Extent TextSpill::extent(const Sheet &sheet, const SheetGeometry &geo, int col,
                                    int row, int align, qint64 needed)
{
    Extent e{col, col};
    const qint64 own = geo.colWidth(col);
    // Text that fits its own column keeps the one-column extent.
    if (needed <= own)
        return e;
    const qint64 overflow = needed - own;
    const bool right = align & AlignRight, centre = align & AlignHCenter;
    // Grows one side by up to `want`; the room it found.
    auto grow = [&](int step, qint64 want) {
        qint64 got = 0;
        // The walk stops at the first occupied cell, at column 1, before column sheet.cols(), or
        // once the room found reaches want. It may overshoot: with overflow 1500 and neighbours
        // 1000 wide, two columns are taken, for 2000.
        for (int c = col + step; got < want && c >= 1 && c < sheet.cols(); c += step) {
            if (!isFree(sheet, c, row))
                break;
            got += geo.colWidth(c);
            (step > 0 ? e.last : e.first) = c;
        }
        return got;
    };
    if (centre) {
        // Each side is asked for half the overflow rounded up: overflow 301 asks 151 of each side.
        // A side that is short is not made up by the other.
        grow(1, (overflow + 1) / 2);
        grow(-1, (overflow + 1) / 2);
    } else if (right) {
        grow(-1, overflow);
    } else {
        grow(1, overflow);
    }
    return e;
}

} // namespace lumora::cell
