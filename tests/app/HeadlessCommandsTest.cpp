// The read-only command-line forms (--check, --list, --export-pdf) run as the real program in a
// child process, on files made here and on copies of the installed ones: exit codes, messages,
// memory, and that the file given is never touched.
#include "cell/TCell.h"
#include "platform/OrderedWorkPool.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectSchema.h"
#include "store/TStreamZip.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace lumora;

namespace {

struct ProgramRun {
    int exitCode = -1; // -1 when it did not exit normally (a signal)
    QString out;
    QString err;
    long maxRssKb = 0; // the child's peak resident memory
};

// Runs the program with `args`, stdout and stderr into files, and waits for it. `tmpDir` (when
// given) is the child's TMPDIR.
ProgramRun runProgram(const QStringList &args, const QString &tmpDir = QString())
{
    static int serial = 0;
    const QString base = QDir::temp().filePath(QStringLiteral("lumora-headless-%1-%2")
                                                   .arg(getpid())
                                                   .arg(++serial));
    const QByteArray outPath = (base + QStringLiteral(".out")).toLocal8Bit();
    const QByteArray errPath = (base + QStringLiteral(".err")).toLocal8Bit();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    // LUMORA_TEST_PROGRAM runs the same cases against another build of the program.
    QList<QByteArray> argBytes{qEnvironmentVariableIsSet("LUMORA_TEST_PROGRAM")
                                   ? qgetenv("LUMORA_TEST_PROGRAM")
                                   : QByteArrayLiteral(LUMORA_PROGRAM)};
    for (const QString &a : args)
        argBytes << a.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    QList<QByteArray> envBytes;
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (!entry.startsWith("TMPDIR=") && !entry.startsWith("QT_QPA_PLATFORM="))
            envBytes << entry;
    }
    envBytes << QByteArrayLiteral("QT_QPA_PLATFORM=offscreen");
    if (!tmpDir.isEmpty())
        envBytes << "TMPDIR=" + tmpDir.toLocal8Bit();
    std::vector<char *> envp;
    for (QByteArray &e : envBytes)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    ProgramRun run;
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return run;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.maxRssKb = usage.ru_maxrss;
    run.out = QString::fromUtf8(test::readAll(QString::fromLocal8Bit(outPath)));
    run.err = QString::fromUtf8(test::readAll(QString::fromLocal8Bit(errPath)));
    QFile::remove(QString::fromLocal8Bit(outPath));
    QFile::remove(QString::fromLocal8Bit(errPath));
    return run;
}

QByteArray storedTable(const QString &text)
{
    cell::TCell t;
    t.SetCellString(1, 1, 0, text);
    return TStreamZip::CompressStream(t.SaveToBuffer());
}

// A project: 工程1 (-1001) › 资料 (-1002) › the tables given (IDs from -1003 down), each with
// its stored stream; an empty stream stands for a table without a document row.
QString makeProject(const test::TempDir &dir, const QString &name,
                    const QList<QPair<QString, QByteArray>> &tables)
{
    const QString path = dir.file(name);
    db::Connection c;
    EXPECT_TRUE(c.open(path, db::kDatabasePassword, db::Connection::OpenMode::Create));
    EXPECT_TRUE(store::ProjectSchema::create(c, store::ProjectSchema::Kind::Project));
    auto node = [&](int id, int uid, int type, int sort, const QString &nodeName) {
        EXPECT_TRUE(c.exec(QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, PJID, "
                                          "ModelID, ishide) values (:id, :uid, :t, :s, :n, -1001, 0, 0)"),
                           {{"id", id}, {"uid", uid}, {"t", type}, {"s", sort}, {"n", nodeName}}))
            << c.lastError().toStdString();
    };
    node(-1001, -1, 150, 1, QStringLiteral("工程1"));
    node(-1002, -1001, 4, 1, QStringLiteral("资料"));
    int id = -1003;
    for (const auto &table : tables) {
        node(id, -1002, 5, -id, table.first);
        if (!table.second.isEmpty()) {
            EXPECT_TRUE(c.exec(QStringLiteral("insert into D_DataResources (ID, postfix, oletype, OLE) "
                                              "values (:id, '.CLL', 6, :ole)"),
                               {{"id", id}, {"ole", table.second}}));
        }
        --id;
    }
    return path;
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct FileState {
    QByteArray bytes;
    QDateTime modified;
    QStringList folder;
    bool operator==(const FileState &o) const
    {
        return bytes == o.bytes && modified == o.modified && folder == o.folder;
    }
};

FileState stateOf(const QString &path)
{
    const QFileInfo info(path);
    return {test::readAll(path), info.lastModified(),
            QDir(info.absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)};
}

} // namespace

TEST(HeadlessCommands, ExportNamesEveryTableLeftOutAndFails)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    test::TempDir dir;
    const QString project = makeProject(
        dir, QStringLiteral("工程.PST"),
        {{QStringLiteral("开工报告"), storedTable(QStringLiteral("开工报告内容"))},
         {QStringLiteral("损坏的表"), QByteArray("XUZ\x16", 4) + QByteArray(200, 'x')},
         {QStringLiteral("没有文档的表"), QByteArray()},
         {QStringLiteral("不是表格"), QByteArrayLiteral("not a table at all")},
         {QStringLiteral("隐蔽验收"), storedTable(QStringLiteral("隐蔽验收内容"))}});
    const QString pdf = dir.file(QStringLiteral("全部.pdf"));
    const ProgramRun run = runProgram({QStringLiteral("--export-pdf"), project, pdf});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    for (const char *left : {"-1004\t损坏的表", "-1005\t没有文档的表", "-1006\t不是表格"})
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(left))) << left << "\n" << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("有 3 个表格未输出"))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("开工报告")));
    // The PDF still holds every table that did read.
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("开工报告内容")) && text.contains(QStringLiteral("隐蔽验收内容")))
        << text.toStdString();

    // A project whose tables all read exports with exit code 0 and says nothing.
    const QString sound = makeProject(dir, QStringLiteral("完好.PST"),
                                      {{QStringLiteral("开工报告"), storedTable(QStringLiteral("开工报告内容"))}});
    const ProgramRun ok = runProgram({QStringLiteral("--export-pdf"), sound, dir.file(QStringLiteral("完好.pdf"))});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_FALSE(ok.err.contains(QStringLiteral("未输出"))) << ok.err.toStdString();
}

// Crafted streams that inflate far beyond any table: refused by name through every command,
// with the child's memory far below what inflating them would take.
TEST(HeadlessCommands, InflateBombsAreRefusedByNameWithBoundedMemory)
{
    constexpr quint32 k512MiB = 512u * 1024 * 1024;
    struct Case {
        const char *name;
        quint32 stated;
        qint64 real;
    };
    const Case cases[] = {
        {"如实声明的炸弹", k512MiB, k512MiB},                                  // 0.5 MB inflating to 512 MiB
        {"少报长度的炸弹", 4096, 128LL << 20},                                  // states 4 KB, gives 128 MiB
        {"刚超上限的表", TStreamZip::kMaxDocumentSize + 1, TStreamZip::kMaxDocumentSize + 1},
    };
    test::TempDir dir;
    QList<QPair<QString, QByteArray>> tables{{QStringLiteral("开工报告"), storedTable(QStringLiteral("开工报告内容"))}};
    for (const Case &c : cases)
        tables.append({QString::fromUtf8(c.name), test::inflateBomb(c.stated, c.real)});
    EXPECT_LT(tables.at(1).second.size(), 1024 * 1024);
    const QString project = makeProject(dir, QStringLiteral("炸弹.PST"), tables);

    const ProgramRun check = runProgram({QStringLiteral("--check"), project});
    EXPECT_EQ(check.exitCode, 1) << check.out.toStdString();
    const ProgramRun pdf = runProgram({QStringLiteral("--export-pdf"), project, dir.file(QStringLiteral("炸弹.pdf"))});
    EXPECT_EQ(pdf.exitCode, 1) << pdf.err.toStdString();
    int id = -1004;
    for (const Case &c : cases) {
        const QString named = QStringLiteral("%1\t%2\t").arg(id--).arg(QString::fromUtf8(c.name));
        EXPECT_TRUE(check.out.contains(named)) << c.name << "\n" << check.out.toStdString();
        EXPECT_TRUE(pdf.err.contains(named)) << c.name << "\n" << pdf.err.toStdString();
    }
    EXPECT_TRUE(check.out.contains(QStringLiteral("超过一个文档的上限 64 MB"))) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("多于记录的长度 4096 字节"))) << check.out.toStdString();
    EXPECT_TRUE(pdfText(dir.file(QStringLiteral("炸弹.pdf"))).contains(QStringLiteral("开工报告内容")));
    // The limit's worth of memory and the program itself, never the 512 MiB a bomb asks for.
    EXPECT_LT(check.maxRssKb, 250 * 1024);
    EXPECT_LT(pdf.maxRssKb, 250 * 1024);
}

// Projects of many tables, each holding a large picture: the export holds a bounded number of
// tables at a time (twice the worker threads), so its memory does not grow with the number of
// tables: twice the tables take no more memory than one table more would.
TEST(HeadlessCommands, ExportHoldsABoundedNumberOfTablesAtATime)
{
    cell::TCell big;
    big.SetCellString(1, 1, 0, QStringLiteral("大图片的表"));
    ASSERT_GE(big.AddImageData(QByteArray(40 << 20, '\0')), 0);
    const QByteArray stored = TStreamZip::CompressStream(big.SaveToBuffer());
    ASSERT_LT(stored.size(), 1 << 20);
    test::TempDir dir;
    qint64 peakKb[2] = {};
    for (int run = 0; run < 2; ++run) {
        const int count = run == 0 ? 12 : 24;
        QList<QPair<QString, QByteArray>> tables;
        for (int i = 0; i < count; ++i)
            tables.append({QStringLiteral("表%1").arg(i), stored});
        const QString project = makeProject(dir, QStringLiteral("许多大表%1.PST").arg(count), tables);
        const QString pdf = dir.file(QStringLiteral("许多大表%1.pdf").arg(count));
        const ProgramRun done = runProgram({QStringLiteral("--export-pdf"), project, pdf});
        EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
        EXPECT_TRUE(QFileInfo(pdf).size() > 0);
        peakKb[run] = done.maxRssKb;
    }
    // Twelve tables of 40 MiB held together would take 480 MiB, twenty-four 960 MiB.
    EXPECT_LT(peakKb[1], peakKb[0] + 40 * 1024) << peakKb[0] << " KiB, then " << peakKb[1] << " KiB";
    EXPECT_LT(peakKb[0], (120 + 2 * workerThreadCount() * 45) * 1024);
}

// Every read-only command on a project and on a template library: the file's bytes, time and
// folder stay exactly as they were, and no scratch copy is made (the child's TMPDIR is a file,
// so no scratch folder can be made in it).
TEST(HeadlessCommands, ReadOnlyCommandsReadTheFileWhereItLies)
{
    test::TempDir dir;
    // Names that mean something in a URI must reach the file as they are.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("工程 文件夹%41?#&=")));
    const QString project = dir.file(QStringLiteral("工程 文件夹%41?#&=/示例 工程%2F?mode=rw#.PST"));
    const QString library = dir.file(QStringLiteral("工程 文件夹%41?#&=/core1.mdb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/User/示例工程.PST"), project));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/Template/GB50300-2013/core1.mdb"), library));
    // A time in the past, so that any write would show.
    for (const QString &path : {project, library}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    }
    const QString noTemp = dir.write(QStringLiteral("不是文件夹"), "a file, not a folder");
    const QString out = QDir::temp().filePath(QStringLiteral("lumora-headless-%1.pdf").arg(getpid()));
    struct Command {
        QStringList args;
        int exitCode;
    };
    const QList<Command> commands{
        {{QStringLiteral("--check"), project}, 0},
        {{QStringLiteral("--list"), project}, 0},
        {{QStringLiteral("--export-pdf"), project, out}, 0},
        {{QStringLiteral("--list"), library}, 0},
        {{QStringLiteral("--export-pdf"), library, out, QStringLiteral("--node"), QStringLiteral("2")}, 0},
    };
    for (const Command &command : commands) {
        const QString file = command.args.at(1);
        const FileState before = stateOf(file);
        const ProgramRun run = runProgram(command.args, noTemp);
        EXPECT_EQ(run.exitCode, command.exitCode)
            << command.args.join(QLatin1Char(' ')).toStdString() << "\n" << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(stateOf(file) == before) << command.args.join(QLatin1Char(' ')).toStdString();
        if (command.args.first() == QStringLiteral("--list"))
            EXPECT_GT(run.out.count(QLatin1Char('\n')), 5) << run.out.toStdString();
    }
    QFile::remove(out);
}

// A project file whose size does not match its pages: garbage after the last page, a whole
// page too many, a page cut off. --check reports it; the file stays as it was.
TEST(HeadlessCommands, CheckReportsAFileWhoseSizeDoesNotMatchItsPages)
{
    test::TempDir dir;
    const QByteArray sample = test::readAll(QStringLiteral(LUMORA_STAGE_DIR "/User/示例工程.PST"));
    ASSERT_EQ(sample.size() % 4096, 0);
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *expected;
    };
    const Case cases[] = {
        {"尾部有垃圾.PST", sample + QByteArray(3000, '\x5a'), "文件尾部多出 3000 字节"},
        {"多出两页.PST", sample + QByteArray(8192, '\x3c'), "文件尾部多出 8192 字节"},
        {"截断.PST", sample.left(sample.size() - 4096), nullptr},
    };
    for (const Case &c : cases) {
        const QString path = dir.write(QString::fromUtf8(c.name), c.bytes);
        const ProgramRun run = runProgram({QStringLiteral("--check"), path});
        EXPECT_EQ(run.exitCode, 1) << c.name << "\n" << run.out.toStdString();
        EXPECT_FALSE(run.out.contains(QStringLiteral("结论: 完好"))) << c.name;
        if (c.expected)
            EXPECT_TRUE(run.out.contains(QStringLiteral("文件大小与数据库的页数不符"))
                        && run.out.contains(QString::fromUtf8(c.expected)))
                << c.name << "\n" << run.out.toStdString();
        EXPECT_EQ(test::readAll(path), c.bytes) << c.name;
    }
    const ProgramRun sound = runProgram({QStringLiteral("--check"), dir.write(QStringLiteral("完好.PST"), sample)});
    EXPECT_EQ(sound.exitCode, 0) << sound.out.toStdString();
}

// A file larger than the program reads is refused by every command before anything is read.
TEST(HeadlessCommands, AFileAboveTheSizeLimitIsRefusedUnread)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("巨大.PST"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/User/示例工程.PST"), path));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(2LL * 1024 * 1024 * 1024 + 4096)); // sparse: takes no room
    }
    const qint64 size = QFileInfo(path).size();
    for (const QStringList &args : {QStringList{QStringLiteral("--check"), path},
                                    QStringList{QStringLiteral("--list"), path},
                                    QStringList{QStringLiteral("--export-pdf"), path, dir.file(QStringLiteral("x.pdf"))}}) {
        const ProgramRun run = runProgram(args);
        EXPECT_EQ(run.exitCode, 1) << args.first().toStdString();
        EXPECT_TRUE((run.out + run.err).contains(QStringLiteral("超过本程序能打开的上限 2 GB")))
            << args.first().toStdString() << "\n" << run.out.toStdString() << run.err.toStdString();
        EXPECT_LT(run.maxRssKb, 200 * 1024);
    }
    EXPECT_EQ(QFileInfo(path).size(), size);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("x.pdf"))));
}

// A project of an older schema (here: an empty tree, which the upgrade gives its root) is
// upgraded on a private copy; the file stays as it was.
TEST(HeadlessCommands, AnOlderProjectIsUpgradedOnACopy)
{
    test::TempDir dir;
    const QString project = makeProject(dir, QStringLiteral("旧.PST"), {});
    {
        db::Connection c;
        ASSERT_TRUE(c.open(project, db::kDatabasePassword));
        ASSERT_TRUE(c.exec(QStringLiteral("delete from D_TreeStandard")));
    }
    const FileState before = stateOf(project);
    const ProgramRun list = runProgram({QStringLiteral("--list"), project});
    EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
    EXPECT_EQ(list.out, QStringLiteral("-1001\t-1\t150\t1\t工程1\n"));
    const ProgramRun check = runProgram({QStringLiteral("--check"), project});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    EXPECT_TRUE(stateOf(project) == before);
    // The copy needs a scratch folder; without one the command says so.
    const ProgramRun noTemp =
        runProgram({QStringLiteral("--list"), project}, dir.write(QStringLiteral("不是文件夹"), "a file"));
    EXPECT_EQ(noTemp.exitCode, 1);
    EXPECT_TRUE(noTemp.err.contains(QStringLiteral("生成临时文件时发生错误"))) << noTemp.err.toStdString();
}

// The hand-over package from the command line: written from the file where it lies, each
// document that did not go in named, the exit code saying whether the package is complete.
TEST(HeadlessCommands, ExportVolumesWritesThePackage)
{
    test::TempDir dir;
    const QString sample = dir.file(QStringLiteral("示例工程.PST"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/User/示例工程.PST"), sample));
    const FileState before = stateOf(sample);
    // The package goes elsewhere: the project's folder must stay as it was.
    const QString out = test::TempDir().path() + QStringLiteral("-组卷");
    const ProgramRun run = runProgram({QStringLiteral("--export-volumes"), sample, out, QStringLiteral("--party"),
                                       QStringLiteral("施工单位")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("组卷包已写入"))) << run.out.toStdString();
    EXPECT_TRUE(stateOf(sample) == before);
    for (const QString &name : {QStringLiteral("index.html"), QStringLiteral("查看说明.txt"), QStringLiteral("示例工程.PST")})
        EXPECT_TRUE(QFileInfo(QDir(out).filePath(name)).isFile()) << name.toStdString();
    EXPECT_FALSE(QDir(out).entryList({QStringLiteral("01 *-卷内目录.pdf")}, QDir::Files).isEmpty());
    QDir(out).removeRecursively();

    // A damaged table: named, the rest goes in, exit 1.
    const QString project = makeProject(dir, QStringLiteral("坏.PST"),
                                        {{QStringLiteral("好表"), storedTable(QStringLiteral("好表内容"))},
                                         {QStringLiteral("坏表"), QByteArray("XLZ\x01 no table at all", 20)}});
    const QString out2 = dir.file(QStringLiteral("组卷2"));
    const ProgramRun damaged = runProgram({QStringLiteral("--export-volumes"), project, out2});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_TRUE(damaged.err.contains(QStringLiteral("坏表: "))) << damaged.err.toStdString();
    EXPECT_TRUE(QFileInfo(QDir(out2).filePath(QStringLiteral("01 资料.pdf"))).isFile());

    // An existing folder that is no package, or holds the project, is not replaced.
    const QString other = dir.file(QStringLiteral("别的"));
    const QString kept = QDir(other).filePath(QStringLiteral("自己的.txt"));
    ASSERT_TRUE(QDir().mkpath(other));
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    const ProgramRun refused = runProgram({QStringLiteral("--export-volumes"), sample, other});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("没有替换"))) << refused.err.toStdString();
    EXPECT_EQ(test::readAll(kept), QByteArray("mine"));
    EXPECT_EQ(runProgram({QStringLiteral("--export-volumes"), sample, dir.path()}).exitCode, 1);
    EXPECT_TRUE(QFileInfo(sample).isFile());

    // Calls that are no package.
    EXPECT_EQ(runProgram({QStringLiteral("--export-volumes"), sample, out, QStringLiteral("--party"), QStringLiteral("路人")}).exitCode, 1);
    EXPECT_EQ(runProgram({QStringLiteral("--export-volumes"), sample}).exitCode, 2);
    EXPECT_EQ(runProgram({QStringLiteral("--list"), sample, QStringLiteral("--party"), QStringLiteral("全部")}).exitCode,
              2);
}
