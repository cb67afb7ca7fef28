/*
 * Lays out and paints printed pages of a sheet. paintPage places the cells of one PagePlan page,
 * repeated title rows and the label row and column by the plan's margins and scale, then the
 * header and footer bands with &P and &N replaced. printSheets and printJobs feed sheets through a
 * SheetPrintRun, which calls paintPage for each page; renderPage paints one page into a white
 * image, while renderSheet paints the sheet's used area straight through SheetPainter without a
 * page plan. The band helpers give header and footer text height and position in millimetres.
 */
#include "cell/render/SheetPrinter.h"

#include "cell/model/Book.h"
#include "cell/render/CellFontResolver.h"
#include "cell/render/PrintJob.h"
#include "cell/render/SheetPrintRun.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>

namespace lumora::cell {

namespace {

// Every &P becomes the page number and every &N the total: "Page &P of &N" on page 2 of 5 reads
// "Page 2 of 5".
QString expandTokens(QString text, int number, int total)
{
    text.replace(QLatin1String("&P"), QString::number(number));
    text.replace(QLatin1String("&N"), QString::number(total));
    return text;
}

// One band of three texts (left, middle, right) inside `rect`.
void paintBand(QPainter *painter, const QRectF &rect, const std::array<QString, 3> &texts,
               const QFont &font, const QColor &color, int number, int total)
{
    painter->save();
    painter->setFont(font);
    painter->setPen(color);
    // Each text is drawn over the whole band, aligned left, centred or right, and centred
    // vertically.
    const Qt::Alignment align[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < 3; ++i) {
        const QString t = expandTokens(texts[i], number, total);
        // A text that is empty after replacement is skipped.
        if (!t.isEmpty())
            painter->drawText(rect, int(align[i] | Qt::AlignVCenter), t);
    }
    painter->restore();
}

QPageLayout layoutOf(const PagePlan &plan)
{
    // The paper as the printer sees it is the portrait size with an orientation.
    const bool landscape = plan.paper.width() > plan.paper.height();
    // A landscape paper of 297 x 210 mm becomes page size 210 x 297 with Landscape orientation.
    const QSizeF portrait = landscape ? plan.paper.transposed() : plan.paper;
    // Zero margins put the painter's origin at the paper's corner; paintPage applies the plan's
    // margins itself.
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

double SheetPrinter::bandTextHeightMm(const PrintSetup &setup)
{
    // Point size clamped to 1 to 400, turned to millimetres (25.4 / 72 per point) and given 1.4
    // for line spacing: 10 pt gives 10 × 0.3528 × 1.4 ≈ 4.94 mm.
    return qBound(1, setup.headerFontSize, 400) * 25.4 / 72.0 * 1.4;
}

double SheetPrinter::bandDistanceMm(const PrintSetup &setup, bool header, double marginMm,
                                    double paperHeightMm)
{
    const int own = header ? setup.headerMargin : setup.footerMargin;
    // A distance of its own is stored in tenths of a millimetre and capped at half the paper's
    // height; a negative value means none is set.
    if (own >= 0)
        return qMin(own / 10.0, paperHeightMm / 2);
    const double textMm = bandTextHeightMm(setup);
    // Centred in the margin: a 20 mm margin with 4.94 mm text gives (20 − 4.94) / 2 ≈ 7.53 mm; a 3
    // mm margin gives 0, the text at the edge.
    return (qMax(marginMm, textMm) - textMm) / 2;
}

SheetPaintOptions SheetPrinter::outputOptions(const Book &book, int sheet, double pixelsPerMm)
{
    SheetPaintOptions o;
    o.mode = SheetPaintOptions::Output;
    o.pixelsPerMm = pixelsPerMm;
    if (const Sheet *s = book.sheet(sheet)) {
        const PrintSetup &p = s->print();
        o.printLines = p.printPara[0] != 0;
        o.printValues = p.printPara[1] != 0;
        o.printBackground = p.printPara[2] != 0 && p.printBackground == 0;
        o.printGrid = p.printPara[3] != 0;
    }
    return o;
}

void SheetPrinter::paintPage(QPainter *painter, const Book &book, const PagePlan &plan, int page,
                             double pixelsPerMm, int pageNumber, int pageTotal,
                             const PrintJob *job)
{
    const Sheet *sheet = book.sheet(plan.sheet);
    // A missing sheet, a page out of range or a non-positive scale paints nothing.
    if (!sheet || page < 0 || page >= plan.pages.size() || pixelsPerMm <= 0)
        return;
    const CellRange range = plan.pages.at(page);
    SheetPainter cells(book, plan.sheet);
    // Cells are painted at the plan's scale, while the margins, labels and bands below use the
    // unscaled pixelsPerMm.
    const SheetPaintOptions o = job ? job->paintOptions(book, plan.sheet, pixelsPerMm * plan.scale)
                                    : outputOptions(book, plan.sheet, pixelsPerMm * plan.scale);
    // The first cell's corner: the left and top margins plus the label column's width and the
    // label row's height, in millimetres of paper.
    QPointF origin((plan.margins.left() + plan.labelWidth) * pixelsPerMm,
                   (plan.margins.top() + plan.labelHeight) * pixelsPerMm);
    // Title rows are painted only over a non-empty range and only where the plan repeats them; the
    // origin then moves down by the titles' height so the page's own cells follow below.
    if (range.col1 <= range.col2 && range.row1 <= range.row2 && plan.repeatsTitles(page)) {
        // The title rows above the page's own cells, over the page's columns.
        const CellRange titles{range.col1, plan.titleRows.row1, range.col2, plan.titleRows.row2};
        cells.paint(painter, titles, origin, o);
        if (plan.labels)
            cells.paintRowLabels(painter, titles.row1, titles.row2,
                                 QPointF(plan.margins.left() * pixelsPerMm, origin.y()),
                                 plan.labelWidth * pixelsPerMm, o);
        origin.ry() += plan.titleHeight * pixelsPerMm;
    }
    // An empty range (first column or row past the last) paints no cells or labels, yet the header
    // and footer still print.
    if (range.col1 <= range.col2 && range.row1 <= range.row2) {
        cells.paint(painter, range, origin, o);
        if (plan.labels) {
            // Column labels sit at the top margin, above any title rows, and start at origin.x()
            // so they line up with the cells.
            cells.paintColumnLabels(painter, range.col1, range.col2,
                                    QPointF(origin.x(), plan.margins.top() * pixelsPerMm),
                                    plan.labelHeight * pixelsPerMm, o);
            cells.paintRowLabels(painter, range.row1, range.row2,
                                 QPointF(plan.margins.left() * pixelsPerMm, origin.y()),
                                 plan.labelWidth * pixelsPerMm, o);
        }
    }

    // Header and footer sit in the top and bottom margins, between the side margins; a margin
    // too small for the text gets the text's height at the paper's edge.
    const PrintSetup &p = sheet->print();
    // A header font index outside the book's font list gives an empty name to CellFontResolver.
    const QString fontName = p.headerFont >= 0 && p.headerFont < book.fonts().size()
        ? book.fonts().at(p.headerFont)
        : QString();
    const QFont font = CellFontResolver::font(fontName, qBound(1, p.headerFontSize, 400),
                                              p.headerFontStyle, pixelsPerMm, painter->device());
    // A negative colour means black; otherwise it is read as 0x00BBGGRR.
    const QColor color = p.headerFontColor < 0 ? QColor(Qt::black)
                                               : SheetPainter::fromColorRef(p.headerFontColor);
    const double textMm = bandTextHeightMm(p);
    const double x = plan.margins.left() * pixelsPerMm;
    // Both bands span the width between the side margins.
    const double w = (plan.paper.width() - plan.margins.left() - plan.margins.right())
        * pixelsPerMm;
    const double paperH = plan.paper.height();
    // Counted up from the paper's bottom: 297 mm paper, a 7.53 mm distance and 4.94 mm of text put
    // the footer's top at 284.53 mm.
    const double footTop =
        paperH - bandDistanceMm(p, false, plan.margins.bottom(), paperH) - textMm;
    const QRectF footRect(x, footTop * pixelsPerMm, w, textMm * pixelsPerMm);
    const QRectF headRect(x, bandDistanceMm(p, true, plan.margins.top(), paperH) * pixelsPerMm, w,
                          textMm * pixelsPerMm);
    // A band is drawn only when one of its three texts is non-empty before token replacement.
    if (!(p.footer[0] + p.footer[1] + p.footer[2]).isEmpty())
        paintBand(painter, footRect, p.footer, font, color, pageNumber, pageTotal);
    if (!(p.header[0] + p.header[1] + p.header[2]).isEmpty())
        paintBand(painter, headRect, p.header, font, color, pageNumber, pageTotal);
}

bool SheetPrinter::printSheets(QPagedPaintDevice *device, const Book &book, QList<int> sheets,
                               QString *error, int copies)
{
    // An empty list means every sheet of the book, in order.
    if (sheets.isEmpty())
        for (int i = 0; i < book.sheetCount(); ++i)
            sheets.append(i);
    QList<SheetJob> jobs;
    for (int s : std::as_const(sheets))
        jobs.append(SheetJob{&book, s});
    return printJobs(device, jobs, error, copies);
}

bool SheetPrinter::printJobs(QPagedPaintDevice *device, const QList<SheetJob> &jobs,
                             QString *error, int copies)
{
    SheetPrintRun run(device);
    for (const SheetJob &job : jobs) {
        // Jobs without a book are skipped; the first failing sheet ends printing, and the run's
        // destructor ends the painter.
        if (job.book && !run.addSheet(*job.book, job.sheet, copies, error))
            return false;
    }
    // finish reports a run without pages as an error.
    return run.finish(error);
}

QPageLayout SheetPrinter::pageLayout(const PagePlan &plan)
{
    return layoutOf(plan);
}

QImage SheetPrinter::renderSheet(const Book &book, int sheet, double dpi)
{
    SheetPainter cells(book, sheet);
    if (!cells.isValid())
        return {};
    CellRange used = PagePlan::usedRange(book, sheet);
    // The used range is empty when its first column lies past its last.
    const bool empty = used.col1 > used.col2;
    if (empty)
        used = CellRange{1, 1, qMin(5, book.sheet(sheet)->cols() - 1),
                         qMin(5, book.sheet(sheet)->rows() - 1)};
    const SheetGeometry &g = cells.geometry();
    const double wMm = (g.colPos(used.col2 + 1) - g.colPos(used.col1)) / 100.0;
    const double hMm = (g.rowPos(used.row2 + 1) - g.rowPos(used.row1)) / 100.0;
    dpi = qBound(10.0, dpi, 2400.0);
    constexpr double kMaxPixels = 60e6;
    // The pixel count includes the white edge; above 60 million the dpi is cut by the square root
    // of the ratio so both sides shrink alike: 240 million pixels halves the dpi.
    const double pixels = ((wMm + 2) * dpi / 25.4 + 1) * ((hMm + 2) * dpi / 25.4 + 1);
    if (pixels > kMaxPixels)
        dpi *= std::sqrt(kMaxPixels / pixels);
    const double pxPerMm = dpi / 25.4;
    // A millimetre of white around the cells keeps the outline's outer half.
    const double edge = 1.0 * pxPerMm;
    // At least one pixel each way, so the image is never null.
    const QSize size(qMax(1, int(std::ceil(wMm * pxPerMm + 2 * edge))),
                     qMax(1, int(std::ceil(hMm * pxPerMm + 2 * edge))));
    QImage image(size, QImage::Format_RGB32);
    // dpi / 0.0254 turns dots per inch into the image's dots per metre.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    // An empty sheet comes back white, unpainted.
    if (empty)
        return image;
    QPainter painter(&image);
    // Painted with the sheet's own output options, the 1 mm edge as origin.
    cells.paint(&painter, used, QPointF(edge, edge), outputOptions(book, sheet, pxPerMm));
    return image;
}

QImage SheetPrinter::renderPage(const Book &book, int sheet, int page, double dpi,
                                const PrintJob *job)
{
    const PagePlan plan = PagePlan::build(book, sheet);
    if (page < 0 || page >= plan.pageCount())
        return {};
    // dpi kept between 10 and 600: an A4 page at 600 dpi is 4961 x 7016 pixels.
    dpi = qBound(10.0, dpi, 600.0);
    const double pxPerMm = dpi / 25.4;
    QImage image(QSize(int(std::ceil(plan.paper.width() * pxPerMm)),
                       int(std::ceil(plan.paper.height() * pxPerMm))),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    QPainter painter(&image);
    // Pages are numbered within this sheet's plan.
    paintPage(&painter, book, plan, page, pxPerMm, page + 1, plan.pageCount(), job);
    return image;
}

} // namespace lumora::cell
