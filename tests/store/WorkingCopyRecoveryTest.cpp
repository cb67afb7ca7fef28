// What an open does with the working copy an earlier session left: offered back when it holds
// unsaved work, replaced when it holds nothing of the user's, and put aside (never deleted)
// when it is damaged or belongs to another project.
#include "DbFixtures.h"
#include "platform/FileOps.h"
#include "platform/MessageRecorder.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Transaction.h"
#include "base/TDirServer.h"
#include "store/ProjectSchema.h"
#include "store/TFileServer.h"
#include "store/WorkingCopyState.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace lumora;
using test::readAll;

namespace {

// The exact wording of the question an open asks when it finds unsaved work in the working copy.
// Each case checks rec.texts() for this string, so a change to the wording in the store must be
// mirrored here.
const QString kQuestion = QStringLiteral("上次没有正常关闭工程,工作副本中有未保存的修改。是否恢复未保存的修改?");

// Creates the folder and a new project database with the project schema. It holds one D_BuWeiInfo
// row whose NodeName is `first`. EXPECT is used rather than ASSERT because ASSERT cannot return
// from a function that returns QString: a failed step is reported and the path is still returned.
// That lets calls nest inside initialisers, as at the cases table.
QString makeProject(const QString &path, const QString &first = QStringLiteral("original"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    db::Connection c;
    EXPECT_TRUE(c.open(path, db::kDatabasePassword, db::Connection::OpenMode::Create));
    EXPECT_TRUE(store::ProjectSchema::create(c, store::ProjectSchema::Kind::Project));
    EXPECT_TRUE(c.exec(QStringLiteral("insert into D_BuWeiInfo (NodeName) values (:v)"), {{"v", first}}));
    return path;
}

// Returns every NodeName of D_BuWeiInfo in rowid order, so lists compare in a fixed order. A
// project made with "original" and then given "unsaved" reads as {"original", "unsaved"}.
QStringList contentOf(db::Connection &c)
{
    QStringList out;
    db::Statement q = c.prepare(QStringLiteral("select NodeName from D_BuWeiInfo order by rowid"));
    while (q.next())
        out << q.text(0);
    return out;
}

// Opens the file read-only. A file that cannot be opened as a database yields the single marker
// "<unreadable>", which the case table uses as the expected kept content for a file of random
// bytes.
QStringList contentOf(const QString &file)
{
    db::Connection c;
    if (!c.open(file, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly))
        return {QStringLiteral("<unreadable>")};
    return contentOf(c);
}

// A program instance on a scratch installation.
struct Instance {
    // Gives each instance its own TDirServer on root/support. Two Instances built on the same root
    // share that folder, as a restarted program would on one installation.
    explicit Instance(const QString &root)
    {
        QDir().mkpath(root + QStringLiteral("/support"));
        dirs = std::make_unique<TDirServer>(root + QStringLiteral("/support"));
        server = std::make_unique<TFileServer>(*dirs, nullptr);
    }
    // The program ends without closing the project: the connection goes, the lock with the
    // process, and nothing is written on the way out.
    void crash()
    {
        // The connection is closed before the server is dropped, and nothing is saved. The
        // working-copy file stays on disk as last committed, for the next Instance on the same
        // root to find.
        server->PJFileConn.close();
        server.reset();
    }
    bool add(const QString &value)
    {
        // Writes one row through the server's open connection, which is the one the tests read
        // back as the opened content. It returns the exec result so callers can ASSERT on it.
        return server->PJFileConn.exec(QStringLiteral("insert into D_BuWeiInfo (NodeName) values (:v)"), {{"v", value}});
    }
    std::unique_ptr<TDirServer> dirs;
    std::unique_ptr<TFileServer> server;
};

QStringList keptFiles(const QString &folder)
{
    // Matches the name pattern of a working copy put aside beside the project. The cases expect at
    // most one such file per folder.
    return QDir(folder).entryList({QStringLiteral("*.恢复-*.PST")}, QDir::Files);
}

// The members are built in declaration order and destroyed in reverse. So `rec` exists before
// `scope` installs it and outlives it, and each test gets a fresh temporary folder and recorder.
class WorkingCopyRecovery : public ::testing::Test
{
protected:
    test::TempDir tmp;
    MessageRecorder rec;
    ScopedMessageService scope{&rec};
};

} // namespace

// Drives every case the same way. Make a fresh project in its own folder, let `leave` act out an
// earlier session on its own root, and snapshot the working copy's bytes. Then open with a new
// instance on a shared root and check the question, the opened content, Modified, the kept file
// and the last message.
TEST_F(WorkingCopyRecovery, WhatAnOpenFindsAndWhatItDoes)
{
    struct Case {
        const char *name;
        // Leaves a working copy beside `pst` as an earlier session would have.
        std::function<void(const QString &pst, const QString &root)> leave;
        // The button the recorder gives to any question during the open. It is set in every case
        // but only matters where `asked` is true.
        MsgButton answer;
        bool asked;
        QStringList opened;    // the content the open shows
        QStringList kept;      // content of the copy put aside; empty: none put aside; "*": any
        const char *message;   // a text the last message contains ("" for none expected)
    };
    const QStringList original{QStringLiteral("original")};
    const QStringList changed{QStringLiteral("original"), QStringLiteral("unsaved")};
    // Opens, adds "unsaved" to the working copy and ends without saving. This leaves a copy
    // holding one row more than the project file, which must be offered back. An ASSERT inside the
    // lambda returns only from the lambda; the failure is recorded and the loop goes on.
    const auto crashWithChange = [](const QString &pst, const QString &root) {
        Instance i(root);
        ASSERT_TRUE(i.server->OpenProject(pst));
        ASSERT_TRUE(i.add(QStringLiteral("unsaved")));
        i.crash();
    };
    // Only the two "unsaved changes" cases expect the question. Damaged or foreign copies are
    // never asked about: the open shows the project file, and the copy is put aside with a
    // message. A copy that matches the project file is neither asked about nor kept.
    const Case cases[] = {
        {"unsaved changes, taken up", crashWithChange, MsgButton::Yes, true, changed, {}, ""},
        {"unsaved changes, given up", crashWithChange, MsgButton::No, true, original, changed, "没有恢复的修改保存在文件"},
        {"nothing changed since the open",
         [](const QString &pst, const QString &root) {
             Instance i(root);
             // The copy is left equal to the project file it was opened from, so there is nothing
             // to offer.
             ASSERT_TRUE(i.server->OpenProject(pst));
             i.crash();
         },
         MsgButton::Yes, false, original, {}, ""},
        {"nothing changed since the save",
         [](const QString &pst, const QString &root) {
             Instance i(root);
             ASSERT_TRUE(i.server->OpenProject(pst));
             ASSERT_TRUE(i.add(QStringLiteral("saved")));
             // After the save, the working copy and the project file both hold "original" and
             // "saved". The next open must show both rows without asking.
             ASSERT_TRUE(i.server->File_SaveProject(false, false));
             i.crash();
         },
         MsgButton::Yes, false, {QStringLiteral("original"), QStringLiteral("saved")}, {}, ""},
        {"changes given up, project closed",
         [](const QString &pst, const QString &root) {
             Instance i(root);
             ASSERT_TRUE(i.server->OpenProject(pst));
             ASSERT_TRUE(i.add(QStringLiteral("unsaved")));
             // Gives this session's close its own recorder answering No. The fixture's recorder
             // then sees none of this session's messages, and the close is expected to succeed and
             // leave nothing to recover.
             MessageRecorder discard;
             ScopedMessageService s(&discard);
             discard.answer(MsgButton::No);
             ASSERT_TRUE(i.server->File_SaveProject(true, true));
         },
         MsgButton::Yes, false, original, {}, ""},
        {"a file that is not a database",
         [](const QString &pst, const QString &) {
             test::TempDir none;
             // Puts 30000 pseudo-random bytes under the working copy's name: a file that is not a
             // database. It must be put aside byte for byte, which is checked against `before`,
             // with the damaged-copy message.
             QFile f(TFileServer::workingCopyName(pst));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(test::pseudoRandomBytes(30000));
         },
         MsgButton::Yes, false, original, {QStringLiteral("<unreadable>")}, "工作副本已损坏"},
        {"a copy damaged after it was changed",
         [&](const QString &pst, const QString &root) {
             crashWithChange(pst, root);
             QFile f(TFileServer::workingCopyName(pst));
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             // Overwrites 200 bytes starting 100 bytes into the last 4096 bytes of a real crashed
             // copy. For a 40960-byte file the write covers offsets 36964 to 37163. The kept
             // file's content may not read back, so the case expects "*" and only its existence
             // and name are checked.
             f.seek(f.size() - 4096 + 100);
             f.write(QByteArray(200, '\x5a'));
         },
         MsgButton::Yes, false, original, {QStringLiteral("*")}, "工作副本已损坏"},
        {"another project's working copy put in its place",
         [](const QString &pst, const QString &root) {
             // The other project lives in a subfolder under the same file name. Its working copy
             // is copied over this project's, so the file names match and only the content tells
             // the copies apart.
             const QString other = makeProject(QFileInfo(pst).absolutePath() + QStringLiteral("/other/")
                                                   + QFileInfo(pst).fileName(),
                                               QStringLiteral("other"));
             Instance i(root);
             ASSERT_TRUE(i.server->OpenProject(other));
             ASSERT_TRUE(i.add(QStringLiteral("unsaved")));
             i.crash();
             ASSERT_TRUE(QFile::copy(TFileServer::workingCopyName(other), TFileServer::workingCopyName(pst)));
         },
         MsgButton::Yes, false, original, {QStringLiteral("other"), QStringLiteral("unsaved")}, "不是这个工程文件的"},
        {"another project file put in its place",
         [](const QString &pst, const QString &) {
             const QString other = makeProject(QFileInfo(pst).absolutePath() + QStringLiteral("/another.PST"),
                                               QStringLiteral("another"));
             // A whole project file, not a working copy, is copied under the working-copy name. It
             // must be put aside with the foreign-copy message.
             ASSERT_TRUE(QFile::copy(other, TFileServer::workingCopyName(pst)));
         },
         MsgButton::Yes, false, original, {QStringLiteral("another")}, "不是这个工程文件的"},
        {"the project file replaced after the crash",
         [&](const QString &pst, const QString &root) {
             crashWithChange(pst, root);
             // The crashed copy came from the removed file. The new file at the same path holds
             // "restored", so the old copy is not this project's: it is kept with its changes and
             // the new file is opened.
             QFile::remove(pst);
             makeProject(pst, QStringLiteral("restored"));
         },
         MsgButton::Yes, false, {QStringLiteral("restored")}, changed, "不是这个工程文件的"},
    };
    // `n` is used for the case folder at the loop's start and incremented when the root is named.
    // The first pass uses case0 and root0, the second case1 and root1.
    int n = 0;
    for (const Case &c : cases) {
        const QString folder = tmp.file(QStringLiteral("case%1").arg(n));
        const QString pst = makeProject(folder + QStringLiteral("/工程.PST"));
        c.leave(pst, tmp.file(QStringLiteral("root%1").arg(n++)));
        const QString ps = TFileServer::workingCopyName(pst);
        // The working copy's bytes as `leave` left them, read before the open can move them. They
        // are compared only for the unreadable case.
        const QByteArray before = readAll(ps);

        rec.clear();
        // Clearing first means the checks below see only this open's messages.
        rec.answer(c.answer);
        // The open uses a root that no `leave` used, shared by all cases.
        Instance i(tmp.file(QStringLiteral("root-open")));
        // The open must succeed in every case, damaged and foreign copies included. On failure,
        // the recorded texts are joined into the output.
        ASSERT_TRUE(i.server->OpenProject(pst)) << c.name << ": " << rec.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(rec.texts().contains(kQuestion), c.asked) << c.name;
        EXPECT_EQ(contentOf(i.server->PJFileConn), c.opened) << c.name;
        // Modified is expected exactly when work was offered and taken up. For "given up", asked
        // is true and the answer is No, so Modified must be false.
        EXPECT_EQ(i.server->Modified, c.asked && c.answer == MsgButton::Yes) << c.name;
        const QStringList kept = keptFiles(folder);
        // An empty `kept` means no file was put aside. Otherwise there must be exactly one, named
        // after the project's base name 工程 followed by the recovery marker.
        if (c.kept.isEmpty()) {
            EXPECT_TRUE(kept.isEmpty()) << c.name;
        } else {
            ASSERT_EQ(kept.size(), 1) << c.name;
            const QString keptPath = folder + QLatin1Char('/') + kept.first();
            EXPECT_TRUE(kept.first().startsWith(QStringLiteral("工程.恢复-"))) << c.name;
            if (c.kept.first() != QStringLiteral("*"))
                EXPECT_EQ(contentOf(keptPath), c.kept) << c.name;
            // A file that is not a database of ours is put aside exactly as it was found.
            if (c.kept.first() == QStringLiteral("<unreadable>"))
                EXPECT_EQ(readAll(keptPath), before) << c.name;
            // The last message must name the kept file's full path, so the user can find it.
            EXPECT_TRUE(rec.last().text.contains(keptPath)) << c.name;
        }
        // When a text is expected, the last message must contain it. Otherwise the open must show
        // only the question when asked, or nothing when not asked. "Unsaved changes, taken up"
        // expects exactly one message. A No answer with no expected text is not checked.
        if (*c.message)
            EXPECT_TRUE(rec.last().text.contains(QString::fromUtf8(c.message))) << c.name << ": " << rec.last().text.toStdString();
        else if (!c.asked || c.answer == MsgButton::Yes)
            EXPECT_EQ(rec.messages().size(), c.asked ? 1 : 0) << c.name << ": " << rec.texts().join(QLatin1Char('|')).toStdString();
        // No companion files of the working copy may be left beside it after any open.
        EXPECT_TRUE(db::DatabaseFiles::existingCompanions(ps).isEmpty()) << c.name;
    }
}

TEST_F(WorkingCopyRecovery, RecoveredWorkIsSavedAndSurvivesASecondCrash)
{
    // The project sits directly in the temporary folder, which is where the last check looks for
    // kept files.
    const QString pst = makeProject(tmp.file(QStringLiteral("P.PST")));
    {
        Instance i(tmp.file(QStringLiteral("root")));
        ASSERT_TRUE(i.server->OpenProject(pst));
        ASSERT_TRUE(i.add(QStringLiteral("first")));
        i.crash();
    }
    {
        // Taken up, changed again, and lost again before a save: still offered back.
        rec.answer(MsgButton::Yes);
        Instance i(tmp.file(QStringLiteral("root")));
        ASSERT_TRUE(i.server->OpenProject(pst));
        ASSERT_TRUE(i.add(QStringLiteral("second")));
        i.crash();
    }
    // After the clear, texts() holds only this open's messages, so the equality below means the
    // question was the only message.
    rec.clear();
    rec.answer(MsgButton::Yes);
    Instance i(tmp.file(QStringLiteral("root")));
    ASSERT_TRUE(i.server->OpenProject(pst));
    EXPECT_EQ(rec.texts(), QStringList{kQuestion});
    EXPECT_EQ(contentOf(i.server->PJFileConn),
              (QStringList{QStringLiteral("original"), QStringLiteral("first"), QStringLiteral("second")}));
    // Marked modified, so the next save writes it; after that nothing is left to recover.
    EXPECT_TRUE(i.server->Modified);
    // The save after recovery must write the recovered rows into the project file, which a
    // separate read-only connection then reads.
    ASSERT_TRUE(i.server->File_SaveProject(false, false));
    EXPECT_EQ(contentOf(pst), (QStringList{QStringLiteral("original"), QStringLiteral("first"), QStringLiteral("second")}));
    // After the save, the working copy matches the project file. The next open must ask nothing
    // and put nothing aside.
    i.crash();
    rec.clear();
    Instance again(tmp.file(QStringLiteral("root")));
    ASSERT_TRUE(again.server->OpenProject(pst));
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_TRUE(keptFiles(tmp.path()).isEmpty());
}

TEST_F(WorkingCopyRecovery, ARecoveredCopyIsKeptWhenItsOpenIsRefused)
{
    const QString pst = makeProject(tmp.file(QStringLiteral("P.PST")));
    {
        Instance i(tmp.file(QStringLiteral("root")));
        ASSERT_TRUE(i.server->OpenProject(pst));
        ASSERT_TRUE(i.add(QStringLiteral("unsaved")));
        // A password set in the working copy only; the next open asks for it.
        ASSERT_TRUE(i.server->PJFileConn.exec(QStringLiteral("update T_User set UserName = 'Admin', "
                                                             "isUsePassword = 'T', userPassword = 'x' where ID = 0")));
        i.crash();
    }
    // The question about unsaved work is answered Yes. The password the recovered copy now asks
    // for is never supplied.
    rec.answer(MsgButton::Yes);
    Instance i(tmp.file(QStringLiteral("root")));
    EXPECT_FALSE(i.server->OpenProject(pst)); // no prompt: the password cannot be given
    const QString ps = TFileServer::workingCopyName(pst);
    // The refused open must neither remove the recovered copy nor change it. The copy still holds
    // "original" and "unsaved".
    ASSERT_TRUE(QFileInfo::exists(ps));
    EXPECT_EQ(contentOf(ps), (QStringList{QStringLiteral("original"), QStringLiteral("unsaved")}));
    // The copy must not be left in use by the refused open, so a later open can take it.
    EXPECT_FALSE(TDirServer::FileInUse(ps));
}

TEST_F(WorkingCopyRecovery, SaveAsIntoAProjectAnotherInstanceHasOpenIsRefused)
{
    const QString p = makeProject(tmp.file(QStringLiteral("P.PST")));
    const QString q = makeProject(tmp.file(QStringLiteral("Q.PST")), QStringLiteral("q"));
    // `other` stays alive for the whole test, so Q remains in use by another instance.
    Instance other(tmp.file(QStringLiteral("root-other")));
    ASSERT_TRUE(other.server->OpenProject(q));
    Instance i(tmp.file(QStringLiteral("root")));
    ASSERT_TRUE(i.server->OpenProject(p));
    // Q becomes the file the recorder returns to the save-as dialog.
    rec.answerFile(q);
    EXPECT_FALSE(i.server->File_SaveASProject());
    // The message must match exactly and end with Q's path. Q's content must still be "q",
    // untouched by the refused save-as.
    EXPECT_EQ(rec.last().text, QStringLiteral("打开文件时发生错误,其他程序正在使用该文件: ") + q);
    EXPECT_EQ(contentOf(q), QStringList{QStringLiteral("q")});
}

TEST_F(WorkingCopyRecovery, SaveLeavesNoRecordInTheProjectFileAndBackupsAreWhole)
{
    const QString pst = makeProject(tmp.file(QStringLiteral("P.PST")));
    Instance i(tmp.file(QStringLiteral("root")));
    ASSERT_TRUE(i.server->OpenProject(pst));
    ASSERT_TRUE(i.add(QStringLiteral("saved")));
    ASSERT_TRUE(i.server->File_SaveProject(false, false));
    // A separate read-only connection on the saved file, opened while the instance still has the
    // project open.
    db::Connection saved;
    ASSERT_TRUE(saved.open(pst, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly));
    EXPECT_FALSE(saved.tableExists(WorkingCopyState::kTable));
    // The record never went into the compacted file: no page of it lies freed there.
    EXPECT_EQ(saved.queryInt(QStringLiteral("pragma freelist_count"), {}, -1), 0);
    EXPECT_TRUE(saved.quickCheck());
    // Every other table came along.
    EXPECT_TRUE(saved.tableExists(QStringLiteral("D_TreeStandard")));
    EXPECT_TRUE(saved.tableExists(QStringLiteral("D_DataResources")));
    saved.close();

    // A backup is never taken in the middle of a transaction of the working copy.
    {
        // The transaction is left open for the backup attempt and ends with the scope. The backup
        // made later holds only "original" and "saved", so the uncommitted row is not carried into
        // it.
        db::Transaction open(i.server->PJFileConn);
        ASSERT_TRUE(i.add(QStringLiteral("uncommitted")));
        EXPECT_FALSE(i.server->File_BackSaveProject());
    }
    // Stale files beside the backup's names do not reach the backup.
    const QString first = TFileServer::numberedBackupName(TFileServer::workingCopyName(pst), 1);
    QDir().mkpath(QFileInfo(first).absolutePath());
    test::TempDir unused;
    // 5000 pseudo-random bytes named as a journal beside the backup. The backup must remove it and
    // must open and pass quickCheck with exactly the saved rows.
    QFile junk(first + QStringLiteral("-journal"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(test::pseudoRandomBytes(5000));
    junk.close();
    ASSERT_TRUE(i.server->File_BackSaveProject());
    EXPECT_FALSE(QFileInfo::exists(first + QStringLiteral("-journal")));
    db::Connection backup;
    ASSERT_TRUE(backup.open(first, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly));
    EXPECT_TRUE(backup.quickCheck());
    EXPECT_EQ(contentOf(backup), (QStringList{QStringLiteral("original"), QStringLiteral("saved")}));
}

// Work taken up after a crash was never saved: closing asks about it, even with nothing stored
// since; work given up leaves a fresh copy, and closing it asks nothing.
TEST(WorkingCopyRecoveryQuestion, WorkTakenUpIsAskedAboutOnClosingAndWorkGivenUpIsNot)
{
    // Both answers run the same steps, each with its own folder and recorder. SCOPED_TRACE labels
    // every failure with the answer.
    for (const MsgButton recover : {MsgButton::Yes, MsgButton::No}) {
        SCOPED_TRACE(recover == MsgButton::Yes ? "taken up" : "given up");
        test::TempDir tmp;
        const QString pst = makeProject(tmp.file(QStringLiteral("P.PST")));
        const QString root = tmp.file(QStringLiteral("root"));
        MessageRecorder rec;
        ScopedMessageService scope(&rec);
        {
            // A session that adds a row and ends without saving, so the next open has unsaved work
            // to offer.
            Instance killed(root);
            ASSERT_TRUE(killed.server->OpenProject(pst));
            ASSERT_TRUE(killed.add(QStringLiteral("unsaved")));
            killed.crash();
        }
        Instance next(root);
        // The answer is set after the instance is built and before the open, which must ask.
        rec.answer(recover);
        ASSERT_TRUE(next.server->OpenProject(pst));
        ASSERT_TRUE(rec.texts().contains(kQuestion));
        rec.clear();
        // Cancel answers whatever closing asks. With work taken up, closing asks once and Cancel
        // keeps the project open, so the call returns false. With work given up, nothing is asked
        // and the close returns true.
        rec.answer(MsgButton::Cancel);
        const bool closed = next.server->File_SaveProject(true, true);
        EXPECT_EQ(closed, recover == MsgButton::No);
        EXPECT_EQ(rec.messages().size(), recover == MsgButton::Yes ? 1 : 0)
            << qPrintable(rec.texts().join(QLatin1Char('\n')));
    }
}
