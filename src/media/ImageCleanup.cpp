#include "media/ImageCleanup.h"

#include "cell/TCell.h"
#include "cell/model/ImageUsers.h"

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

// The text as a decimal integer of any sign; false when it is none (or absurdly long).
bool isInteger(const QString &text, qlonglong *value = nullptr)
{
    bool ok = false;
    const QString t = text.trimmed();
    const qlonglong v = t.size() <= 12 ? t.toLongLong(&ok) : -1;
    if (value)
        *value = v;
    return ok;
}

bool isNumber(const QString &text, qlonglong *value = nullptr)
{
    qlonglong v = -1;
    const bool ok = isInteger(text, &v);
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
    // The users come from the engine: cells, floating pictures, sheet backgrounds.
    int missing = 0;
    std::vector<bool> used = cell::imagesInUse(cell.book(), &missing);
    // A note that holds a number but names no complete set of mark pictures (negative, or
    // reaching past the table) would shift or break every index: it is cleared, so that the
    // next mark adds the four pictures again.
    qlonglong noted = 0;
    const int base = markBase(cell);
    const bool brokenNote = base < 0 && isInteger(cell.GetCellNote(0, 1, 0), &noted);
    if (base >= 0)
        for (int i = base; i < base + kMarkPictures; ++i)
            used[size_t(i)] = true;

    // An image's new index is the number of used images before it; -1 for an unused one.
    std::vector<int> renumbered(size_t(count), -1);
    QList<QByteArray> kept;
    for (int i = 0; i < count; ++i)
        if (used[size_t(i)]) {
            renumbered[size_t(i)] = int(kept.size());
            kept.append(cell.book().images().at(i));
        }
    if (kept.size() == count && missing == 0 && !brokenNote)
        return result;

    // One undo step; every change counts as one, so the document is modified afterwards.
    cell.BeginUndoGroup(QStringLiteral("清理无用图形"));
    cell.document().edit(QStringLiteral("清理无用图形"), [&](cell::Book &book) {
        // Pictures of images the table does not have show nothing and are taken off.
        const cell::ImageRemap remap = cell::remapImageUsers(book, renumbered);
        result.picturesRenumbered = remap.renumbered;
        result.picturesDropped = remap.dropped;
        result.imagesDeleted = count - int(kept.size());
        book.editImages() = kept;
        return true;
    });
    if (brokenNote) {
        cell.SetCellNote(0, 1, 0, QString());
        result.markNoteCleared = true;
    }
    else if (base >= 0 && renumbered[size_t(base)] != base)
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
