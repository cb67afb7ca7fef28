#pragma once

#include "cell/model/CellRange.h"

#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

namespace lumora::cell {

class Book;

// How one sheet falls onto pages: the paper as oriented, the margins actually used, the scale,
// and the cells of every page in printing order (down first, then across). Lengths are in
// millimetres.
//
// Only the used part of the sheet is printed (cells with a value, a look, a picture, merged
// ranges and floating pictures). Manual page breaks start a new page; a column or row larger
// than the page gets a page of its own and is cut, so every page takes at least one line and
// the plan always ends. Nonsense set-up (no paper, margins that leave no room) is replaced by
// something printable and told in `warning`.
struct PagePlan
{
    int sheet = -1;
    QSizeF paper;              // as oriented
    QMarginsF margins;         // left, top, right, bottom
    double scale = 1.0;        // of the cells on paper
    bool labels = false;       // label row and column printed on every page
    double labelWidth = 0;     // of the label column on paper (already scaled)
    double labelHeight = 0;
    QList<CellRange> pages;    // an empty range (col1 > col2) is a blank page
    // Rows printed again above the cells of every page that starts below them (rows only;
    // row1 > row2 when none), and their height on paper.
    CellRange titleRows{1, 1, 0, 0};
    double titleHeight = 0;
    QString warning;

    // Builds the plan of sheet `sheet` of `book`; an invalid sheet gives no pages.
    static PagePlan build(const Book &book, int sheet);
    // The used area of a sheet (data cells only); col1 > col2 when nothing is used.
    static CellRange usedRange(const Book &book, int sheet);

    int pageCount() const { return int(pages.size()); }
    // Whether page `page` starts below the title rows and so repeats them.
    bool repeatsTitles(int page) const
    {
        return titleRows.row1 <= titleRows.row2 && page >= 0 && page < pages.size()
            && pages.at(page).row1 > titleRows.row2;
    }
};

} // namespace lumora::cell
