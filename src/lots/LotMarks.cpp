#include "lots/LotMarks.h"

#include "cell/TCell.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace lumora::lots {

namespace {

constexpr int kPictures = 6;
constexpr int kRed = 255; // COLORREF of pure red

// Picture n of the set: 0 triangle, 1 circle, 2 square, 3 strike-out, 4 tick, 5 cross.
QByteArray markPicture(int n)
{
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
        case 3:
            p.drawLine(QPointF(2, 16), QPointF(30, 16));
            break;
        case 4:
            p.drawLine(QPointF(5, 17), QPointF(13, 26));
            p.drawLine(QPointF(13, 26), QPointF(28, 6));
            break;
        default:
            p.drawLine(QPointF(6, 6), QPointF(26, 26));
            p.drawLine(QPointF(26, 6), QPointF(6, 26));
            break;
        }
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

int pictureOfKind(int kind)
{
    switch (kind) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 4;
    case 4: return 5;
    case 5: return 2;
    case 6: return 3;
    default: return -1;
    }
}

} // namespace

int LotMarks::EnsureMarkImages(cell::TCell &cell)
{
    bool ok = false;
    const int base = cell.GetCellNote(0, 1, 0).trimmed().toInt(&ok);
    if (ok && base >= 0 && base + kPictures <= cell.GetImageCount())
        return base;
    int first = -1;
    for (int n = 0; n < kPictures; ++n) {
        const int index = cell.AddImageData(markPicture(n));
        if (index < 0)
            return -1;
        if (n == 0)
            first = index;
    }
    cell.SetCellNote(0, 1, 0, QString::number(first));
    return first;
}

void LotMarks::SetCellMark(cell::TCell &cell, int col, int row, int sheet, int kind)
{
    const int picture = pictureOfKind(kind);
    int index = -1;
    if (picture >= 0) {
        const int base = EnsureMarkImages(cell);
        if (base >= 0)
            index = base + picture;
    }
    int oldIndex = -1, style = 0, h = 0, v = 0;
    cell.GetCellImage(col, row, sheet, oldIndex, style, h, v);
    if (oldIndex != index)
        cell.SetCellImage(col, row, sheet, index, 2, 2, 2);
    const int color = (kind == 1 || kind == 2) ? cell.FindColorIndex(kRed, 1) : -1;
    if (cell.GetCellTextColor(col, row, sheet) != color)
        cell.SetCellTextColor(col, row, sheet, color);
}

int LotMarks::markOf(const cell::TCell &cell, int col, int row, int sheet)
{
    bool ok = false;
    const int base = cell.GetCellNote(0, 1, 0).trimmed().toInt(&ok);
    int index = -1, style = 0, h = 0, v = 0;
    cell.GetCellImage(col, row, sheet, index, style, h, v);
    if (!ok || index < base || index >= base + kPictures)
        return 0;
    static const int kinds[kPictures] = {1, 2, 5, 6, 3, 4};
    return kinds[index - base];
}

} // namespace lumora::lots
