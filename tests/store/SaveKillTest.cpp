#include "DbFixtures.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectSchema.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>

using namespace lumora;

// A project being saved over and over is killed at many different moments. Each time, the
// project file must open and hold a complete version: never missing, never half-written.
TEST(SaveKill, ProjectFileSurvivesKillDuringSave)
{
    test::TempDir tmp;
    const QString pst = tmp.file(QStringLiteral("杀.PST"));
    {
        db::Connection c;
        ASSERT_TRUE(c.open(pst, db::kDatabasePassword, db::Connection::OpenMode::Create));
        ASSERT_TRUE(store::ProjectSchema::create(c, store::ProjectSchema::Kind::Project));
        // Some bulk, so that a save takes long enough to be caught in the middle.
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(c.exec(QStringLiteral("insert into D_DataResources (OLE) values (randomblob(50000))")));
    }

    QRandomGenerator rng(20261212);
    int killedWhileRunning = 0;
    for (int round = 0; round < 25; ++round) {
        QProcess child;
        child.start(QStringLiteral(LUMORA_SAVE_CHILD), {pst});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForReadyRead(20000)) << "child did not open the project";
        QThread::usleep(rng.bounded(1000, 150000));
        if (child.state() == QProcess::Running)
            ++killedWhileRunning;
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();

        ASSERT_TRUE(QFileInfo::exists(pst)) << "round " << round;
        db::Connection c;
        ASSERT_TRUE(c.open(pst, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly))
            << "round " << round << ": " << c.lastError().toStdString();
        ASSERT_TRUE(c.quickCheck()) << "round " << round << ": " << c.lastError().toStdString();
        bool ok = false;
        c.queryInt(QStringLiteral("select count(*) from D_BuWeiInfo"), {}, 0, &ok);
        EXPECT_TRUE(ok) << "round " << round;
        EXPECT_EQ(c.queryInt(QStringLiteral("select count(*) from D_DataResources")), 40);
        c.close();
        // A leftover working copy is replaced by the next open; the lock died with the child.
    }
    EXPECT_GT(killedWhileRunning, 20);
}
