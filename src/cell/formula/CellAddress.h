#pragma once

#include <QString>
#include <QStringView>

namespace lumora::cell {

// Cell addresses written the usual way: column letters and row number ("B3", "$AB$12").
// Column A is 1, row 1 is 1; the label column and row have no address.
class CellAddress
{
public:
    // Parses an address; false when the text is not one or it is out of the sheet bounds.
    static bool parse(QStringView text, int &col, int &row);
    // The same, telling which parts carry the "$" marker (kept when formulas are rewritten).
    static bool parse(QStringView text, int &col, int &row, bool &absCol, bool &absRow);
    static QString columnName(int col);  // 1 → "A", 27 → "AA"; empty below 1
    static QString format(int col, int row);
    static QString format(int col, int row, bool absCol, bool absRow);
};

} // namespace lumora::cell
