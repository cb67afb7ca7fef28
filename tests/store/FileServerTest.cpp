/*
 * Tests TFileServer, which opens a chosen .PST project by copying it to a locked .PS$ working copy
 * beside it. All edits go into that copy through PJFileConn, and saving writes the copy back to
 * the project file. A fixture builds a TDirServer over a temporary support folder and a
 * TFileServer that asks for passwords through ScriptedPrompt and speaks through a MessageRecorder.
 * The recorder's queued answers reply to each question or file dialog. The tests cover refused
 * opens, the save question, Save As, project passwords, dated and numbered backups, and the static
 * helpers for sizes, versions and file names.
 */
#include "DbFixtures.h"
#include "platform/FileOps.h"
#include "platform/MessageRecorder.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "base/TDirServer.h"
#include "store/ProjectPassword.h"
#include "store/ProjectSchema.h"
#include "store/TFileServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQueue>
#include <QRandomGenerator>

using namespace lumora;
using test::readAll;
using test::TempDir;

namespace {

// Answers password questions from a script; an empty script cancels.
class ScriptedPrompt : public PasswordPrompt
{
public:
    // Each call records its retry flag, even one that cancels, so a test can see how often it was
    // asked and whether a repeat was marked as a retry.
    bool askPassword(bool retry, QString &entry) override
    {
        retries << retry;
        if (entries.isEmpty())
            return false;
        entry = entries.dequeue();
        return true;
    }
    // Serves File_setPassword from newPasswords, one entry per call.
    bool askNewPassword(QString &password) override
    {
        if (newPasswords.isEmpty())
            return false;
        password = newPasswords.dequeue();
        return true;
    }
    QQueue<QString> entries;
    QQueue<QString> newPasswords;
    QList<bool> retries;
};

// A new project file with one extra table of content. `version` replaces the version row (a
// null text leaves the table empty); `key` encrypts the file with another key (empty: plain).
QString makeProject(const QString &path, const QString &version = QStringLiteral("V4.06"),
                    const QString &key = db::kDatabasePassword)
{
    db::Connection c;
    EXPECT_TRUE(c.open(path, key, db::Connection::OpenMode::Create)) << c.lastError().toStdString();
    EXPECT_TRUE(store::ProjectSchema::create(c, store::ProjectSchema::Kind::Project));
    // Clearing the table first leaves exactly the row chosen here, or no row for a null version.
    EXPECT_TRUE(c.exec(QStringLiteral("delete from D_VerInfo")));
    if (!version.isNull())
        EXPECT_TRUE(c.exec(QStringLiteral("insert into D_VerInfo (VersionName) values (:v)"), {{"v", version}}));
    // The single 'original' row is what contentOf compares against, to tell the project file from
    // the working copy.
    EXPECT_TRUE(c.exec(QStringLiteral("insert into D_BuWeiInfo (NodeName) values ('original')")));
    return path;
}

QStringList contentOf(const QString &projectFile)
{
    db::Connection c;
    // A file that can't be opened yields a one-entry marker list, so comparisons fail visibly
    // instead of matching an empty list.
    if (!c.open(projectFile, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly))
        return {QStringLiteral("<unreadable>")};
    QStringList out;
    // Ordering by rowid lists rows in insertion order, so newer rows come last.
    db::Statement q = c.prepare(QStringLiteral("select NodeName from D_BuWeiInfo order by rowid"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

class FileServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The support folder must exist before TDirServer is built on it.
        QDir(tmp.path()).mkpath(QStringLiteral("root/support"));
        dirs = std::make_unique<TDirServer>(tmp.file(QStringLiteral("root/support")));
        server = std::make_unique<TFileServer>(*dirs, &prompt);
    }

    // Members are built in this order and destroyed in reverse. The server therefore goes first,
    // while the recorder is still installed and the prompt still alive.
    TempDir tmp;
    MessageRecorder rec;
    ScopedMessageService scope{&rec};
    ScriptedPrompt prompt;
    std::unique_ptr<TDirServer> dirs;
    std::unique_ptr<TFileServer> server;
};

} // namespace

TEST_F(FileServerTest, OpenWorksOnALockedWorkingCopyAndSaveWritesBack)
{
    const QString pst = makeProject(tmp.file(QStringLiteral("工程.PST")));
    ASSERT_TRUE(server->OpenProject(pst)) << rec.texts().join(QLatin1Char('|')).toStdString();
    const QString ps = tmp.file(QStringLiteral("工程.PS$"));
    EXPECT_EQ(dirs->ProjectFileName, pst);
    EXPECT_TRUE(QFileInfo::exists(ps));
    // The working copy stays locked for as long as the project is open.
    EXPECT_TRUE(TDirServer::FileInUse(ps));
    EXPECT_TRUE(QFileInfo::exists(TFileServer::dailyBackupName(pst, QDate::currentDate())));

    // The quotes in the bound value check that it reaches the row intact.
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("insert into D_BuWeiInfo (NodeName) values (:v)"),
                                        {{"v", QStringLiteral("it's \"new\"")}}));
    EXPECT_EQ(contentOf(pst), QStringList{QStringLiteral("original")}); // only the working copy changed

    // File_SaveProject(false, false) saves without asking and keeps the project open. The old
    // project file survives as the .bak, and tempDB.db1 is gone afterwards.
    ASSERT_TRUE(server->File_SaveProject(false, false));
    EXPECT_EQ(contentOf(pst), (QStringList{QStringLiteral("original"), QStringLiteral("it's \"new\"")}));
    EXPECT_EQ(contentOf(tmp.file(QStringLiteral("工程.bak"))), QStringList{QStringLiteral("original")});
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("tempDB.db1"))));
    EXPECT_TRUE(server->PJFileConn.isOpen()); // reopened on the working copy
    EXPECT_FALSE(server->Modified);

    // With the second argument true, the save also closes the project, which releases the lock on
    // the working copy.
    ASSERT_TRUE(server->File_SaveProject(false, true));
    EXPECT_FALSE(server->isProjectOpen());
    EXPECT_FALSE(TDirServer::FileInUse(ps));
}

TEST_F(FileServerTest, RefusedOpensLeaveNothingOpenAndChangeNothing)
{
    struct Case {
        const char *name;
        std::function<QString(const QString &)> make; // makes the file, returns its path
        const char *message;                          // a text the reported message contains
    };
    // Covers files the engine cannot read and files that are too old. An empty message matches any
    // text, because every string contains the empty one, so those cases only require that
    // something was reported.
    const Case cases[] = {
        {"missing", [](const QString &p) { return p; }, "没有找到文件"},
        {"wrong key",
         [](const QString &p) { return makeProject(p, QStringLiteral("V4.06"), QStringLiteral("other")); },
         ""},
        {"plain SQLite", [](const QString &p) { return makeProject(p, QStringLiteral("V4.06"), QString()); }, ""},
        {"truncated",
         [](const QString &p) {
             makeProject(p);
             test::truncateFile(p, 3000);
             return p;
         },
         ""},
        {"random bytes",
         [](const QString &p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write(test::pseudoRandomBytes(20000));
             return p;
         },
         ""},
        {"version V3.5", [](const QString &p) { return makeProject(p, QStringLiteral("V3.5")); },
         "不是V4.0版本"},
        {"empty D_VerInfo", [](const QString &p) { return makeProject(p, QString()); }, "不是V4.0版本"},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString pst = c.make(tmp.file(QStringLiteral("case%1.PST").arg(n++)));
        // Captured before the open, so the check after it shows the refused open left the file
        // byte for byte as it was.
        const QByteArray before = readAll(pst);
        rec.clear();
        EXPECT_FALSE(server->OpenProject(pst)) << c.name;
        EXPECT_FALSE(server->isProjectOpen()) << c.name;
        EXPECT_FALSE(server->PJFileConn.isOpen()) << c.name;
        EXPECT_EQ(readAll(pst), before) << c.name;
        // A refusal may leave behind neither a working copy nor a backup folder.
        EXPECT_FALSE(QFileInfo::exists(TFileServer::workingCopyName(pst))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("备份")))) << c.name;
        ASSERT_FALSE(rec.messages().isEmpty()) << c.name;
        EXPECT_TRUE(rec.texts().join(QLatin1Char('|')).contains(QString::fromUtf8(c.message))) << c.name;
    }
}

TEST_F(FileServerTest, FileThatIsNoDatabaseIsNamedAsChosenWithTheDetailBelow)
{
    // The working copy (.PS$) is what the engine opens; the user chose the .PST.
    const std::pair<const char *, std::function<void(const QString &)>> cases[] = {
        {"random bytes",
         [](const QString &p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(test::pseudoRandomBytes(20000));
         }},
        {"wrong key", [](const QString &p) { makeProject(p, QStringLiteral("V4.06"), QStringLiteral("other")); }},
    };
    for (const auto &[name, make] : cases) {
        SCOPED_TRACE(name);
        const QString pst = tmp.file(QStringLiteral("假工程.PST"));
        // Both cases reuse one name, so the previous case's file is removed before the next is
        // made.
        QFile::remove(pst);
        make(pst);
        rec.clear();
        EXPECT_FALSE(server->OpenProject(pst));
        ASSERT_EQ(rec.messages().size(), 1);
        // The first line names the chosen file; the lines after it carry the engine's detail,
        // which must not be blank.
        const QStringList lines = rec.last().text.split(QLatin1Char('\n'));
        EXPECT_EQ(lines.first(), QStringLiteral("打开文件时发生错误: ") + pst);
        ASSERT_GE(lines.size(), 2);
        EXPECT_FALSE(lines.at(1).trimmed().isEmpty());
        EXPECT_EQ(rec.last().title, kTitleError);
    }
}

TEST_F(FileServerTest, WorkingCopyHeldByAnotherInstanceIsReportedInUse)
{
    const QString pst = makeProject(tmp.file(QStringLiteral("P.PST")));
    const QString ps = TFileServer::workingCopyName(pst);
    // The working copy is copied and locked by hand, as another running instance would hold it, so
    // the open must refuse with the in-use text.
    QFile::copy(pst, ps);
    FileLock other;
    ASSERT_TRUE(other.lock(ps));
    EXPECT_FALSE(server->OpenProject(pst));
    EXPECT_EQ(rec.last().text, QStringLiteral("打开文件时发生错误,其他程序正在使用该文件: ") + pst);
    EXPECT_FALSE(server->isProjectOpen());
}

TEST_F(FileServerTest, PasswordIsHashedAskedAndCleared)
{
    const QString pst = makeProject(tmp.file(QStringLiteral("P.PST")));
    ASSERT_TRUE(server->OpenProject(pst));
    prompt.newPasswords.enqueue(QStringLiteral("secret1"));
    // The password goes into row ID 0 of T_User as a salted pbkdf2-sha256 value. It is checked
    // below after closing, so the project file itself holds it.
    ASSERT_TRUE(server->File_setPassword());
    ASSERT_TRUE(server->File_SaveProject(false, true));
    {
        db::Connection c;
        ASSERT_TRUE(c.open(pst, db::kDatabasePassword));
        db::Statement q = c.prepare(QStringLiteral("select userPassword, isUsePassword from T_User where ID = 0"));
        ASSERT_TRUE(q.next());
        EXPECT_FALSE(q.value(0).toString().contains(QStringLiteral("secret1")));
        EXPECT_TRUE(q.value(0).toString().startsWith(QStringLiteral("pbkdf2-sha256$")));
    }

    // Cancelled prompt: nothing open.
    EXPECT_FALSE(server->OpenProject(pst));
    EXPECT_FALSE(server->isProjectOpen());

    // A wrong entry asks again, saying so; the right one opens.
    prompt.retries.clear();
    // The second entry has spaces at both ends and still matches.
    prompt.entries = QQueue<QString>({QStringLiteral("wrong"), QStringLiteral(" secret1 ")});
    ASSERT_TRUE(server->OpenProject(pst));
    EXPECT_EQ(prompt.retries, (QList<bool>{false, true}));

    // The queued Ok answers the question clearing asks. The second clear finds no password, fails,
    // and says so under the title Message.
    rec.answer(MsgButton::Ok);
    ASSERT_TRUE(server->File_ClearPassword());
    EXPECT_FALSE(server->File_ClearPassword());
    EXPECT_EQ(rec.last().text, QStringLiteral("本文档没有设置密码"));
    EXPECT_EQ(rec.last().title, QStringLiteral("Message"));
}

TEST_F(FileServerTest, SettingAPasswordOnAFileWithoutTheRowInsertsIt)
{
    const QString pst = makeProject(tmp.file(QStringLiteral("P.PST")));
    {
        db::Connection c;
        ASSERT_TRUE(c.open(pst, db::kDatabasePassword));
        // Removing every T_User row makes File_setPassword insert the row rather than update one.
        ASSERT_TRUE(c.exec(QStringLiteral("delete from T_User")));
    }
    ASSERT_TRUE(server->OpenProject(pst));
    prompt.newPasswords.enqueue(QStringLiteral("abc"));
    ASSERT_TRUE(server->File_setPassword());
    ASSERT_TRUE(server->File_SaveProject(false, true));
    prompt.entries.enqueue(QStringLiteral("abc"));
    ASSERT_TRUE(server->OpenProject(pst));
    // One ask only, so the inserted password matched at the first entry.
    EXPECT_EQ(prompt.retries.size(), 1);
}

TEST_F(FileServerTest, OlderPlainPasswordsStillOpen)
{
    const QString pst = makeProject(tmp.file(QStringLiteral("P.PST")));
    {
        db::Connection c;
        ASSERT_TRUE(c.open(pst, db::kDatabasePassword));
        // A password stored as plain text, flagged as in use with 'T', is compared as it stands.
        ASSERT_TRUE(c.exec(QStringLiteral("update T_User set UserName='Admin', userPassword='old pw', isUsePassword='T'")));
    }
    prompt.entries.enqueue(QStringLiteral("old pw"));
    EXPECT_TRUE(server->OpenProject(pst));
}

TEST(ProjectPassword, NewPasswordRules)
{
    // Each case is the two entries and the expected message. An empty message means accepted,
    // including two empty entries.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"abc", "abd", "二次输入的密码不一致!"},
        {" abc", " abc", "密码首尾不能包含空格等不可见字符!"},
        {"ab", "ab", "密码不能少于3个字符!"},
        {"abc", "abc", ""},
        {"", "", ""},
    };
    for (const auto &[a, b, message] : cases)
        EXPECT_EQ(ProjectPassword::validateNew(QString::fromUtf8(a), QString::fromUtf8(b)), QString::fromUtf8(message)) << a;
    const QString stored = ProjectPassword::hash(QStringLiteral("密码123"));
    EXPECT_TRUE(ProjectPassword::matches(stored, QStringLiteral("密码123")));
    EXPECT_FALSE(ProjectPassword::matches(stored, QStringLiteral("密码124")));
    EXPECT_NE(ProjectPassword::hash(QStringLiteral("密码123")), stored); // salted
    // A stored value with an iteration count of 999999999 does not match, here tried with an empty
    // entry.
    EXPECT_FALSE(ProjectPassword::matches(QStringLiteral("pbkdf2-sha256$999999999$AA==$AA=="), QString()));
}

TEST_F(FileServerTest, SaveQuestionAnswers)
{
    const QString pst = makeProject(tmp.file(QStringLiteral("P.PST")));
    ASSERT_TRUE(server->OpenProject(pst));
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("insert into D_BuWeiInfo (NodeName) values ('changed')")));
    // Cancel keeps the project open; No then closes it without writing the change back.
    rec.answer(MsgButton::Cancel);
    EXPECT_FALSE(server->File_SaveProject(true, true));
    EXPECT_TRUE(server->isProjectOpen());
    rec.answer(MsgButton::No);
    EXPECT_TRUE(server->File_SaveProject(true, true));
    EXPECT_FALSE(server->isProjectOpen());
    EXPECT_EQ(contentOf(pst), QStringList{QStringLiteral("original")});
}

// Closing asks whether to save only when something was stored into the working copy since
// the open or the last save; otherwise the project closes without a word and without a save.
TEST_F(FileServerTest, SaveQuestionOnlyAfterSomethingWasStored)
{
    const QString pst = makeProject(tmp.file(QStringLiteral("P.PST")));
    // Stores one row through the project connection, the kind of write that makes closing ask.
    const auto write = [&](const char *name) {
        return server->PJFileConn.exec(QStringLiteral("insert into D_BuWeiInfo (NodeName) values (:n)"),
                                       {{"n", QString::fromUtf8(name)}});
    };
    struct Case {
        const char *what;
        std::function<void()> act;
        bool asked;
    };
    // Reads, even of the project file itself, don't count. A save resets the state, and Save As
    // leaves the project on Q.PST with nothing unsaved.
    const Case cases[] = {
        {"opened only", [] {}, false},
        {"read only", [&] { contentOf(pst); server->PJFileConn.queryInt(QStringLiteral("select count(*) from D_BuWeiInfo")); }, false},
        {"a row stored", [&] { ASSERT_TRUE(write("a")); }, true},
        {"stored, then saved", [&] { ASSERT_TRUE(write("b")); ASSERT_TRUE(server->File_SaveProject(false, false)); }, false},
        {"saved, then stored again", [&] {
             ASSERT_TRUE(write("c"));
             ASSERT_TRUE(server->File_SaveProject(false, false));
             ASSERT_TRUE(write("d"));
         }, true},
        {"saved under another name", [&] {
             ASSERT_TRUE(write("e"));
             rec.answerFile(tmp.file(QStringLiteral("Q.PST")));
             ASSERT_TRUE(server->File_SaveASProject());
         }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reopens P.PST, since every case ends with the project closed.
        ASSERT_TRUE(server->OpenProject(pst));
        c.act();
        // Taken after the action, so in the Save As case it is Q.PST. before is also read after
        // the action, so only the close itself is measured.
        const QString file = server->projectFileName();
        const QByteArray before = readAll(file);
        rec.clear();
        // Cancel is queued first. When the close asks, it must fail and leave the project open; No
        // then closes it without saving.
        rec.answer(MsgButton::Cancel);
        const bool done = server->File_SaveProject(true, true);
        EXPECT_EQ(rec.messages().size(), c.asked ? 1 : 0);
        EXPECT_EQ(done, !c.asked) << "cancel keeps the project open";
        if (c.asked) {
            EXPECT_TRUE(server->isProjectOpen());
            rec.answer(MsgButton::No);
            EXPECT_TRUE(server->File_SaveProject(true, true));
        }
        EXPECT_FALSE(server->isProjectOpen());
        EXPECT_EQ(readAll(file), before) << "closing without a question saved nothing";
    }
}

TEST_F(FileServerTest, SaveIsRefusedWhileBackupRuns)
{
    const QString pst = makeProject(tmp.file(QStringLiteral("P.PST")));
    ASSERT_TRUE(server->OpenProject(pst));
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("insert into D_BuWeiInfo (NodeName) values ('changed')")));
    // While a backup is marked as running, the save is refused with a message, the project file
    // keeps its old content and the project stays open.
    server->setBackingUp(true);
    EXPECT_FALSE(server->File_SaveProject(false, false));
    EXPECT_EQ(rec.last().text, QStringLiteral("没有保存成功,系统正在备份工程文件,稍候再试..."));
    EXPECT_EQ(contentOf(pst), QStringList{QStringLiteral("original")});
    EXPECT_TRUE(server->isProjectOpen());
}

TEST_F(FileServerTest, SaveWhenProjectFileVanishedWritesItAgain)
{
    const QString pst = makeProject(tmp.file(QStringLiteral("P.PST")));
    ASSERT_TRUE(server->OpenProject(pst));
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("insert into D_BuWeiInfo (NodeName) values ('changed')")));
    // The project file is deleted while open; the save recreates it from the working copy.
    QFile::remove(pst);
    ASSERT_TRUE(server->File_SaveProject(false, false));
    EXPECT_EQ(contentOf(pst), (QStringList{QStringLiteral("original"), QStringLiteral("changed")}));
}

TEST_F(FileServerTest, SaveAsWritesTheNewFileAndOpensIt)
{
    const QString pst = makeProject(tmp.file(QStringLiteral("P.PST")));
    ASSERT_TRUE(server->OpenProject(pst));
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("insert into D_BuWeiInfo (NodeName) values ('changed')")));
    // The answer has no extension, and the saved file ends up as Q.PST. The dialog proposed the
    // old base name followed by 复件.
    rec.answerFile(tmp.file(QStringLiteral("Q")));
    ASSERT_TRUE(server->File_SaveASProject());
    EXPECT_EQ(rec.fileDialogs().last().proposedName, QStringLiteral("P 复件"));
    EXPECT_EQ(dirs->ProjectFileName, tmp.file(QStringLiteral("Q.PST")));
    EXPECT_EQ(contentOf(tmp.file(QStringLiteral("Q.PST"))).size(), 2);
    EXPECT_EQ(contentOf(pst), QStringList{QStringLiteral("original")});

    // Cancelled dialog: nothing happens.
    EXPECT_FALSE(server->File_SaveASProject());
    EXPECT_EQ(dirs->ProjectFileName, tmp.file(QStringLiteral("Q.PST")));
}

TEST_F(FileServerTest, NumberedBackupsKeepTheSevenLatest)
{
    // A fourteen-character base name. The numbered backups in 备份 use its first ten characters,
    // followed by _备份 and the number.
    const QString pst = makeProject(tmp.file(QStringLiteral("一个很长的工程名称超过十个字.PST")));
    ASSERT_TRUE(server->OpenProject(pst));
    const QString ps = TFileServer::workingCopyName(pst);
    // Each backup follows one more row, so a copy's last row is the number of the backup that made
    // it. Only seven copies are kept, and no eighth name exists afterwards.
    for (int i = 1; i <= 9; ++i) {
        ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("insert into D_BuWeiInfo (NodeName) values (:v)"), {{"v", QString::number(i)}}));
        ASSERT_TRUE(server->File_BackSaveProject());
        if (i == 1)
            EXPECT_TRUE(QFileInfo::exists(tmp.file(QStringLiteral("备份/一个很长的工程名称超_备份1.PST"))));
    }
    // Copies 1 … 7 hold the backups made 3rd … 9th.
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(contentOf(TFileServer::numberedBackupName(ps, k)).last(), QString::number(k + 2)) << k;
    EXPECT_FALSE(QFileInfo::exists(TFileServer::numberedBackupName(ps, 8)));
}

TEST_F(FileServerTest, DailyBackupsOncePerDayKeepingTen)
{
    const QString pst = makeProject(tmp.file(QStringLiteral("P.PST")));
    const QDate day(2026, 3, 1);
    // Fourteen consecutive days leave ten copies. Names use a two-digit year, month and day, so
    // name order is day order, and the copies of the first four days are removed.
    for (int i = 0; i < 14; ++i)
        ASSERT_TRUE(TFileServer::dailyBackup(pst, day.addDays(i)));
    ASSERT_TRUE(TFileServer::dailyBackup(pst, day.addDays(13))); // again on the same day: nothing new
    const QStringList copies = QDir(tmp.file(QStringLiteral("备份"))).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(copies.size(), 10);
    EXPECT_EQ(copies.first(), QStringLiteral("P_备份26-03-05.PST"));
    EXPECT_EQ(copies.last(), QStringLiteral("P_备份26-03-14.PST"));
}

TEST(FileServerHelpers, FormatByteSize)
{
    // Up to 1024 bytes show in B, and up to 1024 K in whole, rounded K (1536 is 1.5 K, shown as
    // 2K). Larger values show in M, then G, with two decimals; 1073741824 is exactly 1024 M and so
    // still shows in M.
    const std::pair<qint64, const char *> cases[] = {
        {0, "0B"},          {5, "5B"},           {1024, "1,024B"},       {1025, "1K"},
        {1536, "2K"},       {10240, "10K"},      {1048576, "1,024K"},    {1572864, "1.50M"},
        {1073741824, "1,024.00M"}, {3221225472, "3.00G"},
    };
    for (const auto &[n, text] : cases)
        EXPECT_EQ(TFileServer::FormatByteSize(n), QString::fromLatin1(text)) << n;
}

TEST(FileServerHelpers, CheckVer)
{
    MessageRecorder rec;
    ScopedMessageService scope(&rec);
    // The number after V is compared as a number, so V10 passes the minimum of 4 while V3.5 fails.
    // Empty and non-numeric text fail too, and a failure reports the version message.
    const std::pair<const char *, bool> cases[] = {
        {"V4.06", true}, {"V4", true}, {"V3.5", false}, {"", false}, {"Vabc", false}, {"V10", true},
    };
    for (const auto &[text, ok] : cases)
        EXPECT_EQ(TFileServer::CheckVer(QString::fromLatin1(text), 4), ok) << text;
    EXPECT_EQ(rec.last().text, QStringLiteral("打开的文件不是V4.0版本生成的文件!"));
}

TEST_F(FileServerTest, CreateFileNameByKindAndStoredExtension)
{
    const QString pst = makeProject(tmp.file(QStringLiteral("P.PST")));
    ASSERT_TRUE(server->OpenProject(pst));
    // Rows of D_DataResources keyed by negative ID supply the postfix each file name takes.
    for (const auto &[id, postfix] : {std::pair{-1001, "pdf"}, {-1002, ".gxl"}, {-1003, ""}, {-1004, "../x"}})
        ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("insert into D_DataResources (ID, postfix) values (:i, :p)"),
                                            {{"i", id}, {"p", QString::fromLatin1(postfix)}}));
    // A positive ID names a file in XLGCellLib; negative IDs go to PJcelPath. There "pdf" is kept,
    // while ".gxl", an empty postfix and a missing row all give .XLG.
    EXPECT_EQ(server->CreateFileName(12, 31), dirs->XLGCellLib() + QStringLiteral("/12.XLG"));
    EXPECT_EQ(server->CreateFileName(-1001, 20), dirs->PJcelPath() + QStringLiteral("/-1001.pdf"));
    EXPECT_EQ(server->CreateFileName(-1002, 20), dirs->PJcelPath() + QStringLiteral("/-1002.XLG"));
    EXPECT_EQ(server->CreateFileName(-1003, 20), dirs->PJcelPath() + QStringLiteral("/-1003.XLG"));
    EXPECT_EQ(server->CreateFileName(-1009, 20), dirs->PJcelPath() + QStringLiteral("/-1009.XLG"));
    // A postfix of "../x" must not produce a parent-folder step in the name.
    EXPECT_FALSE(server->CreateFileName(-1004, 20).contains(QStringLiteral("/../")));
}

TEST_F(FileServerTest, ADamagedProjectIsNamedDamagedNotAFailedBackup)
{
    const QString pst = makeProject(tmp.file(QStringLiteral("损坏.PST")));
    {
        db::Connection c;
        ASSERT_TRUE(c.open(pst, db::kDatabasePassword));
        // Written last, so its pages end the file.
        ASSERT_TRUE(c.exec(QStringLiteral("insert into D_DataResources (ID, oletype, OLE) values (-1003, 6, :o)"),
                           {{"o", test::pseudoRandomBytes(60000)}}));
    }
    // The third page from the end lies inside the 60000-byte value written last, so the schema
    // pages stay readable and the open still gets through.
    ASSERT_TRUE(test::damagePageFromEnd(pst, 3));
    const QByteArray before = readAll(pst);

    // The dated copy of the day is the file's bytes, damage and all: a faithful copy, made
    // without reading a page through the engine, so the open does not stop at the damage.
    server->OpenProject(pst);
    const QString said = rec.texts().join(QLatin1Char('\n'));
    EXPECT_FALSE(said.contains(QStringLiteral("自动保存文件时发生错误"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Cannot"))) << said.toStdString();
    EXPECT_EQ(readAll(TFileServer::dailyBackupName(pst, QDate::currentDate())), before);

    // The numbered backup reads every page: its first failure names the damage and the file,
    // later ticks do not repeat it.
    const auto toldDamaged = [&] { return rec.texts().filter(QStringLiteral("工程文件已损坏")).size(); };
    const qsizetype atOpen = toldDamaged();
    // Three backup ticks all fail, yet only one damage report is added to those made at open, and
    // that report names the project file.
    EXPECT_FALSE(server->File_BackSaveProject());
    EXPECT_FALSE(server->File_BackSaveProject());
    EXPECT_FALSE(server->File_BackSaveProject());
    EXPECT_EQ(toldDamaged(), atOpen + 1);
    EXPECT_TRUE(rec.texts().filter(QStringLiteral("工程文件已损坏")).last().contains(pst));
    server->closeProject();
    // Closing leaves the damaged file exactly as it was.
    EXPECT_EQ(readAll(pst), before);
}
