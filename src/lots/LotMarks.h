#pragma once

namespace lumora::cell {
class TCell;
}

namespace lumora::lots {

// The marks of measured values: kind 1 a triangle with red text (fails the national standard),
// kind 2 a circle with red text (fails the enterprise standard), kind 5 a square, kind 6 a
// strike-out, kind 3 and 4 a tick and a cross; kind 0 (and any other) no picture and the default
// text colour. The pictures are added to the document once; the index of the first is kept in
// the note of cell (0, 1) of sheet 0, so every table keeps its own set.
//
// This is the evaluation's own writer of marks, the same rule as the table editor's mark
// command, so that evaluation works without any window.
class LotMarks
{
public:
    // The index of the first mark picture, adding the pictures when the table has none.
    static int EnsureMarkImages(cell::TCell &cell);
    static void SetCellMark(cell::TCell &cell, int col, int row, int sheet, int kind);
    // The kind shown on a cell: 1, 2, … by its picture, 0 without one.
    static int markOf(const cell::TCell &cell, int col, int row, int sheet);
};

} // namespace lumora::lots
