// The dated copy of the day, made from the project file's bytes, and the digest of the project
// file taken from the working copy's record when the file is still the one recorded.
#include "DbFixtures.h"
#include "platform/MessageRecorder.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "base/TDirServer.h"
#include "store/DatabaseFileCopy.h"
#include "store/ProjectPassword.h"
#include "store/TFileServer.h"
#include "store/WorkingCopyState.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace lumora;
using test::readAll;

namespace {

// Asks nothing; runs `onAsk` when the open asks for a password.
class HookPrompt : public PasswordPrompt
{
public:
    bool askPassword(bool, QString &entry) override
    {
        if (onAsk)
            onAsk();
        entry = QStringLiteral("abc");
        return true;
    }
    bool askNewPassword(QString &password) override
    {
        password = QStringLiteral("abc");
        return true;
    }
    std::function<void()> onAsk;
};

// A project file with some bulk, holding `label` in one of its rows.
QString makeProject(const QString &path, const QString &label = QStringLiteral("original"))
{
    EXPECT_TRUE(test::makeProjectFile(path));
    db::Connection c;
    EXPECT_TRUE(c.open(path, db::kDatabasePassword));
    EXPECT_TRUE(c.exec(QStringLiteral("insert into D_BuWeiInfo (NodeName) values (:v)"), {{"v", label}}));
    EXPECT_TRUE(c.exec(QStringLiteral("insert into D_DataResources (ID, OLE) values (-1003, :o)"),
                       {{"o", test::pseudoRandomBytes(200000)}}));
    return path;
}

QStringList backupFolderFiles(const QString &folder)
{
    return QDir(folder + QStringLiteral("/备份")).entryList(QDir::Files, QDir::Name);
}

class DailyBackupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(tmp.path()).mkpath(QStringLiteral("root/support"));
        dirs = std::make_unique<TDirServer>(tmp.file(QStringLiteral("root/support")));
        server = std::make_unique<TFileServer>(*dirs, &prompt);
    }
    WorkingCopyState::Record record()
    {
        return WorkingCopyState::read(server->PJFileConn);
    }

    test::TempDir tmp;
    MessageRecorder rec;
    ScopedMessageService scope{&rec};
    HookPrompt prompt;
    std::unique_ptr<TDirServer> dirs;
    std::unique_ptr<TFileServer> server;
};

} // namespace

TEST_F(DailyBackupTest, TheDatedCopyHoldsTheProjectFilesBytes)
{
    const QString pst = makeProject(tmp.file(QStringLiteral("工程.PST")));
    const QByteArray bytes = readAll(pst);
    ASSERT_TRUE(server->OpenProject(pst)) << rec.texts().join(QLatin1Char('|')).toStdString();
    const QString copy = TFileServer::dailyBackupName(pst, QDate::currentDate());
    EXPECT_EQ(readAll(copy), bytes);
    EXPECT_EQ(backupFolderFiles(tmp.path()), QStringList{QFileInfo(copy).fileName()});
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join(QLatin1Char('|')).toStdString();
    // The record names the file copied by its digest and its identity.
    EXPECT_EQ(record().projectDigest, WorkingCopyState::fileDigest(pst));
    EXPECT_EQ(record().projectIdentity, FileIdentity::of(pst));
}

TEST_F(DailyBackupTest, TheRecordedDigestIsTrustedOnlyWhileTheFileIsTheOneRecorded)
{
    const QString pst = makeProject(tmp.file(QStringLiteral("工程.PST")));
    ASSERT_TRUE(server->OpenProject(pst));
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("insert into D_BuWeiInfo (NodeName) values ('saved')")));
    ASSERT_TRUE(server->File_SaveProject(false, false));
    // The save records the new file's identity with its digest.
    EXPECT_EQ(record().projectDigest, WorkingCopyState::fileDigest(pst));
    EXPECT_EQ(record().trustedDigestOf(pst), WorkingCopyState::fileDigest(pst));
    server->closeProject();
    ASSERT_TRUE(server->OpenProject(pst));
    EXPECT_EQ(record().trustedDigestOf(pst), WorkingCopyState::fileDigest(pst));
    server->closeProject();

    // Another project of the same size written over the file in place, its modification time
    // put back: size, time and inode as recorded, the bytes not.
    const QString other = tmp.file(QStringLiteral("other.PST"));
    ASSERT_TRUE(QFile::copy(pst, other));
    {
        db::Connection c;
        ASSERT_TRUE(c.open(other, db::kDatabasePassword));
        ASSERT_TRUE(c.exec(QStringLiteral("update D_BuWeiInfo set NodeName = 'replaced' where NodeName = 'original'")));
    }
    const QByteArray otherBytes = readAll(other);
    ASSERT_EQ(otherBytes.size(), QFileInfo(pst).size());
    const FileIdentity recorded = FileIdentity::of(pst);
    {
        QFile f(pst);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(otherBytes), otherBytes.size());
    }
    const QString when = QStringLiteral("@%1.%2")
                             .arg(recorded.modifiedNs / 1000000000)
                             .arg(recorded.modifiedNs % 1000000000, 9, 10, QLatin1Char('0'));
    ASSERT_EQ(QProcess::execute(QStringLiteral("touch"), {QStringLiteral("-d"), when, pst}), 0);
    const FileIdentity now = FileIdentity::of(pst);
    ASSERT_EQ(now.size, recorded.size);
    ASSERT_EQ(now.modifiedNs, recorded.modifiedNs);
    ASSERT_EQ(now.inode, recorded.inode);

    ASSERT_TRUE(server->OpenProject(pst));
    EXPECT_EQ(record().projectDigest, WorkingCopyState::fileDigest(pst));
    EXPECT_NE(record().projectDigest, QByteArray());
    db::Statement q = server->PJFileConn.prepare(QStringLiteral("select count(*) from D_BuWeiInfo where NodeName = 'replaced'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(0), 1);
}

TEST_F(DailyBackupTest, AFailedBackupLetsTheOpenGoOnAndLeavesNoHalfCopy)
{
    struct Case {
        const char *name;
        // Prepares the failure; returns the words the message must contain.
        std::function<QString(const QString &pst)> arrange;
        std::function<void()> undo;
    };
    const QDate today = QDate::currentDate();
    const Case cases[] = {
        {"backup folder cannot be made",
         [&](const QString &pst) {
             // A file where the backup folder goes.
             QFile f(QFileInfo(pst).absolutePath() + QStringLiteral("/备份"));
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             return QStringLiteral("不能建立备份文件夹");
         },
         {}},
        {"project file replaced during the open",
         [&](const QString &pst) {
             // A password makes the open ask; meanwhile another program puts a file in its place.
             {
                 db::Connection c;
                 EXPECT_TRUE(c.open(pst, db::kDatabasePassword));
                 EXPECT_TRUE(c.exec(QStringLiteral("insert or replace into T_User (ID, UserName, userPassword, "
                                                   "isUsePassword) values (0, 'Admin', 'abc', 'T')")));
             }
             prompt.onAsk = [pst] {
                 const QString other = pst + QStringLiteral(".other");
                 QFile::copy(pst, other);
                 QFile::remove(pst);
                 QFile::rename(other, pst);
             };
             return QStringLiteral("被其他程序改变或替换");
         },
         [&] { prompt.onAsk = {}; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = tmp.file(QString::fromUtf8(c.name));
        QDir().mkpath(folder);
        const QString pst = makeProject(folder + QStringLiteral("/P.PST"));
        const QString words = c.arrange(pst);
        // A copy of an earlier day, which a failure must leave alone.
        const QString older = TFileServer::dailyBackupName(pst, today.addDays(-1));
        if (QDir().mkpath(folder + QStringLiteral("/备份")))
            ASSERT_TRUE(QFile::copy(pst, older));
        rec.clear();
        ASSERT_TRUE(server->OpenProject(pst)) << rec.texts().join(QLatin1Char('|')).toStdString();
        const QString said = rec.texts().join(QLatin1Char('\n'));
        EXPECT_TRUE(said.contains(QStringLiteral("自动保存文件时发生错误"))) << said.toStdString();
        EXPECT_TRUE(said.contains(words)) << said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(TFileServer::dailyBackupName(pst, today)));
        EXPECT_FALSE(QFileInfo::exists(DatabaseFileCopy::partName(TFileServer::dailyBackupName(pst, today))));
        if (QFileInfo(folder + QStringLiteral("/备份")).isDir())
            EXPECT_TRUE(QFileInfo::exists(older));
        EXPECT_TRUE(server->isProjectOpen());
        server->closeProject();
        if (c.undo)
            c.undo();
    }
}

TEST_F(DailyBackupTest, AFullDiskDuringTheCopyLeavesTheOlderCopies)
{
    const QString pst = makeProject(tmp.file(QStringLiteral("P.PST")));
    const QDate today(2026, 5, 10);
    for (int i = 5; i >= 1; --i)
        ASSERT_TRUE(TFileServer::dailyBackup(pst, today.addDays(-i)));
    const QStringList before = backupFolderFiles(tmp.path());
    ASSERT_EQ(before.size(), 5);

    // No file may grow beyond half the project's size: the copy runs out of room midway.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = rlim_t(QFileInfo(pst).size() / 2);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool made = TFileServer::dailyBackup(pst, today);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(made);
    const QString said = rec.texts().join(QLatin1Char('\n'));
    EXPECT_TRUE(said.contains(QStringLiteral("自动保存文件时发生错误"))) << said.toStdString();
    EXPECT_TRUE(said.contains(TFileServer::dailyBackupName(pst, today))) << said.toStdString();
    EXPECT_EQ(backupFolderFiles(tmp.path()), before); // no half copy, the older ones kept
    for (const QString &name : before)
        EXPECT_EQ(readAll(tmp.file(QStringLiteral("备份/") + name)), readAll(pst)) << name.toStdString();

    // With room again the copy is made.
    EXPECT_TRUE(TFileServer::dailyBackup(pst, today));
    EXPECT_EQ(readAll(TFileServer::dailyBackupName(pst, today)), readAll(pst));
}

// The window's open: the dated copy is left for after the project is shown, made on a thread
// of its own, and a save or a close waits for it; one not started yet is made before the save
// replaces the file it copies.
TEST_F(DailyBackupTest, TheWindowsOpenMakesTheDatedCopyAfterwardsAndSavingWaitsForIt)
{
    const QString pst = makeProject(tmp.file(QStringLiteral("工程.PST")));
    const QByteArray bytes = readAll(pst);
    const QString copy = TFileServer::dailyBackupName(pst, QDate::currentDate());
    server->setOpenWorkDeferred(true);

    // A copy cut off by a killed program is thrown away; older copies stay.
    ASSERT_TRUE(QDir().mkpath(tmp.file(QStringLiteral("备份"))));
    const QString cutOff = tmp.write(QStringLiteral("备份/") + QFileInfo(DatabaseFileCopy::partName(copy)).fileName(),
                                     bytes.left(4096));
    const QString older = TFileServer::dailyBackupName(pst, QDate::currentDate().addDays(-1));
    ASSERT_TRUE(QFile::copy(pst, older));

    // Started once shown, waited for by the close.
    ASSERT_TRUE(server->OpenProject(pst)) << rec.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(copy));
    std::atomic<bool> done{false};
    server->startDeferredWork([&done] { done = true; });
    server->closeProject();
    EXPECT_TRUE(done);
    EXPECT_EQ(readAll(copy), bytes);
    EXPECT_FALSE(QFileInfo::exists(cutOff));
    EXPECT_EQ(backupFolderFiles(tmp.path()), QStringList({QFileInfo(older).fileName(), QFileInfo(copy).fileName()}));

    // Started and waited for by a save: the copy is of the file as it was opened.
    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(server->OpenProject(pst));
    server->startDeferredWork({});
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("insert into D_BuWeiInfo (NodeName) values ('one')")));
    ASSERT_TRUE(server->File_SaveProject(false, false));
    EXPECT_EQ(readAll(copy), bytes);
    EXPECT_NE(readAll(pst), bytes);
    server->closeProject();

    // Never started (the window went before it was shown): the save makes it first.
    ASSERT_TRUE(QFile::remove(copy));
    const QByteArray saved = readAll(pst);
    ASSERT_TRUE(server->OpenProject(pst));
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("insert into D_BuWeiInfo (NodeName) values ('two')")));
    ASSERT_TRUE(server->File_SaveProject(false, false));
    EXPECT_EQ(readAll(copy), saved);
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join(QLatin1Char('|')).toStdString();

    // A later open of the day: nothing to make, and the work ends at once.
    server->closeProject();
    ASSERT_TRUE(server->OpenProject(pst));
    done = false;
    server->startDeferredWork([&done] { done = true; });
    server->finishDeferredWork();
    EXPECT_TRUE(done);
    EXPECT_EQ(readAll(copy), saved);
    EXPECT_FALSE(server->dailyBackupRunning());
}

TEST_F(DailyBackupTest, AFailedDeferredCopyIsToldOnceAndTheOpenGoesOn)
{
    struct Case {
        const char *name;
        // Prepares the failure once the project is open; returns the words the message must
        // contain.
        std::function<QString(const QString &pst)> arrange;
        std::function<void()> undo;
    };
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    const Case cases[] = {
        {"backup folder cannot be made",
         [](const QString &pst) {
             // The folder goes (older copy and all) and a file takes its place.
             QFile f(QFileInfo(pst).absolutePath() + QStringLiteral("/备份"));
             EXPECT_TRUE(QDir(f.fileName()).removeRecursively());
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             return QStringLiteral("不能建立备份文件夹");
         },
         {}},
        {"project file replaced after the open",
         [](const QString &pst) {
             const QString other = pst + QStringLiteral(".other");
             EXPECT_TRUE(QFile::copy(pst, other));
             EXPECT_TRUE(QFile::remove(pst));
             EXPECT_TRUE(QFile::rename(other, pst));
             return QStringLiteral("被其他程序改变或替换");
         },
         {}},
        {"disk full during the copy",
         [&saved](const QString &pst) {
             struct rlimit small = saved;
             small.rlim_cur = rlim_t(QFileInfo(pst).size() / 2);
             EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
             return TFileServer::dailyBackupName(pst, QDate::currentDate());
         },
         [&saved] { ::setrlimit(RLIMIT_FSIZE, &saved); }},
    };
    const QDate today = QDate::currentDate();
    server->setOpenWorkDeferred(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = tmp.file(QString::fromUtf8(c.name));
        QDir().mkpath(folder + QStringLiteral("/备份"));
        const QString pst = makeProject(folder + QStringLiteral("/P.PST"));
        const QString older = TFileServer::dailyBackupName(pst, today.addDays(-1));
        ASSERT_TRUE(QFile::copy(pst, older));
        const QByteArray olderBytes = readAll(older);
        rec.clear();
        ASSERT_TRUE(server->OpenProject(pst)) << rec.texts().join(QLatin1Char('|')).toStdString();
        const QString words = c.arrange(pst);
        server->startDeferredWork({});
        server->finishDeferredWork();
        if (c.undo)
            c.undo();
        const QString said = rec.texts().join(QLatin1Char('\n'));
        EXPECT_EQ(rec.texts().size(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("自动保存文件时发生错误"))) << said.toStdString();
        EXPECT_TRUE(said.contains(words)) << said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(TFileServer::dailyBackupName(pst, today)));
        EXPECT_FALSE(QFileInfo::exists(DatabaseFileCopy::partName(TFileServer::dailyBackupName(pst, today))));
        if (QFileInfo(folder + QStringLiteral("/备份")).isDir())
            EXPECT_EQ(readAll(older), olderBytes);
        EXPECT_TRUE(server->isProjectOpen());
        // Told once: the close that follows says nothing more.
        server->closeProject();
        EXPECT_EQ(rec.texts().size(), 1);
    }
    std::signal(SIGXFSZ, oldHandler);
}

TEST(DatabaseFileCopyCheck, ACopyMustAccountForEveryPage)
{
    test::TempDir tmp;
    const QString pst = makeProject(tmp.file(QStringLiteral("P.PST")));
    const qint64 size = QFileInfo(pst).size();
    QString why;
    EXPECT_TRUE(DatabaseFileCopy::looksWhole(pst, size, &why)) << why.toStdString();
    EXPECT_FALSE(DatabaseFileCopy::looksWhole(pst, size + 4096, &why));
    const QString cut = tmp.file(QStringLiteral("cut.PST"));
    ASSERT_TRUE(QFile::copy(pst, cut));
    ASSERT_TRUE(test::truncateFile(cut, size / 2));
    EXPECT_FALSE(DatabaseFileCopy::looksWhole(cut, size / 2, &why));
    EXPECT_FALSE(why.isEmpty());
    const QString noise = tmp.write(QStringLiteral("noise.PST"), test::pseudoRandomBytes(8192));
    EXPECT_FALSE(DatabaseFileCopy::looksWhole(noise, 8192, &why));
}
