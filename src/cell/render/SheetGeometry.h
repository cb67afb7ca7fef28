#pragma once

#include "cell/model/CellRange.h"

#include <QList>

namespace lumora::cell {

class Sheet;

// Where the columns and rows of a sheet lie, in hundredths of a millimetre from the top-left
// corner of the first data cell (column 1, row 1). Hidden lines have no size. Built once per
// paint or page plan; lookups are binary searches, so a tall sheet costs no more than a short
// one to hit-test.
class SheetGeometry
{
public:
    SheetGeometry() = default;
    explicit SheetGeometry(const Sheet &sheet);

    int cols() const { return mCols; }
    int rows() const { return mRows; }
    // Left edge of column `col` (1 … cols; cols gives the right edge of the last column).
    qint64 colPos(int col) const;
    qint64 rowPos(int row) const;
    qint64 colWidth(int col) const { return colPos(col + 1) - colPos(col); }
    qint64 rowHeight(int row) const { return rowPos(row + 1) - rowPos(row); }
    qint64 totalWidth() const { return colPos(mCols); }
    qint64 totalHeight() const { return rowPos(mRows); }
    // The column or row holding a position; clamped to 1 … count-1 (count-1 is the last).
    int colAt(qint64 pos) const;
    int rowAt(qint64 pos) const;
    // Label column and row sizes (column 0, row 0), for views that show them.
    int labelColWidth() const { return mLabelColWidth; }
    int labelRowHeight() const { return mLabelRowHeight; }

private:
    int mCols = 1;
    int mRows = 1;
    int mLabelColWidth = 0;
    int mLabelRowHeight = 0;
    QList<qint64> mColPos;  // index c-1 holds colPos(c), c = 1 … cols
    QList<qint64> mRowPos;
};

} // namespace lumora::cell
