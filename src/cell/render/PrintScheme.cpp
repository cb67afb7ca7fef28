/*
 * Reads and writes overlay scheme files, one "col;row" line per cell. read bounds the file size,
 * then hands the bytes to parse, which skips blank lines, counts bad or out-of-range lines, drops
 * repeated cells and keeps file order. write builds the whole text in memory before saving it
 * through QSaveFile.
 */
#include "cell/render/PrintScheme.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>

namespace lumora::cell {

PrintScheme::ReadResult PrintScheme::read(const QString &file, int cols, int rows)
{
    ReadResult result;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("无法打开文件:%1\n%2")
                           .arg(QDir::toNativeSeparators(file), in.errorString());
        return result;
    }
    // Checked before reading, so an oversized file is refused without being loaded.
    if (in.size() > kMaxFileSize) {
        result.error = QStringLiteral("方案文件太大,超过1MB:%1").arg(QDir::toNativeSeparators(file));
        return result;
    }
    // Read one byte past the limit so a file growing while read is refused too.
    const QByteArray bytes = in.read(kMaxFileSize + 1);
    if (bytes.size() > kMaxFileSize) {
        result.error = QStringLiteral("方案文件太大,超过1MB:%1").arg(QDir::toNativeSeparators(file));
        return result;
    }
    return parse(bytes, cols, rows);
}

PrintScheme::ReadResult PrintScheme::parse(const QByteArray &bytes, int cols, int rows)
{
    ReadResult result;
    // ok stays true even if every line is skipped; only an oversized input sets it false.
    result.ok = true;
    if (bytes.size() > kMaxFileSize) {
        result.ok = false;
        result.error = QStringLiteral("方案文件太大,超过1MB。");
        return result;
    }
    QSet<quint64> seen;
    // Each line is trimmed, so the "\r" left by write's CRLF endings does not spoil the numbers.
    const QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split(';');
        bool okCol = false, okRow = false;
        int col = 0, row = 0;
        // Extra fields after the two numbers are tolerated, as older schemes may carry them.
        if (parts.size() >= 2) {
            col = parts[0].trimmed().toInt(&okCol);
            row = parts[1].trimmed().toInt(&okRow);
        }
        // cols counts the label column, so cols 10 allows columns 1 to 9; zero, negative or
        // non-numeric fields count as skipped.
        if (!okCol || !okRow || col < 1 || row < 1 || col >= cols || row >= rows) {
            ++result.skipped;
            continue;
        }
        // The same key layout as PrintJob::key, one 64-bit value per cell.
        const quint64 key = (quint64(quint32(col)) << 32) | quint32(row);
        // A repeated cell is dropped silently and not counted among the skipped lines.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.cells.append(QPoint(col, row));
    }
    return result;
}

bool PrintScheme::write(const QString &file, const QList<QPoint> &cells, QString *error)
{
    QByteArray bytes;
    for (const QPoint &c : cells)
        bytes += QByteArray::number(c.x()) + ';' + QByteArray::number(c.y()) + "\r\n";
    QSaveFile out(file);
    // Any failure leaves the save file uncommitted, so it is discarded and the target keeps its
    // old content.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        if (error)
            *error = QStringLiteral("无法保存方案:%1\n%2")
                         .arg(QDir::toNativeSeparators(file), out.errorString());
        return false;
    }
    return true;
}

QString PrintScheme::skippedMessage(int skipped)
{
    return QStringLiteral("方案中有%1行无法识别或超出表格范围,已忽略。").arg(skipped);
}

} // namespace lumora::cell
