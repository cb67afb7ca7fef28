#include "media/ImageCleanup.h"

#include "cell/TCell.h"

#include <QRegularExpression>

#include <array>
#include <vector>

namespace lumora::media {

namespace {

constexpr int kMarkPictures = 4;

struct CellUse
{
    int col, row, sheet, image;
};

struct FloatUse
{
    int sheet;
    QString name;
    int image;
    int x, y, width, height;
    std::array<int, 4> attributes;
    QPoint anchor;  // where the sheet has it now
};

// Calls `visit(col, row)` for every cell of the sheet that is stored, inside the sheet's size:
// cells never written hold no picture, and a large empty sheet costs nothing.
template<typename Visit>
void forStoredCells(const cell::TCell &cell, int sheet, Visit visit)
{
    const cell::Sheet *s = cell.book().sheet(sheet);
    if (!s)
        return;
    const auto &rows = s->storedRows();
    const int rowCount = int(std::min<qsizetype>(rows.size(), s->rows()));
    for (int row = 0; row < rowCount; ++row) {
        const int colCount = int(std::min<qsizetype>(rows.at(row).size(), s->cols()));
        for (int col = 0; col < colCount; ++col)
            visit(col, row);
    }
}

bool isNumber(const QString &text, qlonglong *value = nullptr)
{
    bool ok = false;
    const QString t = text.trimmed();
    const qlonglong v = t.size() <= 12 ? t.toLongLong(&ok) : -1;
    if (value)
        *value = v;
    return ok && v >= 0;
}

} // namespace

int ImageCleanup::markBase(const cell::TCell &cell)
{
    qlonglong base = -1;
    if (!isNumber(cell.GetCellNote(0, 1, 0), &base) || base + kMarkPictures > cell.GetImageCount())
        return -1;
    return int(base);
}

QPoint ImageCleanup::anchorOfName(const QString &name)
{
    static const QRegularExpression leading(QStringLiteral("^[ #.]+"));
    QStringList parts = name.split(u'-');
    for (QString &part : parts)
        part.remove(leading);
    if (parts.size() < 4)
        return QPoint(1, 1);
    bool okCol = false, okRow = false;
    const int col = parts.at(1).toInt(&okCol);
    const int row = parts.at(2).toInt(&okRow);
    return QPoint(okCol ? col : 1, okRow ? row : 1);
}

ImageCleanup::Result ImageCleanup::RemoveRedundantImages(cell::TCell &cell)
{
    Result result;
    const int count = cell.GetImageCount();
    std::vector<char> used(size_t(count), 0);
    QList<CellUse> cells, missingCells;
    QList<FloatUse> floats, missingFloats;

    for (int s = 0; s < cell.GetTotalSheets(); ++s) {
        forStoredCells(cell, s, [&](int col, int row) {
            const int i = cell.GetCellImageIndex(col, row, s);
            if (i < 0)
                return;
            if (i >= count) {
                missingCells.append({col, row, s, i});
                return;
            }
            used[size_t(i)] = 1;
            cells.append({col, row, s, i});
        });
        for (const cell::FloatImage &f : cell.book().sheet(s)->floatImages()) {
            if (f.image < 0)
                continue;
            FloatUse use{s, f.name, f.image, f.x, f.y, f.width, f.height, {}, QPoint(f.anchorCol, f.anchorRow)};
            for (int a = 0; a < 4; ++a)
                use.attributes[size_t(a)] = f.attributes[size_t(a)] ? 1 : 0;
            if (f.image >= count) {
                missingFloats.append(use);
                continue;
            }
            used[size_t(f.image)] = 1;
            floats.append(use);
        }
    }
    // A sheet's background picture is an image in use too; one naming an image the table does
    // not have is taken off.
    QList<QPair<int, int>> backs, missingBacks;
    for (int s = 0; s < cell.GetTotalSheets(); ++s) {
        const int i = cell.GetGridBackImage(s);
        if (i < 0)
            continue;
        if (i >= count) {
            missingBacks.append({s, i});
            continue;
        }
        used[size_t(i)] = 1;
        backs.append({s, i});
    }
    const int base = markBase(cell);
    if (base >= 0)
        for (int i = base; i < base + kMarkPictures; ++i)
            used[size_t(i)] = 1;

    // An image's new index is the number of used images before it.
    std::vector<int> renumbered(size_t(count), -1);
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (used[size_t(i)])
            renumbered[size_t(i)] = kept++;
    if (kept == count && missingCells.isEmpty() && missingFloats.isEmpty() && missingBacks.isEmpty())
        return result;

    cell.BeginUndoGroup(QStringLiteral("清理无用图形"));
    // Pictures of images the table does not have show nothing: take them off.
    for (const CellUse &c : std::as_const(missingCells)) {
        cell.SetCellImage(c.col, c.row, c.sheet, -1, 0, 2, 2);
        ++result.picturesDropped;
    }
    for (const FloatUse &f : std::as_const(missingFloats))
        result.picturesDropped += cell.DeleteFloatImage(f.sheet, f.name);
    for (const auto &b : std::as_const(missingBacks)) {
        cell.SetGridBackImage(b.first, -1);
        ++result.picturesDropped;
    }

    // Highest first, so that the indices still to delete stay valid.
    for (int i = count - 1; i >= 0; --i)
        if (!used[size_t(i)])
            result.imagesDeleted += cell.DeleteImage(i);

    for (const CellUse &c : std::as_const(cells)) {
        const int to = renumbered[size_t(c.image)];
        if (to == c.image)
            continue;
        int index = -1, style = 0, halign = 0, valign = 0;
        cell.GetCellImage(c.col, c.row, c.sheet, index, style, halign, valign);
        cell.SetCellImage(c.col, c.row, c.sheet, to, style, halign, valign);
        ++result.picturesRenumbered;
    }
    for (const FloatUse &f : std::as_const(floats)) {
        const int to = renumbered[size_t(f.image)];
        if (to == f.image)
            continue;
        // Made anew at the cell its name gives (its present cell when the name gives none on
        // the sheet), then put back where it was, at its size and with its flags. Replaced in
        // place, so it keeps its place among the sheet's pictures; a sheet full of pictures
        // makes room by deleting it first.
        QPoint at = anchorOfName(f.name);
        if (at.x() < 0 || at.y() < 0 || at.x() >= cell.GetCols(f.sheet) || at.y() >= cell.GetRows(f.sheet))
            at = f.anchor;
        if (!cell.SetCellFloatImage(at.x(), at.y(), f.sheet, f.name, to)) {
            cell.DeleteFloatImage(f.sheet, f.name);
            cell.SetCellFloatImage(at.x(), at.y(), f.sheet, f.name, to);
        }
        cell.MoveFloatImage(f.sheet, f.name, f.x, f.y, f.width, f.height);
        for (int a = 0; a < 4; ++a)
            cell.SetFloatImageAttribute(f.sheet, f.name, a + 1, f.attributes[size_t(a)] != 0);
        ++result.picturesRenumbered;
    }
    for (const auto &b : std::as_const(backs)) {
        const int to = renumbered[size_t(b.second)];
        if (to == b.second)
            continue;
        cell.SetGridBackImage(b.first, to);
        ++result.picturesRenumbered;
    }
    if (base >= 0 && renumbered[size_t(base)] != base)
        cell.SetCellNote(0, 1, 0, QString::number(renumbered[size_t(base)]));
    cell.EndUndoGroup();
    return result;
}

bool ImageCleanup::ClearAllPictures(cell::TCell &cell)
{
    QList<CellUse> cells;
    QList<QPair<int, QString>> floats;
    QList<int> backs;
    for (int s = 0; s < cell.GetTotalSheets(); ++s) {
        forStoredCells(cell, s, [&](int col, int row) {
            const int i = cell.GetCellImageIndex(col, row, s);
            if (i >= 0)
                cells.append({col, row, s, i});
        });
        for (const cell::FloatImage &f : cell.book().sheet(s)->floatImages())
            floats.append({s, f.name});
        if (cell.GetGridBackImage(s) >= 0)
            backs.append(s);
    }
    const bool markNote = isNumber(cell.GetCellNote(0, 1, 0));
    const int count = cell.GetImageCount();
    if (cells.isEmpty() && floats.isEmpty() && backs.isEmpty() && count == 0 && !markNote)
        return false;

    cell.BeginUndoGroup(QStringLiteral("清除所有图片"));
    for (const CellUse &c : std::as_const(cells))
        cell.SetCellImage(c.col, c.row, c.sheet, -1, 3, 2, 2);
    for (const auto &f : std::as_const(floats))
        cell.DeleteFloatImage(f.first, f.second);
    for (int s : std::as_const(backs))
        cell.SetGridBackImage(s, -1);
    // Every image goes, used or not, highest first: deleting by a rising index while the later
    // images move down would leave every other one behind.
    for (int i = count - 1; i >= 0; --i)
        cell.DeleteImage(i);
    if (markNote)
        cell.SetCellNote(0, 1, 0, QString());
    cell.EndUndoGroup();
    return true;
}

} // namespace lumora::media
