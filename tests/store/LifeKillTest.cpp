// The whole life of a project killed at many moments: a child process opens a copy of the
// sample project, stores tables, creates, moves, renames and deletes nodes, saves and backs up,
// and is killed with SIGKILL. After each kill the project is opened twice (on two copies of its
// folder), the recovery question answered "yes" once and "no" once. Each open must succeed, the
// project must check sound, and its content must be the latest committed state ("yes") or the
// last saved one ("no"), never anything else.
#include "cell/TCell.h"
#include "platform/MessageRecorder.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "base/TDirServer.h"
#include "store/ProjectCheck.h"
#include "store/TNodeServer.h"
#include "store/TStreamZip.h"
#include "store/WorkingCopyState.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <csignal>
#include <cstdio>

using namespace lumora;

namespace {

const QString kQuestion = QStringLiteral("上次没有正常关闭工程,工作副本中有未保存的修改。是否恢复未保存的修改?");

bool loadsAsTable(int, int, const QByteArray &document, QString *error)
{
    cell::TCell table;
    if (table.ReadFromBuffer(document) > 0)
        return true;
    *error = table.LastError();
    return false;
}

// Copies the files of a project folder and its backups into a new folder.
void copyFolderFiles(const QString &from, const QString &to)
{
    for (const QString &sub : {QString(), QStringLiteral("/备份")}) {
        QDir().mkpath(to + sub);
        const QStringList names = QDir(from + sub).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : names)
            QFile::copy(from + sub + QLatin1Char('/') + name, to + sub + QLatin1Char('/') + name);
    }
}

// One open of a copy of the project folder, answering the recovery question with `answer`.
struct Opened {
    bool opened = false;
    bool asked = false;
    QStringList otherMessages;
    QStringList problems;
    QString digest;
    QString keptFile;
    std::unique_ptr<TDirServer> dirs;
    std::unique_ptr<TNodeServer> server;
};

std::unique_ptr<Opened> openCopy(const QString &folder, const QString &projectName, MsgButton answer)
{
    auto result = std::make_unique<Opened>();
    MessageRecorder rec;
    ScopedMessageService scope(&rec);
    rec.answer(answer);
    QDir().mkpath(folder + QStringLiteral("/root/support"));
    result->dirs = std::make_unique<TDirServer>(folder + QStringLiteral("/root/support"));
    result->server = std::make_unique<TNodeServer>(*result->dirs, nullptr);
    result->server->setDocumentValidator(loadsAsTable);
    result->opened = result->server->OpenProject(folder + QLatin1Char('/') + projectName);
    for (const MsgRequest &m : rec.messages()) {
        if (m.text == kQuestion)
            result->asked = true;
        else
            result->otherMessages << m.text;
    }
    if (!result->opened)
        return result;
    result->problems = checkProjectConnection(result->server->PJFileConn, loadsAsTable);
    result->digest = QString::fromLatin1(WorkingCopyState::contentDigest(result->server->PJFileConn).toHex());
    const QStringList kept = QDir(folder).entryList({QStringLiteral("*.恢复-*.PST")}, QDir::Files);
    if (!kept.isEmpty())
        result->keptFile = folder + QLatin1Char('/') + kept.first();
    return result;
}

QString nodeName(TNodeServer &server, int id)
{
    db::Statement q = server.PJFileConn.prepare(QStringLiteral("select NodeName from D_TreeStandard where ID = :id"));
    q.bind(QStringLiteral("id"), id);
    return q.next() ? q.text(0) : QString();
}

int countNamed(TNodeServer &server, const QString &name, int parent = 0)
{
    return int(server.PJFileConn.queryInt(
        parent ? QStringLiteral("select count(*) from D_TreeStandard where NodeName = :n and UID = :p")
               : QStringLiteral("select count(*) from D_TreeStandard where NodeName = :n"),
        parent ? db::Bindings{{"n", name}, {"p", parent}} : db::Bindings{{"n", name}}));
}

// Whether the step the child was killed in (its "begin" line, split) is in the project.
bool stepIsIn(TNodeServer &server, const QStringList &step)
{
    const QString kind = step.value(2);
    if (kind == QStringLiteral("store")) {
        QByteArray stored;
        QByteArray document;
        cell::TCell table;
        return server.LoadOLEFromDataResources(step.value(3).toInt(), &stored)
               && TStreamZip::storedDocument(stored, &document) && table.ReadFromBuffer(document) > 0
               && table.GetCellString(1, 1, 0) == step.value(4);
    }
    if (kind == QStringLiteral("create"))
        return countNamed(server, step.value(3)) == 1;
    if (kind == QStringLiteral("move"))
        return nodeName(server, step.value(3).toInt()).isEmpty()
               && countNamed(server, step.value(5), step.value(4).toInt()) == 1;
    if (kind == QStringLiteral("rename"))
        return nodeName(server, step.value(3).toInt()) == step.value(4);
    if (kind == QStringLiteral("delete"))
        return nodeName(server, step.value(3).toInt()).isEmpty();
    return false;
}

} // namespace

TEST(LifeKill, EveryMomentOfTheLifeKeepsTheSavedOrTheLatestState)
{
    const QString sample = QStringLiteral(LUMORA_STAGE_DIR) + QStringLiteral("/User/示例工程.PST");
    ASSERT_TRUE(QFileInfo::exists(sample));
    // A killed process loses nothing the kernel holds, so what is tested here does not depend
    // on the disk: the folders live in memory when the system has a memory file system, which
    // spares the many waits for the disk that every commit and backup makes.
    const QString shm = QStringLiteral("/dev/shm");
    QTemporaryDir memoryDir(shm + QStringLiteral("/lumora-life-XXXXXX"));
    test::TempDir diskDir;
    const QString base = QFileInfo(shm).isDir() && memoryDir.isValid() ? memoryDir.path() : diskDir.path();
    const auto tmpFile = [&base](const QString &name) { return base + QLatin1Char('/') + name; };
    const QString name = QStringLiteral("示例工程.PST");
    const QString folder = tmpFile(QStringLiteral("life"));
    QDir().mkpath(folder);
    const QString pst = folder + QLatin1Char('/') + name;
    ASSERT_TRUE(QFile::copy(sample, pst));
    QFile::setPermissions(pst, QFile::ReadOwner | QFile::WriteOwner);

    // The state before the first run: the sample as the program opens it.
    QString latest;
    QString saved;
    {
        copyFolderFiles(folder, tmpFile(QStringLiteral("first")));
        const auto opened = openCopy(tmpFile(QStringLiteral("first")), name, MsgButton::No);
        ASSERT_TRUE(opened->opened);
        latest = saved = opened->digest;
    }

    // Each round aims at one part of the life; the kill falls at a random moment of it, spread
    // over its length as measured in earlier rounds.
    const QStringList phases{QStringLiteral("open"),   QStringLiteral("store"), QStringLiteral("create"),
                             QStringLiteral("move"),   QStringLiteral("rename"), QStringLiteral("delete"),
                             QStringLiteral("save"),   QStringLiteral("backup")};
    // How long each part took so far (µs): a running mean, from a first guess.
    QMap<QString, qint64> typical;
    for (const QString &phase : phases)
        typical[phase] = phase == QStringLiteral("open") ? 200000 : phase == QStringLiteral("save") ? 300000 : 10000;
    const auto measured = [&typical](const QString &phase, qint64 micros) {
        typical[phase] = (typical[phase] * 3 + micros) / 4;
    };
    QMap<QString, int> killedIn;
    int rounds = 0;
    int asked = 0;
    int pendingSeen = 0;
    int killedWhileRunning = 0;
    QRandomGenerator rng(20261213);
    QElapsedTimer clock;
    clock.start();
    qint64 livingMs = 0;
    constexpr int kRounds = 64;

    const auto runRound = [&](int round, const QString &target, double spread) {
        QProcess child;
        child.setStandardErrorFile(tmpFile(QStringLiteral("child-stderr.txt")), QIODevice::Append);
        child.start(QStringLiteral(LUMORA_LIFE_CHILD), {pst, QString::number(round)});
        ASSERT_TRUE(child.waitForStarted());

        QStringList lines;
        QMap<int, qint64> begun; // step → when its begin line came (µs)
        QElapsedTimer since;
        since.start();
        qint64 startedAt = -1;
        bool aimed = false;
        const auto readLines = [&] {
            while (child.canReadLine()) {
                const QString line = QString::fromUtf8(child.readLine()).trimmed();
                const qint64 now = since.nsecsElapsed() / 1000;
                const QStringList parts = line.split(QLatin1Char(' '));
                if (parts.value(0) == QStringLiteral("start"))
                    startedAt = now;
                else if (parts.value(0) == QStringLiteral("opened") && startedAt >= 0)
                    measured(QStringLiteral("open"), now - startedAt);
                else if (parts.value(0) == QStringLiteral("begin"))
                    begun[parts.value(1).toInt()] = now;
                else if (parts.value(0) == QStringLiteral("done") && !lines.isEmpty()) {
                    const QStringList last = lines.last().split(QLatin1Char(' '));
                    if (last.value(0) == QStringLiteral("begin") && begun.contains(parts.value(1).toInt()))
                        measured(last.value(2), now - begun[parts.value(1).toInt()]);
                }
                if ((target == QStringLiteral("open") && parts.value(0) == QStringLiteral("start"))
                    || (parts.value(0) == QStringLiteral("begin") && parts.value(2) == target))
                    aimed = true;
                lines << line;
            }
        };
        while (!aimed && child.state() == QProcess::Running && since.elapsed() < 20000) {
            child.waitForReadyRead(2);
            readLines();
        }
        ASSERT_TRUE(aimed) << "round " << round << ": the child never reached " << target.toStdString()
                           << "; its lines: " << lines.join(QLatin1Char('|')).toStdString();
        const qint64 delay = qint64(rng.bounded(double(typical[target]) * spread));
        QThread::usleep(quint64(delay));
        if (child.state() == QProcess::Running)
            ++killedWhileRunning;
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        readLines();
        ++rounds;
        livingMs += since.elapsed();

        // What the child had reached: its latest committed content, the last saved one, and the
        // step it was in the middle of.
        QString expectedSaved = saved;
        QString savingAlso;
        QStringList pending;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QStringList parts = lines.at(i).split(QLatin1Char(' '));
            if (parts.value(0) == QStringLiteral("opened") || parts.value(0) == QStringLiteral("done"))
                latest = parts.value(parts.value(0) == QStringLiteral("opened") ? 1 : 2);
            if (parts.value(0) == QStringLiteral("done") && i > 0
                && lines.at(i - 1).split(QLatin1Char(' ')).value(2) == QStringLiteral("save"))
                expectedSaved = latest;
        }
        const QStringList last = lines.isEmpty() ? QStringList() : lines.last().split(QLatin1Char(' '));
        QString phase = QStringLiteral("open");
        if (last.value(0) == QStringLiteral("begin")) {
            phase = last.value(2);
            if (phase == QStringLiteral("save"))
                savingAlso = latest;
            else if (phase != QStringLiteral("backup"))
                pending = last;
        } else if (last.value(0) == QStringLiteral("done")) {
            phase = QStringLiteral("between steps");
        }
        ++killedIn[phase];

        const QString context = QStringLiteral("round %1 (killed in %2): %3")
                                    .arg(round)
                                    .arg(phase, lines.mid(qMax(0, int(lines.size()) - 3)).join(QLatin1Char('|')));
        // "Yes": the latest committed state (with the step being written, when it was committed).
        const QString yesFolder = tmpFile(QStringLiteral("yes%1").arg(round));
        copyFolderFiles(folder, yesFolder);
        const auto yes = openCopy(yesFolder, name, MsgButton::Yes);
        ASSERT_TRUE(yes->opened) << context.toStdString();
        EXPECT_TRUE(yes->otherMessages.isEmpty()) << context.toStdString() << yes->otherMessages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(yes->problems.isEmpty()) << context.toStdString() << yes->problems.join(QLatin1Char('|')).toStdString();
        if (yes->asked)
            ++asked;
        if (yes->digest != latest) {
            ASSERT_FALSE(pending.isEmpty()) << context.toStdString() << ": neither the latest state nor a step after it";
            ASSERT_TRUE(stepIsIn(*yes->server, pending)) << context.toStdString() << ": not the step being written";
            ++pendingSeen;
            latest = yes->digest;
        }
        EXPECT_TRUE(yes->keptFile.isEmpty()) << context.toStdString();

        // "No": the last saved state; what was not taken up is kept whole beside the project.
        const QString noFolder = tmpFile(QStringLiteral("no%1").arg(round));
        copyFolderFiles(folder, noFolder);
        const auto no = openCopy(noFolder, name, MsgButton::No);
        ASSERT_TRUE(no->opened) << context.toStdString();
        EXPECT_EQ(no->asked, yes->asked) << context.toStdString();
        EXPECT_TRUE(no->problems.isEmpty()) << context.toStdString();
        EXPECT_TRUE(no->digest == expectedSaved || (!savingAlso.isEmpty() && no->digest == savingAlso))
            << context.toStdString() << ": not the last saved state";
        saved = no->digest;
        if (no->asked) {
            ASSERT_FALSE(no->keptFile.isEmpty()) << context.toStdString();
            db::Connection kept;
            ASSERT_TRUE(kept.open(no->keptFile, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly));
            EXPECT_EQ(QString::fromLatin1(WorkingCopyState::contentDigest(kept).toHex()), yes->digest) << context.toStdString();
        } else {
            EXPECT_EQ(yes->digest, no->digest) << context.toStdString();
        }
        // The project file itself checks sound as the command line checks it (every round
        // checks its content through the same routine above; the file as such now and then).
        if (round % 8 == 7) {
            QString report;
            QTextStream out(&report);
            EXPECT_TRUE(checkProjectFile(noFolder + QLatin1Char('/') + name, out, loadsAsTable))
                << context.toStdString() << report.toStdString();
        }
        yes->server.reset();
        no->server.reset();
        QDir(yesFolder).removeRecursively();
        QDir(noFolder).removeRecursively();
    };
    for (int round = 0; round < kRounds && !HasFatalFailure(); ++round)
        runRound(round, phases.at(round % phases.size()), 1.2);
    // A busy machine can make every kill aimed at a short part land just after it: such a part
    // gets a few more kills, aimed at its first half.
    int extra = kRounds;
    for (const QString &phase : phases) {
        for (int i = 0; i < 6 && killedIn.value(phase) == 0 && !HasFatalFailure(); ++i)
            runRound(extra++, phase, 0.5);
    }
    // The child always took its own working copy up again: nothing was ever put aside.
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.恢复-*")}, QDir::Files).isEmpty());

    QString figures = QStringLiteral("life kill test: %1 kills (%2 while running) in %3 s; recovery question asked %4 "
                                     "times; step being written found committed %5 times; children lived %6 s; kills by phase:")
                          .arg(rounds)
                          .arg(killedWhileRunning)
                          .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1)
                          .arg(asked)
                          .arg(pendingSeen)
                          .arg(double(livingMs) / 1000.0, 0, 'f', 1);
    for (auto it = killedIn.cbegin(); it != killedIn.cend(); ++it)
        figures += QStringLiteral(" %1 %2,").arg(it.key()).arg(it.value());
    std::printf("%s\n", figures.toUtf8().constData());
    EXPECT_GE(rounds, 60);
    EXPECT_GE(killedWhileRunning, 60);
    for (const QString &phase : phases)
        EXPECT_GT(killedIn.value(phase), 0) << phase.toStdString();
    EXPECT_GT(asked, 0);
}
