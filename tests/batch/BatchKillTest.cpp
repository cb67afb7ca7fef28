// A replace-all over a copy of a large project is killed at random moments: each time the
// project opens, passes its check, and every table decodes, either wholly old or wholly new.
#include "BatchFixture.h"
#include "KillChild.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/TStreamZip.h"

#include <QFile>
#include <QRandomGenerator>

namespace lumora::test {
namespace {

class BatchKill : public BatchFixture
{
};

TEST_F(BatchKill, ReplaceAllKilledLeavesEveryTableOldOrNew)
{
    // 300 tables more, so that a run lasts long enough to be caught anywhere.
    for (int k = 0; k < 300; ++k) {
        const int id = -5000 - k;
        addProjectRow(id, -1002, 5, 100 + k, QStringLiteral("大表%1").arg(k), -1001);
        addDocumentRow(id, QByteArray());
        cell::TCell t;
    form(t, QStringLiteral("大表%1").arg(k));
        t.SetCellString(4, 7, 1, QStringLiteral("甲建筑公司"));
        putTable(id, t);
    }
    const QString file = server->PJFileConn.path();
    const int tables = projectCount(QStringLiteral("D_DataResources"));
    server.reset(); // the child works on the file alone

    QRandomGenerator rng(20261213);
    int killedWhileRunning = 0, roundsWithNew = 0;
    for (int round = 0; round < 25; ++round) {
        bool running = false;
        ASSERT_NO_FATAL_FAILURE(killChildAtWork({file}, 20000, rng.bounded(1000, 400000), running));
        killedWhileRunning += running;

        db::Connection c;
        ASSERT_TRUE(c.open(file, db::kDatabasePassword)) << "round " << round << ": " << c.lastError().toStdString();
        ASSERT_TRUE(c.quickCheck()) << "round " << round;
        db::Statement q = c.prepare(QStringLiteral("select ID, OLE from D_DataResources"));
        int read = 0;
        bool anyNew = false;
        while (q.next()) {
            QByteArray document;
            cell::TCell t;
            ASSERT_TRUE(TStreamZip::storedDocument(q.blob(1), &document) && t.ReadFromBuffer(document) > 0)
                << "round " << round << ", table " << q.integer(0);
            // Both cells of a table change together or not at all.
            const QString first = t.GetCellString(3, 3, 0);
            EXPECT_TRUE(first == QStringLiteral("甲建筑公司") || first == QStringLiteral("乙建筑公司"));
            anyNew = anyNew || first == QStringLiteral("乙建筑公司");
            if (t.GetTotalSheets() > 1 && !t.GetCellString(4, 7, 1).isEmpty())
                EXPECT_EQ(t.GetCellString(4, 7, 1), first) << "round " << round << ", table " << q.integer(0);
            ++read;
        }
        EXPECT_EQ(read, tables);
        roundsWithNew += anyNew ? 1 : 0;
    }
    EXPECT_GT(killedWhileRunning, 20);
    // The children got far enough to write: the rounds did not all see the project untouched.
    EXPECT_GT(roundsWithNew, 0);
}

} // namespace
} // namespace lumora::test
