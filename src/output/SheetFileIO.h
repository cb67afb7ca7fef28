#pragma once

#include <QString>

namespace lumora {

namespace cell {
class Book;
class TCell;
}

// Moving one table to and from outside files: the engine's own file (.CLL), the compressed
// single-table stream the project stores (.CLT), Excel workbooks (.xlsx, read also from .csv),
// PDF and JPG.
//
// Imports read into a scratch document that replaces the table only when the whole file was
// read (replaceTable): a damaged, foreign, empty or oversized file leaves the table as it was.
// Workbooks are read by a helper process (`lumora --import-workbook IN OUT.CLL`) limited to 60 s
// and 1 GB of address space; its result comes back through the engine's bounded reader.
// Exports write through a temporary file, so a failure leaves no half-written file.
class SheetFileIO
{
public:
    enum Format { Unknown, Cll, Clt, Xlsx, Csv, Pdf, Jpg, RefusedWorkbook };

    // The format of a file name by its extension (either letter case). .xls and .ods are
    // RefusedWorkbook: they need saving as .xlsx first.
    static Format formatOf(const QString &file);

    // Reads `file` into `scratch`. False with a message naming the file and the reason.
    static bool readFile(const QString &file, cell::TCell &scratch, QString *error);
    // A comma-separated file brings no page set-up: every sheet of `scratch` becomes A4 portrait
    // with the settings' default margins (the model's own when there are no settings). readFile
    // does this for such files, so it lands in the import's one undo step; an Excel workbook
    // keeps the page it describes.
    static void setDefaultPageSetup(cell::TCell &scratch);
    // Puts `source`'s document into `table` as one undo step (its node and window stay);
    // the table is marked modified.
    static void replaceTable(cell::TCell &table, const cell::TCell &source);

    // Writes `book` to `file` in `format` (-1: by the extension). PDF: every sheet as printed;
    // JPG: sheet `sheet`; CLT: the compressed stream; XLSX: the workbook.
    static bool writeFile(const cell::Book &book, const QString &file, Format format, int sheet,
                          QString *error);

    // `lumora --export-xlsx FILE.CLL|FILE.CLT OUT.xlsx`: 0 on success, else a message on
    // standard error and 1.
    static int exportXlsxCommand(const QString &in, const QString &out);

    // The program run for workbooks: the running program unless set (tests set it).
    static QString helperProgram;
    static constexpr int kHelperSeconds = 60;
    static constexpr qint64 kHelperAddressSpace = 1024LL * 1024 * 1024;
    // .CLL and .CLT files larger than this are refused before reading.
    static constexpr qint64 kMaxTableFile = 64LL * 1024 * 1024;

    // The messages of refused kinds.
    static QString unsupportedMessage(const QString &file);
    static QString refusedWorkbookMessage();
};

} // namespace lumora
