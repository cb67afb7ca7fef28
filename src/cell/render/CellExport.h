#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace lumora::cell {

class Book;

// Output of whole documents without a window: PDF of all sheets or one, and a picture (JPG or
// PNG, by the file's extension) of one sheet. Everything is painted by the one renderer, so the
// files look as the screen and the printer do. Each function returns false with a message in
// `error` (when given) and writes nothing usable on failure; none changes the document.

// PDF of `sheet` of `book` (all sheets when `sheet` is -1), pages as set up per sheet.
bool exportBookToPdf(const Book &book, const QString &pdfFile, int sheet = -1,
                     QString *error = nullptr);
// PDF of every sheet of several documents, one after another, in the order given.
bool exportBooksToPdf(const QList<const Book *> &books, const QString &pdfFile,
                      const QString &title, QString *error = nullptr);
// The same for documents fetched one at a time: `next` gives the next document (null when there
// are no more), which needs to stay valid only until `next` is called again, so a caller
// printing many documents holds one at a time.
bool exportBookSequenceToPdf(const std::function<const Book *()> &next, const QString &pdfFile,
                             const QString &title, QString *error = nullptr);

// A picture of the used area of `sheet`, at `dpi` (150 by default); JPG at quality 92.
bool exportSheetToImage(const Book &book, int sheet, const QString &imageFile,
                        QString *error = nullptr, double dpi = 150.0);

// The same from a document file (.CLL, the engine's own buffer in a file): the command line's
// `--export-pdf FILE.CLL OUT.pdf` and `--export-jpg FILE.CLL OUT.jpg`. The picture is of the
// document's current sheet unless `sheet` says otherwise.
bool exportDocumentToPdf(const QString &cllFile, const QString &pdfFile,
                         QString *error = nullptr, int sheet = -1);
bool exportDocumentToImage(const QString &cllFile, const QString &imageFile,
                           QString *error = nullptr, int sheet = -1, double dpi = 150.0);

// Reads a document file into `book`; false with a message when it is missing, too large,
// damaged or foreign.
bool readDocumentFile(const QString &cllFile, Book &book, QString *error = nullptr);

} // namespace lumora::cell
