// The digest a save takes of the compacted copy while the engine writes it: the file layer's
// rules (only bytes written once and in order make a digest), the compacted copy of real
// projects, and the save that records it.
#include "DbFixtures.h"
#include "platform/MessageRecorder.h"
#include "platform/db/Connection.h"
#include "platform/db/DigestingFileLayer.h"
#include "platform/db/Transaction.h"
#include "base/TDirServer.h"
#include "store/CompactedCopy.h"
#include "store/TFileServer.h"
#include "store/WorkingCopyState.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <vector>

using namespace lumora;
using test::readAll;
using test::TempDir;

namespace {

// One step done to a file through the layer, as the engine would do it.
struct Step {
    // Write puts size bytes of fill at offset. Truncate uses offset as the new size.
    // CloseAndReopen replaces the writer with a new writable handle. OpenReadOnlyBeside opens a
    // second, read-only handle. LeaveOpen skips the final close.
    enum Kind { Write, Truncate, CloseAndReopen, OpenReadOnlyBeside, LeaveOpen } kind;
    qint64 offset = 0;
    int size = 0;
    char fill = 'a';
};

// Opens and writes files through the layer's VFS directly.
class LayerFile
{
public:
    // Allocates szOsFile zeroed bytes for the VFS's file object and opens it as a main database
    // file. The name comes from sqlite3_create_filename, the form SQLite itself hands to xOpen,
    // and it is freed only in the destructor after the handle is closed.
    LayerFile(const QString &path, bool writable)
        : mVfs(sqlite3_vfs_find(db::DigestingFileLayer::vfsName())),
          mMemory(size_t(mVfs->szOsFile), '\0'),
          mName(sqlite3_create_filename(fullName(mVfs, path).constData(), "", "", 0, nullptr))
    {
        const int flags = SQLITE_OPEN_MAIN_DB
                          | (writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY);
        int out = 0;
        // out receives the flags the VFS reports and is not used. isOpen reflects only whether
        // xOpen succeeded.
        mOpen = mVfs->xOpen(mVfs, mName, file(), flags, &out) == SQLITE_OK;
    }
    ~LayerFile()
    {
        close();
        sqlite3_free_filename(mName);
    }
    bool isOpen() const { return mOpen; }
    sqlite3_file *file() { return reinterpret_cast<sqlite3_file *>(mMemory.data()); }
    bool write(qint64 offset, const QByteArray &bytes)
    {
        return file()->pMethods->xWrite(file(), bytes.constData(), int(bytes.size()), offset) == SQLITE_OK;
    }
    bool truncate(qint64 size) { return file()->pMethods->xTruncate(file(), size) == SQLITE_OK; }
    // The file memory starts zeroed, so pMethods is null until xOpen sets it. Clearing it after
    // xClose makes a second close, such as the destructor's, do nothing.
    void close()
    {
        if (file()->pMethods)
            file()->pMethods->xClose(file());
        file()->pMethods = nullptr;
        mOpen = false;
    }

private:
    // Asks the VFS to expand path into its full name, written into a zeroed buffer of mxPathname +
    // 1 bytes and read back as a NUL-terminated string.
    static QByteArray fullName(sqlite3_vfs *vfs, const QString &path)
    {
        std::vector<char> out(size_t(vfs->mxPathname) + 1, '\0');
        vfs->xFullPathname(vfs, QFile::encodeName(path).constData(), vfs->mxPathname + 1, out.data());
        return QByteArray(out.data());
    }

    sqlite3_vfs *mVfs;
    // Storage for the VFS's file object, reinterpreted as sqlite3_file by file().
    std::vector<char> mMemory;
    sqlite3_filename mName;
    bool mOpen = false;
};

// A project file holding `documents` stored documents of varied sizes, some of them running
// over many pages (none: the empty project as a new project is made).
QString projectWithDocuments(const QString &path, int documents)
{
    EXPECT_TRUE(test::makeProjectFile(path));
    db::Connection c;
    EXPECT_TRUE(c.open(path, db::kDatabasePassword)) << c.lastError().toStdString();
    // The inserts and the delete share one transaction and are committed together before the path
    // is returned.
    db::Transaction transaction(c);
    for (int i = 0; i < documents; ++i) {
        // Sizes run from 500 to 40499 bytes. Document 0 gets 500, document 1 gets 500 + 7919 =
        // 8419, and document 6 gets 500 + 47514 % 40000 = 8014. The seed i makes each document's
        // bytes differ.
        const int size = 500 + (i * 7919) % 40000;
        EXPECT_TRUE(c.exec(QStringLiteral("insert into D_DataResources (ID, postfix, OLE) values (:id, '.XLG', :ole)"),
                           {{"id", i + 1}, {"ole", test::pseudoRandomBytes(size, quint32(i))}}))
            << c.lastError().toStdString();
    }
    // Some rows go again, so the compacted copy is smaller than its source.
    EXPECT_TRUE(c.exec(QStringLiteral("delete from D_DataResources where ID % 5 = 0")));
    EXPECT_TRUE(transaction.commit());
    return path;
}

// Compacts `source` into `target` the way a save does; returns the digest taken while it was
// written (empty: to be read).
QByteArray compact(const QString &source, const QString &target, qint64 cacheLimit = CompactedCopy::kCacheLimit,
                   const QString &before = QString())
{
    db::Connection c;
    EXPECT_TRUE(c.open(source, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly));
    if (!before.isEmpty())
        EXPECT_TRUE(c.exec(before));
    CompactedCopy copy(target, cacheLimit);
    EXPECT_TRUE(copy.writeFrom(c, db::kDatabasePassword)) << c.lastError().toStdString();
    return copy.digest();
}

} // namespace

TEST(DigestingFileLayer, OnlyBytesWrittenOnceAndInOrderMakeADigest)
{
    using K = Step::Kind;
    // usable says whether the layer must yield a digest equal to the finished file, or -1.
    struct Case {
        const char *what;
        std::vector<Step> steps;
        bool usable;
    };
    // Writes past the written end are kept until the gap before them is filled. With a limit of
    // 300, the ninth case fails: after 0-100, the writes at 200, 400, 600 and 800 keep 400 bytes
    // ahead. Rewriting a kept range exactly is allowed, but a write at 250-350 that overlaps kept
    // 200-300 only in part is not. Truncating to the current end (300) keeps the digest;
    // shortening to 100 does not.
    const std::vector<Case> cases{
        {"in order", {{K::Write, 0, 100, 'a'}, {K::Write, 100, 100, 'b'}, {K::Write, 200, 50, 'c'}}, true},
        {"ahead, then the gap filled",
         {{K::Write, 0, 100, 'a'}, {K::Write, 200, 100, 'c'}, {K::Write, 100, 100, 'b'}},
         true},
        {"kept bytes written again before they went on",
         {{K::Write, 0, 100, 'a'}, {K::Write, 200, 100, 'x'}, {K::Write, 200, 100, 'c'}, {K::Write, 100, 100, 'b'}},
         true},
        {"truncated to its own end", {{K::Write, 0, 300, 'a'}, {K::Truncate, 300}}, true},
        {"opened read-only beside the writer", {{K::Write, 0, 100, 'a'}, {K::OpenReadOnlyBeside}, {K::Write, 100, 10, 'b'}}, true},
        {"over bytes gone on", {{K::Write, 0, 100, 'a'}, {K::Write, 100, 100, 'b'}, {K::Write, 0, 100, 'z'}}, false},
        {"the gap never filled", {{K::Write, 0, 100, 'a'}, {K::Write, 200, 100, 'c'}}, false},
        {"partly over kept bytes",
         {{K::Write, 0, 100, 'a'}, {K::Write, 200, 100, 'c'}, {K::Write, 250, 100, 'd'}, {K::Write, 100, 100, 'b'}},
         false},
        {"kept bytes past the limit",
         {{K::Write, 0, 100, 'a'}, {K::Write, 200, 100, 'c'}, {K::Write, 400, 100, 'e'}, {K::Write, 600, 100, 'g'},
          {K::Write, 800, 100, 'i'}, {K::Write, 100, 100, 'b'}, {K::Write, 300, 100, 'd'}, {K::Write, 500, 100, 'f'},
          {K::Write, 700, 100, 'h'}},
         false},
        {"shortened", {{K::Write, 0, 300, 'a'}, {K::Truncate, 100}}, false},
        {"opened for writing again", {{K::Write, 0, 100, 'a'}, {K::CloseAndReopen}, {K::Write, 100, 100, 'b'}}, false},
        {"still open", {{K::Write, 0, 100, 'a'}, {K::LeaveOpen}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Each case gets its own file in a fresh directory, named with non-ASCII characters and
        // the case label.
        const QString path = dir.file(QStringLiteral("文件 %1.db1").arg(QString::fromLatin1(c.what)));
        // Collects every byte range the layer hands to its callback, in order. In usable cases it
        // must equal the whole finished file.
        QByteArray handedOn;
        // Room for three writes kept ahead.
        db::DigestingFileLayer layer(path, [&](QByteArrayView bytes) { handedOn += bytes; }, 300);
        // Kept in a unique_ptr so CloseAndReopen can replace it. The new handle opens before the
        // assignment destroys, and so closes, the old one.
        auto file = std::make_unique<LayerFile>(path, true);
        ASSERT_TRUE(file->isOpen());
        std::unique_ptr<LayerFile> reader;
        bool leaveOpen = false;
        for (const Step &step : c.steps) {
            switch (step.kind) {
            case K::Write:
                ASSERT_TRUE(file->write(step.offset, QByteArray(step.size, step.fill)));
                break;
            case K::Truncate:
                ASSERT_TRUE(file->truncate(step.offset));
                break;
            case K::CloseAndReopen:
                file = std::make_unique<LayerFile>(path, true);
                ASSERT_TRUE(file->isOpen());
                break;
            case K::OpenReadOnlyBeside:
                reader = std::make_unique<LayerFile>(path, false);
                ASSERT_TRUE(reader->isOpen());
                break;
            case K::LeaveOpen:
                leaveOpen = true;
                break;
            }
        }
        // LeaveOpen skips this close, so finish runs while the writer is still open.
        if (!leaveOpen)
            file->close();
        // finish gives the count of digested bytes, or -1 when the writes did not qualify.
        const qint64 digested = layer.finish();
        if (c.usable) {
            // A usable digest covers exactly the file's final size.
            EXPECT_EQ(digested, QFileInfo(path).size());
            EXPECT_EQ(handedOn, readAll(path));
        } else {
            EXPECT_EQ(digested, -1);
        }
    }
    // A file watched but never written has no digest either.
    TempDir dir;
    // Built without a third argument, so whatever default limit the constructor has applies.
    db::DigestingFileLayer unused(dir.file(QStringLiteral("never.db1")), [](QByteArrayView) {});
    EXPECT_EQ(unused.finish(), -1);
}

TEST(CompactedCopy, TheDigestTakenWhileWrittenIsTheFinishedFilesDigest)
{
    TempDir dir;
    struct Source {
        const char *what;
        QString path;
    };
    std::vector<Source> sources{
        {"a new project", projectWithDocuments(dir.file(QStringLiteral("空.PS$")), 0)},
        {"a project with documents", projectWithDocuments(dir.file(QStringLiteral("资料.PS$")), 400)},
    };
    // The sample project is added only when the staging directory holds it, so the test also runs
    // without it.
    const QString sample = QStringLiteral(LUMORA_STAGE_DIR) + QStringLiteral("/User/示例工程.PST");
    if (QFileInfo::exists(sample))
        sources.push_back({"the sample project", sample});
    int n = 0;
    for (const Source &source : sources) {
        SCOPED_TRACE(source.what);
        const QString target = dir.file(QStringLiteral("tempDB%1.db1").arg(++n));
        const QByteArray digest = compact(source.path, target);
        ASSERT_FALSE(digest.isEmpty());
        // The digest taken while writing must equal the one computed by reading the finished file
        // back.
        EXPECT_EQ(digest, WorkingCopyState::fileDigest(target));
        // And the copy is the compacted, encrypted database.
        db::Connection copy;
        ASSERT_TRUE(copy.open(target, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly))
            << copy.lastError().toStdString();
        EXPECT_TRUE(copy.quickCheck());
        EXPECT_FALSE(readAll(target).contains("SQLite format 3"));
        // The copy may not be larger than its source. The deletes in projectWithDocuments leave
        // rows for compaction to drop.
        EXPECT_LE(QFileInfo(target).size(), QFileInfo(source.path).size());
    }
}

TEST(CompactedCopy, PagesWrittenEarlyOrWrittenAgainLeaveTheDigestToBeRead)
{
    TempDir dir;
    const QString source = projectWithDocuments(dir.file(QStringLiteral("资料.PS$")), 400);
    // A cache of ten pages: the copy's pages are written while it is made, and again.
    const QString spilled = dir.file(QStringLiteral("spilled.db1"));
    // Passes 0 as the cache limit and shrinks the source connection's cache before copying. The
    // result must be an empty digest, while the copy must still pass quickCheck.
    EXPECT_TRUE(compact(source, spilled, 0, QStringLiteral("PRAGMA cache_size = 10")).isEmpty());
    db::Connection copy;
    ASSERT_TRUE(copy.open(spilled, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly));
    EXPECT_TRUE(copy.quickCheck());
    copy.close();

    // A copy written whole and in order, then changed by another connection before its digest
    // is asked for.
    const QString changed = dir.file(QStringLiteral("changed.db1"));
    {
        db::Connection c;
        ASSERT_TRUE(c.open(source, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly));
        CompactedCopy compacting(changed);
        ASSERT_TRUE(compacting.writeFrom(c, db::kDatabasePassword));
        // A second, writable connection changes the finished copy while compacting, and the layer
        // it was written through, still exists.
        db::Connection writer;
        ASSERT_TRUE(writer.open(changed, db::kDatabasePassword));
        ASSERT_TRUE(writer.exec(QStringLiteral("delete from D_DataResources where ID < 10")));
        writer.close();
        EXPECT_TRUE(compacting.digest().isEmpty());
    }
}

// The save records the digest of the project file it wrote: the next open recognises its
// working copy by it.
TEST(CompactedCopy, TheSaveRecordsTheDigestOfTheFileItWrote)
{
    TempDir dir;
    MessageRecorder messages;
    ScopedMessageService scope(&messages);
    QDir(dir.path()).mkpath(QStringLiteral("root/support"));
    TDirServer dirs(dir.file(QStringLiteral("root/support")));
    // Runs once for an empty project and once for a project with 300 documents.
    for (int documents : {0, 300}) {
        SCOPED_TRACE(documents);
        const QString project = projectWithDocuments(dir.file(QStringLiteral("工程%1.PST").arg(documents)), documents);
        TFileServer files(dirs, nullptr);
        ASSERT_TRUE(files.OpenProject(project)) << messages.texts().join(QLatin1Char('\n')).toStdString();
        // Changes the open project with a 70000-byte document before saving.
        ASSERT_TRUE(files.projectConnection()->exec(
            QStringLiteral("insert into D_DataResources (ID, postfix, OLE) values (100000, '.XLG', :ole)"),
            {{"ole", test::pseudoRandomBytes(70000, 7)}}));
        ASSERT_TRUE(files.File_SaveProject(false, false));
        // The record is read back through the project connection after the save. Its project
        // digest must match a fresh digest of the saved file, and no pending digest may remain.
        const WorkingCopyState::Record record = WorkingCopyState::read(*files.projectConnection());
        EXPECT_EQ(record.projectDigest, WorkingCopyState::fileDigest(project));
        EXPECT_TRUE(record.pendingProjectDigest.isEmpty());
        files.closeProject();
    }
    // No message may have been reported during any open or save; any that were are printed with
    // the failure.
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
}
