/*
 * CellRange is a rectangle with both corners included. contains and intersects give correct
 * answers only when col1 <= col2 and row1 <= row2; a reversed range contains nothing.
 */
#pragma once

#include <QtGlobal>

namespace lumora::cell {

// A rectangle of cells, both corners included.
struct CellRange
{
    int col1 = 0;
    int row1 = 0;
    int col2 = 0;
    int row2 = 0;

    bool contains(int col, int row) const
    {
        return col >= col1 && col <= col2 && row >= row1 && row <= row2;
    }
    bool intersects(const CellRange &o) const
    {
        // Ranges that only touch at an edge still intersect, since corners are included: columns
        // 1..3 and 3..5 overlap.
        return col1 <= o.col2 && o.col1 <= col2 && row1 <= o.row2 && o.row1 <= row2;
    }
    bool isSingleCell() const { return col1 == col2 && row1 == row2; }
    bool operator==(const CellRange &) const = default;
};

} // namespace lumora::cell
