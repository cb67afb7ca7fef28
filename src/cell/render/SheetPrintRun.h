#pragma once

#include <QPainter>
#include <QString>

class QImage;
class QPageLayout;
class QPagedPaintDevice;

namespace lumora::cell {

class Book;
class PrintJob;

// One print run on a paged device (a QPdfWriter, or a QPrinter in full-page mode): sheets are
// added one at a time, every page of a sheet on a new page of the device with that sheet's
// paper size and orientation. A caller printing many documents holds only the one it is adding.
// Every page is painted by SheetPrinter::paintPage.
class SheetPrintRun
{
public:
    explicit SheetPrintRun(QPagedPaintDevice *device);
    ~SheetPrintRun();
    SheetPrintRun(const SheetPrintRun &) = delete;
    SheetPrintRun &operator=(const SheetPrintRun &) = delete;

    // Prints every page of `sheet` of `book`, `copies` times (1 to 999), pages numbered within
    // the sheet. A sheet without pages prints nothing. False with a message when the device
    // cannot be painted on or a new page cannot be started; the run is then over.
    bool addSheet(const Book &book, int sheet, int copies = 1, QString *error = nullptr,
                  const PrintJob *job = nullptr);
    // Prints the sheets of `job` from `book` in the job's order (sheets the book lacks are
    // left out), each with the job's copies, painted as the job says.
    bool addJob(const Book &book, const PrintJob &job, QString *error = nullptr);
    // Prints `picture` on a page of its own: A4, turned to the picture's orientation, the
    // picture fitted inside with its proportions kept.
    bool addPicture(const QImage &picture, QString *error = nullptr);
    // Ends the run at once without finishing the output; later calls do nothing.
    void abort();
    // Ends the run. False with a message when nothing was printed.
    bool finish(QString *error = nullptr);

    int pageCount() const { return mPages; }

private:
    bool startPage(const QPageLayout &layout, QString *error);

    QPagedPaintDevice *mDevice;
    QPainter mPainter;
    int mPages = 0;
    bool mFailed = false;
};

} // namespace lumora::cell
