#pragma once

#include <QList>
#include <QPoint>
#include <QString>

namespace lumora::cell {

// An overlay scheme file (".prn"): the cells to print on pre-printed paper, one line "col;row"
// per cell in sheet coordinates (column and row 1 are the first data cells). Reading is
// bounded and forgiving: a file over 1 MB is refused; lines that are not two numbers, or name a
// cell outside the sheet, are skipped and counted, so the caller can say once how many were
// ignored.
class PrintScheme
{
public:
    static constexpr qint64 kMaxFileSize = 1024 * 1024;

    struct ReadResult {
        bool ok = false;            // the file was read (it may still hold no cell)
        QList<QPoint> cells;        // x = column, y = row, in file order, no repeats
        int skipped = 0;            // lines not understood or outside the sheet
        QString error;              // why the file could not be read
    };

    // Reads `file` for a sheet of `cols` columns and `rows` rows (label column and row
    // included, as Sheet::cols()/rows() count them).
    static ReadResult read(const QString &file, int cols, int rows);
    // The same from bytes already read.
    static ReadResult parse(const QByteArray &bytes, int cols, int rows);
    // Writes the cells, one "col;row" line each, through a temporary file that replaces
    // `file` only when complete. False with a message otherwise.
    static bool write(const QString &file, const QList<QPoint> &cells, QString *error = nullptr);

    // The message for skipped lines ("方案中有%d行无法识别或超出表格范围,已忽略。").
    static QString skippedMessage(int skipped);
};

} // namespace lumora::cell
