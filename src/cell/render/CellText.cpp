#include "cell/render/CellText.h"

#include "cell/model/Book.h"
#include "cell/model/NumberFormat.h"

#include <QCache>
#include <QLocale>
#include <QMutex>
#include <QPaintDevice>
#include <QPainter>
#include <QStaticText>
#include <QTextLayout>

#include <memory>

namespace lumora::cell {

namespace {

constexpr double kPaddingMm = 1.0;  // inner space between a cell's edge and its text

void layoutLines(QTextLayout &layout, double width, double spacing, double *height)
{
    double y = 0;
    layout.beginLayout();
    for (int guard = 0; guard < 100000; ++guard) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(qMax(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height() + spacing;
    }
    layout.endLayout();
    *height = layout.lineCount() > 0 ? y - spacing : 0;
}

// Laid-out one-line texts of the screen, by text and font.
QStaticText cachedLine(const QString &text, const QFont &font)
{
    static QMutex mutex;
    static QCache<QString, QStaticText> cache(20000);
    const QString key = font.key() + QChar(0x1F) + text;
    QMutexLocker lock(&mutex);
    if (QStaticText *hit = cache.object(key))
        return *hit;
    auto *line = new QStaticText(text);
    line->setTextFormat(Qt::PlainText);
    line->setPerformanceHint(QStaticText::AggressiveCaching);
    line->prepare(QTransform(), font);
    const QStaticText copy = *line;
    cache.insert(key, line);
    return copy;
}

// A text laid out for output: the layout with its shaped lines, its height and its widest
// line. Forms repeat their captions on every copy, so output keeps the layouts it made.
struct LaidOutText {
    LaidOutText(const QString &text, const QFont &font, const QPaintDevice *device)
        : layout(text, font, device)
    {
    }
    QTextLayout layout;
    double height = 0;
    double widest = 0;
};

// The layouts of output texts made on this thread (a layout holds fonts of the thread that made
// it, so each thread keeps its own), by everything the layout depends on. Bounded by count and
// text length; emptied when a long output run ends (CellText::forgetLaidOutTexts).
QCache<QString, LaidOutText> &laidOutTexts()
{
    thread_local QCache<QString, LaidOutText> cache(6000);
    return cache;
}

} // namespace

QString CellText::displayText(const Book &book, const CellData &cell)
{
    return NumberFormat::display(cell, book.style(cell.style()));
}

QString CellText::splitRuns(const QString &text, QList<Run> *runs)
{
    if (!text.contains(u'&'))
        return text;
    static const QString sup = QStringLiteral("&Sup"), sub = QStringLiteral("&Sub"),
                         end = QStringLiteral("&End");
    QString out;
    out.reserve(text.size());
    int shift = 0;
    int runStart = 0;
    for (int i = 0; i < text.size();) {
        const QStringView rest = QStringView(text).mid(i);
        if (rest.startsWith(sup) || rest.startsWith(sub)) {
            if (shift != 0 && runs && out.size() > runStart)
                runs->append({runStart, int(out.size()) - runStart, shift});
            shift = rest.startsWith(sup) ? 1 : -1;
            runStart = int(out.size());
            i += 4;
        } else if (rest.startsWith(end)) {
            if (shift != 0 && runs && out.size() > runStart)
                runs->append({runStart, int(out.size()) - runStart, shift});
            shift = 0;
            i += 4;
        } else {
            out.append(text.at(i));
            ++i;
        }
    }
    // A run left open reaches to the end of the text.
    if (shift != 0 && runs && out.size() > runStart)
        runs->append({runStart, int(out.size()) - runStart, shift});
    return out;
}

void CellText::draw(QPainter *painter, const QRectF &cellRect, const QString &rawText,
                    const CellStyle &style, const QFont &font, const QColor &color,
                    double pixelsPerMm, bool screen, const QRectF &clip)
{
    const QRectF showIn = clip.isEmpty() ? cellRect : clip;
    if (rawText.isEmpty() || cellRect.width() <= 0 || cellRect.height() <= 0)
        return;
    const bool plainLine = screen && style.orientation <= 1 && !(style.textStyle & 2)
        && rawText.size() < 256 && !rawText.contains(u'&') && !rawText.contains(u'\n')
        && !rawText.contains(u'\r');
    if (plainLine) {
        const QStaticText line = cachedLine(rawText, font);
        const QSizeF size = line.size();
        const double pad = kPaddingMm * pixelsPerMm;
        const QRectF inner = cellRect.adjusted(pad, 0, -pad, 0);
        double x = inner.left();
        if (style.align & AlignHCenter)
            x = inner.left() + (inner.width() - size.width()) / 2;
        else if (style.align & AlignRight)
            x = inner.right() - size.width();
        double y = inner.top() + (inner.height() - size.height()) / 2;
        if (style.align & AlignTop)
            y = inner.top();
        else if (style.align & AlignBottom)
            y = inner.bottom() - size.height();
        painter->save();
        if (size.width() > inner.width() || size.height() > inner.height())
            painter->setClipRect(showIn, Qt::IntersectClip);
        painter->setFont(font);
        painter->setPen(color);
        painter->drawStaticText(QPointF(x, y), line);
        painter->restore();
        return;
    }
    // No cell shows more than this; a megabyte of text would only cost time to lay out.
    constexpr qsizetype kMaxDrawnChars = 20000;
    QList<Run> runs;
    QString text = splitRuns(rawText.left(kMaxDrawnChars), &runs);
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(u'\n', QChar::LineSeparator);
    text.replace(u'\r', QChar::LineSeparator);

    const int orientation = style.orientation;
    if (orientation == 2) {
        // Stacked: one character per line, runs dropped (their markers are already gone).
        QString stacked;
        for (QChar ch : std::as_const(text)) {
            if (ch == QChar::LineSeparator)
                continue;
            if (!stacked.isEmpty())
                stacked.append(QChar::LineSeparator);
            stacked.append(ch);
        }
        text = stacked;
        runs.clear();
    }

    QRectF rect = cellRect;
    const bool rotated = orientation == 3 || orientation == 4;
    if (rotated) {
        // Rotated: lay out in a box of swapped sides around the cell's centre.
        rect = QRectF(-cellRect.height() / 2, -cellRect.width() / 2, cellRect.height(),
                      cellRect.width());
    }
    const double pad = kPaddingMm * pixelsPerMm;
    const QRectF inner = rect.adjusted(pad, 0, -pad, 0);

    const bool wrap = (style.textStyle & 2) && orientation != 2;
    Qt::Alignment h = Qt::AlignLeft;
    if (style.align & AlignHCenter)
        h = Qt::AlignHCenter;
    else if (style.align & AlignRight)
        h = Qt::AlignRight;
    if (orientation == 2)
        h = Qt::AlignHCenter;
    const double spacing = qMax(0, style.lineSpacing) * 25.4 / 72.0 * pixelsPerMm;

    // Output looks its layout up by what the layout depends on; the screen lays out afresh.
    constexpr qsizetype kMaxKeptChars = 2000;
    QString key;
    if (!screen && text.size() <= kMaxKeptChars) {
        key = font.key() + QChar(0x1F)
            + QString::number(painter->device() ? painter->device()->logicalDpiY() : 0) + u'/'
            + QString::number(int(wrap)) + u'/' + QString::number(int(h)) + u'/'
            + QString::number(spacing, 'g', 17) + u'/' + QString::number(inner.width(), 'g', 17);
        for (const Run &r : std::as_const(runs))
            key += u'/' + QString::number(r.start) + u',' + QString::number(r.length) + u','
                + QString::number(r.shift);
        key += QChar(0x1F) + text;
    }
    LaidOutText *laid = key.isEmpty() ? nullptr : laidOutTexts().object(key);
    std::unique_ptr<LaidOutText> fresh;
    if (!laid) {
        fresh = std::make_unique<LaidOutText>(text, font, painter->device());
        QTextLayout &layout = fresh->layout;
        // The shaped glyphs are kept after the layout, or drawing would shape the text again.
        layout.setCacheEnabled(true);
        QTextOption option;
        option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        option.setAlignment(h);
        option.setUseDesignMetrics(true);
        layout.setTextOption(option);
        if (!runs.isEmpty()) {
            QList<QTextLayout::FormatRange> formats;
            for (const Run &r : std::as_const(runs)) {
                QTextLayout::FormatRange range;
                range.start = r.start;
                range.length = r.length;
                range.format.setVerticalAlignment(r.shift > 0 ? QTextCharFormat::AlignSuperScript
                                                              : QTextCharFormat::AlignSubScript);
                formats.append(range);
            }
            layout.setFormats(formats);
        }
        layoutLines(layout, inner.width(), spacing, &fresh->height);
        for (int i = 0; i < layout.lineCount(); ++i)
            fresh->widest = qMax(fresh->widest, layout.lineAt(i).naturalTextWidth());
        if (!wrap && layout.lineCount() > 0 && fresh->widest > inner.width() && h != Qt::AlignLeft) {
            // Re-lay the lines at their natural width so the offset below is the whole story.
            double dummy = 0;
            layoutLines(layout, fresh->widest, spacing, &dummy);
        }
        laid = fresh.get();
        if (!key.isEmpty() && laidOutTexts().insert(key, fresh.get(), 1 + int(text.size() / 100)))
            fresh.release();   // the cache owns it now
    }
    const QTextLayout &layout = laid->layout;
    const double height = laid->height;

    double y = inner.top();
    if (style.align & AlignBottom)
        y = inner.bottom() - height;
    else if (!(style.align & AlignTop))
        y = inner.top() + (inner.height() - height) / 2;
    // Without wrapping a long line keeps its alignment edge: right-aligned text is cut on the
    // left, centred text on both sides.
    double x = inner.left();
    if (!wrap && layout.lineCount() > 0 && laid->widest > inner.width()) {
        if (h == Qt::AlignRight)
            x = inner.right() - laid->widest;
        else if (h == Qt::AlignHCenter)
            x = inner.left() - (laid->widest - inner.width()) / 2;
    }
    // Most texts lie well inside their cell. Those are drawn without a clip of their own: on
    // paper every clip and every restored state is written out again in full around the text,
    // which made most of a form page's bytes and of the time to write them. A text that comes
    // near the edge of where it may show, a rotated one and one with raised or lowered runs are
    // clipped as always.
    QRectF inked;
    for (int i = 0; i < layout.lineCount(); ++i)
        inked |= layout.lineAt(i).naturalTextRect();
    inked.translate(x, y);
    const double slack = 0.2 * pixelsPerMm;   // room for a glyph's ink beyond its advance
    const bool clipped = rotated || !runs.isEmpty() || screen
        || !showIn.contains(inked.adjusted(-slack, 0, slack, 0));
    if (!clipped) {
        const QPen before = painter->pen();
        painter->setPen(color);
        layout.draw(painter, QPointF(x, y));
        painter->setPen(before);
        return;
    }
    painter->save();
    painter->setClipRect(showIn, Qt::IntersectClip);
    if (rotated) {
        painter->translate(cellRect.center());
        painter->rotate(orientation == 3 ? -90 : 90);
    }
    painter->setPen(color);
    layout.draw(painter, QPointF(x, y));
    painter->restore();
}

void CellText::forgetLaidOutTexts()
{
    laidOutTexts().clear();
}

} // namespace lumora::cell
