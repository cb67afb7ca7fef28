#pragma once

#include <QString>

namespace lumora::cell {
class TCell;
}

namespace lumora::lots {

// The marks of measured values: kind 1 a triangle with red text (fails the national standard),
// kind 2 a circle with red text (fails the enterprise standard), kind 5 a box, kind 6 a line;
// any other kind (0, and 3 and 4, which have no picture of their own) takes the picture off and
// gives the text its default colour back.
//
// The four pictures (三角, 圆圈, 方框, 线条 of the Pics folder, in that order) are added to a
// table once; the index of the first is kept in the note of cell (0, 1) of sheet 0, so every
// table keeps its own set. A note that is no number, or names pictures the table does not
// have, gets a new set. This is the one writer of marks: the page evaluation, the single-value
// evaluation and the table editor's mark command all go through it, with or without a window.
class LotMarks
{
public:
    // The index of the first mark picture, adding the pictures from `picsDir` when the table has
    // none; -1 (nothing added) when the folder lacks one of them or a picture cannot be added.
    static int EnsureMarkImages(cell::TCell &cell, const QString &picsDir);
    // Puts mark `kind` on a cell; false when the mark pictures are missing.
    static bool SetCellMark(cell::TCell &cell, int col, int row, int sheet, int kind,
                            const QString &picsDir);
    // The same with the program's Pics folder; where it lacks the pictures (a headless run
    // without the installed folders), the program draws the four itself.
    static int EnsureMarkImages(cell::TCell &cell);
    static void SetCellMark(cell::TCell &cell, int col, int row, int sheet, int kind);
    // The kind shown on a cell: 1, 2, 5 or 6 by its picture, 0 without one.
    static int markOf(const cell::TCell &cell, int col, int row, int sheet);
};

} // namespace lumora::lots
