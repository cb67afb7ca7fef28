#pragma once

#include <QString>

namespace lumora {

namespace cell {
class TCell;
}

// Reads an Excel workbook (.xlsx) or a comma-separated file (.csv) into a document, through
// liborcus. Meant to run in the import's helper process (`lumora --import-workbook`), so that a
// crash or hang inside the library costs the import and never the clerk's work.
//
// From the workbook: sheet names, texts, numbers, formulas (ours when our parser takes the
// text, else the value), merges, column widths and row heights, hidden lines, fonts (name,
// size, bold, italic, underline, strike-out, colour), fills, borders and diagonals, alignment,
// decimals from the number format. It gives no pictures, comments or page set-up: each sheet
// gets A4 portrait.
//
// Bounds: a file over 64 MB or unpacking past 512 MB, more sheets, columns or rows than a
// document holds, or more cells than a document may allocate, is refused with a message naming
// the reason.
class WorkbookReader
{
public:
    static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
    // The largest a workbook package may unpack to, by its own directory.
    static constexpr qint64 kMaxUnpackedSize = 512LL * 1024 * 1024;

    static bool read(const QString &file, cell::TCell &cell, QString *error);
    // The headless command: reads `in` and writes the document to `outCll`. 0 on success, with
    // a message on standard error otherwise.
    static int importToFile(const QString &in, const QString &outCll);
};

} // namespace lumora
