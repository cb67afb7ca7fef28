#include "DbFixtures.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectSchema.h"
#include "store/TFileServer.h"
#include "platform/MessageRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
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

// The dated copies of a project made day after day, killed at many moments: every copy under
// a dated name is whole (the project's bytes), the older ones stay, and what a kill cut off
// never carries a dated name; the next backup throws it away.
TEST(SaveKill, KillDuringTheDatedCopyLeavesOnlyWholeCopies)
{
    // In memory when the system has a memory file system: a kill loses nothing the kernel
    // holds, and the copies follow each other without waiting for the disk.
    QTemporaryDir memoryDir(QStringLiteral("/dev/shm/lumora-backup-kill-XXXXXX"));
    test::TempDir diskDir;
    const QString base = memoryDir.isValid() ? memoryDir.path() : diskDir.path();
    const QString pst = base + QStringLiteral("/杀.PST");
    {
        db::Connection c;
        ASSERT_TRUE(c.open(pst, db::kDatabasePassword, db::Connection::OpenMode::Create));
        ASSERT_TRUE(store::ProjectSchema::create(c, store::ProjectSchema::Kind::Project));
        for (int i = 0; i < 80; ++i)
            ASSERT_TRUE(c.exec(QStringLiteral("insert into D_DataResources (OLE) values (randomblob(50000))")));
    }
    QFile file(pst);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const QDir backups(base + QStringLiteral("/备份"));
    const auto dated = [&] { return backups.entryList({QStringLiteral("*.PST")}, QDir::Files, QDir::Name); };

    QRandomGenerator rng(20261213);
    int cutOff = 0;
    QStringList before;
    for (int round = 0; round < 20; ++round) {
        QProcess child;
        child.start(QStringLiteral(LUMORA_SAVE_CHILD),
                    {pst, QStringLiteral("backup"), QString::number(round * 1000)});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForReadyRead(20000)) << "child did not start";
        QThread::usleep(rng.bounded(1000, 400000));
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();

        const QStringList now = dated();
        EXPECT_LE(now.size(), 10) << "round " << round;
        // Older copies go only to make room: at most one per new copy.
        EXPECT_GE(now.size(), std::min<qsizetype>(before.size(), 9)) << "round " << round;
        for (const QString &name : now) {
            QFile copy(backups.filePath(name));
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            EXPECT_TRUE(copy.readAll() == bytes) << "round " << round << ": " << name.toStdString();
        }
        if (!backups.entryList({QStringLiteral("*.new")}, QDir::Files).isEmpty())
            ++cutOff;
        before = now;
    }
    // Most kills fall in the middle of a copy; the next backup clears what they left.
    EXPECT_GT(cutOff, 5);
    MessageRecorder rec;
    ScopedMessageService scope(&rec);
    EXPECT_TRUE(TFileServer::dailyBackup(pst, QDate(2030, 1, 1)));
    EXPECT_TRUE(backups.entryList({QStringLiteral("*.new")}, QDir::Files).isEmpty());
    EXPECT_GE(dated().size(), std::min<qsizetype>(before.size() + 1, 10));
    EXPECT_GE(before.size(), 5); // the children did make whole copies
}
