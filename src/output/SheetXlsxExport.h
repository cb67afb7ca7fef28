#pragma once

#include <QString>

namespace lumora {

namespace cell {
class Book;
}

// Writes a document as an Excel workbook (.xlsx), one worksheet per sheet, so that other
// spreadsheet programs show and compute what this one does.
//
// Worksheet names are the sheet labels made valid and unique (at most 31 characters, none of
// []:*?/\, "Sheet1" … for an empty one). Cells: texts and numbers; a formula whose functions
// and operators other programs read alike is written with its result, any other as its value;
// check cells as their symbol before the caption; drop-downs as list validation; sub- and
// superscript runs ("m&Sup2&End") as rich strings. Looks: fonts, colours, borders, diagonals,
// alignment, wrap, orientation and decimals; merges, column widths and row heights (through
// pixels at 96 per inch), hidden lines; cell and floating pictures (anything Qt reads, as PNG).
// Print set-up: paper, orientation, margins, header and footer, scale; the print area is the
// part we print, and a table that prints one page wide is fitted to one page wide and to as
// many pages tall as ours, so other programs print the pages we do. Notes and tips stay out.
// Every text leaves with the axis service's private-use glyphs as their tokens ("[1/A]").
//
// The file is written beside the target under a temporary name and renamed over it when
// complete, so a failure never leaves a half-written workbook nor touches an older one.
class SheetXlsxExport
{
public:
    static bool write(const cell::Book &book, const QString &xlsxFile, QString *error = nullptr);

    // The worksheet name a label becomes, given the names already taken (compared without case).
    static QString sheetName(const QString &label, int index, const QStringList &taken);
    // The formula text for other spreadsheet programs ("=SUM(A1:B2)"), or an empty text when
    // our formula does not mean the same there (variables, and/or/not, unknown functions).
    static QString excelFormula(const QString &formula);
};

} // namespace lumora
