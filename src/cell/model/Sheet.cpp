/*
 * Holds one sheet's cells in a sparse list of rows, with line sizes, merges and floating-picture
 * anchors kept in step as lines are inserted, deleted or the sheet resized. Reads go through
 * cell(), which returns a shared blank cell for anything not stored, and writes through
 * editCell(), which grows storage up to the requested position. The line-info lists define the
 * sheet's size, while cell storage may be shorter, so each structural edit treats missing rows and
 * short rows as blank. Index 0 on each axis is the label line: insertions and deletions refuse
 * start 0 and copyLineFormat skips it.
 */
#include "cell/model/Sheet.h"

#include "cell/model/Limits.h"

#include <QCryptographicHash>

#include <algorithm>

namespace lumora::cell {

namespace {

const CellData &blankCell()
{
    // A static, so cell() can return a reference for positions that have no storage.
    static const CellData blank;
    return blank;
}

LineInfo defaultCol(int index)
{
    // The label column gets its own width; every other column gets the default.
    return LineInfo{index == 0 ? 1058 : units::kDefaultColWidth, false, false};
}

LineInfo defaultRow(int) { return LineInfo{units::kDefaultRowHeight, false, false}; }

// Where a line ends up after deleting [start, start+count): -1 when it is deleted.
int mapDeleted(int index, int start, int count)
{
    // Example with start 3, count 2: index 2 stays, 3 and 4 are deleted (-1), 5 becomes 3.
    if (index < start)
        return index;
    if (index >= start + count)
        return index - count;
    return -1;
}

// Adjusts a range's span on one axis to a deletion; false when nothing is left of it.
bool shrinkSpan(int &a, int &b, int start, int count)
{
    const int end = start + count - 1;
    // A span lying wholly inside the deleted lines vanishes.
    if (a >= start && b <= end)
        return false;
    // Ends before the deletion stay, ends after it move back by count, and ends inside it clamp to
    // the deletion's edge: rows 2..6 minus 4..5 give 2..4; rows 4..8 minus 3..5 give 3..5; rows
    // 1..4 minus 3..5 give 1..2.
    const int na = a < start ? a : (a > end ? a - count : start);
    const int nb = b < start ? b : (b > end ? b - count : start - 1);
    a = na;
    b = nb;
    return a <= b;
}

} // namespace

Sheet::Sheet(int cols, int rows)
{
    // Sizes are clamped rather than refused, so a sheet always has at least the label line on each
    // axis.
    cols = qBound(1, cols, limits::kMaxCols);
    rows = qBound(1, rows, limits::kMaxRows);
    mColInfo.reserve(cols);
    for (int c = 0; c < cols; ++c)
        mColInfo.append(defaultCol(c));
    mRowInfo.reserve(rows);
    for (int r = 0; r < rows; ++r)
        mRowInfo.append(defaultRow(r));
}

bool Sheet::setCols(int n)
{
    if (n < 1 || n > limits::kMaxCols)
        return false;
    if (n == cols())
        return true;
    if (n < cols()) {
        // Cell storage is cut along with the column infos; merges starting past the edge go, the
        // rest are clipped, and a merge clipped down to one cell is dropped.
        mColInfo.resize(n);
        for (Row &row : mRows)
            if (row.size() > n)
                row.resize(n);
        mMerges.removeIf([n](const CellRange &m) { return m.col1 >= n; });
        for (CellRange &m : mMerges)
            m.col2 = std::min(m.col2, n - 1);
        mMerges.removeIf([](const CellRange &m) { return m.isSingleCell(); });
    } else {
        for (int c = cols(); c < n; ++c)
            mColInfo.append(defaultCol(c));
    }
    return true;
}

bool Sheet::setRows(int n)
{
    if (n < 1 || n > limits::kMaxRows)
        return false;
    if (n == rows())
        return true;
    if (n < rows()) {
        mRowInfo.resize(n);
        if (mRows.size() > n)
            mRows.resize(n);
        mMerges.removeIf([n](const CellRange &m) { return m.row1 >= n; });
        for (CellRange &m : mMerges)
            m.row2 = std::min(m.row2, n - 1);
        mMerges.removeIf([](const CellRange &m) { return m.isSingleCell(); });
    } else {
        for (int r = rows(); r < n; ++r)
            mRowInfo.append(defaultRow(r));
    }
    return true;
}

const CellData &Sheet::cell(int col, int row) const
{
    if (row < 0 || col < 0 || row >= mRows.size())
        return blankCell();
    const Row &r = mRows.at(row);
    return col < r.size() ? r.at(col) : blankCell();
}

CellData *Sheet::editCell(int col, int row)
{
    if (!isValid(col, row))
        return nullptr;
    // Rows and cells up to the position are allocated as blanks. A returned pointer can move on a
    // later editCell that grows storage, so it must not be held across such calls.
    if (mRows.size() <= row)
        mRows.resize(row + 1);
    Row &r = mRows[row];
    if (r.size() <= col)
        r.resize(col + 1);
    return &r[col];
}

qint64 Sheet::allocatedCells() const
{
    qint64 n = 0;
    for (const Row &r : mRows)
        n += r.size();
    return n;
}

bool Sheet::insertRows(int start, int count)
{
    // Start may equal rows(), which appends. Writing the bound as count > max - rows avoids
    // overflow in rows() + count.
    if (start < 1 || start > rows() || count < 1 || count > limits::kMaxRows - rows())
        return false;
    mRowInfo.insert(start, count, defaultRow(start));
    // Rows past the stored ones need no insertion since they are blank anyway.
    if (start < mRows.size())
        mRows.insert(start, count, Row());
    // Each end shifts on its own, so a merge spanning start grows by count.
    for (CellRange &m : mMerges) {
        if (m.row1 >= start)
            m.row1 += count;
        if (m.row2 >= start)
            m.row2 += count;
    }
    for (FloatImage &f : mFloats)
        if (f.anchorRow >= start)
            f.anchorRow += count;
    return true;
}

void Sheet::copyLineFormat(bool rows, int from, int first, int count)
{
    QList<LineInfo> &infos = rows ? mRowInfo : mColInfo;
    const int lines = int(infos.size());
    // The source must be a body line, not the label line and not past the end.
    if (from < 1 || from >= lines)
        return;
    // The source's formats, read before any cell is allocated (allocation moves cells).
    QList<std::pair<int, int>> styles; // position across the line, style index
    if (rows) {
        if (from < mRows.size()) {
            const Row &source = mRows.at(from);
            for (int col = 1; col < source.size(); ++col)
                if (source.at(col).style() != 0)
                    styles.append({col, source.at(col).style()});
        }
    } else {
        for (int row = 1; row < mRows.size(); ++row)
            if (from < mRows.at(row).size() && mRows.at(row).at(from).style() != 0)
                styles.append({row, mRows.at(row).at(from).style()});
    }
    const int size = infos.at(from).size;
    // The target span is clipped to the body and the source line itself is skipped.
    for (int line = std::max(first, 1); line < std::min(first + count, lines); ++line) {
        if (line == from)
            continue;
        infos[line].size = size;
        for (const auto &[across, style] : std::as_const(styles))
            if (CellData *c = rows ? editCell(across, line) : editCell(line, across))
                c->setStyle(style);
    }
}

bool Sheet::deleteRows(int start, int count)
{
    if (start < 1 || start >= rows() || count < 1)
        return false;
    // Count is clipped to the lines that exist after start.
    count = std::min(count, rows() - start);
    mRowInfo.remove(start, count);
    if (start < mRows.size())
        mRows.remove(start, std::min<qsizetype>(count, mRows.size() - start));
    QList<CellRange> kept;
    for (CellRange m : std::as_const(mMerges))
        if (shrinkSpan(m.row1, m.row2, start, count) && !m.isSingleCell())
            kept.append(m);
    mMerges = kept;
    for (FloatImage &f : mFloats) {
        const int r = mapDeleted(f.anchorRow, start, count);
        // An anchor on a deleted row moves to start, or to the new last row when start is now past
        // the end: 10 rows, deleting 7..9 leaves 7 rows and an anchor on 8 goes to 6.
        f.anchorRow = r < 0 ? std::min(start, rows() - 1) : r;
    }
    return true;
}

bool Sheet::insertCols(int start, int count)
{
    if (start < 1 || start > cols() || count < 1 || count > limits::kMaxCols - cols())
        return false;
    mColInfo.insert(start, count, defaultCol(start));
    // Only rows stored beyond start hold cells that have to shift.
    for (Row &row : mRows)
        if (start < row.size())
            row.insert(start, count, CellData());
    for (CellRange &m : mMerges) {
        if (m.col1 >= start)
            m.col1 += count;
        if (m.col2 >= start)
            m.col2 += count;
    }
    for (FloatImage &f : mFloats)
        if (f.anchorCol >= start)
            f.anchorCol += count;
    return true;
}

bool Sheet::deleteCols(int start, int count)
{
    if (start < 1 || start >= cols() || count < 1)
        return false;
    count = std::min(count, cols() - start);
    mColInfo.remove(start, count);
    for (Row &row : mRows)
        if (start < row.size())
            row.remove(start, std::min<qsizetype>(count, row.size() - start));
    QList<CellRange> kept;
    for (CellRange m : std::as_const(mMerges))
        if (shrinkSpan(m.col1, m.col2, start, count) && !m.isSingleCell())
            kept.append(m);
    mMerges = kept;
    for (FloatImage &f : mFloats) {
        const int c = mapDeleted(f.anchorCol, start, count);
        f.anchorCol = c < 0 ? std::min(start, cols() - 1) : c;
    }
    return true;
}

const LineInfo &Sheet::colInfo(int col) const
{
    static const LineInfo none;
    return col >= 0 && col < mColInfo.size() ? mColInfo.at(col) : none;
}

const LineInfo &Sheet::rowInfo(int row) const
{
    static const LineInfo none;
    return row >= 0 && row < mRowInfo.size() ? mRowInfo.at(row) : none;
}

LineInfo *Sheet::editColInfo(int col)
{
    return col >= 0 && col < mColInfo.size() ? &mColInfo[col] : nullptr;
}

LineInfo *Sheet::editRowInfo(int row)
{
    return row >= 0 && row < mRowInfo.size() ? &mRowInfo[row] : nullptr;
}

int Sheet::mergeAt(int col, int row) const
{
    // Linear scan, first hit; merge() keeps ranges from overlapping, so there is at most one.
    for (int i = 0; i < mMerges.size(); ++i)
        if (mMerges.at(i).contains(col, row))
            return i;
    return -1;
}

bool Sheet::merge(const CellRange &range)
{
    // Inverted or single-cell ranges and a full merge list are refused before anything changes.
    if (!isValid(range.col1, range.row1) || !isValid(range.col2, range.row2)
        || range.col1 > range.col2 || range.row1 > range.row2 || range.isSingleCell()
        || mMerges.size() >= limits::kMaxMerges)
        return false;
    mMerges.removeIf([&](const CellRange &m) { return m.intersects(range); });
    mMerges.append(range);
    return true;
}

bool Sheet::unmerge(const CellRange &range)
{
    // removeIf returns how many were removed, which gives the result.
    return mMerges.removeIf([&](const CellRange &m) { return m.intersects(range); }) > 0;
}

int Sheet::floatImageIndex(const QString &name) const
{
    for (int i = 0; i < mFloats.size(); ++i)
        if (mFloats.at(i).name == name)
            return i;
    return -1;
}

void Sheet::setProtection(bool on, const QByteArray &passwordHash)
{
    mProtected = on;
    mPasswordHash = passwordHash;
}

QByteArray Sheet::hashPassword(const QString &password)
{
    // An empty password yields an empty hash.
    if (password.isEmpty())
        return {};
    // SHA-256 over a fixed prefix followed by the UTF-8 password.
    return QCryptographicHash::hash(QByteArrayLiteral("lumora-sheet:") + password.toUtf8(),
                                    QCryptographicHash::Sha256);
}

bool Sheet::operator==(const Sheet &o) const
{
    if (mLabel != o.mLabel || mColInfo != o.mColInfo || mRowInfo != o.mRowInfo
        || mMerges != o.mMerges || mFloats != o.mFloats || mProtected != o.mProtected
        || mPasswordHash != o.mPasswordHash || mBackImage != o.mBackImage || !(mPrint == o.mPrint)
        || !(mView == o.mView))
        return false;
    // Cells are compared up to the longer storage of the two; positions missing on one side read
    // as blank, so a stored blank cell equals an unstored one.
    const qsizetype nRows = std::max(mRows.size(), o.mRows.size());
    for (qsizetype r = 0; r < nRows; ++r) {
        const qsizetype a = r < mRows.size() ? mRows.at(r).size() : 0;
        const qsizetype b = r < o.mRows.size() ? o.mRows.at(r).size() : 0;
        for (qsizetype c = 0; c < std::max(a, b); ++c)
            if (!(cell(int(c), int(r)) == o.cell(int(c), int(r))))
                return false;
    }
    return true;
}

} // namespace lumora::cell
