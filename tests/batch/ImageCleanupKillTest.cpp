// The image clean-up of a project of many tables is killed (SIGKILL) at random moments: each
// time the working copy opens, passes its check, and every table decodes, either exactly as it
// was stored or wholly cleaned, none half-written.
#include "BatchFixture.h"
#include "KillChild.h"

#include "batch/ImageCleanupJob.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "store/TStreamZip.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>

namespace lumora::test {
namespace {

using batch::ImageCleanupJob;

// Tables added to the fixture's (the size of a large project; a child cleans about half of
// them in the 3 s before its kill, so the kills land anywhere in a run). The test takes about
// 45 s.
constexpr int kTables = 5000;
constexpr int kRounds = 12;

class ImageCleanupKill : public BatchFixture
{
};

TEST_F(ImageCleanupKill, KilledCleanUpLeavesEveryTableAsItWasOrCleaned)
{
    QHash<int, QByteArray> original;
    {
        db::Transaction tx(server->PJFileConn);
        for (int k = 0; k < kTables; ++k) {
            const int id = -5000 - k;
            addProjectRow(id, -1002, 5, 100 + k, QStringLiteral("大表%1").arg(k), -1001);
            cell::TCell t;
            form(t, QStringLiteral("大表%1").arg(k));
            // Image 0 used by a cell; every other table also holds two unused images.
            t.AddImageData(QByteArray(400, char('A' + k % 26)) + QByteArray::number(k));
            if (k % 2 == 0) {
                t.AddImageData(QByteArray(900, 'x'));
                t.AddImageData(QByteArray(700, 'y'));
            }
            t.SetCellImage(3, 5, 1, 0, 2, 2, 2);
            const QByteArray stream = TStreamZip::CompressStream(t.SaveToBuffer());
            addDocumentRow(id, stream);
            original.insert(id, stream);
        }
        ASSERT_TRUE(tx.commit());
    }
    const QString file = server->PJFileConn.path();
    const int tables = int(ImageCleanupJob::tables(*server).size());
    server.reset(); // the child works on the file alone

    QRandomGenerator rng(20261213);
    int killedWhileRunning = 0, roundsWithCleaned = 0;
    for (int round = 0; round < kRounds; ++round) {
        bool running = false;
        ASSERT_NO_FATAL_FAILURE(
            killChildAtWork({file, QStringLiteral("clean")}, 30000, rng.bounded(1000, 3000000), running));
        killedWhileRunning += running;

        db::Connection c;
        ASSERT_TRUE(c.open(file, db::kDatabasePassword)) << "round " << round << ": " << c.lastError().toStdString();
        ASSERT_TRUE(c.quickCheck()) << "round " << round;
        db::Statement q = c.prepare(QStringLiteral("select ID, OLE from D_DataResources"));
        int read = 0, cleaned = 0;
        while (q.next()) {
            const int id = int(q.integer(0));
            const QByteArray stored = q.blob(1);
            QByteArray document;
            cell::TCell t;
            ASSERT_TRUE(TStreamZip::storedDocument(stored, &document) && t.ReadFromBuffer(document) > 0)
                << "round " << round << ", table " << id;
            ++read;
            const auto it = original.constFind(id);
            if (it == original.constEnd() || stored == it.value())
                continue;
            // Not as stored: then wholly cleaned, with its picture and text in place.
            ++cleaned;
            ASSERT_EQ(t.GetImageCount(), 1) << "round " << round << ", table " << id;
            EXPECT_EQ(t.GetImageData(t.GetCellImageIndex(3, 5, 1)).left(400), QByteArray(400, char('A' + (-5000 - id) % 26)))
                << "round " << round << ", table " << id;
            EXPECT_EQ(t.GetCellString(2, 2, 0), QStringLiteral("大表%1").arg(-5000 - id));
        }
        EXPECT_EQ(read, 12 + kTables);
        roundsWithCleaned += cleaned > 0 ? 1 : 0;
    }
    EXPECT_GT(killedWhileRunning, kRounds - 3);
    EXPECT_GT(roundsWithCleaned, 0) << "the children got far enough to write";

    // The project opens sound in the node store and lists the same tables.
    TNodeServer reopened(*dirs, nullptr);
    ASSERT_TRUE(reopened.PJFileConn.open(file, db::kDatabasePassword));
    EXPECT_EQ(ImageCleanupJob::tables(reopened).size(), tables);
}

} // namespace
} // namespace lumora::test
