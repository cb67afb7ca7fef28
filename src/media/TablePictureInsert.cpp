/*
 * Writes a picture file into the table's current selection, either as a cell picture or as one
 * floating picture. `selection` gives the ordered, clipped range. `insert` first reuses or adds
 * the document image, records its index in `Target`, and then either sets the picture on the
 * top-left cell of each merged area or names, places and fits a floating picture. `fitFloat`
 * combines `withMerges` and `rangeSize` for the fit, and `targetSize` uses `rangeSize` with tenths
 * of a millimetre. All edits made by `insert` sit between `BeginUndoGroup` and `EndUndoGroup`.
 */
#include "media/TablePictureInsert.h"

#include "cell/TCell.h"

#include <QImageReader>
#include <QRect>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace lumora::media {

namespace {

// The selection on the current sheet, ordered and clipped to the sheet; empty when none.
QRect selection(const cell::TCell &cell)
{
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    cell.GetSelectRange(c1, r1, c2, r2);
    const int sheet = cell.GetCurSheet();
    const int cols = cell.GetCols(sheet), rows = cell.GetRows(sheet);
    // Corners are ordered and clipped to column and row 1 through the last index. For example,
    // c1=5, c2=2 with 4 columns gives left 2, right 3.
    const int left = std::max(1, std::min(c1, c2)), right = std::min(cols - 1, std::max(c1, c2));
    const int top = std::max(1, std::min(r1, r2)), bottom = std::min(rows - 1, std::max(r1, r2));
    if (left > right || top > bottom)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The selection grown to the merged areas its corner cells belong to.
QRect withMerges(const cell::TCell &cell, const QRect &range, int sheet)
{
    int c1, r1, c2, r2;
    cell.GetMergeRange(range.left(), range.top(), sheet, c1, r1, c2, r2);
    // Each corner's merged area is united in, so a selection that starts or ends inside a merge
    // covers all of it.
    QRect out = range.united(QRect(QPoint(c1, r1), QPoint(c2, r2)));
    cell.GetMergeRange(range.right(), range.bottom(), sheet, c1, r1, c2, r2);
    return out.united(QRect(QPoint(c1, r1), QPoint(c2, r2)));
}

// Width and height of a cell range with a size type (0 tenths of a millimetre, 1 pixels).
QSize rangeSize(const cell::TCell &cell, const QRect &range, int sheet, int sizeType)
{
    qint64 w = 0, h = 0;
    for (int c = range.left(); c <= range.right(); ++c)
        if (!cell.IsColHidden(c, sheet))
            w += cell.GetColWidth(sizeType, c, sheet);
    for (int r = range.top(); r <= range.bottom(); ++r)
        if (!cell.IsRowHidden(r, sheet))
            h += cell.GetRowHeight(sizeType, r, sheet);
    // Sums are kept in 64 bits and capped so the conversion to int cannot overflow.
    return QSize(int(std::min<qint64>(w, 1'000'000'000)), int(std::min<qint64>(h, 1'000'000'000)));
}

// Fits the floating picture over the selection, keeping the picture's proportions.
void fitFloat(cell::TCell &cell, const QString &name, int sheet, const QRect &range, const QString &file)
{
    int x = 0, y = 0, w = 0, h = 0;
    // When the picture's position cannot be read (no positive return), nothing is moved.
    if (cell.GetFloatImagePos(sheet, name, x, y, w, h) <= 0)
        return;
    const QSize box = rangeSize(cell, withMerges(cell, range, sheet), sheet, 1);
    // Only the file header is read here to get the natural size; the picture is not decoded.
    const QSize natural = QImageReader(file).size();
    if (box.isEmpty() || natural.isEmpty())
        return;
    // A 400×200 picture in a 100×100 box becomes 100×50.
    const QSize fitted = natural.scaled(box, Qt::KeepAspectRatio);
    // The position stays as it was; each side is at least 1 pixel.
    cell.MoveFloatImage(sheet, name, x, y, std::max(1, fitted.width()), std::max(1, fitted.height()));
}

} // namespace

QSizeF TablePictureInsert::targetSize(const cell::TCell &cell)
{
    const QRect range = selection(cell);
    if (range.isEmpty())
        return {};
    const int sheet = cell.GetCurSheet();
    int c1, r1, c2, r2;
    cell.GetMergeRange(range.left(), range.top(), sheet, c1, r1, c2, r2);
    // Only the merged area of the selection's top-left cell is measured, not the whole selection.
    // 250 tenths gives 25.0 mm.
    const QSize tenths = rangeSize(cell, QRect(QPoint(c1, r1), QPoint(c2, r2)), sheet, 0);
    return QSizeF(tenths.width() / 10.0, tenths.height() / 10.0);
}

QString TablePictureInsert::nextFloatName(cell::TCell &cell, int col, int row, int sheet)
{
    int highest = -1;
    for (QString name = cell.GetFirstFloatImage(sheet); !name.isEmpty(); name = cell.GetNextFloatImage(sheet)) {
        const QStringList parts = name.split(u'-');
        bool ok = false;
        // Only names with at least five dash-separated parts count. "Folat-2-3-0-7" gives 7, so
        // the next name ends in 8.
        const int n = parts.size() >= 5 ? parts.at(4).toInt(&ok) : 0;
        if (ok)
            highest = std::max(highest, n);
    }
    return QStringLiteral("Folat-%1-%2-%3-%4").arg(col).arg(row).arg(sheet).arg(highest + 1);
}

TablePictureInsert::Outcome TablePictureInsert::insert(cell::TCell &cell, const QString &pictureFile,
                                                       Target &target, bool floating)
{
    if (cell.WorkbookReadonly)
        return Outcome::ReadOnly;
    const QRect range = selection(cell);
    if (range.isEmpty())
        return Outcome::NoSelection;
    const int sheet = cell.GetCurSheet();

    cell.BeginUndoGroup(QStringLiteral("插入图形到表格"));
    // An image of this showing that is gone (the table's own undo, a clean-up) is added anew
    // rather than replacing whatever now holds its index.
    int index = -1;
    // The old index is reused only while it is still in the table and the update succeeds;
    // otherwise the picture is added as a new image.
    if (target.imageId >= 0 && target.imageId < cell.GetImageCount()
        && cell.UpdateImage(target.imageId, pictureFile) > 0)
        index = target.imageId;
    else
        index = cell.AddImage(pictureFile);
    // The group is closed before returning so the undo grouping stays balanced.
    if (index < 0) {
        cell.EndUndoGroup();
        return Outcome::NotAccepted;
    }
    target.imageId = index;

    if (floating) {
        // The earlier floating picture is reused only when it is on this sheet and its attribute 5
        // still equals the image index.
        const bool kept = !target.floatName.isEmpty() && target.floatSheet == sheet
                          && cell.GetFloatImageAttribute(sheet, target.floatName, 5) == index;
        if (!kept) {
            target.floatName = nextFloatName(cell, range.left(), range.top(), sheet);
            target.floatSheet = sheet;
            cell.SetCellFloatImage(range.left(), range.top(), sheet, target.floatName, index);
        }
        fitFloat(cell, target.floatName, sheet, range, pictureFile);
    } else {
        // Cells of one merged area share a top-left cell, and this set makes that cell be written
        // once.
        QSet<QPair<int, int>> done;
        for (int row = range.top(); row <= range.bottom(); ++row)
            for (int col = range.left(); col <= range.right(); ++col) {
                int c1, r1, c2, r2;
                cell.GetMergeRange(col, row, sheet, c1, r1, c2, r2);
                if (!done.contains({c1, r1})) {
                    done.insert({c1, r1});
                    cell.SetCellImage(c1, r1, sheet, index, 3, 2, 2);
                }
            }
    }
    cell.EndUndoGroup();
    return Outcome::Inserted;
}

} // namespace lumora::media
