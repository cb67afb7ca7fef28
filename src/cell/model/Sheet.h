#pragma once

#include "cell/model/CellData.h"
#include "cell/model/CellRange.h"
#include "cell/model/FloatImage.h"
#include "cell/model/LineInfo.h"
#include "cell/model/PrintSetup.h"
#include "cell/model/SheetView.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace lumora::cell {

// One sheet: its size (label column 0 and label row 0 included), cells, column and row sizes,
// merged ranges, floating pictures, protection, view and print set-up.
//
// Rows are stored as lists that reach only to their last used column, and the row list only to
// the last used row, so a large empty sheet costs nothing. All containers are Qt's implicitly
// shared ones: copying a sheet is cheap and a change copies only the rows it touches, which is
// what the undo snapshots rely on.
class Sheet
{
public:
    using Row = QList<CellData>;

    explicit Sheet(int cols = 11, int rows = 21);

    const QString &label() const { return mLabel; }
    void setLabel(const QString &label) { mLabel = label; }

    int cols() const { return int(mColInfo.size()); }
    int rows() const { return int(mRowInfo.size()); }
    bool isValid(int col, int row) const
    {
        return col >= 0 && row >= 0 && col < cols() && row < rows();
    }
    // Resizes the sheet; cells, merges and floating pictures beyond the new size go.
    // False when n is out of bounds.
    bool setCols(int n);
    bool setRows(int n);

    // The cell, or a blank one for an out-of-range or never-used position.
    const CellData &cell(int col, int row) const;
    // The cell for writing, allocated on demand; null when out of range.
    CellData *editCell(int col, int row);
    // Cells actually stored (for the writer): rows up to the last used one.
    const QList<Row> &storedRows() const { return mRows; }
    qint64 allocatedCells() const;

    // Inserting before `start` (1 … count) and deleting from `start`; the label row and column
    // stay. Merges and floating-picture anchors move with the cells. False when nothing changed.
    bool insertRows(int start, int count);
    bool deleteRows(int start, int count);
    bool insertCols(int start, int count);
    bool deleteCols(int start, int count);

    // Gives rows (or columns) first … first+count-1 the size and the cell formats (style:
    // font, colours, alignment, borders, number format) of row (column) `from`, as a
    // spreadsheet formats the lines it inserts. Values, notes, merges, hiding and page breaks
    // are not copied; the label row and column are left alone. Nothing happens when `from` is
    // not a line of the sheet's body.
    void copyLineFormat(bool rows, int from, int first, int count);

    const LineInfo &colInfo(int col) const;
    const LineInfo &rowInfo(int row) const;
    LineInfo *editColInfo(int col);
    LineInfo *editRowInfo(int row);

    const QList<CellRange> &merges() const { return mMerges; }
    // Index of the merged range holding the cell, or -1.
    int mergeAt(int col, int row) const;
    // Merges the range (inside the sheet, more than one cell); merges it overlaps are removed.
    bool merge(const CellRange &range);
    // Removes every merge that overlaps the range; false when there was none.
    bool unmerge(const CellRange &range);
    QList<CellRange> &editMerges() { return mMerges; }

    const QList<FloatImage> &floatImages() const { return mFloats; }
    QList<FloatImage> &editFloatImages() { return mFloats; }
    int floatImageIndex(const QString &name) const;

    bool isProtected() const { return mProtected; }
    const QByteArray &passwordHash() const { return mPasswordHash; }
    void setProtection(bool on, const QByteArray &passwordHash);
    static QByteArray hashPassword(const QString &password);

    // The picture behind the sheet's cells: an image index of the book, -1 none.
    int backImage() const { return mBackImage; }
    void setBackImage(int index) { mBackImage = index; }

    const PrintSetup &print() const { return mPrint; }
    PrintSetup &editPrint() { return mPrint; }
    const SheetView &view() const { return mView; }
    SheetView &editView() { return mView; }

    // Logical equality: unused storage does not count.
    bool operator==(const Sheet &o) const;

private:
    QString mLabel;
    QList<LineInfo> mColInfo;
    QList<LineInfo> mRowInfo;
    QList<Row> mRows;
    QList<CellRange> mMerges;
    QList<FloatImage> mFloats;
    bool mProtected = false;
    QByteArray mPasswordHash;
    int mBackImage = -1;
    PrintSetup mPrint;
    SheetView mView;
};

} // namespace lumora::cell
