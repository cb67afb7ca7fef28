/*
 * Runs one print or PDF output through a SheetPrintRun, owning the save file and PDF writer when
 * writing a PDF. mAborted and mFailed stop further adds once set; finish ends the run, flushes the
 * writer and commits the save file only when everything printed.
 */
#include "cell/render/PrintOutput.h"

#include "cell/render/PrintJob.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

namespace lumora::cell {

PrintOutput::PrintOutput() = default;

PrintOutput::~PrintOutput()
{
    discard();
}

void PrintOutput::discard()
{
    mRun.reset();   // ends the painter before the writer and the file go
    // The writer goes before the save file it writes into.
    mPdf.reset();
    if (mFile) {
        mFile->cancelWriting();
        mFile.reset();   // the temporary file is removed, the target never touched
    }
}

bool PrintOutput::openPdf(const QString &pdfFile, const QString &title, QString *error)
{
    discard();
    mBooks = 0;
    // Flags and count are reset so a reused object starts a fresh run.
    mAborted = mFailed = false;
    mFile = std::make_unique<QSaveFile>(pdfFile);
    if (!mFile->open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("无法创建文件:%1\n%2")
                         .arg(QDir::toNativeSeparators(pdfFile), mFile->errorString());
        mFile.reset();
        return false;
    }
    // The writer writes into the save file, which must outlive it.
    mPdf = std::make_unique<QPdfWriter>(mFile.get());
    mPdf->setTitle(title);
    mPdf->setCreator(QStringLiteral("Lumora"));
    mPdf->setResolution(600);
    mRun = std::make_unique<SheetPrintRun>(mPdf.get());
    return true;
}

void PrintOutput::openDevice(QPagedPaintDevice *device)
{
    discard();
    mBooks = 0;
    mAborted = mFailed = false;
    // No file here, so checkWritten never reports a write error for a device.
    mRun = std::make_unique<SheetPrintRun>(device);
}

bool PrintOutput::addBook(const Book &book, const PrintJob &job, QString *error)
{
    // After an abort or failure every add returns false without a new message.
    if (!mRun || mAborted || mFailed)
        return false;
    if (!mRun->addJob(book, job, error)) {
        mFailed = true;
        return false;
    }
    if (!checkWritten(error))
        return false;
    // Only books that printed and passed the write check are counted.
    ++mBooks;
    return true;
}

bool PrintOutput::addPicture(const QImage &picture, QString *error)
{
    if (!mRun || mAborted || mFailed)
        return false;
    if (!mRun->addPicture(picture, error)) {
        mFailed = true;
        return false;
    }
    return checkWritten(error);
}

bool PrintOutput::checkWritten(QString *error)
{
    if (mFile && mFile->error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("写入文件失败:%1").arg(mFile->errorString());
        mFailed = true;
        return false;
    }
    return true;
}

void PrintOutput::abort()
{
    // Set before discard so a later finish reports the run as stopped.
    mAborted = true;
    if (mRun)
        mRun->abort();
    discard();
}

bool PrintOutput::finish(QString *error)
{
    if (!mRun || mAborted) {
        if (error)
            *error = QStringLiteral("打印已停止。");
        discard();
        return false;
    }
    // The run is finished first even when an earlier add failed, so its painter ends cleanly.
    const bool printed = mRun->finish(error) && !mFailed;
    mRun.reset();
    mPdf.reset();   // flushes the last of the PDF into the file
    if (!printed) {
        // Cancels the save file, leaving any existing target untouched.
        discard();
        return false;
    }
    if (mFile && !mFile->commit()) {
        if (error)
            *error = QStringLiteral("写入文件失败:%1\n%2")
                         .arg(QDir::toNativeSeparators(mFile->fileName()), mFile->errorString());
        mFile.reset();
        return false;
    }
    mFile.reset();
    return true;
}

} // namespace lumora::cell
