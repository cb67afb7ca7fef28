#pragma once

namespace lumora::cell {

// How a sheet is shown: kept with the document so that a form opens as it was left.
struct SheetView
{
    int zoom = 100;               // percent
    bool showGrid = true;
    bool showLabelRow = true;
    bool showLabelCol = true;
    int curCol = 1;
    int curRow = 1;

    bool operator==(const SheetView &) const = default;
};

} // namespace lumora::cell
