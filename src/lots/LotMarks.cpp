/*
 * Marks cells with one of four red pictures kept in the workbook's image list. The index of the
 * set's first picture is stored as a number in the note of cell (0, 1) on sheet 0. storedBase
 * accepts it only when all four images it points to exist. EnsureMarkImages adds the set from SVG
 * files in a pictures folder; the overload without a folder falls back to pictures drawn here.
 * SetCellMark maps a kind to a picture and a text color, and markOf reads the kind back.
 */
#include "lots/LotMarks.h"

#include "base/TDirServer.h"
#include "cell/TCell.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <functional>

namespace lumora::lots {

namespace {

constexpr int kPictures = 4;
constexpr int kRed = 255; // COLORREF of pure red

// The pictures' file names in the Pics folder, in the order of the set.
const char *const kPictureNames[kPictures] = {"三角", "圆圈", "方框", "线条"};

// Picture n of the set drawn by the program: 0 triangle, 1 circle, 2 box, 3 line.
QByteArray drawnPicture(int n)
{
    // A 32×32 transparent image with a 2-pixel red outline; any n outside 0 … 2 draws the line.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 0, 0), 2));
        switch (n) {
        case 0: {
            QPainterPath path;
            path.moveTo(16, 3);
            path.lineTo(29, 28);
            path.lineTo(3, 28);
            path.closeSubpath();
            p.drawPath(path);
            break;
        }
        case 1:
            p.drawEllipse(QRectF(3, 3, 26, 26));
            break;
        case 2:
            p.drawRect(QRectF(4, 4, 24, 24));
            break;
        default:
            p.drawLine(QPointF(2, 16), QPointF(30, 16));
            break;
        }
    }
    // The picture is returned as PNG bytes for AddImageData.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// The picture of a kind within the set, -1 for none.
int pictureOfKind(int kind)
{
    // Kinds without a picture, including 0, clear the cell's image.
    switch (kind) {
    case 1: return 0;
    case 2: return 1;
    case 5: return 2;
    case 6: return 3;
    default: return -1;
    }
}

// The base the table's note names, -1 when it names no complete set.
int storedBase(const cell::TCell &cell)
{
    bool ok = false;
    const QString note = cell.GetCellNote(0, 1, 0).trimmed();
    // Only notes of up to 12 characters are parsed as a number.
    const qlonglong base = note.size() <= 12 ? note.toLongLong(&ok) : -1;
    // The set must fit inside the image count, e.g. base 3 needs at least 7 images.
    return ok && base >= 0 && base + kPictures <= cell.GetImageCount() ? int(base) : -1;
}

// Adds the four pictures as `add` gives them, as one undo step, and notes the first.
int addSet(cell::TCell &cell, const std::function<int(int n)> &add)
{
    cell.BeginUndoGroup(QStringLiteral("标记图片"));
    int first = -1;
    bool failed = false;
    // Indexes after the first are assumed to follow it, because markOf reads base + n.
    for (int n = 0; n < kPictures; ++n) {
        const int index = add(n);
        if (index < 0) {
            failed = true;
            break;
        }
        if (first < 0)
            first = index;
    }
    // The note is written only after all four pictures were added, so a partial set is never
    // recorded.
    if (!failed)
        cell.SetCellNote(0, 1, 0, QString::number(first));
    cell.EndUndoGroup();
    if (failed) {
        cell.Undo(); // takes back the pictures already added
        return -1;
    }
    return first;
}

QStringList pictureFiles(const QString &picsDir)
{
    QStringList files;
    for (const char *name : kPictureNames) {
        const QString file = picsDir + u'/' + QString::fromUtf8(name) + QStringLiteral(".svg");
        // A single missing file empties the list, and the whole folder set is abandoned.
        if (!QFileInfo(file).isFile())
            return {};
        files << file;
    }
    return files;
}

void applyMark(cell::TCell &cell, int col, int row, int sheet, int kind, int base)
{
    const int picture = pictureOfKind(kind);
    // The image index is -1, meaning none, when the kind has no picture or no set exists.
    const int index = picture >= 0 && base >= 0 ? base + picture : -1;
    int oldIndex = -1, style = 0, h = 0, v = 0;
    cell.GetCellImage(col, row, sheet, oldIndex, style, h, v);
    if (oldIndex != index)
        cell.SetCellImage(col, row, sheet, index, 2, 2, 2);
    // Only kinds 1 and 2 get red text; every other kind resets the text color to -1.
    const int color = (kind == 1 || kind == 2) ? cell.FindColorIndex(kRed, 1) : -1;
    if (cell.GetCellTextColor(col, row, sheet) != color)
        cell.SetCellTextColor(col, row, sheet, color);
}

} // namespace

int LotMarks::EnsureMarkImages(cell::TCell &cell, const QString &picsDir)
{
    if (const int base = storedBase(cell); base >= 0)
        return base;
    const QStringList files = pictureFiles(picsDir);
    if (files.isEmpty())
        return -1;
    return addSet(cell, [&cell, &files](int n) { return cell.AddImage(files.at(n)); });
}

bool LotMarks::SetCellMark(cell::TCell &cell, int col, int row, int sheet, int kind, const QString &picsDir)
{
    cell.BeginUndoGroup(QStringLiteral("标记"));
    // Kinds without a picture never create the set; they only read an existing base.
    const int base = pictureOfKind(kind) >= 0 ? EnsureMarkImages(cell, picsDir) : storedBase(cell);
    // Reports false only when the kind needs a picture and no set could be made; in that case the
    // cell is left unchanged.
    const bool done = base >= 0 || pictureOfKind(kind) < 0;
    if (done)
        applyMark(cell, col, row, sheet, kind, base);
    cell.EndUndoGroup();
    return done;
}

int LotMarks::EnsureMarkImages(cell::TCell &cell)
{
    if (const int base = storedBase(cell); base >= 0)
        return base;
    if (const TDirServer *dirs = TDirServer::instance()) {
        const int base = EnsureMarkImages(cell, dirs->PicsPath());
        if (base >= 0)
            return base;
    }
    return addSet(cell, [&cell](int n) { return cell.AddImageData(drawnPicture(n)); });
}

void LotMarks::SetCellMark(cell::TCell &cell, int col, int row, int sheet, int kind)
{
    // Unlike the folder overload, this one always applies the mark; with base -1 the image is
    // cleared while the color still follows the kind.
    const int base = pictureOfKind(kind) >= 0 ? EnsureMarkImages(cell) : storedBase(cell);
    applyMark(cell, col, row, sheet, kind, base);
}

int LotMarks::markOf(const cell::TCell &cell, int col, int row, int sheet)
{
    const int base = storedBase(cell);
    int index = -1, style = 0, h = 0, v = 0;
    cell.GetCellImage(col, row, sheet, index, style, h, v);
    // An image outside the stored set, or no valid set at all, reads as kind 0.
    if (base < 0 || index < base || index >= base + kPictures)
        return 0;
    static const int kinds[kPictures] = {1, 2, 5, 6};
    return kinds[index - base];
}

} // namespace lumora::lots
