#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <array>

namespace lumora {

class XlsxPackage;

// What a workbook holds that the spreadsheet library drops or cannot bound, read by our own pass
// over the package: per worksheet, in the workbook's sheet order,
// - the page: paper, orientation, scale and fit-to-page (pageSetup, sheetPr), margins with the
//   header and footer distances (pageMargins), the print area and repeated title rows (the
//   workbook's defined names), the default row height (sheetFormatPr) and each row's own;
// - the texts of cells stored inline (t="inlineStr") and of t="str" cells without a formula;
// - the last row and column a cell stands in and the number of cells, so that a workbook too
//   large for a table is refused by what is too large before the library reads it.
//
// Worksheets are read as a stream (never whole into memory). Defined names that are not a plain
// range (odd text, formulas, other sheets) are passed over. Rows and columns are zero-based.
class XlsxSheetScan
{
public:
    struct Text {
        int row = 0;
        int col = 0;
        QString text;
    };
    struct Sheet {
        QString name;              // as the workbook names it
        // pageSetup: -1 when not given.
        int paperSize = -1;
        double paperWidthMm = 0;   // from paperWidth/paperHeight ("210mm", "8.5in"), 0 if not given
        double paperHeightMm = 0;
        int orientation = -1;      // 0 portrait, 1 landscape
        int scale = -1;
        bool fitToPage = false;
        int fitWidth = 1;          // pages; 0 means as many as needed
        int fitHeight = 1;
        // pageMargins in inches: left, top, right, bottom, header, footer.
        bool hasMargins = false;
        double margins[6] = {0.7, 0.75, 0.7, 0.75, 0.3, 0.3};
        // sheetFormatPr's default row height in points; the format's own 15 when not given.
        double defaultRowHeight = 15.0;
        QHash<int, double> rowHeights;   // rows with a height of their own, in points
        // The print area and title rows, -1 when not defined.
        int areaCol1 = -1, areaRow1 = -1, areaCol2 = -1, areaRow2 = -1;
        int titleRow1 = -1, titleRow2 = -1;
        // The odd pages' header and footer as written (headerFooter), at most 1,024 characters.
        QString header, footer;
        QList<Text> texts;
        int lastRow = -1;
        int lastCol = -1;
        qint64 cells = 0;
    };

    // Reads the workbook `package`. False when the package or its workbook part cannot be read
    // (the library then says what is wrong); true otherwise, with `tooLarge` set to the refusal
    // when a sheet reaches beyond `maxRows` rows or `maxCols` columns or the workbook beyond
    // `maxCells` cells.
    static bool scan(XlsxPackage &package, int maxRows, int maxCols, qint64 maxCells,
                     QList<Sheet> *sheets, QString *tooLarge);

    // A cell reference such as "AB12" or "$AB$12" (zero-based); false when it is none.
    static bool parseCell(QStringView ref, int *col, int *row);
    // A length such as "210mm", "21cm" or "8.5in" in millimetres; 0 when unreadable.
    static double lengthMm(QStringView text);
    // A header or footer text of the workbook format split into its left, middle and right
    // parts; page number and count become our "&P" and "&N", "&&" an ampersand, and codes of
    // fonts, sizes, colours and the like are dropped.
    static std::array<QString, 3> splitBand(const QString &text);
    // Applies one defined name's text to `sheet` (the print area or title rows).
    static void applyDefinedName(const QString &name, const QString &text, Sheet *sheet);
};

} // namespace lumora
