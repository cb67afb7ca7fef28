#pragma once

#include <QSizeF>
#include <QString>

namespace lumora::cell {
class TCell;
}

namespace lumora::media {

// Puts a picture file into the selected cells of a table, as the drawing editor's export does:
// the picture is added to the document's images on the first export of a showing and replaced in
// place by the later ones (`imageId` carries the index between them), so repeated exports keep
// one image. In cells: the top-left cell of each selected cell's merged area on the current sheet
// shows it with style 3 (proportions kept) and both alignments 2. Floating: one floating picture
// named like the picture dialog's ("Folat-col-row-sheet-n") fitted over the selection, kept and
// updated by later exports. Every export is one undo step of the table. A read-only table is
// refused and left as it was.
class TablePictureInsert
{
public:
    enum class Outcome { Inserted, ReadOnly, NoSelection, NotAccepted };

    // What one showing of the drawing editor keeps between its exports.
    struct Target
    {
        int imageId = -1;     // the document's image this showing added; -1 before the first
        QString floatName;    // the floating picture it made, empty before the first
        int floatSheet = -1;
    };

    // The paper size (millimetres) of the merged area of the selection's first cell on the
    // current sheet; an empty size when there is no selection.
    static QSizeF targetSize(const cell::TCell &cell);

    // Inserts `pictureFile` as described above. NotAccepted when the document does not take the
    // picture (no cell is changed then).
    static Outcome insert(cell::TCell &cell, const QString &pictureFile, Target &target,
                          bool floating = false);

    // The name of a new floating picture anchored at (col, row) of `sheet`: "Folat-col-row-sheet-n"
    // with n one above the highest fifth field of the sheet's floating pictures (0 when none).
    static QString nextFloatName(cell::TCell &cell, int col, int row, int sheet);
};

} // namespace lumora::media
