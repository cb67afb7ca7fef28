#pragma once

#include "cell/model/CellRange.h"
#include "cell/model/CellStyle.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumora::cell {

// A rectangle of cells taken out of a document, independent of it: values, formulas, looks
// (with font names and colour values instead of the book's table indices), merges relative to
// the rectangle, and the cell definitions (notes, tips, input kinds) for the callers allowed to
// carry them. Copy with formats, paste and the format painter all go through it, and it is what
// the program's own clipboard format holds.
struct ClipCell
{
    int kind = 0;             // ValueKind: 0 empty, 1 text, 2 number, 3 error
    QString text;
    double number = 0.0;
    QString formula;          // without '='
    QString note;
    QString tip;
    int input = 0;            // InputKind
    bool subSup = false;
    QString hyperlink;
    // The look, with the book's indices resolved.
    CellStyle style;          // style.font, textColor, backColor and border colours unused
    QString fontName;
    int textColor = -1;       // 0x00BBGGRR, -1 default
    int backColor = -1;
    int borderColors[6] = {-1, -1, -1, -1, -1, -1};  // four sides, then the two diagonals
    bool operator==(const ClipCell &) const = default;
};

struct CellClip
{
    int cols = 0;
    int rows = 0;
    QList<ClipCell> cells;    // row by row, cols × rows entries
    QList<CellRange> merges;  // 0-based within the clip
    QList<int> colWidths;     // hundredths of a millimetre, one per column
    QList<int> rowHeights;    // one per row
    // Where the clip was taken from (its top-left cell), so that a pasted formula's relative
    // references move by the distance pasted.
    int originCol = 1;
    int originRow = 1;

    bool isEmpty() const { return cols <= 0 || rows <= 0; }
    const ClipCell &at(int col, int row) const { return cells.at(row * cols + col); }

    // The MIME type of the program's own clipboard format.
    static QString mimeType();
    // The clip in the program's clipboard format.
    QByteArray toMimeData() const;
    // Reads the program's clipboard format. Anything may be on a clipboard: a damaged, foreign
    // or oversized buffer gives nothing and `error` says why.
    static std::optional<CellClip> fromMimeData(const QByteArray &data, QString *error = nullptr);
};

} // namespace lumora::cell
