#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace lumora::cell {

struct CellStyle;
class Book;
class CellData;

// The text of a cell as it is drawn, and the drawing itself: alignment, wrapping, extra line
// spacing, orientation and sub/superscript runs. Runs are written in the value as
// "&Sup…&End" and "&Sub…&End"; the markers are not drawn.
class CellText
{
public:
    struct Run
    {
        int start = 0;
        int length = 0;
        int shift = 0;  // 1 superscript, -1 subscript
    };

    // The value as shown (NumberFormat: the cell's number kind and decimals), texts and error
    // codes as they are (markers included; draw() takes them out).
    static QString displayText(const Book &book, const CellData &cell);
    // Removes the run markers from `text` and returns the runs they marked.
    static QString splitRuns(const QString &text, QList<Run> *runs);

    // Draws `text` inside `rect` (painter coordinates) with the cell's look. `font` is the
    // cell's font already sized for the painter; `pixelsPerMm` scales the line spacing and
    // the inner padding. The painter is left as it was.
    // `screen` allows a cache of laid-out one-line texts: the screen repaints the same cells
    // all the time. Output keeps the layouts it made on the calling thread (a form's captions
    // come back on every copy of it), bounded, until forgetLaidOutTexts().
    // `clip` is where the text may show (empty: the cell itself); a text that spills into its
    // neighbours is laid out in its cell and shown over the spill area.
    static void draw(QPainter *painter, const QRectF &rect, const QString &text,
                     const CellStyle &style, const QFont &font, const QColor &color,
                     double pixelsPerMm, bool screen = false, const QRectF &clip = QRectF());
    // Lets go of the output layouts this thread keeps (at the end of a long output run).
    static void forgetLaidOutTexts();
};

} // namespace lumora::cell
