// Encoding and decoding documents: the A4 form every table of the program resembles, and a
// large book of plain text that bounds the time and memory of loading.
#include "TypicalForm.h"

#include "cell/TCell.h"
#include "cell/format/BookReader.h"
#include "cell/format/BookWriter.h"

#include <benchmark/benchmark.h>

#include <QFile>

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

// About 40 rows × 12 columns of labels and values, 60 merges, 200 notes, borders, read-only
// labels and one 50 KB picture.
QByteArray a4Form()
{
    return lumora::bench::typicalA4Form();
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
