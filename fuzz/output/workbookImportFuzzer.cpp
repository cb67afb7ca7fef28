// The workbook import on any bytes: the first byte chooses .xlsx or .csv, the rest is the
// file. A result must pass the engine's own reader (the import hands back only such documents).
#include "cell/TCell.h"
#include "output/WorkbookReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static QTemporaryDir dir;
    const QString file = dir.filePath(data[0] & 1 ? QStringLiteral("in.csv")
                                                  : QStringLiteral("in.xlsx"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    out.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    out.close();
    lumora::cell::TCell cell;
    QString error;
    if (lumora::WorkbookReader::read(file, cell, &error)) {
        lumora::cell::TCell again;
        if (again.ReadFromBuffer(cell.SaveToBuffer()) <= 0)
            std::abort();
    }
    return 0;
}
