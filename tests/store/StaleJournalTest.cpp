// A program killed in the middle of a transaction leaves a hot journal beside the working copy.
// Played back into a fresh copy of the project file it damages that copy; the open must never
// let that happen, and must give the journal to the copy it belongs to.
#include "cell/TCell.h"
#include "platform/MessageRecorder.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "base/TDirServer.h"
#include "store/ProjectCheck.h"
#include "store/TFileServer.h"
#include "store/WorkingCopyState.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

using namespace lumora;

namespace {

const QString kName = QStringLiteral("示例工程");

bool loadsAsTable(int, int, const QByteArray &document, QString *error)
{
    cell::TCell table;
    if (table.ReadFromBuffer(document) > 0)
        return true;
    *error = table.LastError();
    return false;
}

void copyFolderFiles(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files | QDir::Hidden))
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
}

// How many node names carry the mark of the committed, and of the uncommitted, renaming.
QPair<int, int> renamedNodes(db::Connection &c)
{
    return {int(c.queryInt(QStringLiteral("select count(*) from D_TreeStandard where NodeName like '%·'"))),
            int(c.queryInt(QStringLiteral("select count(*) from D_TreeStandard where NodeName like '%!'")))};
}

// The long rows of D_BuWeiInfo the child committed: each row's first word, counted.
QMap<QString, int> bulkOf(db::Connection &c)
{
    QMap<QString, int> words;
    db::Statement q = c.prepare(QStringLiteral("select NodeName from D_BuWeiInfo where length(NodeName) = 3000"));
    while (q.next())
        ++words[q.text(0).section(QLatin1Char('.'), 0, 0)];
    return words;
}

class StaleJournal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project = tmp.file(QStringLiteral("killed/") + kName + QStringLiteral(".PST"));
        QDir().mkpath(QFileInfo(project).absolutePath());
        ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_STAGE_DIR) + QStringLiteral("/User/") + kName
                                    + QStringLiteral(".PST"),
                                project));
        QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
        QProcess child;
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start(QStringLiteral(LUMORA_LIFE_CHILD), {project, QStringLiteral("journal")});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray said;
        while (!said.contains("ready") && child.waitForReadyRead(20000))
            said += child.readAll();
        ASSERT_TRUE(said.contains("ready")) << said.constData();
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        journal = TFileServer::workingCopyName(project) + QStringLiteral("-journal");
        ASSERT_TRUE(QFileInfo(journal).size() > 0);

        // The project file as the program opens it, to compare with.
        const QString clean = tmp.file(QStringLiteral("clean/") + kName + QStringLiteral(".PST"));
        QDir().mkpath(QFileInfo(clean).absolutePath());
        QFile::copy(project, clean);
        Open opened(this, clean, MsgButton::No);
        ASSERT_TRUE(opened.ok);
        projectDigest = WorkingCopyState::contentDigest(opened.server->PJFileConn);
    }

    struct Open {
        Open(StaleJournal *test, const QString &file, MsgButton answer)
        {
            ScopedMessageService scope(&rec);
            rec.answer(answer);
            const QString support = QFileInfo(file).absolutePath() + QStringLiteral("/root/support");
            QDir().mkpath(support);
            dirs = std::make_unique<TDirServer>(support);
            server = std::make_unique<TFileServer>(*dirs, nullptr);
            server->setDocumentValidator(loadsAsTable);
            ok = server->OpenProject(file);
            Q_UNUSED(test);
        }
        MessageRecorder rec;
        std::unique_ptr<TDirServer> dirs;
        std::unique_ptr<TFileServer> server;
        bool ok = false;
    };

    // A copy of the killed project's folder, prepared by `arrange`, and the project file in it.
    QString arranged(const QString &name, const std::function<void(const QString &folder)> &arrange = {})
    {
        const QString folder = tmp.file(name);
        copyFolderFiles(QFileInfo(project).absolutePath(), folder);
        if (arrange)
            arrange(folder);
        return folder + QLatin1Char('/') + kName + QStringLiteral(".PST");
    }

    test::TempDir tmp;
    QString project;
    QString journal;
    QByteArray projectDigest;
};

} // namespace

TEST_F(StaleJournal, PlayedIntoACopyOfTheProjectFileItDamagesIt)
{
    // What the open used to do: copy the project file over the working copy and connect.
    const QString copy = tmp.file(QStringLiteral("old/copy.PS$"));
    QDir().mkpath(QFileInfo(copy).absolutePath());
    ASSERT_TRUE(QFile::copy(project, copy));
    ASSERT_TRUE(QFile::copy(journal, copy + QStringLiteral("-journal")));
    db::Connection c;
    const bool sound = c.open(copy, db::kDatabasePassword) && c.quickCheck()
                       && WorkingCopyState::contentDigest(c) == projectDigest;
    EXPECT_FALSE(sound) << "the planted journal is not hot, the test shows nothing";
}

TEST_F(StaleJournal, OpenIgnoresItAndGivesItToItsOwnCopy)
{
    const auto expectProject = [&](Open &o, const char *what) {
        ASSERT_TRUE(o.ok) << what << ": " << o.rec.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(checkProjectConnection(o.server->PJFileConn, loadsAsTable).isEmpty()) << what;
        EXPECT_FALSE(QFileInfo::exists(TFileServer::workingCopyName(o.server->projectFileName())
                                       + QStringLiteral("-journal")))
            << what;
    };

    // The journal alone (its working copy gone): the fresh copy never meets it.
    {
        const QString pst = arranged(QStringLiteral("alone"), [](const QString &folder) {
            QFile::remove(folder + QLatin1Char('/') + kName + QStringLiteral(".PS$"));
        });
        Open o(this, pst, MsgButton::Yes);
        expectProject(o, "journal alone");
        EXPECT_EQ(WorkingCopyState::contentDigest(o.server->PJFileConn), projectDigest);
        EXPECT_TRUE(o.rec.messages().isEmpty());
    }
    // Beside a plain copy of the project file (a crash right after the copy was made).
    {
        const QString pst = arranged(QStringLiteral("plain"), [](const QString &folder) {
            const QString ps = folder + QLatin1Char('/') + kName + QStringLiteral(".PS$");
            QFile::remove(ps);
            QFile::copy(folder + QLatin1Char('/') + kName + QStringLiteral(".PST"), ps);
        });
        Open o(this, pst, MsgButton::Yes);
        expectProject(o, "beside a plain copy");
        EXPECT_EQ(WorkingCopyState::contentDigest(o.server->PJFileConn), projectDigest);
        EXPECT_TRUE(o.rec.messages().isEmpty());
    }
    // With its own working copy: SQLite rolls the transaction back there, and the committed
    // rows are offered back. "Yes" takes them up, without the half-done rewrite.
    {
        const QString pst = arranged(QStringLiteral("yes"));
        Open o(this, pst, MsgButton::Yes);
        expectProject(o, "recovered");
        ASSERT_FALSE(o.rec.messages().isEmpty());
        EXPECT_EQ(o.rec.messages().first().text,
                  QStringLiteral("上次没有正常关闭工程,工作副本中有未保存的修改。是否恢复未保存的修改?"));
        EXPECT_EQ(bulkOf(o.server->PJFileConn), (QMap<QString, int>{{QStringLiteral("committed"), 300}}));
        const QPair<int, int> renamed = renamedNodes(o.server->PJFileConn);
        EXPECT_GT(renamed.first, 0);
        EXPECT_EQ(renamed.second, 0);
        EXPECT_FALSE(o.server->PJFileConn.tableExists(QStringLiteral("Scratch")));
        EXPECT_TRUE(o.server->Modified);
    }
    // "No" opens the project file as it was saved and keeps the recovered copy aside, whole.
    {
        const QString pst = arranged(QStringLiteral("no"));
        Open o(this, pst, MsgButton::No);
        expectProject(o, "not recovered");
        EXPECT_EQ(WorkingCopyState::contentDigest(o.server->PJFileConn), projectDigest);
        const QStringList kept = QDir(QFileInfo(pst).absolutePath())
                                     .entryList({kName + QStringLiteral(".恢复-*.PST")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(o.rec.last().text.contains(kept.first()));
        db::Connection c;
        ASSERT_TRUE(c.open(QFileInfo(pst).absolutePath() + QLatin1Char('/') + kept.first(), db::kDatabasePassword,
                           db::Connection::OpenMode::ReadOnly));
        EXPECT_TRUE(c.quickCheck());
        EXPECT_EQ(bulkOf(c), (QMap<QString, int>{{QStringLiteral("committed"), 300}}));
    }
}

// A project file some other program was writing in place when it died: the open copies the
// committed state, not the half-written file.
TEST_F(StaleJournal, AJournalBesideTheProjectFileIsPlayedIntoItBeforeTheCopy)
{
    const QString folder = tmp.file(QStringLiteral("inplace"));
    QDir().mkpath(folder);
    const QString pst = folder + QStringLiteral("/写过.PST");
    ASSERT_TRUE(QFile::copy(TFileServer::workingCopyName(project), pst));
    ASSERT_TRUE(QFile::copy(journal, pst + QStringLiteral("-journal")));
    Open o(this, pst, MsgButton::Yes);
    ASSERT_TRUE(o.ok) << o.rec.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(checkProjectConnection(o.server->PJFileConn, loadsAsTable).isEmpty());
    EXPECT_EQ(bulkOf(o.server->PJFileConn), (QMap<QString, int>{{QStringLiteral("committed"), 300}}));
    EXPECT_EQ(renamedNodes(o.server->PJFileConn).second, 0);
    EXPECT_FALSE(o.server->PJFileConn.tableExists(QStringLiteral("Scratch")));
    EXPECT_FALSE(QFileInfo::exists(pst + QStringLiteral("-journal")));
}
