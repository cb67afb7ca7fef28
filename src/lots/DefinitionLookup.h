#pragma once

#include "lots/AssessDefinition.h"

namespace lumora::cell {
class TCell;
}

namespace lumora::lots {

// Finding definitions on a sheet, for the editor, the fill, the evaluation and the sample
// generator alike. Only the top-left cell of a merged area is looked at.
class DefinitionLookup
{
public:
    enum Result { None = -1, Unticked = 0, Found = 1 };

    // The definition governing the measured cell (col, row): walking left in the row to each
    // definition (first column of its merged area) and up that column, one merged area at a
    // time, for a "Multigroup" header; a ticked header ("√" or a number above 0) decides.
    // Found with the definition's top-left cell; Unticked when several headers were met and none
    // is ticked; None otherwise (also when several definitions stand in the row without headers).
    static Result FindDefinitionCell(const cell::TCell &cell, int sheet, int col, int row,
                                     int *defCol, int *defRow = nullptr);
    // The definition note of the top-left cell (col, row), when it is one.
    static std::optional<AssessDefinition> definitionAt(const cell::TCell &cell, int sheet, int col,
                                                        int row);
    // Whether the definition at (col, row) governs its measured cells: its first measured cell
    // leads back to it. A definition without measured cells governs nothing.
    static bool definitionApplies(const cell::TCell &cell, int sheet, int col, int row);
    // True when (col, row) is the top-left cell of its merged area (or not merged).
    static bool isTopLeft(const cell::TCell &cell, int sheet, int col, int row);
    // The first line of a note, trimmed, full-width parentheses as ASCII: the key the tags
    // (verdict cells, concrete and room cells, statistics marks) are compared by.
    static QString noteKey(const QString &note);
    static bool isMultigroupNote(const QString &note);
    // A "Multigroup" header counts as ticked when its text is "√" or a number above 0.
    static bool isTicked(const QString &text);
};

} // namespace lumora::lots
