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
// decimals from the number format; texts stored inline, which the library drops, through our
// own pass (XlsxSheetScan). The page: paper, orientation, margins, scale, fit to pages (as the
// scale that fits), rows without a height of their own at the sheet's default (15 points when
// the sheet gives none); the print area's end trims looks of empty cells beyond it. Title rows
// and header/footer distances have no place in a table and are not kept. No pictures or
// comments; a part the import does not use never refuses the workbook.
//
// A CSV file is read as UTF-8 when valid, else as GB18030; neither: "文件编码无法识别".
//
// Bounds: a file over 64 MB or unpacking past 512 MB, or more sheets than a document holds, is
// refused naming the reason; more rows, columns or cells than a table holds say which:
// "表格太大: 行数超过 65535" and the like.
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
