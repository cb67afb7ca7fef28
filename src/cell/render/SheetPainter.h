#pragma once

#include "cell/model/CellRange.h"
#include "cell/render/SheetGeometry.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

class QPainter;

namespace lumora::cell {

class Book;
class Sheet;
class CellData;
class BorderLines;
struct CellStyle;

// How to paint: on screen (with the decorations that help editing) or as output (printer, PDF,
// picture), and at what scale.
struct SheetPaintOptions
{
    enum Mode { Screen, Output };
    Mode mode = Output;
    // Painter units per millimetre of the sheet, zoom or print scale included.
    double pixelsPerMm = 96.0 / 25.4;

    // Output: what to print. Lines are borders and diagonals (the form itself), values are
    // texts and pictures, background is the cells' colours, grid the light cell grid.
    bool printLines = true;
    bool printValues = true;
    bool printBackground = true;
    bool printGrid = false;
    // Output: which cells print. StoredFlags follows each cell's own print flag; the other rules
    // come from a print job and leave the flags alone: every cell, every cell that is not
    // read-only, or only the cells of `listedCells` (keys PrintJob::key(col, row)).
    enum CellRule { StoredFlags, AllCells, EditableCells, ListedCells };
    CellRule cellRule = StoredFlags;
    const QSet<quint64> *listedCells = nullptr;

    // Screen decorations.
    bool showGrid = true;
    QColor gridColor = QColor(0xD0, 0xD7, 0xE5);
    QColor readOnlyColor;            // background of read-only cells; invalid = none
    bool hasSelection = false;
    CellRange selection;
    int currentCol = 0;              // current cell (0 = none)
    int currentRow = 0;
    QString selectedFloat;           // name of the selected floating picture (handles drawn)
    QStringList selectedFloats;      // further selected floating pictures (handles drawn)
    bool showPageBreaks = false;     // the rows' and columns' manual page breaks, dashed blue
    int editingCol = 0;              // the cell under the in-place editor: its text is not drawn
    int editingRow = 0;

};

// The one painter of sheets. The grid widget, printing, preview, PDF and picture export all
// call paint(), so what is printed is what is shown: only the screen decorations (grid lines,
// selection, tip markers, read-only colouring) depend on the mode.
//
// Cell pictures by style: 0 at their own size (pixels at 96 per inch), 1 stretched over the
// cell, 2 and 3 fitted into the cell keeping their proportions; alignments 1 left/top, 2 centre,
// 3 right/bottom. A picture that is missing or does not decode is crossed out on screen and
// left out of output.
//
// A one-line text wider than its cell spills into the empty cells beside it (TextSpill): to
// the right when left-aligned, to the left when right-aligned, both ways when centred, never
// over a cell with content or a merged area, alike on screen and paper. Hyperlinks are drawn
// blue and underlined on screen.
//
// Geometry comes from the sheet in hundredths of a millimetre and is turned into painter units
// with `pixelsPerMm`. On screen, edges are rounded to whole pixels so lines stay crisp; in
// output they are exact.
class SheetPainter
{
public:
    SheetPainter(const Book &book, int sheet);

    bool isValid() const { return mSheet != nullptr; }
    const Sheet *sheet() const { return mSheet; }
    const SheetGeometry &geometry() const { return mGeometry; }

    // Paints the cells of `range` (data cells, clamped to the sheet) so that the top-left
    // corner of cell (range.col1, range.row1) lands at `origin`. Merged cells that reach out of
    // the range are painted whole and clipped to the range. Floating pictures over the range are
    // painted too.
    void paint(QPainter *painter, const CellRange &range, const QPointF &origin,
               const SheetPaintOptions &options);

    // The rectangle of a cell (its merged area when merged) for a paint with that origin.
    QRectF cellRect(int col, int row, const CellRange &range, const QPointF &origin,
                    const SheetPaintOptions &options) const;
    // The painter-unit offset of a column or row edge from the range's first one.
    double xOf(int col, int firstCol, const SheetPaintOptions &options) const;
    double yOf(int row, int firstRow, const SheetPaintOptions &options) const;

    // Label row and column (letters and numbers) as the screen shows them and as a page shows
    // them when labels are printed: `x0`/`y0` is where the first column or row starts.
    void paintColumnLabels(QPainter *painter, int col1, int col2, const QPointF &origin,
                           double height, const SheetPaintOptions &options) const;
    void paintRowLabels(QPainter *painter, int row1, int row2, const QPointF &origin,
                        double width, const SheetPaintOptions &options) const;

    // The eight size handles of a selected floating picture's rectangle, clockwise from the
    // top-left corner: top-left, top, top-right, right, bottom-right, bottom, bottom-left, left.
    static QList<QPointF> floatHandles(const QRectF &rect);

    // Column name as the label row shows it: A … Z, AA …
    static QString columnName(int col);
    // A colour of the book's palette; an invalid colour for -1 or a bad index.
    static QColor paletteColor(const Book &book, int index);
    // 0x00BBGGRR → QColor, and back.
    static QColor fromColorRef(int value);
    static int toColorRef(const QColor &color);

private:
    struct Box
    {
        int col = 0;  // the cell whose value and style the box shows (a merge's top-left cell)
        int row = 0;
        CellRange area;  // the cells it covers
        QRectF rect;
        bool merged = false;
    };
    // Whether output leaves the cell's contents out (its print flag or the print job's rule).
    static bool printHidden(const CellData &cell, int col, int row,
                            const SheetPaintOptions &options);
    QFont fontFor(int styleIndex, const QPainter *painter, const SheetPaintOptions &options);
    // The lines go to `sink` when one is given, to be stroked together later.
    void paintBorders(QPainter *painter, const QRectF &rect, const CellStyle &style,
                      const SheetPaintOptions &options, bool left, bool top, bool right,
                      bool bottom, BorderLines *sink = nullptr);
    void paintLine(QPainter *painter, const QLineF &line, int style, int color,
                   const SheetPaintOptions &options, BorderLines *sink = nullptr);
    void paintPicture(QPainter *painter, const QRectF &rect, int image, int style, int halign,
                      int valign, const SheetPaintOptions &options);
    void paintFloats(QPainter *painter, const CellRange &range, const QPointF &origin,
                     const SheetPaintOptions &options);
    // The text of one cell (box), spilled into its empty neighbours when it is too wide.
    void paintCellText(QPainter *painter, const Box &box, const QRectF &textRect,
                       const CellRange &range, const QPointF &origin,
                       const SheetPaintOptions &options);
    // Texts of cells left and right of the range that spill into it.
    void paintSpillFromOutside(QPainter *painter, const CellRange &range, const QPointF &origin,
                               const SheetPaintOptions &options);
    void paintPageBreaks(QPainter *painter, const QRectF &area, const CellRange &range,
                         const QPointF &origin, const SheetPaintOptions &options);

    const Book &mBook;
    const Sheet *mSheet = nullptr;
    SheetGeometry mGeometry;
    QHash<int, QFont> mFonts;  // per style index, for the current scale
    double mFontScale = 0;
    const void *mFontDevice = nullptr;
};

} // namespace lumora::cell
