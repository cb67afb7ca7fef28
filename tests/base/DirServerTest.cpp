/*
 * Tests how TDirServer lays out its folders. The installation root is the program folder's parent,
 * and the working folders are named under that root. When the root cannot be written, the writable
 * folders move under the user's data folder and are created there. Also checks the "~" cache mark
 * on file names, and that the in-use test follows a FileLock held on the file.
 */
#include "base/TDirServer.h"
#include "support/TestSupport.h"
#include "platform/FileOps.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>

using namespace lumora;

TEST(TDirServer, InstallationRootIsParentOfProgramFolder)
{
    // Each pair is a program folder and the root expected from it. A trailing slash is ignored,
    // and a relative path is cut the same way as an absolute one.
    const std::pair<const char *, const char *> cases[] = {
        {"/opt/lumora/support", "/opt/lumora"},
        {"/opt/lumora/support/", "/opt/lumora"},
        {"/x/y/z/support", "/x/y/z"},
        {"/app", "/app"},   // the only "/" is the first character: nothing is cut
        {"relative/support", "relative"},
    };
    for (const auto &[dir, root] : cases)
        EXPECT_EQ(TDirServer::installationRoot(QString::fromLatin1(dir)), QString::fromLatin1(root)) << dir;
}

TEST(TDirServer, WorkingFoldersUnderTheRoot)
{
    test::TempDir tmp;
    // The support and TEMP folders are made first, so the writable layout is expected under X
    // itself.
    QDir(tmp.path()).mkpath(QStringLiteral("X/support"));
    QDir(tmp.path()).mkpath(QStringLiteral("X/TEMP"));
    const TDirServer dirs(tmp.file(QStringLiteral("X/support")));
    const QString root = tmp.file(QStringLiteral("X"));
    EXPECT_EQ(dirs.SysPath(), root);
    EXPECT_EQ(dirs.AppPath(), root + QStringLiteral("/support"));
    EXPECT_EQ(dirs.TempPath(), root + QStringLiteral("/TEMP"));
    EXPECT_EQ(dirs.Template(), root + QStringLiteral("/Template"));
    EXPECT_EQ(dirs.Sealpath(), root + QStringLiteral("/Seal"));
    EXPECT_EQ(dirs.PJcelPath(), root + QStringLiteral("/PJcelPath"));
    // A freshly built server holds no project file name.
    EXPECT_TRUE(dirs.ProjectFileName.isEmpty());
}

TEST(TDirServer, WritableFoldersFallBackWhenRootIsReadOnly)
{
    // A root where no folder can be made (here a path through a plain file, which even the
    // superuser cannot write into) sends the working folders to the user's data folder, which
    // is created: "Lumora" under the user's data folder, whatever name the program runs under.
    test::TempDir tmp;
    const QString blocker = tmp.write(QStringLiteral("plain-file"), "x");
    const TDirServer dirs(blocker + QStringLiteral("/root/support"));
    // The root is still derived from the given folder even though nothing can be made there. Only
    // the writable folders move.
    EXPECT_EQ(dirs.SysPath(), blocker + QStringLiteral("/root"));
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const std::pair<QString, const char *> folders[] = {{dirs.TempPath(), "TEMP"},
                                                        {dirs.UserPath(), "User"},
                                                        {dirs.PJcelPath(), "PJcelPath"},
                                                        {dirs.XLGCellLib(), "XLGCellLib"}};
    // Each of the four writable folders must land at `<data folder>/Lumora/<name>` and must exist
    // as a writable directory afterwards.
    for (const auto &[folder, name] : folders) {
        const QString expected = dataHome + QStringLiteral("/Lumora/") + QString::fromLatin1(name);
        EXPECT_EQ(folder.toStdString(), expected.toStdString());
        EXPECT_TRUE(FileOps::isWritableDir(folder)) << folder.toStdString();
    }
}

TEST(TDirServer, CacheMark)
{
    // The mark is a "~" put before the last path component. Adding it twice changes nothing.
    // Removing it strips exactly one leading "~" from the file name. A "~" inside the name, or one
    // on a directory, is left alone, and a name without a slash is marked at its start.
    const QString name = QStringLiteral("/X/PJcelPath/12.XLG");
    const QString marked = TDirServer::AddCacheNameLogo(name);
    EXPECT_EQ(marked, QStringLiteral("/X/PJcelPath/~12.XLG"));
    EXPECT_EQ(TDirServer::AddCacheNameLogo(marked), marked);
    EXPECT_EQ(TDirServer::ReMoveCacheNameLogo(marked), name);
    EXPECT_EQ(TDirServer::ReMoveCacheNameLogo(name), name);
    EXPECT_EQ(TDirServer::ReMoveCacheNameLogo(QStringLiteral("/X/a~b.XLG")), QStringLiteral("/X/a~b.XLG"));
    EXPECT_EQ(TDirServer::ReMoveCacheNameLogo(QStringLiteral("/X/~~a")), QStringLiteral("/X/~a"));
    EXPECT_EQ(TDirServer::AddCacheNameLogo(QStringLiteral("/~dir/a")), QStringLiteral("/~dir/~a"));
    EXPECT_EQ(TDirServer::AddCacheNameLogo(QStringLiteral("a.XLG")), QStringLiteral("~a.XLG"));
    EXPECT_EQ(TDirServer::AddCacheNameLogo(QStringLiteral("/a")), QStringLiteral("/~a"));
}

TEST(TDirServer, FileInUseFollowsTheLock)
{
    test::TempDir tmp;
    // The file exists but no lock is held yet, so it is not in use.
    const QString file = tmp.write(QStringLiteral("工程.PS$"), QByteArray("x"));
    EXPECT_FALSE(TDirServer::FileInUse(file));
    // A file that does not exist is reported as not in use.
    EXPECT_FALSE(TDirServer::FileInUse(tmp.file(QStringLiteral("missing.PST"))));
    // The lock is held until the end of the test, so the check runs while it is held.
    FileLock lock;
    ASSERT_TRUE(lock.lock(file));
    EXPECT_TRUE(TDirServer::FileInUse(file));
}
