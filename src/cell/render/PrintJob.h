#pragma once

#include "cell/render/SheetPainter.h"

#include <QList>
#include <QSet>
#include <QString>

namespace lumora::cell {

class Book;

// What one print or preview does to a table, kept apart from the table: the overlay mode, the
// sheets in the order they print (repeats included), the background option and the copies.
// The painter asks it which cells to leave out and what to draw; nothing of it is ever written
// into the document, so a print leaves the table exactly as it was (the clerk's own print flags
// included).
//
// Modes as the print dialog offers them:
//  - All: every cell, with lines and values; backgrounds when `background` is set.
//  - UserContent: the values of every cell that is not read-only (the form's fixed text is
//    already on the pre-printed paper): no lines, no backgrounds.
//  - Cells: only the listed cells (the selection, or a loaded scheme), values only.
//  - StoredFlags: every cell by its own print flag (the table's overlay setting), values only.
// A sheet labelled "填表说明" keeps its own print set-up in every mode.
class PrintJob
{
public:
    enum Mode { All, UserContent, Cells, StoredFlags };

    Mode mode = All;
    QList<int> sheets;          // sheet indices in print order; repeats print again
    bool background = true;
    int copies = 1;             // 1 to 999
    QSet<quint64> cells;        // Cells: the printed cells, key(col, row)

    static quint64 key(int col, int row) { return (quint64(quint32(col)) << 32) | quint32(row); }

    // The output options for painting `sheet` of `book` in this job.
    SheetPaintOptions paintOptions(const Book &book, int sheet, double pixelsPerMm) const;
    // True when the sheet keeps its own print set-up whatever the mode ("填表说明").
    static bool keepsOwnSetup(const Book &book, int sheet);

    // The sheets named by a "指定表页" text such as "1,3,5-7" (pages count from 1; full-width
    // "，" and "－" are read too), clipped to `sheetCount` sheets, in order with repeats. A part
    // "a-b" with b < a, or with a side missing, gives nothing. The whole text is checked first:
    // a part that is not a number or a range of numbers, or a page 0, makes the result empty
    // with the message in `error`; so does a text that names no existing sheet.
    static QList<int> parseSheetList(const QString &text, int sheetCount, QString *error);
};

} // namespace lumora::cell
