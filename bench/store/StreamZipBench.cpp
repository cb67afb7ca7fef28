// Compressing and uncompressing a stored table document, and, for comparison in the same run,
// raw zlib inflate of the same zlib data into a buffer allocated the same way. Uncompressing
// undoes the byte windows on a copy, checks the length and inflates; it should cost little
// more than the inflate itself.
#include "store/TStreamZip.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QByteArray>

#include <cstring>
#include <random>

using namespace lumora;

namespace {

// A table as the spreadsheet saves it: cell texts, numbers and formats, repetitive but not
// uniform (compresses about 4 to 5 : 1).
QByteArray typicalTable(int size)
{
    static const char *const words[] = {"检验批", "允许偏差", "实测值", "合格", "主控项目",
                                        "一般项目", "mm", "轴线位置", "垂直度", "标高",
                                        "AssesCell", "VariableCell", "宋体", "CELL"};
    std::mt19937 gen(4711);
    QByteArray out;
    out.reserve(size);
    while (out.size() < size) {
        out += words[gen() % (sizeof words / sizeof *words)];
        out += char(gen() % 4);
        out += QByteArray::number(int(gen() % 2000) - 1000);
        if (gen() % 3 == 0) {
            const quint32 raw = gen();
            out.append(reinterpret_cast<const char *>(&raw), 2);
        }
    }
    out.truncate(size);
    return out;
}

const QByteArray &table()
{
    static const QByteArray t = typicalTable(256 * 1024);
    return t;
}

const QByteArray &stored()
{
    static const QByteArray s = TStreamZip::CompressStream(table());
    return s;
}

void BM_CompressStream(benchmark::State &state)
{
    const QByteArray &doc = table();
    for (auto _ : state) {
        QByteArray out = TStreamZip::CompressStream(doc);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * doc.size());
    state.counters["ratio"] = double(doc.size()) / double(stored().size());
}

void BM_UnCompressStream(benchmark::State &state)
{
    const QByteArray &in = stored();
    for (auto _ : state) {
        QByteArray out;
        if (TStreamZip::UnCompressStream(in, &out) != TStreamZip::Result::Ok)
            state.SkipWithError("not uncompressed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * table().size());
}

// The same zlib data, unscrambled once outside the loop, inflated straight into a new buffer.
void BM_RawInflate(benchmark::State &state)
{
    QByteArray zlibData;
    {
        // A plain zlib stream of the same document, at the same level.
        uLongf bound = compressBound(uLong(table().size()));
        zlibData.resize(qsizetype(bound));
        compress2(reinterpret_cast<Bytef *>(zlibData.data()), &bound,
                  reinterpret_cast<const Bytef *>(table().constData()), uLong(table().size()),
                  Z_DEFAULT_COMPRESSION);
        zlibData.resize(qsizetype(bound));
    }
    const qsizetype length = table().size();
    for (auto _ : state) {
        QByteArray out(length, Qt::Uninitialized);
        uLongf produced = uLongf(length);
        if (uncompress(reinterpret_cast<Bytef *>(out.data()), &produced,
                       reinterpret_cast<const Bytef *>(zlibData.constData()), uLong(zlibData.size()))
                != Z_OK
            || produced != uLongf(length))
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * length);
}

} // namespace

BENCHMARK(BM_CompressStream);
BENCHMARK(BM_UnCompressStream);
BENCHMARK(BM_RawInflate);
BENCHMARK_MAIN();
