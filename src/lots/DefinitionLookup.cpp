/*
 * Works out which definition cell governs a measured cell, from TCell merge ranges and cell notes.
 * FindDefinitionCell walks left along the row to each definition and up its column for ticked
 * "Multigroup" headers. definitionApplies runs that search from a definition's first measured cell
 * and checks that it leads back to the same cell. noteKey, isMultigroupNote and isTicked are the
 * text tests used in the search and elsewhere.
 */
#include "lots/DefinitionLookup.h"

#include "cell/TCell.h"

namespace lumora::lots {

bool DefinitionLookup::isTopLeft(const cell::TCell &cell, int sheet, int col, int row)
{
    // An unmerged cell keeps its own coordinates as both corners.
    int c1 = col, r1 = row, c2 = col, r2 = row;
    cell.GetMergeRange(col, row, sheet, c1, r1, c2, r2);
    return c1 == col && r1 == row;
}

QString DefinitionLookup::noteKey(const QString &note)
{
    QString key = note.section(u'\n', 0, 0).trimmed();
    // Full-width parentheses are made ASCII, so "（" and "(" in a tag compare equal.
    key.replace(u'（', u'(');
    key.replace(u'）', u')');
    return key;
}

bool DefinitionLookup::isMultigroupNote(const QString &note)
{
    return note.section(u'\n', 0, 0).trimmed().compare(QLatin1String("Multigroup"), Qt::CaseInsensitive) == 0;
}

bool DefinitionLookup::isTicked(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const double v = t.toDouble(&ok);
    // "0" and negative numbers are not ticked; "1" or "0.5" is.
    return t == QStringLiteral("√") || (ok && v > 0);
}

std::optional<AssessDefinition> DefinitionLookup::definitionAt(const cell::TCell &cell, int sheet,
                                                               int col, int row)
{
    return AssessDefinition::parse(cell.GetCellNote(col, row, sheet));
}

DefinitionLookup::Result DefinitionLookup::FindDefinitionCell(const cell::TCell &cell, int sheet,
                                                              int col, int row, int *defCol,
                                                              int *defRow)
{
    int found = 0, headers = 0, lastCol = -1, lastRow = -1;
    const int cols = cell.GetCols(sheet);
    // A row outside 1 … rows−1 gives None. Row 0 and column 0 are never searched.
    if (row < 1 || row >= cell.GetRows(sheet))
        return None;
    // The walk starts one column left of `col`, clamped to the sheet width. A merged definition is
    // counted once, at its first column, and its note is read from its top-left cell.
    for (int x = std::min(col, cols) - 1; x >= 1; --x) {
        int c1 = x, r1 = row, c2 = x, r2 = row;
        cell.GetMergeRange(x, row, sheet, c1, r1, c2, r2);
        if (c1 != x || !AssessDefinition::isDefinitionNote(cell.GetCellNote(c1, r1, sheet)))
            continue;
        ++found;
        lastCol = c1;
        lastRow = r1;
        // Up the definition's column, one merged area at a time, for a header of a group.
        for (int r = row - 1; r >= 1; --r) {
            int h1 = x, hr1 = r, h2 = x, hr2 = r;
            cell.GetMergeRange(x, r, sheet, h1, hr1, h2, hr2);
            // Moving r to the area's top row means the loop's decrement steps past the whole
            // merged area.
            r = std::min(r, hr1);
            if (!isMultigroupNote(cell.GetCellNote(h1, hr1, sheet)))
                continue;
            ++headers;
            // The first ticked header returns its definition at once, ahead of any definitions
            // further left.
            if (isTicked(cell.GetCellString(h1, hr1, sheet))) {
                *defCol = c1;
                if (defRow)
                    *defRow = r1;
                return Found;
            }
        }
    }
    // A single definition in the row is used even when headers above it are unticked.
    if (found == 1) {
        *defCol = lastCol;
        if (defRow)
            *defRow = lastRow;
        return Found;
    }
    // Two definitions in a row without headers give None, not Unticked.
    return headers > 1 ? Unticked : None;
}

bool DefinitionLookup::definitionApplies(const cell::TCell &cell, int sheet, int col, int row)
{
    const auto def = definitionAt(cell, sheet, col, row);
    if (!def || def->measuredCells().isEmpty())
        return false;
    const QPoint m = def->firstMeasuredCell();
    int gc = -1, gr = -1;
    return FindDefinitionCell(cell, sheet, m.x(), m.y(), &gc, &gr) == Found && gc == col && gr == row;
}

} // namespace lumora::lots
