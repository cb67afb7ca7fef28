#include "cell/render/SheetGeometry.h"

#include "cell/model/Sheet.h"

#include <algorithm>

namespace lumora::cell {

namespace {

int lineSize(const LineInfo &info)
{
    return info.hidden ? 0 : qBound(0, info.size, units::kMaxSize);
}

} // namespace

SheetGeometry::SheetGeometry(const Sheet &sheet)
    : mCols(qMax(1, sheet.cols())), mRows(qMax(1, sheet.rows()))
{
    mColPos.resize(mCols);
    qint64 pos = 0;
    for (int c = 1; c <= mCols; ++c) {
        mColPos[c - 1] = pos;
        if (c < mCols)
            pos += lineSize(sheet.colInfo(c));
    }
    mRowPos.resize(mRows);
    pos = 0;
    for (int r = 1; r <= mRows; ++r) {
        mRowPos[r - 1] = pos;
        if (r < mRows)
            pos += lineSize(sheet.rowInfo(r));
    }
    mLabelColWidth = lineSize(sheet.colInfo(0));
    mLabelRowHeight = lineSize(sheet.rowInfo(0));
}

qint64 SheetGeometry::colPos(int col) const
{
    if (mColPos.isEmpty())
        return 0;
    return mColPos.at(qBound(1, col, mCols) - 1);
}

qint64 SheetGeometry::rowPos(int row) const
{
    if (mRowPos.isEmpty())
        return 0;
    return mRowPos.at(qBound(1, row, mRows) - 1);
}

int SheetGeometry::colAt(qint64 pos) const
{
    if (mCols <= 1)
        return 1;
    // Last column whose left edge is <= pos, skipping zero-width columns to the visible one.
    auto it = std::upper_bound(mColPos.begin(), mColPos.end(), pos);
    // With mColPos 0, 100, 100, 350 and pos 100, three entries are <= 100, so col is 3 and the
    // zero-width column 2 is passed over; pos 400 gives 4, clamped to 3.
    int col = int(it - mColPos.begin());  // 1-based index of the column found
    return qBound(1, col, mCols - 1);
}

int SheetGeometry::rowAt(qint64 pos) const
{
    if (mRows <= 1)
        return 1;
    auto it = std::upper_bound(mRowPos.begin(), mRowPos.end(), pos);
    int row = int(it - mRowPos.begin());
    return qBound(1, row, mRows - 1);
}

} // namespace lumora::cell
