/*
 * Drives one output run on a paged device. addSheet, addJob and addPicture open their pages
 * through startPage, which sets the page layout and then either begins the painter (first page) or
 * asks the device for a new page. The painter, the page count and a failure flag are shared by
 * every call: once a page cannot be started, or abort is called, every later add returns false.
 * finish ends painting and reports failure or a run without pages, and the destructor ends a
 * painter that is still active when finish was never called.
 */
#include "cell/render/SheetPrintRun.h"

#include "cell/model/Book.h"
#include "cell/render/PagePlan.h"
#include "cell/render/PrintJob.h"
#include "cell/render/SheetPrinter.h"

#include <QImage>
#include <QPagedPaintDevice>

namespace lumora::cell {

SheetPrintRun::SheetPrintRun(QPagedPaintDevice *device) : mDevice(device) {}

SheetPrintRun::~SheetPrintRun()
{
    if (mPainter.isActive())
        mPainter.end();
}

bool SheetPrintRun::addSheet(const Book &book, int sheet, int copies, QString *error,
                             const PrintJob *job)
{
    // A failed or aborted run prints nothing more.
    if (mFailed)
        return false;
    const PagePlan plan = PagePlan::build(book, sheet);
    // A sheet without pages is not an error: it adds nothing and the run goes on.
    if (plan.pageCount() <= 0)
        return true;
    const QPageLayout layout = SheetPrinter::pageLayout(plan);
    // Copies outside 1 to 999 are clamped, so 0 still prints once.
    copies = qBound(1, copies, 999);
    // Copies repeat the whole sheet in turn: 2 copies of a 3-page sheet print pages 1, 2, 3, 1, 2,
    // 3.
    for (int copy = 0; copy < copies; ++copy) {
        for (int page = 0; page < plan.pageCount(); ++page) {
            if (!startPage(layout, error))
                return false;
            // Painter units of the device per millimetre of paper; with zero margins the
            // painter's origin is the paper's corner.
            const double pxPerMm = mDevice->logicalDpiX() / 25.4;
            // Pages are numbered within this sheet's plan, so numbering restarts for each copy and
            // each sheet; at 1200 dpi pxPerMm is 1200 / 25.4 ≈ 47.24.
            SheetPrinter::paintPage(&mPainter, book, plan, page, pxPerMm, page + 1, plan.pageCount(),
                                    job);
        }
    }
    return true;
}

bool SheetPrintRun::startPage(const QPageLayout &layout, QString *error)
{
    // The layout is set before begin or newPage, so the page that starts gets this sheet's paper
    // and orientation.
    mDevice->setPageLayout(layout);
    if (mPages == 0) {
        // The first page's paper is set before painting starts.
        if (!mPainter.begin(mDevice)) {
            if (error)
                *error = QStringLiteral("无法开始打印输出。");
            mFailed = true;
            return false;
        }
    } else if (!mDevice->newPage()) {
        if (error)
            *error = QStringLiteral("无法开始新的一页。");
        // The painter is ended here, so nothing is left active for finish or the destructor.
        mPainter.end();
        mFailed = true;
        return false;
    }
    // Counted only once the page has really started; finish relies on this to detect a run with no
    // pages.
    ++mPages;
    return true;
}

bool SheetPrintRun::addPicture(const QImage &picture, QString *error)
{
    if (mFailed)
        return false;
    if (picture.isNull())
        return true;
    // A square picture stays portrait.
    const bool landscape = picture.width() > picture.height();
    const QPageLayout layout(QPageSize(QPageSize::A4),
                             landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    if (!startPage(layout, error))
        return false;
    // Fitted inside a 10 mm border, its proportions kept, centred.
    const double pxPerMm = mDevice->logicalDpiX() / 25.4;
    // The full paper, since the layout has zero margins.
    const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size() * pxPerMm;
    const QRectF room(10 * pxPerMm, 10 * pxPerMm, paper.width() - 20 * pxPerMm,
                      paper.height() - 20 * pxPerMm);
    // Example: a 2000 x 1000 picture on landscape A4 (297 x 210 mm) gets a 277 x 190 mm room and
    // is scaled to 277 x 138.5 mm, then centred vertically.
    QSizeF size = QSizeF(picture.size()).scaled(room.size(), Qt::KeepAspectRatio);
    const QRectF target(room.center().x() - size.width() / 2, room.center().y() - size.height() / 2,
                        size.width(), size.height());
    mPainter.save();
    mPainter.setRenderHint(QPainter::SmoothPixmapTransform);
    mPainter.drawImage(target, picture);
    mPainter.restore();
    return true;
}

bool SheetPrintRun::addJob(const Book &book, const PrintJob &job, QString *error)
{
    // Sheet indices the book lacks are skipped instead of failing the run.
    for (int sheet : job.sheets) {
        if (!book.sheet(sheet))
            continue;
        if (!addSheet(book, sheet, job.copies, error, &job))
            return false;
    }
    // With no existing sheets this still returns true unless an earlier call failed.
    return !mFailed;
}

void SheetPrintRun::abort()
{
    if (mPainter.isActive())
        mPainter.end();
    mFailed = true;
}

bool SheetPrintRun::finish(QString *error)
{
    if (mPainter.isActive())
        mPainter.end();
    if (mFailed)
        return false;
    // A run where every sheet was empty or skipped ends here as an error.
    if (mPages == 0) {
        if (error)
            *error = QStringLiteral("没有可打印的表页。");
        return false;
    }
    return true;
}

} // namespace lumora::cell
