#pragma once

#include "cell/model/CellRange.h"

#include <QMetaType>

namespace lumora::cell {

// What one change of a document touched, so that a view repaints no more than that.
struct DocumentChange
{
    enum Kind {
        Cells,  // contents or looks of the cells of `range` on `sheet`
        Sheet,  // the layout of `sheet`: size, lines, merges, pictures, protection, print set-up
        Book,   // anything: sheets added or removed, tables, undo and redo, loading
    };

    Kind kind = Book;
    int sheet = -1;
    CellRange range;

    static DocumentChange cells(int sheet, const CellRange &range) { return {Cells, sheet, range}; }
    static DocumentChange layout(int sheet) { return {Sheet, sheet, {}}; }
    static DocumentChange all() { return {}; }
};

} // namespace lumora::cell

Q_DECLARE_METATYPE(lumora::cell::DocumentChange)
