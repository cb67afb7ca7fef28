/*
 * These functions turn a document, given either as a loaded Book or as a .CLL file, into a PDF or
 * into a picture of one sheet. The PDF functions gather (book, sheet) jobs or feed sheets one at a
 * time into a SheetPrintRun, inside a callback that writePdf runs against a QPdfWriter on a
 * QSaveFile. writePdf commits the file only when that callback succeeds. The picture export
 * renders one sheet, picks the format from the file's suffix and writes through its own QSaveFile.
 * The file-based functions read the document first and then call the Book-based ones with the same
 * `error`.
 */
#include "cell/render/CellExport.h"

#include "cell/format/BookReader.h"
#include "cell/model/Book.h"
#include "cell/render/SheetPrintRun.h"
#include "cell/render/SheetPrinter.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPdfWriter>
#include <QSaveFile>

namespace lumora::cell {

namespace {

void setError(QString *error, const QString &text)
{
    // `error` may be null, so every failure path calls this without checking it first.
    if (error)
        *error = text;
}

} // namespace

bool readDocumentFile(const QString &cllFile, Book &book, QString *error)
{
    QFile file(cllFile);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("无法打开表格文件 %1。\n%2").arg(cllFile, file.errorString()));
        return false;
    }
    // The size is checked before readAll, so an oversized file is refused without being loaded
    // into memory.
    constexpr qint64 kMaxFile = 1024LL * 1024 * 1024;
    if (file.size() > kMaxFile) {
        setError(error, QStringLiteral("表格文件 %1 过大。").arg(cllFile));
        return false;
    }
    // The document is parsed into a local Book and assigned only on success, so `book` keeps its
    // old contents when reading fails.
    Book loaded;
    QString why;
    if (!BookReader::read(file.readAll(), loaded, &why)) {
        setError(error, QStringLiteral("表格文件 %1 已损坏或不是本系统的表格。\n%2").arg(cllFile, why));
        return false;
    }
    book = loaded;
    return true;
}

namespace {

// Writes a PDF beside the target and moves it in place at the end, so a failed export leaves
// no half-written file under the name asked for.
bool writePdf(const QString &pdfFile, const QString &title,
              const std::function<bool(QPagedPaintDevice *, QString *)> &print, QString *error)
{
    QSaveFile out(pdfFile);
    if (!out.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("无法写入 %1。\n%2").arg(pdfFile, out.errorString()));
        return false;
    }
    bool ok = false;
    {
        QPdfWriter writer(&out);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Lumora"));
        writer.setTitle(title);
        ok = print(&writer, error);
    }
    if (!ok) {
        // This drops the temporary file; `error` keeps whatever message the callback set.
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        setError(error, QStringLiteral("无法写入 %1。\n%2").arg(pdfFile, out.errorString()));
        return false;
    }
    return true;
}

} // namespace

bool exportBookToPdf(const Book &book, const QString &pdfFile, int sheet, QString *error)
{
    // A sheet other than -1 must exist; the message counts from one, so sheet 3 of a two-sheet
    // book reports "第 4 个". Any other negative value passes this check, and the loop's `sheet < 0`
    // test then takes every sheet.
    if (sheet != -1 && !book.sheet(sheet)) {
        setError(error, QStringLiteral("没有第 %1 个表页。").arg(sheet + 1));
        return false;
    }
    QList<SheetPrinter::SheetJob> jobs;
    for (int s = 0; s < book.sheetCount(); ++s) {
        if (sheet < 0 || s == sheet)
            jobs.append({&book, s});
    }
    return writePdf(pdfFile, QFileInfo(pdfFile).completeBaseName(),
                    [&jobs](QPagedPaintDevice *device, QString *why) {
                        return SheetPrinter::printJobs(device, jobs, why);
                    },
                    error);
}

bool exportBooksToPdf(const QList<const Book *> &books, const QString &pdfFile, const QString &title,
                      QString *error)
{
    QList<SheetPrinter::SheetJob> jobs;
    for (const Book *book : books) {
        // Null entries in `books` are skipped.
        for (int s = 0; book && s < book->sheetCount(); ++s)
            jobs.append({book, s});
    }
    return writePdf(pdfFile, title,
                    [&jobs](QPagedPaintDevice *device, QString *why) {
                        return SheetPrinter::printJobs(device, jobs, why);
                    },
                    error);
}

bool exportBookSequenceToPdf(const std::function<const Book *()> &next, const QString &pdfFile,
                             const QString &title, QString *error)
{
    return writePdf(pdfFile, title,
                    [&next](QPagedPaintDevice *device, QString *why) {
                        // Sheets go into one run as each book arrives, so a book is done with
                        // before `next` is called again. A failing addSheet returns at once, and
                        // `next` is not called again after that.
                        SheetPrintRun run(device);
                        while (const Book *book = next()) {
                            for (int s = 0; s < book->sheetCount(); ++s) {
                                if (!run.addSheet(*book, s, 1, why))
                                    return false;
                            }
                        }
                        return run.finish(why);
                    },
                    error);
}

bool exportSheetToImage(const Book &book, int sheet, const QString &imageFile, QString *error,
                        double dpi)
{
    if (!book.sheet(sheet)) {
        setError(error, QStringLiteral("没有第 %1 个表页。").arg(sheet + 1));
        return false;
    }
    const QImage image = SheetPrinter::renderSheet(book, sheet, dpi);
    if (image.isNull()) {
        setError(error, QStringLiteral("表页无法生成图片。"));
        return false;
    }
    // The format comes from the lowercased suffix; "photo.JPEG" becomes "jpeg" and then "jpg".
    QByteArray format = QFileInfo(imageFile).suffix().toLower().toLatin1();
    if (format == "jpeg")
        format = "jpg";
    if (format != "jpg" && format != "png" && format != "bmp") {
        setError(error, QStringLiteral("不支持的图片格式：%1（可用 jpg、png、bmp）")
                            .arg(QFileInfo(imageFile).suffix()));
        return false;
    }
    QSaveFile out(imageFile);
    if (!out.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("无法写入 %1。\n%2").arg(imageFile, out.errorString()));
        return false;
    }
    QImageWriter writer(&out, format);
    if (format == "jpg")
        writer.setQuality(92);
    // Commit runs only when the write succeeded. Both kinds of failure report the writer's error
    // text.
    if (!writer.write(image) || !out.commit()) {
        setError(error, QStringLiteral("无法写入 %1。\n%2").arg(imageFile, writer.errorString()));
        return false;
    }
    return true;
}

bool exportDocumentToPdf(const QString &cllFile, const QString &pdfFile, QString *error,
                         int sheet)
{
    Book book;
    // Export runs only when reading succeeded, and both steps share `error`.
    return readDocumentFile(cllFile, book, error)
        && exportBookToPdf(book, pdfFile, sheet, error);
}

bool exportDocumentToImage(const QString &cllFile, const QString &imageFile, QString *error,
                           int sheet, double dpi)
{
    Book book;
    if (!readDocumentFile(cllFile, book, error))
        return false;
    // A negative `sheet` means the document's current sheet, not all sheets as in the PDF export.
    return exportSheetToImage(book, sheet < 0 ? book.currentSheet() : sheet, imageFile, error,
                              dpi);
}

} // namespace lumora::cell
