#pragma once

#include <QString>

namespace lumora::cell {

// What a search in a document looks for and where.
struct FindOptions
{
    QString text;
    bool matchCase = false;
    bool wholeCell = false;     // the cell's whole text, not a part of it
    bool allSheets = false;     // every sheet, else the current one
    bool byColumns = false;     // search order: down each column, else along each row
    bool inFormulas = false;    // look in formulas instead of shown values
};

// One place found: sheet, column, row.
struct FoundCell
{
    int sheet = 0;
    int col = 0;
    int row = 0;
    bool operator==(const FoundCell &) const = default;
};

} // namespace lumora::cell
