/*
 * Checks the platform file helpers against real files in a temporary folder. It covers copying
 * over an existing target, copies that fail, moves with and without replacing, free space and
 * writability for paths that do not exist yet, trashing a missing file, and file locks. Each test
 * checks the files left behind as well as the returned flag and error text.
 */
#include "platform/FileOps.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace lumora;
using lumora::test::readAll;
using lumora::test::TempDir;

TEST(FileOps, CopyReplacesWholeAndLeavesNoScratchFiles)
{
    TempDir dir;
    // Non-ASCII names and a source far larger than the three-byte target check that the target is
    // replaced whole, not partly overwritten.
    const QString from = dir.write(QStringLiteral("源.PST"), QByteArray(300000, 'a'));
    const QString to = dir.write(QStringLiteral("目标.PST"), QByteArray("old"));

    QString error;
    ASSERT_TRUE(FileOps::copyFileReplacing(from, to, &error)) << error.toStdString();
    EXPECT_EQ(readAll(to), QByteArray(300000, 'a'));
    // Only source and target remain, so no temporary copy is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(FileOps, FailedCopyKeepsTargetAndSaysWhy)
{
    TempDir dir;
    const QString to = dir.write(QStringLiteral("t.PST"), QByteArray("keep me"));
    QString error;
    // A missing source must fail with a message and leave the target's content untouched.
    EXPECT_FALSE(FileOps::copyFileReplacing(dir.file(QStringLiteral("missing")), to, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(to), QByteArray("keep me"));

    // A target in a folder that does not exist.
    const QString from = dir.write(QStringLiteral("s"), QByteArray("x"));
    EXPECT_FALSE(FileOps::copyFileReplacing(from, dir.file(QStringLiteral("no/such/dir/t")), &error));
}

TEST(FileOps, MoveHonoursReplaceFlag)
{
    TempDir dir;
    const QString a = dir.write(QStringLiteral("a"), QByteArray("A"));
    const QString b = dir.write(QStringLiteral("b"), QByteArray("B"));
    QString error;
    // With replace off, an existing target makes the move fail and keeps b as it was. With it on,
    // b takes a's content and a is gone.
    EXPECT_FALSE(FileOps::moveFile(a, b, false, &error));
    EXPECT_EQ(readAll(b), QByteArray("B"));
    EXPECT_TRUE(FileOps::moveFile(a, b, true, &error));
    EXPECT_EQ(readAll(b), QByteArray("A"));
    EXPECT_FALSE(QFileInfo::exists(a));
    // The source no longer exists, so even a replacing move fails.
    EXPECT_FALSE(FileOps::moveFile(a, b, true, &error));
}

TEST(FileOps, FreeSpaceOfPathsThatDoNotExistYet)
{
    TempDir dir;
    EXPECT_GT(FileOps::freeSpace(dir.path()), 0);
    // Free space is also expected for a path whose folders are not there yet, and a folder that
    // does not exist yet counts as writable.
    EXPECT_GT(FileOps::freeSpace(dir.file(QStringLiteral("not/yet/there.PST"))), 0);
    EXPECT_FALSE(FileOps::mountPointOf(dir.path()).isEmpty());
    EXPECT_TRUE(FileOps::isWritableDir(dir.file(QStringLiteral("new"))));
}

TEST(FileOps, TrashMissingFileFails)
{
    TempDir dir;
    QString error;
    EXPECT_FALSE(FileOps::DeleteFileWithUndo(dir.file(QStringLiteral("none")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(FileLock, LockMakesFileInUseUntilReleased)
{
    TempDir dir;
    const QString path = dir.write(QStringLiteral("工程.PS$"), QByteArray("db"));
    EXPECT_FALSE(FileLock::isInUse(path));
    // A missing file is reported as not in use rather than as an error.
    EXPECT_FALSE(FileLock::isInUse(dir.file(QStringLiteral("missing.PS$"))));
    {
        FileLock lock;
        ASSERT_TRUE(lock.lock(path));
        EXPECT_TRUE(FileLock::isInUse(path));
        FileLock second;
        // A second lock on a held file is refused. Leaving the block destroys both locks, and the
        // file is free again.
        EXPECT_FALSE(second.lock(path));
    }
    EXPECT_FALSE(FileLock::isInUse(path));
    FileLock missing;
    // Locking a path that does not exist fails.
    EXPECT_FALSE(missing.lock(dir.file(QStringLiteral("missing"))));
}
