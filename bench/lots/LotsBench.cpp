// Targets: page evaluation of the largest lot form ≤ 20 ms; the calculations after an edit
// ≤ 5 ms; fill plus evaluation ≤ 50 ms.
#include "cell/TCell.h"
#include "lots/LotEvaluation.h"
#include "lots/LotFill.h"
#include "lots/LotHooks.h"
#include "lots/TableVariables.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Statement.h"
#include "store/TStreamZip.h"

#include <benchmark/benchmark.h>

using namespace lumora;

namespace {

// The stored document of the installed form with the most assessment definitions, or of `name`.
QByteArray formDocument(const QString &name = {})
{
    db::Connection c;
    if (!c.open(QStringLiteral(LUMORA_STAGE_DIR "/Template/GB50300-2013/core1.mdb"), db::kDatabasePassword,
                db::Connection::OpenMode::ReadOnly))
        return {};
    db::Statement q = c.prepare(name.isEmpty() ? QStringLiteral("select OLE from D_TreeStandard where NodeType = 31 and OLE is not null")
                                               : QStringLiteral("select OLE from D_TreeStandard where NodeName = :n and OLE is not null"));
    if (!name.isEmpty())
        q.bind(QStringLiteral("n"), name);
    QByteArray best;
    int most = -1;
    while (q.next()) {
        QByteArray doc;
        if (TStreamZip::UnCompressStream(q.blob(0), &doc) != TStreamZip::Result::Ok)
            continue;
        cell::TCell cell;
        cell.ReadFromBuffer(doc);
        int defs = 0;
        for (int r = 1; r < cell.GetRows(0); ++r)
            for (int col = 1; col < cell.GetCols(0); ++col)
                defs += cell.GetCellNote(col, r, 0).startsWith(QStringLiteral("AssesCell")) ? 1 : 0;
        if (defs > most) {
            most = defs;
            best = doc;
        }
    }
    return best;
}

void filled(cell::TCell &cell, const QByteArray &doc)
{
    cell.ReadFromBuffer(doc);
    QList<lots::TableVariable> vars = lots::TableVariables::ofSheet(cell, 0);
    for (lots::TableVariable &v : vars)
        v.value = QStringLiteral("54000");
    lots::TableVariables::write(cell, 0, vars);
    lots::FillOptions o;
    o.seed = [] { return quint64(5); };
    lots::LotFill::fill(cell, o);
}

void BM_PageEvaluationOfTheLargestLotForm(benchmark::State &state)
{
    const QByteArray doc = formDocument();
    cell::TCell cell;
    filled(cell, doc);
    for (auto _ : state)
        benchmark::DoNotOptimize(lots::LotEvaluation::PianchaPingDingExecute(cell, true).failures);
}
BENCHMARK(BM_PageEvaluationOfTheLargestLotForm)->Unit(benchmark::kMillisecond);

void BM_AfterEditOnALotForm(benchmark::State &state)
{
    const QByteArray doc = formDocument();
    cell::TCell cell;
    filled(cell, doc);
    for (auto _ : state) {
        lots::lotsEvaluateValue(cell, 0, 14, 16);
        lots::lotsAfterEdit(cell, 0, 14, 16);
    }
}
BENCHMARK(BM_AfterEditOnALotForm)->Unit(benchmark::kMillisecond);

void BM_AfterEditOnTheConcreteForm(benchmark::State &state)
{
    const QByteArray doc = formDocument(QStringLiteral("混凝土试块强度统计、评定记录"));
    cell::TCell cell;
    cell.ReadFromBuffer(doc);
    for (auto _ : state)
        lots::lotsAfterEdit(cell, 0, 2, 8);
}
BENCHMARK(BM_AfterEditOnTheConcreteForm)->Unit(benchmark::kMillisecond);

void BM_FillAndEvaluate(benchmark::State &state)
{
    const QByteArray doc = formDocument();
    cell::TCell cell;
    cell.ReadFromBuffer(doc);
    lots::FillOptions o;
    quint64 seed = 1;
    o.seed = [&] { return seed++; };
    for (auto _ : state) {
        lots::LotFill::fill(cell, o);
        benchmark::DoNotOptimize(lots::LotEvaluation::PianchaPingDingExecute(cell, true).failures);
    }
}
BENCHMARK(BM_FillAndEvaluate)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
