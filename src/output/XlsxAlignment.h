#pragma once

#include <QHash>
#include <QString>

namespace lumora {

class XlsxPackage;

// What the spreadsheet library leaves out of a workbook's cell formats: text wrapping and text
// rotation of each entry of <cellXfs> in xl/styles.xml. Read straight from the package (a zip
// file) with bounds: at most 16 MB of styles, entries found through the central directory.
class XlsxAlignment
{
public:
    struct Entry {
        bool wrap = false;
        int orientation = 1;   // as CellStyle: 1 horizontal, 2 stacked, 3 left, 4 right
    };
    // Entries by cell-format index; empty when the package holds none or cannot be read.
    static QHash<int, Entry> read(XlsxPackage &package);
    // The same from the bytes of styles.xml.
    static QHash<int, Entry> parseStyles(const QByteArray &xml);
};

} // namespace lumora
