// Encoding and decoding documents: the A4 form every table of the program resembles, and a
// large book of plain text that bounds the time and memory of loading.
#include "cell/TCell.h"
#include "cell/format/BookReader.h"
#include "cell/format/BookWriter.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>

using namespace lumora::cell;

namespace {

// Resident and peak memory of this process in MB, from /proc.
double memoryMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

QByteArray picture50k()
{
    // Noise does not compress, so the PNG has about the size of its pixels.
    QImage image(140, 125, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rng.generate() & 0xFFFFFF);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// About 40 rows × 12 columns of labels and values, 60 merges, 200 notes, borders, read-only
// labels and one 50 KB picture.
QByteArray a4Form()
{
    TCell c;
    c.EnableUndo(false);
    c.SetCols(13, 0);
    c.SetRows(41, 0);
    const int song = c.FindFontIndex(QStringLiteral("宋体"), 1);
    const int hei = c.FindFontIndex(QStringLiteral("黑体"), 1);
    int notes = 0;
    for (int r = 1; r <= 40; ++r) {
        c.SetRowHeight(1, 24 + r % 3, r, 0);
        for (int col = 1; col <= 12; ++col) {
            if (col % 2)
                c.SetCellString(col, r, 0, QStringLiteral("检验项目%1").arg(r * 12 + col));
            else
                c.SetCellDouble(col, r, 0, r * 1.25 + col);
            c.SetCellFont(col, r, 0, r == 1 ? hei : song);
            c.SetCellAlign(col, r, 0, AlignHCenter | AlignVCenter);
            for (int side = 0; side < 4; ++side)
                c.SetCellBorder(col, r, 0, side, 1);
            if (col % 2)
                c.SetCellInput(col, r, 0, InputReadOnly);
            if (notes < 200 && (r * 12 + col) % 2 == 0) {
                c.SetCellNote(col, r, 0,
                              QStringLiteral("允许偏差\r\n(VC>=-5*GBScale) and (VC<=5*GBScale)\r\n%1")
                                  .arg(notes));
                ++notes;
            }
        }
    }
    for (int m = 0; m < 60; ++m)
        c.MergeCells(1 + (m % 6) * 2, 1 + m / 6 * 4, 2 + (m % 6) * 2, 2 + m / 6 * 4, 0);
    const int img = c.AddImageData(picture50k());
    c.SetCellImage(12, 40, 0, img, 1, 2, 2);
    c.PrintSetFoot(QStringLiteral("施工单位"), QStringLiteral("第&P页"), QString());
    return c.SaveToBuffer();
}

QByteArray bigBook()
{
    TCell c;
    c.EnableUndo(false);
    c.InsertSheet(1, 99);
    Book book = c.book();
    for (int s = 0; s < 100; ++s) {
        Sheet &sheet = book.sheets()[s];
        sheet.setCols(21);
        sheet.setRows(501);
        for (int r = 1; r <= 500; ++r)
            for (int col = 1; col <= 20; ++col)
                sheet.editCell(col, r)->setText(QStringLiteral("单元格文字%1-%2").arg(r).arg(col));
    }
    return BookWriter::write(book);
}

void BM_DecodeA4Form(benchmark::State &state)
{
    const QByteArray data = a4Form();
    Book book;
    for (auto _ : state) {
        book = Book();
        if (!BookReader::read(data, book))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(book);
    }
    state.counters["bytes"] = double(data.size());
    state.counters["pictureBytes"] = double(book.images().value(0).size());
}
BENCHMARK(BM_DecodeA4Form)->Unit(benchmark::kMicrosecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_EncodeA4Form(benchmark::State &state)
{
    Book book;
    BookReader::read(a4Form(), book);
    for (auto _ : state)
        benchmark::DoNotOptimize(BookWriter::write(book));
}
BENCHMARK(BM_EncodeA4Form)->Unit(benchmark::kMicrosecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Through the facade, as callers load a table: a fresh document swapped in on success.
void BM_ReadFromBufferA4Form(benchmark::State &state)
{
    const QByteArray data = a4Form();
    TCell cell;
    for (auto _ : state)
        if (cell.ReadFromBuffer(data) <= 0)
            state.SkipWithError("decode failed");
}
BENCHMARK(BM_ReadFromBufferA4Form)->Unit(benchmark::kMicrosecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_DecodeBigBook(benchmark::State &state)
{
    const QByteArray data = bigBook();
    for (auto _ : state) {
        Book book;
        if (!BookReader::read(data, book))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(book);
    }
    state.counters["bufferMB"] = double(data.size()) / (1024 * 1024);
    // Peak of the whole process: the generated book, its buffer and the decoded books.
    state.counters["peakMB"] = memoryMb("VmHWM:");
}
BENCHMARK(BM_DecodeBigBook)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
