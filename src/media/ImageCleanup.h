#pragma once

#include <QPoint>
#include <QString>

namespace lumora::cell {
class TCell;
}

namespace lumora::media {

// The images of one table document. A document stores each picture once in its image table;
// cells and floating pictures use them by index, and the four mark pictures sit at consecutive
// indices from the mark base, the decimal note of cell (0, 1) of sheet 0.
//
// RemoveRedundantImages deletes every image that nothing uses and renumbers the users in
// place, so the document shows exactly what it showed before. The users are those the engine
// knows (cells, floating pictures, sheet backgrounds; Book::imagesInUse) and the four mark
// pictures from the mark base. Pictures that refer to an image the table does not have (a
// leftover of an earlier deletion; they show nothing) are taken off, floating ones deleted. A
// mark-base note that names no complete set of mark pictures is cleared. ClearAllPictures takes
// every picture off and empties the image table.
//
// Both work inside the sheets (label row and column included), change the document as one undo
// step (which marks it modified), and change nothing at all, not even the modified state, when
// there is nothing to do.
class ImageCleanup
{
public:
    struct Result
    {
        int imagesDeleted = 0;
        int picturesRenumbered = 0;  // cells and floating pictures given a new index
        int picturesDropped = 0;     // pictures that named a missing image, taken off
        bool markNoteCleared = false; // a mark-base note naming no complete set was cleared
        bool changed() const
        {
            return imagesDeleted + picturesRenumbered + picturesDropped > 0 || markNoteCleared;
        }
    };

    static Result RemoveRedundantImages(cell::TCell &cell);

    // Every cell picture and floating picture taken off, every image deleted and the mark base
    // note cleared. True when anything changed.
    static bool ClearAllPictures(cell::TCell &cell);

    // The cell a floating picture's name anchors it at: the name split at "-", blanks, "#" and
    // "." at the start of each part skipped; with at least four parts the second is the column
    // and the third the row (1 when not a number), else column 1, row 1. Names the editor gives
    // ("Folat-col-row-sheet-serial") thus keep their cell.
    static QPoint anchorOfName(const QString &name);

    // The mark base the document notes, -1 when the note is no number, is negative or the four
    // pictures from it are not all in the table.
    static int markBase(const cell::TCell &cell);
};

} // namespace lumora::media
