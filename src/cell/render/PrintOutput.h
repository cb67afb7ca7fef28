#pragma once

#include "cell/render/SheetPrintRun.h"

#include <QString>

#include <memory>

class QImage;
class QPagedPaintDevice;
class QPdfWriter;
class QSaveFile;

namespace lumora::cell {

class Book;
class PrintJob;

// A table-by-table output run: opened on a printer or a PDF file, fed one document at a time
// (so a run over hundreds of tables holds only the one being added), then finished or aborted.
// A PDF is written to a temporary file beside the target, which replaces the target only when
// the run finishes; an aborted or failed run leaves no file behind (and an older file of that
// name untouched).
class PrintOutput
{
public:
    PrintOutput();
    ~PrintOutput();
    PrintOutput(const PrintOutput &) = delete;
    PrintOutput &operator=(const PrintOutput &) = delete;

    // Output into `pdfFile`; `title` is the document's title. False with a message when the
    // file cannot be created.
    bool openPdf(const QString &pdfFile, const QString &title, QString *error = nullptr);
    // Output on a device the caller owns and keeps alive until finish() or abort() (a
    // QPrinter in full-page mode).
    void openDevice(QPagedPaintDevice *device);

    // Prints `job`'s sheets of `book`. False with a message when the output failed; the run is
    // then over (finish() reports the failure and writes nothing).
    bool addBook(const Book &book, const PrintJob &job, QString *error = nullptr);
    // Prints a picture on a page of its own (see SheetPrintRun::addPicture); as addBook.
    bool addPicture(const QImage &picture, QString *error = nullptr);
    // Stops the run: nothing more is printed and a PDF file is not written.
    void abort();
    // Completes the output. False with a message when it was aborted, failed or printed
    // nothing, or the PDF could not be written (a full disk): then no file is left.
    bool finish(QString *error = nullptr);

    int booksAdded() const { return mBooks; }
    int pageCount() const { return mRun ? mRun->pageCount() : 0; }
    bool isOpen() const { return mRun != nullptr; }

private:
    void discard();
    // After a document or picture was added: false (the run failed) when the file reports a
    // write error.
    bool checkWritten(QString *error);

    std::unique_ptr<QSaveFile> mFile;
    std::unique_ptr<QPdfWriter> mPdf;
    std::unique_ptr<SheetPrintRun> mRun;
    int mBooks = 0;
    bool mAborted = false;
    bool mFailed = false;
};

} // namespace lumora::cell
