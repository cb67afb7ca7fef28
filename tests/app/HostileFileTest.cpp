// Crafted project files through every path that opens one: --check, --list and --export-pdf of
// the real program (run as a child process, its time and memory measured), and the window's
// open (the file server, its messages recorded). Each crafted file is a small project made
// here, changed with SQL under the program's key on a connection that allows what ours refuse
// (writable schema, no defensive mode), the way someone crafting a file would.
#include "platform/MessageRecorder.h"
#include "platform/MessageService.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "base/TDirServer.h"
#include "cell/TCell.h"
#include "store/ProjectSchema.h"
#include "store/TNodeServer.h"
#include "store/TStreamZip.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sqlite3.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace lumora;

namespace {

const QString kProgram = QStringLiteral(LUMORA_STAGE_DIR "/support/lumora");

// The small project every fixture starts from: 工程1 › 施工管理 › one stored table.
void makeBaseProject(const QString &path)
{
    // The schema comes from ProjectSchema; the file is then opened under the same key the program
    // uses, so the rows below land in a real project.
    ASSERT_TRUE(store::ProjectSchema::createFile(path, store::ProjectSchema::Kind::Project));
    db::Connection c;
    ASSERT_TRUE(c.open(path, db::kDatabasePassword)) << c.lastError().toStdString();
    // Each row's UID is its parent's ID, and every row has PJID -1001 and ModelID 0. An ASSERT
    // inside this lambda returns only from the lambda, so a failed insert ends that insert, not
    // makeBaseProject.
    const auto node = [&](int id, int uid, int type, int sort, const QString &name) {
        ASSERT_TRUE(c.exec(QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, "
                                          "NodeName, PJID, ModelID, ishide) values (:id, :uid, "
                                          ":t, :s, :n, -1001, 0, 0)"),
                           {{"id", id}, {"uid", uid}, {"t", type}, {"s", sort}, {"n", name}}))
            << c.lastError().toStdString();
    };
    // -1001 is the root (UID -1), -1002 hangs under it, and -1003 under -1002. That table's
    // content row below shares its ID, -1003.
    node(-1001, -1, 150, 1, QStringLiteral("工程1"));
    node(-1002, -1001, 4, 1, QStringLiteral("施工管理"));
    node(-1003, -1002, 5, 1, QStringLiteral("开工报告"));
    // A one-cell table is saved, compressed with TStreamZip and stored as the OLE of ID -1003, the
    // form a stored table takes in this project.
    cell::TCell t;
    t.SetCellString(1, 1, 0, QStringLiteral("开工报告内容"));
    ASSERT_TRUE(c.exec(QStringLiteral("insert into D_DataResources (ID, postfix, oletype, OLE) "
                                      "values (-1003, '.CLL', 6, :ole)"),
                       {{"ole", TStreamZip::CompressStream(t.SaveToBuffer())}}));
}

// Runs `statements` on `path` under the program's key with everything our connections refuse
// allowed. Returns the first failure ("" when all ran).
QString craft(const QString &path, const QStringList &statements)
{
    // The file is opened with raw sqlite3 rather than db::Connection, so none of that class's
    // restrictions apply to the crafted statements.
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK) {
        // open_v2 can hand back a handle even when it fails, so it is closed before returning.
        sqlite3_close(db);
        return QStringLiteral("cannot open");
    }
    const QByteArray key = db::kDatabasePassword.toUtf8();
    // The cipher settings are issued before sqlite3_key. Their results and the key's are not
    // checked, so a problem here shows up as the first statement failing.
    sqlite3_exec(db, "PRAGMA cipher = 'sqlcipher'; PRAGMA legacy = 3; PRAGMA legacy_page_size = 4096;",
                 nullptr, nullptr, nullptr);
    sqlite3_key(db, key.constData(), int(key.size()));
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    QString failure;
    // Statements run in order and stop at the first failure. Its text and SQLite's message are
    // returned, so each test compares the result against an empty QString to require that every
    // statement ran.
    for (const QString &sql : statements) {
        char *message = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            failure = sql + QStringLiteral(": ") + QString::fromUtf8(message);
            sqlite3_free(message);
            break;
        }
    }
    sqlite3_close(db);
    return failure;
}

// A SHA-256 of the whole file, used to prove that no path changed it. An unopenable file gives an
// empty array.
QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

struct ChildRun {
    // It stays -1 unless the child exited normally, so a spawn failure or a kill fails the check
    // for a value of at least 0.
    int exitCode = -1;
    int signal = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMB = 0;
    QString output; // stdout and stderr
};

// Runs the program with `args`, its output into a file, and measures it through wait4().
ChildRun runProgram(const QStringList &args, const QString &scratch)
{
    ChildRun run;
    const QString outFile = scratch + QStringLiteral("/out.txt");
    // argv8 owns the bytes, and argv only points into them, so argv8 must outlive posix_spawn. The
    // list ends with the null pointer execve needs.
    QList<QByteArray> argv8{QFile::encodeName(kProgram)};
    for (const QString &a : args)
        argv8 << QFile::encodeName(a);
    QList<char *> argv;
    for (QByteArray &a : argv8)
        argv << a.data();
    argv << nullptr;
    // The child gets its own home, so its settings never touch the user's.
    QList<QByteArray> env8{"QT_QPA_PLATFORM=offscreen", "HOME=" + QFile::encodeName(scratch),
                           "XDG_RUNTIME_DIR=" + QFile::encodeName(scratch), "LANG=C.UTF-8"};
    // Only these four variables reach the child, nothing of the test's own environment.
    QList<char *> env;
    for (QByteArray &e : env8)
        env << e.data();
    env << nullptr;

    // Descriptor 1 is opened on out.txt (truncated), then duplicated onto 2, so stdout and stderr
    // share one file in the order they were written.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, QFile::encodeName(outFile).constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The timer starts before the spawn, so wall time includes the program's start-up.
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv8's first entry, kProgram, must be a full path. If
    // spawning fails, the run is returned untouched with exit code -1.
    const int spawned = posix_spawn(&pid, argv8.first().constData(), &actions, nullptr,
                                    argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    // wait4 blocks with no timeout and fills rusage for this child alone. The 20-second wall bound
    // is checked only after the child ends.
    wait4(pid, &status, 0, &usage);
    run.wallSeconds = timer.elapsed() / 1000.0;
    // CPU time is user plus system, e.g. 1 s 500000 µs user plus 0 s 250000 µs system gives 1.75
    // s.
    run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
                     + usage.ru_stime.tv_usec / 1e6;
    // On Linux ru_maxrss is in kilobytes, so 307200 becomes 300 MB, the bound used below.
    run.peakMB = usage.ru_maxrss / 1024.0;
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    // The output is read only after the child has exited, so the file is complete.
    QFile out(outFile);
    if (out.open(QIODevice::ReadOnly))
        run.output = QString::fromUtf8(out.readAll());
    return run;
}

// A crafted file every path refuses as not a project of ours, naming `detail` in the reason.
struct Case {
    const char *name;
    QStringList sql;
    const char *detail;
};

// This is issued before each statement that updates sqlite_schema directly.
const QString kWritable = QStringLiteral("PRAGMA writable_schema = ON");

// Where a definition is swapped by editing sqlite_schema, an ordinary index or table is created
// first. The stored SQL is then replaced, so the crafted object already has the schema row it
// rewrites (the virtual table's rootpage is set to 0).
QList<Case> cases()
{
    return {
        {"schema row rewritten to CREATE TABLE AS SELECT",
         {kWritable,
          QStringLiteral("UPDATE sqlite_schema SET sql = 'CREATE TABLE zz AS SELECT 1', "
                         "name = 'zz', tbl_name = 'zz' WHERE name = 'D_NearGrid'")},
         ""},
        {"statistics row that divides by zero",
         {QStringLiteral("ANALYZE"), QStringLiteral("DELETE FROM sqlite_stat1"),
          QStringLiteral("INSERT INTO sqlite_stat1 VALUES ('D_TreeStandard', NULL, '22 sz=1')")},
         "sqlite_stat1"},
        {"heavy expression index",
         {QStringLiteral("CREATE INDEX IX_heavy ON D_TreeStandard (UID)"), kWritable,
          QStringLiteral("UPDATE sqlite_schema SET sql = 'CREATE INDEX IX_heavy ON D_TreeStandard "
                         "(length(hex(zeroblob(100000000))))' WHERE name = 'IX_heavy'")},
         "IX_heavy"},
        {"heavy CHECK constraint",
         {kWritable,
          QStringLiteral("UPDATE sqlite_schema SET sql = 'CREATE TABLE D_NearGrid (Id INTEGER, "
                         "NaerFileID TEXT, CHECK (length(hex(randomblob(100000000))) > 0))' "
                         "WHERE name = 'D_NearGrid'")},
         "CHECK"},
        {"trigger",
         {QStringLiteral("CREATE TRIGGER wipe AFTER UPDATE ON D_TreeStandard BEGIN DELETE FROM "
                         "D_DataResources; END")},
         "wipe"},
        {"trigger with RAISE",
         {QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON D_TreeStandard BEGIN SELECT "
                         "RAISE(ABORT, 'no'); END")},
         "refuse"},
        {"view replacing a table",
         {QStringLiteral("DROP TABLE D_NearGrid"),
          QStringLiteral("CREATE VIEW D_NearGrid AS SELECT 1 AS Id, 'x' AS NaerFileID")},
         "D_NearGrid"},
        {"virtual table",
         {QStringLiteral("CREATE TABLE vt (a)"), kWritable,
          QStringLiteral("UPDATE sqlite_schema SET sql = 'CREATE VIRTUAL TABLE vt USING fts5(a)', "
                         "rootpage = 0 WHERE name = 'vt'")},
         ""},
        {"table of another program",
         {QStringLiteral("CREATE TABLE Payload (Data BLOB)")}, "Payload"},
        {"version Vnan",
         {QStringLiteral("UPDATE D_VerInfo SET VersionName = 'Vnan'")}, "Vnan"},
        {"version Vinf",
         {QStringLiteral("UPDATE D_VerInfo SET VersionName = 'Vinf'")}, "Vinf"},
        {"text parent ID",
         {QStringLiteral("UPDATE D_TreeStandard SET UID = 'abc' WHERE ID = -1003")},
         "不是整数"},
        {"real parent ID",
         {QStringLiteral("UPDATE D_TreeStandard SET UID = -1002.5 WHERE ID = -1003")},
         "不是整数"},
        {"text node type",
         {QStringLiteral("UPDATE D_TreeStandard SET NodeType = 'abc' WHERE ID = -1003")},
         "不是整数"},
    };
}

struct Outcome {
    QString path;
    QString what;
    ChildRun run;
};

class HostileFiles : public ::testing::Test
{
protected:
    // The base project is built once for the suite. Each test copies it through fixture(), so
    // crafts never touch the base itself.
    static void SetUpTestSuite()
    {
        sDir = new test::TempDir;
        sBase = sDir->file(QStringLiteral("base.PST"));
        makeBaseProject(sBase);
    }
    static void TearDownTestSuite()
    {
        delete sDir;
        sDir = nullptr;
    }

    QString fixture(const QString &name)
    {
        const QString path = sDir->file(name + QStringLiteral(".PST"));
        // QFile::copy will not overwrite an existing file, so a copy left from an earlier run is
        // removed first.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(sBase, path));
        // Owner read and write are set on the copy, since craft opens it read-write.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // Every path on one file: the three commands and the window's open. Checks the bounds
    // every file must keep (no signal, time, memory, the file unchanged) and returns the runs.
    // `withEvaluate` adds --evaluate to the commands; `whileOpen` runs on the window's store
    // while the project is open.
    QList<Outcome> throughEveryPath(const QString &file, const QString &label, bool withEvaluate = false,
                                    const std::function<void(TNodeServer &)> &whileOpen = {})
    {
        QList<Outcome> outcomes;
        // Taken before any path runs and compared at the end, so no command and no window open may
        // change the file.
        const QByteArray before = digest(file);
        const QString scratch = sDir->file(QStringLiteral("scratch"));
        // The scratch folder is emptied for each file, so settings (it is the child's HOME) and
        // out.pdf never carry over from a previous file.
        QDir(scratch).removeRecursively();
        QDir().mkpath(scratch);
        const QString pdf = scratch + QStringLiteral("/out.pdf");
        QList<QPair<QString, QStringList>> commands{
            {QStringLiteral("--check"), {QStringLiteral("--check"), file}},
            {QStringLiteral("--list"), {QStringLiteral("--list"), file}},
            {QStringLiteral("--export-pdf"), {QStringLiteral("--export-pdf"), file, pdf}}};
        if (withEvaluate)
            commands.append({QStringLiteral("--evaluate"), {QStringLiteral("--evaluate"), file}});
        for (const auto &[what, args] : commands) {
            const ChildRun run = runProgram(args, scratch);
            EXPECT_EQ(run.signal, 0) << label.toStdString() << " " << what.toStdString();
            // This fails when the spawn failed or the child was killed, since exitCode then stays
            // -1.
            EXPECT_GE(run.exitCode, 0) << label.toStdString() << " " << what.toStdString();
            // CPU time, not wall time: the bound is about work done, and other builds may share
            // the machine. Wall time has a generous bound against hangs.
            EXPECT_LE(run.cpuSeconds, 2.0) << label.toStdString() << " " << what.toStdString();
            EXPECT_LE(run.wallSeconds, 20.0) << label.toStdString() << " " << what.toStdString();
            EXPECT_LE(run.peakMB, 300.0) << label.toStdString() << " " << what.toStdString();
            std::printf("%-44s %-12s exit %d  wall %.2f s  cpu %.2f s  peak %.0f MB\n",
                        label.toUtf8().constData(), what.toUtf8().constData(), run.exitCode,
                        run.wallSeconds, run.cpuSeconds, run.peakMB);
            outcomes.append({file, what, run});
        }

        // The window's open, on a scratch installation.
        {
            // The recorder catches every message the window's open would show, for the duration of
            // this block, and they become this run's output.
            MessageRecorder recorder;
            ScopedMessageService scope(&recorder);
            const QString root = scratch + QStringLiteral("/root/support");
            QDir().mkpath(root);
            // A scratch installation root, so the open runs against empty support folders rather
            // than the user's.
            TDirServer dirs(root);
            TNodeServer server(dirs, nullptr);
            QElapsedTimer timer;
            timer.start();
            ChildRun run;
            // The open's result is mapped to exit codes 0 and 1, so callers check the window like
            // a command. Only wall time is measured here, and none of the bounds is checked for
            // it.
            run.exitCode = server.OpenProject(file) ? 0 : 1;
            run.wallSeconds = timer.elapsed() / 1000.0;
            run.output = recorder.texts().join(QLatin1Char('\n'));
            // The callback runs only if the open succeeded, and before closeProject, while the
            // store still has the project open.
            if (run.exitCode == 0 && whileOpen)
                whileOpen(server);
            server.closeProject();
            std::printf("%-44s %-12s open %s  wall %.2f s  said: %s\n",
                        label.toUtf8().constData(), "window", run.exitCode == 0 ? "yes" : "no",
                        run.wallSeconds, run.output.simplified().left(120).toUtf8().constData());
            outcomes.append({file, QStringLiteral("window"), run});
        }
        // The digest is compared after closeProject, so anything written on close would show up
        // here as well.
        EXPECT_EQ(digest(file), before) << label.toStdString() << ": the file was changed";
        std::fflush(stdout);
        return outcomes;
    }

    static test::TempDir *sDir;
    static QString sBase;
};

test::TempDir *HostileFiles::sDir = nullptr;
QString HostileFiles::sBase;

} // namespace

TEST_F(HostileFiles, EveryCraftedFileIsRefusedWithinBoundsOnEveryPath)
{
    int n = 0;
    for (const Case &c : cases()) {
        const QString label = QString::fromUtf8(c.name);
        // Fixtures are named case1, case2 and so on in list order, each a fresh copy of the base.
        const QString file = fixture(QStringLiteral("case%1").arg(++n));
        // Every crafting statement must succeed, or the file would not be the case it is named
        // for.
        ASSERT_EQ(craft(file, c.sql), QString()) << c.name;
        const QString detail = QString::fromUtf8(c.detail);
        // Every outcome, the window's included, must be exit 1 and contain both kNotOurFile and
        // the case's detail.
        for (const Outcome &o : throughEveryPath(file, label)) {
            const std::string where = std::string(c.name) + " / " + o.what.toStdString() + "\n"
                                      + o.run.output.toStdString();
            // Refused, with the open's message and the reason on the line below.
            EXPECT_EQ(o.run.exitCode, 1) << where;
            EXPECT_TRUE(o.run.output.contains(db::kNotOurFile)) << where;
            EXPECT_TRUE(o.run.output.contains(detail)) << where;
        }
    }
}

// The two large files: one 200 MB value, and 100,000 nodes. Made once, each through every
// path within the same bounds.
TEST_F(HostileFiles, LargeFilesStayWithinBounds)
{
    // Two tables: one intact, one whose value is longer than the engine's limit.
    const QString blob = fixture(QStringLiteral("blob"));
    // The order matters: -1004 is added, then given a copy of -1003's content, and only then is
    // -1003's value replaced by 200,000,000 zero bytes, so -1004 stays readable.
    ASSERT_EQ(craft(blob, {QStringLiteral("INSERT INTO D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, "
                                          "PJID, ModelID, ishide) VALUES (-1004, -1002, 5, 2, '竣工报告', "
                                          "-1001, 0, 0)"),
                           QStringLiteral("INSERT INTO D_DataResources (ID, postfix, oletype, OLE) SELECT -1004, "
                                          "postfix, oletype, OLE FROM D_DataResources WHERE ID = -1003"),
                           QStringLiteral("UPDATE D_DataResources SET OLE = zeroblob(200000000) "
                                          "WHERE ID = -1003")}),
              QString());
    const QString tooLong = QStringLiteral("表格数据超出本程序的长度限制");
    bool storeTried = false;
    // This runs inside the window's open. Reading -1003 must fail with the too-long reason,
    // storing over it must be refused too, and -1004 must still load.
    const auto tryToStoreOverIt = [&](TNodeServer &server) {
        storeTried = true;
        QByteArray stored;
        QString why;
        EXPECT_FALSE(server.LoadNodeDocument(-1003, 5, &stored, &why));
        EXPECT_TRUE(why.startsWith(tooLong)) << why.toStdString();
        cell::TCell typed;
        typed.SetCellString(1, 1, 0, QStringLiteral("覆盖"));
        EXPECT_FALSE(server.SaveNodeDocument(-1003, 5, TStreamZip::CompressStream(typed.SaveToBuffer()), false));
        EXPECT_TRUE(server.LoadNodeDocument(-1004, 5, &stored, &why)) << why.toStdString();
    };
    for (const Outcome &o : throughEveryPath(blob, QStringLiteral("200 MB value"), true, tryToStoreOverIt)) {
        const std::string where = "200 MB value / " + o.what.toStdString() + "\n"
                                  + o.run.output.toStdString();
        // Too long to read: every reading path names that table, and only that one; the
        // tree still lists and the window still opens.
        if (o.what == QLatin1String("--check")) {
            // One problem only: -1003 is named with the reason, and the check's summary counts
            // one.
            EXPECT_EQ(o.run.exitCode, 1) << where;
            EXPECT_TRUE(o.run.output.contains(QStringLiteral("-1003\t开工报告\t") + tooLong)) << where;
            EXPECT_TRUE(o.run.output.contains(QStringLiteral("结论: 有 1 个问题"))) << where;
        } else if (o.what == QLatin1String("--export-pdf") || o.what == QLatin1String("--evaluate")) {
            EXPECT_EQ(o.run.exitCode, 1) << where;
            EXPECT_TRUE(o.run.output.contains(QStringLiteral("-1003\t开工报告\t") + tooLong)) << where;
            // -1004 must not appear with a table error, so only the oversized table is reported.
            EXPECT_FALSE(o.run.output.contains(QStringLiteral("-1004\t竣工报告\t表格"))) << where;
        } else {
            // This covers --list and the window, which read the tree but not the oversized value.
            EXPECT_EQ(o.run.exitCode, 0) << where;
        }
    }
    // This fails if the window's open did not succeed, since the callback then never ran.
    EXPECT_TRUE(storeTried);

    const QString many = fixture(QStringLiteral("many"));
    // It adds 100,000 folder rows with IDs 1 to 100000, all under -1002, each with SortNo equal to
    // its ID.
    ASSERT_EQ(craft(many, {QStringLiteral(
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < 100000) INSERT INTO D_TreeStandard (ID, UID, NodeType, "
                              "SortNo, NodeName, PJID, ModelID, ishide) SELECT i, -1002, 4, i, "
                              "'分部' || i, -1001, 0, 0 FROM n")}),
              QString());
    for (const Outcome &o : throughEveryPath(many, QStringLiteral("100,000 nodes"))) {
        const std::string where = "100,000 nodes / " + o.what.toStdString() + "\n"
                                  + o.run.output.left(2000).toStdString();
        // No exit code is required for --export-pdf on this file; the bounds checked inside
        // throughEveryPath still apply to it.
        if (o.what != QLatin1String("--export-pdf"))
            EXPECT_EQ(o.run.exitCode, 0) << where;
        if (o.what == QLatin1String("--list"))
            EXPECT_GE(o.run.output.count(QLatin1Char('\n')), 100000) << where;
    }
}

// A chain of folders 100,000 levels deep, a table at its end: every path gets through it within
// the same bounds, the window's open included; --check names the depth as a problem, and
// --evaluate reaches the table at the end.
TEST_F(HostileFiles, AChainAHundredThousandLevelsDeepIsWalkedOnEveryPath)
{
    const QString deep = fixture(QStringLiteral("deep"));
    // Row i gets ID -10000 - i and, from i = 2 on, its parent is the previous row (-10000 - i +
    // 1). Row 100000 has ID -110000 and type 5, and it gets a copy of -1003's content.
    ASSERT_EQ(craft(deep,
                    {QStringLiteral(
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                         "100000) INSERT INTO D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, "
                         "PJID, ModelID, ishide) SELECT -10000 - i, CASE WHEN i = 1 THEN -1002 ELSE "
                         "-10000 - i + 1 END, CASE WHEN i = 100000 THEN 5 ELSE 4 END, 1, '层' || i, "
                         "-1001, 0, 0 FROM n"),
                     QStringLiteral("INSERT INTO D_DataResources (ID, postfix, oletype, OLE) SELECT "
                                    "-110000, postfix, oletype, OLE FROM D_DataResources WHERE ID = -1003")}),
              QString());
    for (const Outcome &o : throughEveryPath(deep, QStringLiteral("100,000 levels"))) {
        const std::string where = "100,000 levels / " + o.what.toStdString() + "\n"
                                  + o.run.output.left(2000).toStdString();
        if (o.what == QLatin1String("--check")) {
            EXPECT_EQ(o.run.exitCode, 1) << where;
            // The depth is 100002: -1001 and -1002 above the chain, plus its 100,000 levels.
            EXPECT_TRUE(o.run.output.contains(QStringLiteral("-110000\t层100000\t目录层次过深: 100002 层")))
                << where;
        } else {
            EXPECT_EQ(o.run.exitCode, 0) << where;
        }
        if (o.what == QLatin1String("--list"))
            EXPECT_EQ(o.run.output.count(QLatin1Char('\n')), 100003) << where;
    }
    const QString scratch = sDir->file(QStringLiteral("scratch"));
    // --evaluate is run on its own here, in the same scratch folder. Its CPU and memory bounds are
    // rechecked below, but not its wall time.
    const ChildRun run = runProgram({QStringLiteral("--evaluate"), deep}, scratch);
    std::printf("%-44s %-12s exit %d  wall %.2f s  cpu %.2f s  peak %.0f MB\n", "100,000 levels",
                "--evaluate", run.exitCode, run.wallSeconds, run.cpuSeconds, run.peakMB);
    EXPECT_EQ(run.signal, 0) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_LE(run.cpuSeconds, 2.0);
    EXPECT_LE(run.peakMB, 300.0);
}
