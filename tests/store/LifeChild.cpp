// A child process for the kill test of the whole life of a project: it opens a project (taking
// up the working copy of an earlier, killed run when there is one: the headless message service
// answers the recovery question with its default, "yes"), then stores tables, creates, moves,
// renames and deletes nodes, saves and backs up, over and over, until it is killed.
//
// It says what it does on standard output, one line each, flushed at once:
//   start                      before the open
//   opened <digest>            the open succeeded; the content's digest
//   begin <n> <step> <args…>   step n is about to run (args name what the step writes)
//   done <n> <digest>          step n is committed; the content's digest now
// so the test knows which states were committed and what the step it was killed in would
// write. Arguments: the project file and a tag that makes the names it writes unique.
//
// With the tag "journal" it instead leaves a hot journal for the stale-journal test: it opens
// the project, commits a table of rows and renamed nodes (work that was never saved), then
// starts changing the schema and rewriting every row in a transaction with a tiny page cache,
// so that pages of the file are overwritten and their old images sit in the journal, says
// "ready" and waits to be killed.
#include "cell/TCell.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "base/TDirServer.h"
#include "store/TNodeServer.h"
#include "store/TStreamZip.h"
#include "store/WorkingCopyState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

using namespace lumora;

namespace {

void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString digestOf(TNodeServer &server)
{
    return QString::fromLatin1(WorkingCopyState::contentDigest(server.PJFileConn).toHex());
}

int intQuery(TNodeServer &server, const QString &sql, const db::Bindings &values = {})
{
    return int(server.PJFileConn.queryInt(sql, values, 0));
}

int nodeType(TNodeServer &server, int id)
{
    return intQuery(server, QStringLiteral("select NodeType from D_TreeStandard where ID = :id"), {{"id", id}});
}

int projectOf(TNodeServer &server, int id)
{
    return intQuery(server, QStringLiteral("select PJID from D_TreeStandard where ID = :id"), {{"id", id}});
}

QString nameOf(TNodeServer &server, int id)
{
    db::Statement q = server.PJFileConn.prepare(QStringLiteral("select NodeName from D_TreeStandard where ID = :id"));
    q.bind(QStringLiteral("id"), id);
    return q.next() ? q.text(0) : QString();
}

// A folder of the sample tree by name, or 0.
int folderNamed(TNodeServer &server, const QString &name)
{
    return intQuery(server,
                    QStringLiteral("select ID from D_TreeStandard where NodeName = :name and NodeType in (4, 7) "
                                   "order by ID desc limit 1"),
                    {{"name", name}});
}

// The newest table the runs made in `folder` (0: none), oldest when `oldest`.
int madeTable(TNodeServer &server, int folder, bool oldest)
{
    return intQuery(server,
                    QStringLiteral("select ID from D_TreeStandard where UID = :folder and NodeName like '崩溃%' "
                                   "order by ID %1 limit 1")
                        .arg(oldest ? QStringLiteral("desc") : QStringLiteral("asc")),
                    {{"folder", folder}});
}

// Writes `marker` into the first cell of the table's first sheet and stores it.
bool storeTable(TNodeServer &server, int id, const QString &marker)
{
    QByteArray stored;
    QByteArray document;
    if (!server.LoadOLEFromDataResources(id, &stored) || !TStreamZip::storedDocument(stored, &document))
        return false;
    cell::TCell table;
    if (table.ReadFromBuffer(document) <= 0)
        return false;
    table.SetCellString(1, 1, 0, marker);
    return server.SaveOLEtoDataResourcesTable(id, TStreamZip::CompressStream(table.SaveToBuffer()));
}

int leaveHotJournal(TNodeServer &server)
{
    db::Connection &c = server.PJFileConn;
    const QString committed = QStringLiteral("committed").leftJustified(3000, QLatin1Char('.'));
    const QString uncommitted = QStringLiteral("uncommitted").leftJustified(3000, QLatin1Char('.'));
    {
        db::Transaction rows(c);
        for (int i = 0; i < 300; ++i)
            c.exec(QStringLiteral("insert into D_BuWeiInfo (NodeName) values (:v)"), {{"v", committed}});
        if (!rows.commit())
            return 6;
    }
    // Work on the project's own tables too, so the journal holds pages the project file has.
    if (!c.exec(QStringLiteral("update D_TreeStandard set NodeName = NodeName || :mark"), {{"mark", QStringLiteral("·")}}))
        return 6;
    c.exec(QStringLiteral("PRAGMA cache_size = 5"));
    db::Transaction rewrite(c);
    if (!c.exec(QStringLiteral("create table Scratch (x)"))
        || !c.exec(QStringLiteral("update D_TreeStandard set NodeName = NodeName || :mark"), {{"mark", QStringLiteral("!")}})
        || !c.exec(QStringLiteral("update D_BuWeiInfo set NodeName = :v where length(NodeName) = 3000"), {{"v", uncommitted}}))
        return 6;
    say(QStringLiteral("ready"));
    for (;;)
        QThread::sleep(1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString project = QString::fromLocal8Bit(argv[1]);
    const QString tag = QString::fromLocal8Bit(argv[2]);
    const QString root = QFileInfo(project).absolutePath() + QStringLiteral("/root");
    QDir().mkpath(root + QStringLiteral("/support"));
    TDirServer dirs(root + QStringLiteral("/support"));
    TNodeServer server(dirs, nullptr);
    say(QStringLiteral("start"));
    if (!server.OpenProject(project))
        return 3;
    say(QStringLiteral("opened ") + digestOf(server));
    if (tag == QStringLiteral("journal"))
        return leaveHotJournal(server);

    // Two folders of the sample project to work in, and a table of it to copy.
    const int folderA = folderNamed(server, QStringLiteral("施工记录"));
    const int folderB = folderNamed(server, QStringLiteral("施工技术资料"));
    const int source = intQuery(server, QStringLiteral("select t.ID from D_TreeStandard t join D_DataResources d "
                                                       "on d.ID = t.ID where t.NodeType = 5 and t.NodeName not "
                                                       "like '崩溃%' order by t.ID desc limit 1"));
    if (folderA == 0 || folderB == 0 || source == 0)
        return 4;

    enum Step { Store, Create, Move, Rename, Delete, Save, Backup };
    const Step cycle[] = {Create, Store, Move, Store, Rename, Create, Store, Backup, Delete, Store, Save};
    constexpr int kCycle = int(sizeof cycle / sizeof cycle[0]);
    for (int n = 1;; ++n) {
        const Step step = cycle[(n - 1) % kCycle];
        bool ok = true;
        switch (step) {
        case Store: {
            const int table = madeTable(server, folderA, false) ? madeTable(server, folderA, false)
                                                                : madeTable(server, folderB, false);
            if (table == 0)
                continue;
            const QString marker = QStringLiteral("崩溃%1-%2").arg(tag).arg(n);
            say(QStringLiteral("begin %1 store %2 %3").arg(n).arg(table).arg(marker));
            ok = storeTable(server, table, marker);
            break;
        }
        case Create: {
            const QString name = QStringLiteral("崩溃表%1-%2").arg(tag).arg(n);
            say(QStringLiteral("begin %1 create %2").arg(n).arg(name));
            const TNodeTarget folder{folderA, nodeType(server, folderA), projectOf(server, folderA), 0, -1};
            ok = server.addCellFileNode2(&folder, false, true, -1, name, source, 5).has_value();
            break;
        }
        case Move: {
            // The newest table of one folder moves to the other (its ID changes with the move).
            const bool fromA = madeTable(server, folderA, false) != 0;
            const int from = fromA ? folderA : folderB;
            const int to = fromA ? folderB : folderA;
            const int table = madeTable(server, from, false);
            if (table == 0)
                continue;
            const QString movedName = nameOf(server, table);
            say(QStringLiteral("begin %1 move %2 %3 %4").arg(n).arg(table).arg(to).arg(movedName));
            const TCopySource moved{table, nodeType(server, table), projectOf(server, table), source,
                                    QString(), {}};
            ok = server.MoveSubtreeRows({moved}, to, projectOf(server, to)).has_value();
            break;
        }
        case Rename: {
            const int table = madeTable(server, folderB, false);
            if (table == 0)
                continue;
            const QString name = QStringLiteral("崩溃改名%1-%2").arg(tag).arg(n);
            say(QStringLiteral("begin %1 rename %2 %3").arg(n).arg(table).arg(name));
            TNodeData data;
            data.id = table;
            data.NodeType = nodeType(server, table);
            ok = server.EditedNodeName(data, name);
            break;
        }
        case Delete: {
            // Keeps the project from growing without end: the oldest table made goes.
            const int table = madeTable(server, folderB, true);
            if (table == 0 || intQuery(server, QStringLiteral("select count(*) from D_TreeStandard where "
                                                              "NodeName like '崩溃%'")) < 4)
                continue;
            say(QStringLiteral("begin %1 delete %2").arg(n).arg(table));
            ok = server.DeleteSubtreeRows(table, nodeType(server, table));
            break;
        }
        case Save:
            say(QStringLiteral("begin %1 save").arg(n));
            ok = server.File_SaveProject(false, false);
            break;
        case Backup:
            say(QStringLiteral("begin %1 backup").arg(n));
            ok = server.File_BackSaveProject();
            break;
        }
        if (!ok)
            return 5;
        say(QStringLiteral("done %1 ").arg(n) + digestOf(server));
    }
}
