// SheetPainter: the cells' texts with their spill into empty neighbours and hyperlinks, and
// the page-break lines of the screen.
#include "cell/render/SheetPainter.h"

#include "cell/model/Book.h"
#include "cell/render/CellText.h"
#include "cell/render/TextSpill.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace lumora::cell {

namespace {

// Counted on both sides when a text's width is measured, so the spill test asks for the room the
// text really needs.
constexpr double kPaddingMm = 1.0;     // as CellText keeps between a cell's edge and its text
// Bounds the outward walk on each side of the range in paintSpillFromOutside, so a row of empty
// cells costs at most this many steps; a text further away than that is not drawn into the range.
constexpr int kMaxSpillScan = 256;     // columns looked at beside a range for spilling texts

} // namespace

// Draws the text in the style's colour (black when the palette gives none), blue and underlined on
// screen for a hyperlink. When an unmerged one-line text is wider than its cell and TextSpill's
// checks allow it, a clip over the columns it reaches is passed to CellText::draw. Example: 100
// units at 3.78 per mm becomes ceil(2645.5) = 2646 hundredths of a millimetre for
// TextSpill::extent.
void SheetPainter::paintCellText(QPainter *painter, const Box &b, const QRectF &textRect,
                                 const CellRange &range, const QPointF &origin,
                                 const SheetPaintOptions &o)
{
    const CellData &cell = mSheet->cell(b.col, b.row);
    const QString text = CellText::displayText(mBook, cell);
    // An empty display text has nothing to draw or spill.
    if (text.isEmpty())
        return;
    const bool screen = o.mode == SheetPaintOptions::Screen;
    const CellStyle &s = mBook.style(cell.style());
    QColor color = paletteColor(mBook, s.textColor);
    if (!color.isValid())
        color = Qt::black;
    QFont font = fontFor(cell.style(), painter, o);
    // Only screen mode marks hyperlinks; output keeps the style's colour and font.
    if (screen && cell.hasExtra() && !cell.extra().hyperlink.isEmpty()) {
        color = QColor(0x00, 0x33, 0xCC);
        font.setUnderline(true);
    }
    // Stays null when the text keeps to its own cell.
    QRectF clip;
    if (!b.merged && TextSpill::hasRoom(*mSheet, b.col, b.row, s.align)
        && TextSpill::canSpill(mBook, *mSheet, b.col, b.row, text)) {
        // The width of the text's runs plus padding on both sides plus one unit, so a text that
        // just fills the cell still counts as too wide.
        const double width = QFontMetricsF(font, painter->device())
                                 .horizontalAdvance(CellText::splitRuns(text, nullptr))
            + 2 * kPaddingMm * o.pixelsPerMm + 1;
        if (width > textRect.width()) {
            // The needed width goes back to the sheet's unit, hundredths of a millimetre, rounded
            // up so the extent covers the whole text.
            const auto e = TextSpill::extent(*mSheet, mGeometry, b.col, b.row, s.align,
                                             qint64(std::ceil(width / o.pixelsPerMm * 100.0)));
            // An extent of a single column means no neighbour takes the text, so no clip is set.
            if (e.first != e.last) {
                const double x1 = origin.x() + xOf(e.first, range.col1, o);
                // e.last + 1 gives the right edge of the last column the text reaches.
                const double x2 = origin.x() + xOf(e.last + 1, range.col1, o);
                clip = QRectF(x1, b.rect.top(), x2 - x1, b.rect.height());
            }
        }
    }
    CellText::draw(painter, textRect, text, s, font, color, o.pixelsPerMm, screen, clip);
}

// For each visible row, walks outward from both edges of the range to the nearest cell with
// content and paints that cell's text with paintCellText, whose spill clip lets the part reaching
// over the range show. The first cell found with content ends the walk on that side, whether or
// not it is drawn.
void SheetPainter::paintSpillFromOutside(QPainter *painter, const CellRange &range,
                                         const QPointF &origin, const SheetPaintOptions &o)
{
    const bool screen = o.mode == SheetPaintOptions::Screen;
    for (int r = range.row1; r <= range.row2; ++r) {
        // A row of zero height is hidden and shows nothing.
        if (mGeometry.rowHeight(r) <= 0)
            continue;
        // The nearest cell with content on each side; it may reach in over empty cells.
        for (int step : {-1, 1}) {
            const int from = step < 0 ? range.col1 - 1 : range.col2 + 1;
            if (!TextSpill::isFree(*mSheet, step < 0 ? range.col1 : range.col2, r))
                continue;  // the range's edge cell has content: nothing passes it
            for (int c = from, n = 0; c >= 1 && c < mSheet->cols() && n < kMaxSpillScan;
                 c += step, ++n) {
                if (TextSpill::isFree(*mSheet, c, r))
                    continue;
                const CellData &cell = mSheet->cell(c, r);
                // The cell under the in-place editor has no text drawn, so it spills nothing
                // either.
                if (screen && c == o.editingCol && r == o.editingRow)
                    break;
                // Output without values prints no texts, so none can spill in.
                if (!screen && !o.printValues)
                    break;
                if (printHidden(cell, c, r, o))
                    break;
                const double x1 = origin.x() + xOf(c, range.col1, o);
                const double x2 = origin.x() + xOf(c + 1, range.col1, o);
                const double y1 = origin.y() + yOf(r, range.row1, o);
                const double y2 = origin.y() + yOf(r + 1, range.row1, o);
                // A one-cell box placed from range.col1 like the range's own cells, though its
                // column lies outside the range.
                Box b;
                b.col = c;
                b.row = r;
                b.area = CellRange{c, r, c, r};
                b.rect = QRectF(x1, y1, x2 - x1, y2 - y1);
                b.merged = mSheet->mergeAt(c, r) >= 0;
                // Merged cells never spill, as in paintCellText.
                if (!b.merged)
                    paintCellText(painter, b, b.rect, range, origin, o);
                break;
            }
        }
    }
}

// Draws a dashed blue line at each manual break of a column or row in the range, across all of
// `area`; antialiasing is off so the one-unit dashes stay sharp, and the painter's state is
// restored afterwards.
void SheetPainter::paintPageBreaks(QPainter *painter, const QRectF &area, const CellRange &range,
                                   const QPointF &origin, const SheetPaintOptions &o)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(QColor(0x00, 0x40, 0xFF), 1, Qt::DashLine));
    // A break sits before its line: on the left edge of the column, the top edge of the row.
    for (int c = qMax(2, range.col1); c <= range.col2; ++c) {
        if (!mSheet->colInfo(c).pageBreak)
            continue;
        const double x = origin.x() + xOf(c, range.col1, o);
        painter->drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    for (int r = qMax(2, range.row1); r <= range.row2; ++r) {
        if (!mSheet->rowInfo(r).pageBreak)
            continue;
        const double y = origin.y() + yOf(r, range.row1, o);
        painter->drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    painter->restore();
}

} // namespace lumora::cell
