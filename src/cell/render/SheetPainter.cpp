/*
 * Paints a range of one sheet's cells onto a QPainter, for the screen or for output such as pages,
 * in layers. paint() clamps the range and builds one Box per merged area and per other visible
 * cell. It then draws the background picture, fills, grid, diagonals, pictures and texts, borders,
 * page breaks, floating pictures and screen-only marks, in that order. Positions come from a
 * SheetGeometry in hundredths of a millimetre, scaled by pixelsPerMm / 100 and rounded only on
 * screen. Fonts are cached per style index and dropped whenever the scale or the paint device
 * changes.
 */
#include "cell/render/SheetPainter.h"
#include "cell/render/BorderLines.h"

#include <QPagedPaintDevice>

#include "cell/model/Book.h"
#include "cell/render/CellFontResolver.h"
#include "cell/render/CellImageCache.h"
#include "cell/render/CellText.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace lumora::cell {

namespace {

// Line widths in millimetres by the border style numbers.
double lineWidthMm(int style)
{
    // Style 9 is the one paintLine strokes twice, so each of its two lines gets the thin 0.15 mm;
    // any number not listed, including 2, falls to 0.2 mm.
    switch (style) {
    case 1: return 0.1;
    case 3: return 0.5;
    case 4: return 0.8;
    case 9: return 0.15;
    default: return 0.2;
    }
}

Qt::PenStyle penStyle(int style)
{
    // Only styles 5 … 8 are dashed or dotted; every other number, the double style 9 among them,
    // draws solid.
    switch (style) {
    case 5: return Qt::DashLine;
    case 6: return Qt::DotLine;
    case 7: return Qt::DashDotLine;
    case 8: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

} // namespace

// Nothing is hidden on screen; in output the cell rule decides. For ListedCells the key puts the
// column in the high 32 bits and the row in the low 32, so column 3, row 7 is (3 << 32) | 7. With
// no list set, every cell is hidden.
bool SheetPainter::printHidden(const CellData &cell, int col, int row, const SheetPaintOptions &o)
{
    if (o.mode != SheetPaintOptions::Output)
        return false;
    switch (o.cellRule) {
    case SheetPaintOptions::StoredFlags:
        return cell.flag(CellData::PrintHide);
    case SheetPaintOptions::AllCells:
        return false;
    case SheetPaintOptions::EditableCells:
        return cell.input() == InputReadOnly;
    case SheetPaintOptions::ListedCells:
        return !o.listedCells
            || !o.listedCells->contains((quint64(quint32(col)) << 32) | quint32(row));
    }
    return false;
}

// book.sheet() may give no sheet; then the geometry stays default-built (one column, one row,
// empty lists) and paint() returns before drawing anything.
SheetPainter::SheetPainter(const Book &book, int sheet)
    : mBook(book), mSheet(book.sheet(sheet))
{
    if (mSheet)
        mGeometry = SheetGeometry(*mSheet);
}

// Eight points going clockwise from the top-left corner, alternating corners and side middles;
// paintFloats draws a handle square around each.
QList<QPointF> SheetPainter::floatHandles(const QRectF &r)
{
    const QPointF c = r.center();
    return {r.topLeft(),    QPointF(c.x(), r.top()),    r.topRight(),
            QPointF(r.right(), c.y()), r.bottomRight(), QPointF(c.x(), r.bottom()),
            r.bottomLeft(), QPointF(r.left(), c.y())};
}

// Letters without a zero digit: for 28, (27 % 26) gives 'B' and n becomes 1, then (0 % 26) gives
// 'A', so the result is "AB". A column of 0 or less gives an empty string.
QString SheetPainter::columnName(int col)
{
    QString name;
    for (int n = col; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

// Red is the low byte, green the second and blue the third; higher bits are ignored. toColorRef
// packs the same way, so QColor(0x12, 0x34, 0x56) becomes 0x563412.
QColor SheetPainter::fromColorRef(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int SheetPainter::toColorRef(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// An index outside the palette or a negative entry gives an invalid QColor, which callers read as
// no colour: paintLine then uses black and the background pass fills nothing.
QColor SheetPainter::paletteColor(const Book &book, int index)
{
    if (index < 0 || index >= book.palette().size())
        return {};
    const int v = book.palette().at(index);
    return v < 0 ? QColor() : fromColorRef(v);
}

// The offset of col's left edge from firstCol's, in device units: 2500 hundredths (25 mm) at 4
// pixels per mm is 100. On screen it is rounded, so two cells meeting at an edge get the same
// whole-pixel coordinate.
double SheetPainter::xOf(int col, int firstCol, const SheetPaintOptions &o) const
{
    const double v = double(mGeometry.colPos(col) - mGeometry.colPos(firstCol)) * o.pixelsPerMm
        / 100.0;
    return o.mode == SheetPaintOptions::Screen ? std::round(v) : v;
}

double SheetPainter::yOf(int row, int firstRow, const SheetPaintOptions &o) const
{
    const double v = double(mGeometry.rowPos(row) - mGeometry.rowPos(firstRow)) * o.pixelsPerMm
        / 100.0;
    return o.mode == SheetPaintOptions::Screen ? std::round(v) : v;
}

// A cell inside a merge yields the rectangle of the whole merged area, which may reach past the
// painted range; positions are measured from range's first column and row, then moved by origin.
QRectF SheetPainter::cellRect(int col, int row, const CellRange &range, const QPointF &origin,
                              const SheetPaintOptions &o) const
{
    CellRange area{col, row, col, row};
    if (mSheet) {
        const int m = mSheet->mergeAt(col, row);
        if (m >= 0)
            area = mSheet->merges().at(m);
    }
    const double x1 = xOf(area.col1, range.col1, o), x2 = xOf(area.col2 + 1, range.col1, o);
    const double y1 = yOf(area.row1, range.row1, o), y2 = yOf(area.row2 + 1, range.row1, o);
    return QRectF(origin.x() + x1, origin.y() + y1, x2 - x1, y2 - y1);
}

// A font index outside the book's font list passes an empty name to the resolver.
QFont SheetPainter::fontFor(int styleIndex, const QPainter *painter, const SheetPaintOptions &o)
{
    if (mFontScale != o.pixelsPerMm || mFontDevice != painter->device()) {
        mFonts.clear();
        mFontScale = o.pixelsPerMm;
        mFontDevice = painter->device();
    }
    auto it = mFonts.constFind(styleIndex);
    if (it != mFonts.constEnd())
        return *it;
    const CellStyle &s = mBook.style(styleIndex);
    const QString name = s.font >= 0 && s.font < mBook.fonts().size() ? mBook.fonts().at(s.font)
                                                                      : QString();
    // Bound to the device here, once: a text laid out for the device with a font bound to it
    // shares the font's resolved face instead of looking it up again for every cell.
    const QFont f(CellFontResolver::font(name, s.fontSize, s.fontStyle, o.pixelsPerMm,
                                         painter->device()),
                  painter->device());
    mFonts.insert(styleIndex, f);
    return f;
}

// A style of 0 or below draws nothing. On screen the width is rounded to whole pixels with at
// least one, so 0.1 mm at 3.78 pixels per mm (0.378) becomes 1. With a sink, each stroke is handed
// to it with its pen and the painter's pen is left alone.
void SheetPainter::paintLine(QPainter *painter, const QLineF &line, int style, int color,
                             const SheetPaintOptions &o, BorderLines *sink)
{
    if (style <= 0)
        return;
    QColor c = paletteColor(mBook, color);
    if (!c.isValid())
        c = Qt::black;
    double width = lineWidthMm(style) * o.pixelsPerMm;
    if (o.mode == SheetPaintOptions::Screen)
        width = qMax(1.0, std::round(width));
    QPen pen(c, width, penStyle(style), Qt::FlatCap);
    const auto stroke = [&](const QLineF &l) {
        if (sink)
            sink->add(l, pen);
        else
            painter->drawLine(l);
    };
    if (!sink)
        painter->setPen(pen);
    if (style != 9) {
        stroke(line);
        return;
    }
    // Double line: two thin lines half a millimetre apart, across the edge.
    const QPointF d = line.p2() - line.p1();
    const double len = std::hypot(d.x(), d.y());
    if (len <= 0)
        return;
    double gap = 0.25 * o.pixelsPerMm;
    if (o.mode == SheetPaintOptions::Screen)
        gap = qMax(1.0, std::round(gap));
    const QPointF n(-d.y() / len * gap, d.x() / len * gap);
    stroke(line.translated(n));
    stroke(line.translated(-n));
}

// Each flag selects one edge of r; that edge takes its style and colour from the same side of s.
void SheetPainter::paintBorders(QPainter *painter, const QRectF &r, const CellStyle &s,
                                const SheetPaintOptions &o, bool left, bool top, bool right,
                                bool bottom, BorderLines *sink)
{
    if (left)
        paintLine(painter, QLineF(r.topLeft(), r.bottomLeft()), s.borders[BorderLeft].style,
                  s.borders[BorderLeft].color, o, sink);
    if (top)
        paintLine(painter, QLineF(r.topLeft(), r.topRight()), s.borders[BorderTop].style,
                  s.borders[BorderTop].color, o, sink);
    if (right)
        paintLine(painter, QLineF(r.topRight(), r.bottomRight()), s.borders[BorderRight].style,
                  s.borders[BorderRight].color, o, sink);
    if (bottom)
        paintLine(painter, QLineF(r.bottomLeft(), r.bottomRight()),
                  s.borders[BorderBottom].style, s.borders[BorderBottom].color, o, sink);
}

// Style 1 stretches the picture to the rectangle, 2 and 3 fit it inside keeping its aspect, any
// other keeps its natural size. Alignment 2 centres and 3 puts it at the far end; the drawing is
// clipped to rect, so a large natural picture is cut. A negative index or an empty rectangle draws
// nothing.
void SheetPainter::paintPicture(QPainter *painter, const QRectF &rect, int imageIndex, int style,
                                int halign, int valign, const SheetPaintOptions &o)
{
    if (imageIndex < 0 || rect.isEmpty())
        return;
    const QByteArray bytes = imageIndex < mBook.images().size() ? mBook.images().at(imageIndex)
                                                                 : QByteArray();
    // A vector picture is drawn at the painted size (sharp on paper), others are decoded once.
    const bool vector = CellImageCache::isVector(bytes);
    const QImage image = vector ? QImage() : CellImageCache::image(bytes);
    const QSize pixels = vector ? CellImageCache::vectorSize(bytes) : image.size();
    if (pixels.isEmpty()) {
        // A picture that is gone or does not decode: marked on screen, left out of output.
        if (o.mode == SheetPaintOptions::Screen) {
            painter->save();
            painter->setPen(QPen(QColor(0xC0, 0x40, 0x40), 0));
            const QRectF r = rect.adjusted(2, 2, -2, -2);
            painter->drawRect(r);
            painter->drawLine(r.topLeft(), r.bottomRight());
            painter->drawLine(r.bottomLeft(), r.topRight());
            painter->restore();
        }
        return;
    }
    // Natural size: the picture's pixels at 96 per inch.
    QSizeF natural(pixels.width() * 25.4 / 96.0 * o.pixelsPerMm,
                   pixels.height() * 25.4 / 96.0 * o.pixelsPerMm);
    QSizeF size = natural;
    if (style == 1) {
        size = rect.size();
    } else if (style == 3 || style == 2) {
        size = natural.scaled(rect.size(), Qt::KeepAspectRatio);
    }
    // With room 100 and length 40, centring gives start + 30 and the far end start + 60; a longer
    // picture gets a negative offset and is cut by the clip.
    auto place = [](double start, double room, double length, int align) {
        if (align == 2)
            return start + (room - length) / 2;
        if (align == 3)
            return start + room - length;
        return start;
    };
    const QRectF target(place(rect.left(), rect.width(), size.width(), halign),
                        place(rect.top(), rect.height(), size.height(), valign), size.width(),
                        size.height());
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (vector)
        CellImageCache::paintVector(painter, target, bytes);
    else
        painter->drawImage(target, image);
    painter->restore();
}

// Called only from paint(), after it has checked that there is a sheet. Pictures are drawn
// stretched to their box from its top-left, and the selection outline and handles are drawn only
// on screen.
void SheetPainter::paintFloats(QPainter *painter, const CellRange &range, const QPointF &origin,
                               const SheetPaintOptions &o)
{
    const double k = o.pixelsPerMm / 100.0;
    const double baseX = double(mGeometry.colPos(range.col1)) * k;
    const double baseY = double(mGeometry.rowPos(range.row1)) * k;
    for (const FloatImage &f : mSheet->floatImages()) {
        if (f.width <= 0 || f.height <= 0)
            continue;
        // Floating pictures are placed in pixels at 96 per inch from the first data cell.
        const double px = 2540.0 / 96.0 * k;
        const QRectF r(origin.x() + f.x * px - baseX, origin.y() + f.y * px - baseY,
                       f.width * px, f.height * px);
        // A picture is skipped only when there is a clip and the picture lies wholly outside it.
        if (!painter->clipBoundingRect().isEmpty() && !r.intersects(painter->clipBoundingRect()))
            continue;
        paintPicture(painter, r, f.image, 1, 1, 1, o);
        const bool selected = !f.name.isEmpty()
            && (f.name == o.selectedFloat || o.selectedFloats.contains(f.name));
        if (o.mode == SheetPaintOptions::Screen && selected) {
            // The outline and the eight size handles (corners and side middles).
            painter->save();
            painter->setPen(QPen(QColor(0x20, 0x60, 0xD0), 0, Qt::DashLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(r);
            painter->setPen(QPen(Qt::white, 0));
            painter->setBrush(QColor(0x20, 0x60, 0xD0));
            for (const QPointF &p : floatHandles(r))
                painter->drawRect(QRectF(p - QPointF(3, 3), QSizeF(7, 7)));
            painter->restore();
        }
    }
}

void SheetPainter::paint(QPainter *painter, const CellRange &wanted, const QPointF &origin,
                         const SheetPaintOptions &o)
{
    // No sheet, no painter, or a scale that is zero, negative, NaN or infinite leaves the device
    // untouched.
    if (!mSheet || !painter || o.pixelsPerMm <= 0 || !std::isfinite(o.pixelsPerMm))
        return;
    const Sheet &sheet = *mSheet;
    const bool screen = o.mode == SheetPaintOptions::Screen;
    CellRange range = wanted;
    range.col1 = qMax(1, range.col1);
    range.row1 = qMax(1, range.row1);
    range.col2 = qMin(sheet.cols() - 1, range.col2);
    range.row2 = qMin(sheet.rows() - 1, range.row2);
    if (range.col1 > range.col2 || range.row1 > range.row2)
        return;

    const QRectF area(origin, QSizeF(xOf(range.col2 + 1, range.col1, o),
                                     yOf(range.row2 + 1, range.row1, o)));
    // Lines on the range's outer edges are centred on them: they get half their width of room
    // outside; everything else stays inside the range.
    const double bleed = qMax(1.0, 0.6 * o.pixelsPerMm);
    // Two nested states: the outer clip with bleed lets borders reach past the edge, the inner one
    // keeps fills, pictures and texts inside the range. The inner is restored before the borders
    // and the outer at the very end, so both calls are needed in pairs.
    painter->save();
    painter->setClipRect(area.adjusted(-bleed, -bleed, bleed, bleed), Qt::IntersectClip);
    painter->save();
    painter->setClipRect(area, Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing, !screen);
    painter->setRenderHint(QPainter::TextAntialiasing, true);

    // The boxes to paint: one per merged range that meets the range, one per other cell.
    QList<CellRange> merges;
    for (const CellRange &m : sheet.merges())
        if (m.intersects(range))
            merges.append(m);
    QList<Box> boxes;
    // A merged box is anchored at the merge's top-left cell even when that cell lies outside the
    // range, so the cell's style and text come from there; on screen its rectangle can reach past
    // the area and is cut by the clip.
    for (const CellRange &m : std::as_const(merges)) {
        Box b;
        b.col = m.col1;
        b.row = m.row1;
        b.area = m;
        b.merged = true;
        const double x1 = xOf(m.col1, range.col1, o), x2 = xOf(m.col2 + 1, range.col1, o);
        const double y1 = yOf(m.row1, range.row1, o), y2 = yOf(m.row2 + 1, range.row1, o);
        b.rect = QRectF(origin.x() + x1, origin.y() + y1, x2 - x1, y2 - y1);
        // On a page, a merged area a page break divides is drawn in each part as a box of its
        // own: its text laid out whole in the part, its borders closed at the break.
        if (!screen)
            b.rect = b.rect.intersected(area);
        boxes.append(b);
    }
    // Zero-height rows and zero-width columns (hidden) get no box, and cells inside a merge are
    // left to the merge's own box so nothing is drawn twice.
    for (int r = range.row1; r <= range.row2; ++r) {
        if (mGeometry.rowHeight(r) <= 0)
            continue;
        const double y1 = origin.y() + yOf(r, range.row1, o);
        const double y2 = origin.y() + yOf(r + 1, range.row1, o);
        for (int c = range.col1; c <= range.col2; ++c) {
            if (mGeometry.colWidth(c) <= 0)
                continue;
            bool covered = false;
            for (const CellRange &m : std::as_const(merges))
                if (m.contains(c, r)) {
                    covered = true;
                    break;
                }
            if (covered)
                continue;
            const double x1 = origin.x() + xOf(c, range.col1, o);
            const double x2 = origin.x() + xOf(c + 1, range.col1, o);
            boxes.append(Box{c, r, CellRange{c, r, c, r}, QRectF(x1, y1, x2 - x1, y2 - y1), false});
        }
    }

    // The sheet's background picture, tiled from the first data cell under everything else;
    // on paper only when backgrounds are printed.
    if (sheet.backImage() >= 0 && sheet.backImage() < mBook.images().size()
        && (screen || o.printBackground)) {
        const QImage tile = CellImageCache::image(mBook.images().at(sheet.backImage()));
        const QSizeF size(tile.width() * 25.4 / 96.0 * o.pixelsPerMm,
                          tile.height() * 25.4 / 96.0 * o.pixelsPerMm);
        // Tiles under one device unit, or more than 20000 of them for the area, are not drawn.
        if (!tile.isNull() && size.width() >= 1 && size.height() >= 1
            && area.width() / size.width() * area.height() / size.height() < 20000) {
            // x0 is where column 1's left edge would lie, and startX steps back from the area's
            // left edge to the nearest tile edge on that grid, so the tiling lines up across
            // scrolled views and pages: x0 -250, area left 0, tile 100 give floor(2.5) = 2 and
            // startX -50.
            const double x0 = origin.x() - xOf(range.col1, 1, o);
            const double y0 = origin.y() - yOf(range.row1, 1, o);
            const double startX = x0 + std::floor((area.left() - x0) / size.width()) * size.width();
            const double startY = y0 + std::floor((area.top() - y0) / size.height()) * size.height();
            for (double y = startY; y < area.bottom(); y += size.height())
                for (double x = startX; x < area.right(); x += size.width())
                    painter->drawImage(QRectF(QPointF(x, y), size), tile);
        }
    }

    // Backgrounds.
    for (const Box &b : std::as_const(boxes)) {
        const CellData &cell = sheet.cell(b.col, b.row);
        const CellStyle &s = mBook.style(cell.style());
        QColor back = paletteColor(mBook, s.backColor);
        // On screen a read-only cell without its own fill gets the read-only colour; in output
        // fills appear only when backgrounds are printed and the cell is not hidden.
        if (screen) {
            if (!back.isValid() && cell.input() == InputReadOnly && o.readOnlyColor.isValid())
                back = o.readOnlyColor;
        } else if (!o.printBackground || printHidden(cell, b.col, b.row, o)) {
            back = QColor();
        }
        if (back.isValid())
            painter->fillRect(b.rect, back);
    }

    // Grid lines: the right and bottom edge of every box, and the range's own top and left.
    if ((screen && o.showGrid) || (!screen && o.printGrid)) {
        // A width of 0 gives a one-pixel cosmetic pen on screen; output uses 0.1 mm grey.
        QPen pen(screen ? o.gridColor : QColor(0xA0, 0xA0, 0xA0),
                 screen ? 0.0 : 0.1 * o.pixelsPerMm);
        painter->setPen(pen);
        // Only each box's right and bottom edges are drawn, plus the area's top and left, so an
        // edge shared by two boxes is stroked once.
        for (const Box &b : std::as_const(boxes)) {
            painter->drawLine(b.rect.topRight(), b.rect.bottomRight());
            painter->drawLine(b.rect.bottomLeft(), b.rect.bottomRight());
        }
        painter->drawLine(area.topLeft(), area.topRight());
        painter->drawLine(area.topLeft(), area.bottomLeft());
    }

    // Diagonals, under the texts (a header cell writes its two captions beside its diagonal).
    if (screen || o.printLines) {
        // Drawn directly, never gathered, and before the texts so they stay under them; a diagonal
        // style of 0 draws nothing.
        for (const Box &b : std::as_const(boxes)) {
            const CellStyle &s = mBook.style(sheet.cell(b.col, b.row).style());
            paintLine(painter, QLineF(b.rect.topLeft(), b.rect.bottomRight()),
                      s.diagonals[DiagonalDown].style, s.diagonals[DiagonalDown].color, o);
            paintLine(painter, QLineF(b.rect.bottomLeft(), b.rect.topRight()),
                      s.diagonals[DiagonalUp].style, s.diagonals[DiagonalUp].color, o);
        }
    }

    // Pictures and texts.
    if (screen || o.printValues) {
        // A cell's picture and check box are still drawn while it is being edited; only its text
        // is skipped.
        for (const Box &b : std::as_const(boxes)) {
            const CellData &cell = sheet.cell(b.col, b.row);
            if (printHidden(cell, b.col, b.row, o))
                continue;
            if (cell.hasExtra()) {
                const CellPicture &pic = cell.extra().picture;
                if (pic.image >= 0)
                    paintPicture(painter, b.rect, pic.image, pic.style, pic.halign, pic.valign, o);
            }
            const bool editing = screen && b.col == o.editingCol && b.row == o.editingRow;
            QRectF textRect = b.rect;
            if (cell.input() == InputCheck) {
                // A check box at the left, its caption (the cell's text) after it.
                const double side = qMin(3.2 * o.pixelsPerMm, b.rect.height() * 0.8);
                const QRectF box(b.rect.left() + 0.8 * o.pixelsPerMm,
                                 b.rect.center().y() - side / 2, side, side);
                painter->save();
                painter->setPen(QPen(Qt::black, qMax(screen ? 1.0 : 0.0, 0.15 * o.pixelsPerMm)));
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(box);
                if (cell.flag(CellData::Checked)) {
                    QPainterPath tick;
                    tick.moveTo(box.left() + side * 0.2, box.top() + side * 0.5);
                    tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.75);
                    tick.lineTo(box.left() + side * 0.82, box.top() + side * 0.22);
                    painter->setPen(QPen(Qt::black, qMax(1.0, 0.3 * o.pixelsPerMm)));
                    painter->drawPath(tick);
                }
                painter->restore();
                // The text starts 0.4 mm after the box, so the caption does not overlap it.
                textRect.setLeft(box.right() + 0.4 * o.pixelsPerMm);
            }
            if (editing)
                continue;
            paintCellText(painter, b, textRect, range, origin, o);
        }
        // Runs once per call, after every box and still inside the inner clip.
        paintSpillFromOutside(painter, range, origin, o);
    }

    // Drops the inner clip, so the borders that follow may use the bleed around the area.
    painter->restore();

    // Borders, over everything of the cells.
    painter->setRenderHint(QPainter::Antialiasing, !screen);
    if (screen || o.printLines) {
        // On paper (a PDF or a printer) the edges are gathered and stroked as whole lines (see
        // BorderLines). The screen and pictures keep drawing them one by one: there a hairline
        // is smoothed into a shade of grey that two cells' edges drawn over each other darken,
        // and pictures keep the shades they always had.
        BorderLines gathered;
        // Lines are gathered only in output on a paged device; otherwise sink is null and each
        // edge is drawn as it comes.
        BorderLines *sink =
            !screen && dynamic_cast<QPagedPaintDevice *>(painter->device()) ? &gathered : nullptr;
        for (const Box &b : std::as_const(boxes)) {
            const CellStyle &s = mBook.style(sheet.cell(b.col, b.row).style());
            // Every box strokes its four edges with its own style; for a merge, the outline from
            // its edge cells is then drawn over them.
            paintBorders(painter, b.rect, s, o, true, true, true, true, sink);
            if (!b.merged)
                continue;
            // Outline set on the edge cells of a merged range (a range border).
            const CellRange &m = b.area;
            auto edgeCell = [&](int c, int r) {
                const CellStyle &es = mBook.style(sheet.cell(c, r).style());
                const double x1 = origin.x() + xOf(c, range.col1, o);
                const double x2 = origin.x() + xOf(c + 1, range.col1, o);
                const double y1 = origin.y() + yOf(r, range.row1, o);
                const double y2 = origin.y() + yOf(r + 1, range.row1, o);
                paintBorders(painter, QRectF(x1, y1, x2 - x1, y2 - y1), es, o, c == m.col1,
                             r == m.row1, c == m.col2, r == m.row2, sink);
            };
            // The merge cut to the range. The merge's top edge is drawn only when its first row
            // lies inside the range, and likewise for the other three sides, so a side outside the
            // range is not drawn.
            const int c1 = qMax(m.col1, range.col1), c2 = qMin(m.col2, range.col2);
            const int r1 = qMax(m.row1, range.row1), r2 = qMin(m.row2, range.row2);
            for (int c = c1; c <= c2; ++c) {
                if (m.row1 >= r1)
                    edgeCell(c, m.row1);
                if (m.row2 <= r2)
                    edgeCell(c, m.row2);
            }
            for (int r = r1; r <= r2; ++r) {
                if (m.col1 >= c1)
                    edgeCell(m.col1, r);
                if (m.col2 <= c2)
                    edgeCell(m.col2, r);
            }
            if (screen)
                continue;
            // A part cut off by the page's edge is closed there with the line of the area's own
            // edge on that side.
            auto closeCut = [&](int c, int r, int styleCol, int styleRow, bool left, bool top,
                                bool right, bool bottom) {
                const CellStyle &es = mBook.style(sheet.cell(styleCol, styleRow).style());
                const double x1 = origin.x() + xOf(c, range.col1, o);
                const double x2 = origin.x() + xOf(c + 1, range.col1, o);
                const double y1 = origin.y() + yOf(r, range.row1, o);
                const double y2 = origin.y() + yOf(r + 1, range.row1, o);
                paintBorders(painter, QRectF(x1, y1, x2 - x1, y2 - y1), es, o, left, top, right, bottom,
                             sink);
            };
            for (int c = c1; c <= c2; ++c) {
                // With a merge of rows 10 … 20 and a page starting at row 15, row 15 gets a top
                // line in the style of row 10's top edge in that column, closing the part at the
                // break.
                if (m.row1 < r1)
                    closeCut(c, r1, c, m.row1, false, true, false, false);
                if (m.row2 > r2)
                    closeCut(c, r2, c, m.row2, false, false, false, true);
            }
            for (int r = r1; r <= r2; ++r) {
                if (m.col1 < c1)
                    closeCut(c1, r, m.col1, r, true, false, false, false);
                if (m.col2 > c2)
                    closeCut(c2, r, m.col2, r, false, false, true, false);
            }
        }
        // Strokes all the edges gathered above in one pass.
        gathered.paint(painter);
    }

    // Page breaks, floating pictures and marks are cut at the area itself, not at the border
    // bleed.
    painter->setClipRect(area, Qt::IntersectClip);
    if (screen && o.showPageBreaks)
        paintPageBreaks(painter, area, range, origin, o);
    if (screen || o.printValues)
        paintFloats(painter, range, origin, o);

    if (screen) {
        // Tip markers: a small red corner on cells that carry a visible comment.
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xD0, 0x20, 0x20));
        for (const Box &b : std::as_const(boxes)) {
            const CellData &cell = sheet.cell(b.col, b.row);
            if (!cell.hasExtra() || cell.extra().tip.isEmpty())
                continue;
            // The triangle's sides are 6 units, or half the box height when that is less, at the
            // top-right corner.
            const double t = qMin(6.0, b.rect.height() / 2);
            const QPointF tr = b.rect.topRight();
            painter->drawPolygon(QPolygonF({tr, tr - QPointF(t, 0), tr + QPointF(0, t)}));
        }
        if (o.hasSelection) {
            const CellRange &sel = o.selection;
            if (sel.intersects(range)) {
                // cellRect widens each corner to its merge, so a selection whose first or last
                // cell is merged covers the whole merged area.
                const QRectF first = cellRect(sel.col1, sel.row1, range, origin, o);
                const QRectF last = cellRect(sel.col2, sel.row2, range, origin, o);
                const QRectF r = first.united(last);
                painter->fillRect(r, QColor(0x33, 0x77, 0xDD, 40));
            }
        }
        if (o.currentCol > 0 && o.currentRow > 0) {
            // The 2-unit outline is inset by 1 so it stays inside the cell. A drop-down cell gets
            // a button at its right edge, at most 18 units square and vertically centred.
            const QRectF r = cellRect(o.currentCol, o.currentRow, range, origin, o);
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(QColor(0x21, 0x5E, 0xC8), 2));
            painter->drawRect(r.adjusted(1, 1, -1, -1));
            const CellData &cell = sheet.cell(o.currentCol, o.currentRow);
            if (cell.input() == InputDropDown) {
                const double side = qMin(r.height(), 18.0);
                const QRectF button(r.right() - side, r.top() + (r.height() - side) / 2, side,
                                    side);
                painter->fillRect(button, QColor(0xE8, 0xE8, 0xE8));
                painter->setPen(Qt::NoPen);
                painter->setBrush(QColor(0x40, 0x40, 0x40));
                const QPointF c = button.center();
                painter->drawPolygon(QPolygonF({c + QPointF(-4, -2), c + QPointF(4, -2),
                                                c + QPointF(0, 3)}));
            }
        }
    }
    painter->restore();
}

// Each label is placed relative to col1, and colPos clamps col1 below 1 to column 1, so a col1 of
// 0 puts column 1 at origin. Columns of zero width are skipped, and the end is clamped to the last
// data column.
void SheetPainter::paintColumnLabels(QPainter *painter, int col1, int col2,
                                     const QPointF &origin, double height,
                                     const SheetPaintOptions &o) const
{
    if (!mSheet)
        return;
    painter->save();
    QFont f = CellFontResolver::font(QString(), 9, 0, o.pixelsPerMm, painter->device());
    painter->setFont(f);
    col2 = qMin(col2, mSheet->cols() - 1);
    for (int c = qMax(1, col1); c <= col2; ++c) {
        const double x1 = origin.x() + xOf(c, col1, o), x2 = origin.x() + xOf(c + 1, col1, o);
        if (x2 <= x1)
            continue;
        const QRectF r(x1, origin.y(), x2 - x1, height);
        painter->fillRect(r, QColor(0xF0, 0xF0, 0xF0));
        painter->setPen(QPen(QColor(0xA8, 0xA8, 0xA8), 0));
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->setPen(QColor(0x30, 0x30, 0x30));
        painter->drawText(r, Qt::AlignCenter, columnName(c));
    }
    painter->restore();
}

// The same layout as the column labels, going down: each row is placed relative to row1,
// zero-height rows are skipped, and each label is the row number.
void SheetPainter::paintRowLabels(QPainter *painter, int row1, int row2, const QPointF &origin,
                                  double width, const SheetPaintOptions &o) const
{
    if (!mSheet)
        return;
    painter->save();
    QFont f = CellFontResolver::font(QString(), 9, 0, o.pixelsPerMm, painter->device());
    painter->setFont(f);
    row2 = qMin(row2, mSheet->rows() - 1);
    for (int r = qMax(1, row1); r <= row2; ++r) {
        const double y1 = origin.y() + yOf(r, row1, o), y2 = origin.y() + yOf(r + 1, row1, o);
        if (y2 <= y1)
            continue;
        const QRectF rect(origin.x(), y1, width, y2 - y1);
        painter->fillRect(rect, QColor(0xF0, 0xF0, 0xF0));
        painter->setPen(QPen(QColor(0xA8, 0xA8, 0xA8), 0));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->setPen(QColor(0x30, 0x30, 0x30));
        painter->drawText(rect, Qt::AlignCenter, QString::number(r));
    }
    painter->restore();
}

} // namespace lumora::cell
