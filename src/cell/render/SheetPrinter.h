#pragma once

#include "cell/model/PrintSetup.h"
#include "cell/render/PagePlan.h"
#include "cell/render/SheetPainter.h"

#include <QImage>
#include <QPageLayout>
#include <QString>

class QPainter;
class QPagedPaintDevice;

namespace lumora::cell {

class Book;
class PrintJob;

// Puts sheets on paper through the one SheetPainter: a page of cells at its place on the paper,
// the label row and column when they are printed, the header and footer in their margins.
// The printer, the preview, PDF and picture export all go through paintPage().
class SheetPrinter
{
public:
    // The height of the header and footer text on paper, in millimetres.
    static double bandTextHeightMm(const PrintSetup &setup);
    // Where the header (`header`) or footer text stands as printed: the distance in millimetres
    // of its top (bottom) from the paper's top (bottom) edge. With a distance of its own the
    // text stands there; else it is centred in its margin (`marginMm`), at the edge when the
    // margin is smaller than the text.
    static double bandDistanceMm(const PrintSetup &setup, bool header, double marginMm,
                                 double paperHeightMm);

    // The output options of a sheet's print set-up: PrintPara's four flags are lines (borders
    // and diagonals), values (texts and pictures), background colours and the light grid; the
    // background also needs PrintPara1's 0. Nothing of the screen is drawn.
    static SheetPaintOptions outputOptions(const Book &book, int sheet, double pixelsPerMm);

    // Paints page `page` of `plan` with the paper's top-left corner at the painter's origin;
    // `pixelsPerMm` is painter units per millimetre of paper. `pageNumber` and `pageTotal`
    // replace "&P" and "&N" in the header and footer. With a `job` the cells are painted as
    // the job says (its mode and background) instead of by the sheet's own set-up.
    static void paintPage(QPainter *painter, const Book &book, const PagePlan &plan, int page,
                          double pixelsPerMm, int pageNumber, int pageTotal,
                          const PrintJob *job = nullptr);

    // Paints the pages of `sheets` (all sheets when empty) onto a paged device (a QPdfWriter or
    // a QPrinter in full-page mode), one new page per page; the page size and orientation are
    // set for every sheet. `copies` repeats every sheet that many times. False with a message
    // when the device cannot be painted on.
    static bool printSheets(QPagedPaintDevice *device, const Book &book, QList<int> sheets,
                            QString *error = nullptr, int copies = 1);

    // One sheet of one book, for output that gathers several documents.
    struct SheetJob {
        const Book *book = nullptr;
        int sheet = 0;
    };
    // Prints the sheets of several documents, in order, one after another on `device`; each
    // page numbered within its sheet. False with a message when nothing could be printed.
    static bool printJobs(QPagedPaintDevice *device, const QList<SheetJob> &jobs,
                          QString *error = nullptr, int copies = 1);
    // The device's page layout for the paper of `plan`: its size and orientation, no margins.
    static QPageLayout pageLayout(const PagePlan &plan);

    // The used area of a sheet as one picture at `dpi` on white, with a millimetre of white
    // around it. The cells are painted as printed (output mode); the picture is at most about
    // 60 million pixels (the resolution is lowered for a huge sheet). A null image for an
    // invalid sheet.
    static QImage renderSheet(const Book &book, int sheet, double dpi);
    // Page `page` of a sheet as a picture at `dpi` (the whole paper, white).
    static QImage renderPage(const Book &book, int sheet, int page, double dpi,
                             const PrintJob *job = nullptr);
};

} // namespace lumora::cell
