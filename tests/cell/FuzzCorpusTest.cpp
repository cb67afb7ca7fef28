// The seed documents of the fuzzers must stay valid as the format evolves. Run once with
// LUMORA_WRITE_FUZZ_SEEDS=1 to write them again from the fixtures.
#include "DocumentFixture.h"

#include "cell/TCell.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace lumora::cell;

namespace {

QString corpusDir(const char *kind)
{
    // LUMORA_TEST_DATA_DIR joins with "/fuzz-corpus/" as adjacent literals at compile time; kind
    // names the subfolder.
    return QStringLiteral(LUMORA_TEST_DATA_DIR "/fuzz-corpus/") + QLatin1StringView(kind);
}

// Overwrites the seeds in the read folder: an empty document, the full fixture, and a small form.
// The form holds text, a note with a formula-like expression, a SUM formula, a merge and an input
// setting.
void writeSeeds()
{
    QDir().mkpath(corpusDir("read"));
    auto write = [](const QString &name, const QByteArray &data) {
        QFile f(corpusDir("read") + u'/' + name);
        // ASSERT here returns only from the lambda, so a failed open skips that one file while the
        // others are still written.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    TCell empty;
    write(QStringLiteral("empty.cll"), empty.SaveToBuffer());
    TCell full;
    lumora::test::fillFullDocument(full);
    write(QStringLiteral("full.cll"), full.SaveToBuffer());
    TCell form;
    form.SetCols(6, 0);
    form.SetRows(6, 0);
    form.SetCellString(1, 1, 0, QStringLiteral("检验批"));
    form.SetCellNote(2, 2, 0, QStringLiteral("(VC>=-5*GBScale) and (VC<=5*GBScale)"));
    form.SetFormula(3, 3, 0, QStringLiteral("SUM(A1:B2)"));
    form.MergeCells(1, 4, 3, 5, 0);
    form.SetCellInput(1, 1, 0, 5);
    write(QStringLiteral("form.cll"), form.SaveToBuffer());
}

} // namespace

TEST(FuzzCorpus, SeedDocumentsLoad)
{
    if (qEnvironmentVariableIsSet("LUMORA_WRITE_FUZZ_SEEDS"))
        writeSeeds();
    const QStringList seeds = QDir(corpusDir("read")).entryList(QDir::Files);
    // A missing or empty folder fails instead of passing with nothing checked.
    ASSERT_FALSE(seeds.isEmpty());
    for (const QString &name : seeds) {
        QFile f(corpusDir("read") + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        TCell cell;
        // ReadFromBuffer must return a positive value for every seed.
        EXPECT_GT(cell.ReadFromBuffer(f.readAll()), 0) << name.toStdString();
    }
}
