// Two whole programs, each in a process of its own with the window as the program assembles
// it, on one published project of the private test server: one clerk edits a table while the
// other reads along, takes it over when the first leaves it or is killed, and sees the first's
// new and renamed nodes without reading the tree again; a program whose project is deleted on
// the server, or whose server stops, while a table is stored keeps the table (and stores it
// once the server is back).
#include "PeerProgram.h"
#include "ProgramFixture.h"

#include "cell/TCell.h"
#include "editor/ui/TGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/ServerAddress.h"
#include "platform/db/Statement.h"
#include "shell/ui/TMainForm.h"
#include "store/NodeTypes.h"
#include "store/TNodeServer.h"
#include "store/server/ProjectPublisher.h"
#include "store/server/ProjectRights.h"
#include "store/server/ServerLayout.h"
#include "store/server/UnsentTables.h"
#include "store/ui/TTreeNode.h"
#include "support/PgTestServer.h"
#include "tree/ui/TTreeView1Form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

using namespace lumora;
using store::server::UnsentTables;
using test::PeerProgram;

namespace {

const QString kChildTest = QStringLiteral("PeerChild.DISABLED_AnswersCommandsOnItsInput");
const QString kConnectionLost = QStringLiteral("服务器连接中断，表格没有保存：");
const QString kFormwork = QStringLiteral("模板安装检验批质量验收记录");

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// --- The child: one program answering commands ------------------------------------------------

// The program's window on the server project named by LUMORA_PEER_SERVER (a libpq connection
// string) and LUMORA_PEER_PROJECT (the project's ID), offscreen, with the message recorder
// answering every box. It says "ready" once the project is open and then answers each command
// line of its input until the input ends or "quit" comes.
class PeerChild : public test::ProgramFixture
{
protected:
    void say(const QStringList &fields)
    {
        QStringList wired;
        for (const QString &field : fields)
            wired << test::wireField(field);
        std::printf("%s%s\n", PeerProgram::kAnswer, wired.join(QLatin1Char('\t')).toUtf8().constData());
        std::fflush(stdout);
    }

    const TNodeData *dataOf(QTreeWidgetItem *item) const { return TTreeNode::dataOf(item); }

    QTreeWidgetItem *nodeById(int id)
    {
        for (QTreeWidgetItemIterator it(tree().TV3); *it; ++it)
            if (const TNodeData *d = dataOf(*it); d && d->id == id)
                return *it;
        return nullptr;
    }

    int idOf(QTreeWidgetItem *item) const
    {
        const TNodeData *d = dataOf(item);
        return d ? d->id : 0;
    }

    // The next command line of the input, letting the window's events run meanwhile; false when
    // the input ended.
    bool nextCommand(QStringList *fields)
    {
        for (;;) {
            const qsizetype end = mInput.indexOf('\n');
            if (end >= 0) {
                const QString line = QString::fromUtf8(mInput.left(end));
                mInput.remove(0, end + 1);
                fields->clear();
                for (const QString &field : line.split(QLatin1Char('\t')))
                    fields->append(test::unwireField(field));
                return true;
            }
            QTest::qWait(10);
            pollfd in{STDIN_FILENO, POLLIN, 0};
            if (::poll(&in, 1, 0) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            mInput.append(buffer, got);
        }
    }

    // The shown table, its state and the status bar's lock panel.
    QStringList cellState(int col, int row)
    {
        const cell::TCell *c = grid().GetCell();
        const QString text = c && grid().ID() != -1 ? c->GetCellString(col, row, c->GetCurSheet()) : QString();
        const QLabel *status = program->mainForm().statusPanel(4);
        return {QStringLiteral("cell"), QString::number(grid().ID()), flag(grid().SheetReadOnly()),
                flag(grid().Modified()), text, status ? status->text() : QString()};
    }

    // The `skip`+1-th project table in tree order that this program may edit and that has an
    // empty plain cell: its ID, the cell, and its parent's ID.
    QStringList editableTable(int skip)
    {
        QList<int> ids;
        for (QTreeWidgetItemIterator it(tree().TV3); *it; ++it) {
            const TNodeData *d = dataOf(*it);
            if (d && store::opensAsTable(d->NodeType)
                && store::NodeTypeClass(d->NodeType) == store::StorageClass::ProjectDocument)
                ids << d->id;
        }
        for (const int id : std::as_const(ids)) {
            int sheet = 0, col = 0, row = 0;
            if (!showNode(id) || grid().SheetReadOnly() || !freeCell(&sheet, &col, &row) || sheet != 0)
                continue;
            if (skip-- > 0)
                continue;
            return {QStringLiteral("table"), QString::number(id), QString::number(col), QString::number(row),
                    QString::number(idOf(nodeById(id)->parent()))};
        }
        return {QStringLiteral("table"), QStringLiteral("0")};
    }

    QStringList unsentTables()
    {
        const db::Connection &project = program->files().PJFileConn;
        const QList<UnsentTables::Table> kept =
            UnsentTables::find(UnsentTables::folder(dirs->UserPath()), project.server().displayName(), project.schema());
        QStringList out{QStringLiteral("unsent"), QString::number(kept.size())};
        for (const UnsentTables::Table &t : kept)
            out << t.path;
        return out;
    }

    QStringList answer(const QStringList &c)
    {
        const QString what = c.value(0);
        if (what == QLatin1String("table?"))
            return editableTable(c.value(1).toInt());
        if (what == QLatin1String("show")) {
            showNode(c.value(1).toInt());
            return {QStringLiteral("shown"), QString::number(grid().ID()), flag(grid().SheetReadOnly())};
        }
        if (what == QLatin1String("type")) {
            typeInto(c.value(1).toInt(), c.value(2).toInt(), c.value(3));
            return {QStringLiteral("typed"), cellState(c.value(1).toInt(), c.value(2).toInt()).value(4)};
        }
        if (what == QLatin1String("leave")) {
            // The clerk clicks the table's folder: the table is stored, or stays shown when it
            // could not be.
            QTreeWidgetItem *current = tree().TV3->currentItem();
            if (current && current->parent()) {
                tree().TV3->setCurrentItem(current->parent());
                QApplication::processEvents();
            }
            return {QStringLiteral("left"), QString::number(grid().ID()), flag(grid().Modified()),
                    QString::number(idOf(tree().TV3->currentItem()))};
        }
        if (what == QLatin1String("cell?"))
            return cellState(c.value(1).toInt(), c.value(2).toInt());
        if (what == QLatin1String("mark")) {
            mMarked = nodeById(c.value(1).toInt());
            return {QStringLiteral("marked"), flag(mMarked != nullptr)};
        }
        if (what == QLatin1String("node?")) {
            // The node named, its parent, the current node, and whether the marked item is still
            // the one in the tree (a reload makes every item anew).
            QTreeWidgetItem *node = test::findItem(tree().TV3, c.value(1));
            bool markedKept = false;
            for (QTreeWidgetItemIterator it(tree().TV3); *it && mMarked; ++it)
                markedKept = markedKept || *it == mMarked;
            return {QStringLiteral("node"), QString::number(idOf(node)),
                    QString::number(node ? idOf(node->parent()) : 0), QString::number(idOf(tree().TV3->currentItem())),
                    flag(markedKept)};
        }
        if (what == QLatin1String("create")) {
            // A table from the library's template, placed where the project tree's current node is.
            if (!showTemplate(c.value(1)))
                return {QStringLiteral("created"), QStringLiteral("0")};
            nextName = c.value(2);
            tree().Tree_addFileByTemplateNode();
            nextName.clear();
            return {QStringLiteral("created"), QString::number(idOf(test::findItem(tree().TV3, c.value(2))))};
        }
        if (what == QLatin1String("rename")) {
            QTreeWidgetItem *node = nodeById(c.value(1).toInt());
            if (node) {
                tree().TV3->setCurrentItem(node);
                QApplication::processEvents();
                tree().setCurTV(tree().TV3);
                nextName = c.value(2);
                tree().Tree_RenameName();
                nextName.clear();
            }
            node = nodeById(c.value(1).toInt());
            return {QStringLiteral("renamed"), node ? node->text(0) : QString()};
        }
        if (what == QLatin1String("messages?")) {
            QStringList out{QStringLiteral("messages"), QString::number(rec.texts().size())};
            out << rec.texts();
            rec.clear();
            return out;
        }
        if (what == QLatin1String("unsent?"))
            return unsentTables();
        if (what == QLatin1String("reconnect")) {
            QAction *reconnect = program->mainForm().findChild<QAction *>(QStringLiteral("File_Reconnect"));
            if (reconnect && reconnect->isEnabled())
                reconnect->trigger();
            QApplication::processEvents();
            return {QStringLiteral("reconnected"), flag(grid().Modified())};
        }
        if (what == QLatin1String("close")) {
            program->mainForm().File_CloseProject();
            return {QStringLiteral("closed"), flag(!program->files().isProjectOpen())};
        }
        if (what == QLatin1String("shot")) {
            // The whole window as a picture, for a person to look at.
            QApplication::processEvents();
            return {QStringLiteral("shot"), flag(program->mainForm().grab().save(c.value(1)))};
        }
        if (what == QLatin1String("open"))
            return {QStringLiteral("opened"), flag(program->mainForm().OpenServerProject(mAddress, mProjectId))};
        return {QStringLiteral("unknown"), what};
    }

    QByteArray mInput;
    QTreeWidgetItem *mMarked = nullptr;
    db::ServerAddress mAddress;
    QString mProjectId;
};

TEST_F(PeerChild, DISABLED_AnswersCommandsOnItsInput)
{
    QString error;
    mAddress = db::ServerAddress::fromConninfo(qEnvironmentVariable("LUMORA_PEER_SERVER"), &error);
    ASSERT_TRUE(mAddress.isValid()) << error.toStdString();
    mProjectId = qEnvironmentVariable("LUMORA_PEER_PROJECT");
    const bool opened = program->mainForm().OpenServerProject(mAddress, mProjectId);
    QStringList ready{QStringLiteral("ready"), flag(opened)};
    ready << rec.texts();
    rec.clear();
    say(ready);
    QStringList command;
    while (nextCommand(&command)) {
        if (command.value(0) == QLatin1String("quit")) {
            say({QStringLiteral("bye"), QStringLiteral("1")});
            break;
        }
        say(answer(command));
    }
}

// --- The parent: the clerks' programs driven side by side -------------------------------------

// A published copy of the installed sample project in a test database.
class TwoProgramsOnServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LUMORA_REQUIRE_PG_SERVER();
        ASSERT_TRUE(database.isValid()) << database.error().toStdString();
        conninfo = database.conninfo();
        QString error;
        ASSERT_TRUE(publishSample(conninfo, &error)) << error.toStdString();
        suffix = QString::number(QCoreApplication::applicationPid());
    }

    void TearDown() override
    {
        // Login roles belong to the whole server: they go with the test.
        for (const QString &role : std::as_const(roles))
            test::PgTestServer::adminExec(database.name(), QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(role));
    }

    // Publishes the sample project into the database of `server` (the superuser's connection
    // string), with the project's roles.
    bool publishSample(const QString &server, QString *error)
    {
        const QString copy = tmp.file(QStringLiteral("示例工程.PST"));
        QFile::remove(copy);
        if (!QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/User/示例工程.PST"), copy)) {
            *error = QStringLiteral("no staged sample project");
            return false;
        }
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        db::Connection admin;
        if (!admin.openServer(db::ServerAddress::fromConninfo(server))) {
            *error = admin.lastError();
            return false;
        }
        store::server::ServerProjectInfo created;
        if (!store::server::ServerLayout::init(admin, error)
            || !store::server::ProjectPublisher::publish(copy, db::kDatabasePassword, admin, QStringLiteral("一号楼"), {},
                                                         &created, error))
            return false;
        projectId = created.id;
        schema = store::server::ServerLayout::schemaName(projectId);
        return true;
    }

    // A clerk's login (trusted over the Unix socket) with the project's edit rights.
    QString clerk(const QString &name)
    {
        const QString role = name + QLatin1Char('_') + suffix;
        QString error;
        EXPECT_TRUE(test::PgTestServer::adminExec(
            database.name(),
            QStringLiteral("CREATE ROLE %1 LOGIN; GRANT \"%2\" TO %1")
                .arg(role, store::server::ProjectRights::roleName(schema, QStringLiteral("edit"))),
            &error))
            << error.toStdString();
        roles << role;
        return conninfo + QStringLiteral(" user=") + role;
    }

    // Starts a program on the project as the login of `server`; false (with the failure
    // recorded) when it did not come up with the project open.
    bool startProgram(PeerProgram &program, const QString &name, const QString &server)
    {
        const QString scratch = tmp.file(name);
        QDir().mkpath(scratch);
        const QStringList ready =
            program.start(name, kChildTest,
                          {QStringLiteral("LUMORA_PEER_SERVER=") + server, QStringLiteral("LUMORA_PEER_PROJECT=") + projectId},
                          scratch);
        EXPECT_EQ(ready.value(0), QStringLiteral("1")) << ready.join(QLatin1Char('\n')).toStdString()
                                                       << program.failure().toStdString();
        return ready.value(0) == QStringLiteral("1");
    }

    // With LUMORA_PEER_SHOTS naming a folder, the window of `program` is saved there as
    // <name>.png, for a person to look at.
    static void shot(PeerProgram &program, const QString &name)
    {
        const QString folder = qEnvironmentVariable("LUMORA_PEER_SHOTS");
        if (!folder.isEmpty())
            program.ask({QStringLiteral("shot"), folder + QLatin1Char('/') + name + QStringLiteral(".png")},
                        QStringLiteral("shot"));
    }

    // The cell's text in the table as a fresh session on `server` reads it.
    static QString storedCell(const QString &server, const QString &schema, int id, int col, int row)
    {
        db::Connection reader;
        if (!reader.openServer(db::ServerAddress::fromConninfo(server), schema))
            return QStringLiteral("<no connection: %1>").arg(reader.lastError());
        db::Statement q = reader.prepare(QStringLiteral("SELECT OLE FROM D_DataResources WHERE ID = :id"));
        if (!q.bindAll({{"id", id}}) || !q.next())
            return QStringLiteral("<no row>");
        cell::TCell table;
        if (!TGrid::LoadCLLFromCompressStreamToCell(&table, q.blob(0)))
            return QStringLiteral("<unreadable>");
        return table.GetCellString(col, row, 0);
    }

    // Asks `program` until `done` holds for its answer, at most `limitMs`; the milliseconds it
    // took, or -1 when it never held.
    static qint64 until(PeerProgram &program, const QStringList &command, const QString &answer,
                        const std::function<bool(const QStringList &)> &done, int limitMs, QStringList *last)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            *last = program.ask(command, answer);
            if (done(*last))
                return clock.elapsed();
            if (last->isEmpty())
                return -1;
            QTest::qWait(20);
        } while (clock.elapsed() < limitMs);
        return -1;
    }

    test::TempDir tmp;
    test::PgTestDatabase database;
    QString conninfo;
    QString projectId;
    QString schema;
    QString suffix;
    QStringList roles;
};

} // namespace

TEST_F(TwoProgramsOnServer, OneEditsTheOtherReadsAlongSeesNewNodesAndTakesOverWhenTheFirstLeavesOrIsKilled)
{
    PeerProgram a, b;
    ASSERT_TRUE(startProgram(a, QStringLiteral("A"), clerk(QStringLiteral("clerk_a"))));
    ASSERT_TRUE(startProgram(b, QStringLiteral("B"), clerk(QStringLiteral("clerk_b"))));

    // The tables: the first editable one with a free cell, and a second one.
    const QStringList first = a.ask({QStringLiteral("table?"), QStringLiteral("0")}, QStringLiteral("table"));
    const QStringList second = a.ask({QStringLiteral("table?"), QStringLiteral("1")}, QStringLiteral("table"));
    ASSERT_EQ(first.size(), 4) << a.failure().toStdString();
    ASSERT_EQ(second.size(), 4) << a.failure().toStdString();
    const QString table = first.at(0), col = first.at(1), row = first.at(2), folder = first.at(3);
    const QString table2 = second.at(0);
    ASSERT_NE(table.toInt(), 0);
    ASSERT_NE(table2.toInt(), 0);

    // A shows the table and types; B shows it read-only, naming A.
    ASSERT_EQ(a.ask({QStringLiteral("show"), table}, QStringLiteral("shown")), (QStringList{table, QStringLiteral("0")}))
        << a.failure().toStdString();
    ASSERT_EQ(a.ask({QStringLiteral("type"), col, row, QStringLiteral("甲写的K1")}, QStringLiteral("typed")),
              (QStringList{QStringLiteral("甲写的K1")}))
        << a.failure().toStdString();
    ASSERT_EQ(b.ask({QStringLiteral("show"), table}, QStringLiteral("shown")), (QStringList{table, QStringLiteral("1")}))
        << b.failure().toStdString();
    QStringList seen = b.ask({QStringLiteral("cell?"), col, row}, QStringLiteral("cell"));
    ASSERT_EQ(seen.size(), 5) << b.failure().toStdString();
    EXPECT_EQ(seen.at(1), QStringLiteral("1"));
    EXPECT_TRUE(seen.at(4).startsWith(QStringLiteral("正在被 clerk_a_%1 编辑（").arg(suffix)) && seen.at(4).endsWith(QStringLiteral(" 起）")))
        << seen.at(4).toStdString();
    shot(b, QStringLiteral("B-reads-along"));

    // A leaves the table: B shows A's text within two seconds, and may edit it.
    const QStringList left = a.ask({QStringLiteral("leave")}, QStringLiteral("left"));
    ASSERT_EQ(left.value(1), QStringLiteral("0")) << left.join(QLatin1Char(' ')).toStdString() << a.failure().toStdString();
    EXPECT_EQ(storedCell(conninfo, schema, table.toInt(), col.toInt(), row.toInt()), QStringLiteral("甲写的K1"));
    const qint64 reloadMs = until(
        b, {QStringLiteral("cell?"), col, row}, QStringLiteral("cell"),
        [](const QStringList &s) { return s.value(3) == QStringLiteral("甲写的K1") && s.value(1) == QStringLiteral("0"); },
        5000, &seen);
    std::printf("B showed A's text, editable, %lld ms after A's leave was done\n", static_cast<long long>(reloadMs));
    EXPECT_GE(reloadMs, 0) << seen.join(QLatin1Char(' ')).toStdString() << b.failure().toStdString();
    EXPECT_LE(reloadMs, 2000);
    EXPECT_EQ(seen.value(4), QString()) << "the lock panel still names a holder";
    shot(b, QStringLiteral("B-took-over"));
    // B holds it now: A reads along.
    EXPECT_EQ(a.ask({QStringLiteral("show"), table}, QStringLiteral("shown")), (QStringList{table, QStringLiteral("1")}));
    a.ask({QStringLiteral("leave")}, QStringLiteral("left"));

    // A makes a table beside B's and renames it: B's tree shows both steps without being read
    // again, and B keeps its place.
    ASSERT_EQ(b.ask({QStringLiteral("mark"), folder}, QStringLiteral("marked")), (QStringList{QStringLiteral("1")}));
    ASSERT_EQ(a.ask({QStringLiteral("show"), folder}, QStringLiteral("shown")).size(), 2);
    const QStringList made = a.ask({QStringLiteral("create"), kFormwork, QStringLiteral("甲新建的表")}, QStringLiteral("created"));
    ASSERT_NE(made.value(0).toInt(), 0) << a.ask({QStringLiteral("messages?")}, QStringLiteral("messages")).join(QLatin1Char('\n')).toStdString()
                                        << a.failure().toStdString();
    const QString madeId = made.at(0);
    a.ask({QStringLiteral("leave")}, QStringLiteral("left"));
    const auto shownInB = [&](const QString &name) {
        return until(
            b, {QStringLiteral("node?"), name}, QStringLiteral("node"),
            [&](const QStringList &s) { return s.value(0) == madeId; }, 5000, &seen);
    };
    const qint64 madeMs = shownInB(QStringLiteral("甲新建的表"));
    std::printf("B's tree showed A's new table %lld ms after it was made\n", static_cast<long long>(madeMs));
    EXPECT_GE(madeMs, 0) << seen.join(QLatin1Char(' ')).toStdString();
    EXPECT_LE(madeMs, 2000);
    EXPECT_EQ(a.ask({QStringLiteral("rename"), madeId, QStringLiteral("甲改名的表")}, QStringLiteral("renamed")),
              (QStringList{QStringLiteral("甲改名的表")}));
    const qint64 renamedMs = shownInB(QStringLiteral("甲改名的表"));
    std::printf("B's tree showed A's rename %lld ms after it was stored\n", static_cast<long long>(renamedMs));
    EXPECT_GE(renamedMs, 0) << seen.join(QLatin1Char(' ')).toStdString();
    EXPECT_LE(renamedMs, 2000);
    // seen: the node, its parent, B's current node, the marked folder item still B's own.
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen.at(2), table) << "B's selection moved";
    EXPECT_EQ(seen.at(3), QStringLiteral("1")) << "B's tree was read again";
    seen = b.ask({QStringLiteral("cell?"), col, row}, QStringLiteral("cell"));
    EXPECT_EQ(seen.value(0), table);
    EXPECT_EQ(seen.value(1), QStringLiteral("0")) << "B lost its table";

    // A holds the second table and is killed: B takes it at once.
    ASSERT_EQ(a.ask({QStringLiteral("show"), table2}, QStringLiteral("shown")), (QStringList{table2, QStringLiteral("0")}));
    b.ask({QStringLiteral("leave")}, QStringLiteral("left"));
    ASSERT_EQ(b.ask({QStringLiteral("show"), table2}, QStringLiteral("shown")), (QStringList{table2, QStringLiteral("1")}));
    b.ask({QStringLiteral("leave")}, QStringLiteral("left"));
    a.killHard();
    QElapsedTimer clock;
    clock.start();
    QStringList shown;
    do {
        shown = b.ask({QStringLiteral("show"), table2}, QStringLiteral("shown"));
        if (shown.value(1) == QStringLiteral("0"))
            break;
        b.ask({QStringLiteral("leave")}, QStringLiteral("left"));
        QTest::qWait(20);
    } while (clock.elapsed() < 2000);
    std::printf("B took the killed program's table %lld ms after the kill\n", static_cast<long long>(clock.elapsed()));
    EXPECT_EQ(shown, (QStringList{table2, QStringLiteral("0")})) << b.failure().toStdString();
    EXPECT_EQ(b.ask({QStringLiteral("messages?")}, QStringLiteral("messages")), (QStringList{QStringLiteral("0")}))
        << "B was told something";
    EXPECT_EQ(b.ask({QStringLiteral("quit")}, QStringLiteral("bye")).size(), 1) << b.failure().toStdString();
}

// An administrator deletes the project while a clerk types into one of its tables: the clerk's
// program says so once for each step that reaches the server, keeps the table in the recovery
// folder, stays usable, and closes the project.
TEST_F(TwoProgramsOnServer, AProjectDeletedWhileOpenIsToldKeptAndClosed)
{
    PeerProgram a;
    ASSERT_TRUE(startProgram(a, QStringLiteral("A"), clerk(QStringLiteral("clerk_a"))));
    const QStringList place = a.ask({QStringLiteral("table?"), QStringLiteral("0")}, QStringLiteral("table"));
    ASSERT_EQ(place.size(), 4) << a.failure().toStdString();
    const QString table = place.at(0), col = place.at(1), row = place.at(2), folder = place.at(3);
    ASSERT_EQ(a.ask({QStringLiteral("type"), col, row, QStringLiteral("删除时输入")}, QStringLiteral("typed")),
              (QStringList{QStringLiteral("删除时输入")}));
    QString error;
    ASSERT_TRUE(test::PgTestServer::adminExec(
        database.name(),
        QStringLiteral("BEGIN; DROP SCHEMA %1 CASCADE; DELETE FROM public.lumora_projects WHERE id = '%2'; COMMIT")
            .arg(schema, projectId),
        &error))
        << error.toStdString();
    const QString gone = QStringLiteral("服务器 %1: 工程不存在或已被删除")
                             .arg(db::ServerAddress::fromConninfo(conninfo).displayName());

    // Leaving the table: one message, the table kept and still shown; then the clerk may move on.
    QStringList left = a.ask({QStringLiteral("leave")}, QStringLiteral("left"));
    ASSERT_EQ(left.size(), 3) << a.failure().toStdString();
    EXPECT_EQ(left.at(0), table);
    QStringList told = a.ask({QStringLiteral("messages?")}, QStringLiteral("messages"));
    ASSERT_EQ(told.value(0), QStringLiteral("1")) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(told.at(1).startsWith(QStringLiteral("表格没有保存：") + gone)) << told.at(1).toStdString();
    const QStringList kept = a.ask({QStringLiteral("unsent?")}, QStringLiteral("unsent"));
    ASSERT_EQ(kept.value(0), QStringLiteral("1"));
    EXPECT_TRUE(QFileInfo::exists(kept.at(1)));
    EXPECT_TRUE(told.at(1).contains(kept.at(1)));
    shot(a, QStringLiteral("A-project-deleted"));
    const QStringList seen = a.ask({QStringLiteral("cell?"), col, row}, QStringLiteral("cell"));
    EXPECT_EQ(seen.value(3), QStringLiteral("删除时输入"));
    left = a.ask({QStringLiteral("leave")}, QStringLiteral("left"));
    EXPECT_EQ(left.value(2), folder) << "the clerk cannot leave the table";
    EXPECT_EQ(a.ask({QStringLiteral("messages?")}, QStringLiteral("messages")), (QStringList{QStringLiteral("0")}));

    // The project is read-only now: a rename does nothing and says nothing (its command is
    // greyed); "重新连接" says the project is gone, once.
    const QStringList renamed = a.ask({QStringLiteral("rename"), folder, QStringLiteral("删除后改名")},
                                      QStringLiteral("renamed"));
    EXPECT_NE(renamed.value(0), QStringLiteral("删除后改名"));
    EXPECT_EQ(a.ask({QStringLiteral("messages?")}, QStringLiteral("messages")), (QStringList{QStringLiteral("0")}));
    a.ask({QStringLiteral("reconnect")}, QStringLiteral("reconnected"));
    told = a.ask({QStringLiteral("messages?")}, QStringLiteral("messages"));
    ASSERT_EQ(told.value(0), QStringLiteral("1")) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(told.at(1).startsWith(gone)) << told.at(1).toStdString();

    // The project closes, and opening it again says it is gone; the recovery file stays.
    EXPECT_EQ(a.ask({QStringLiteral("close")}, QStringLiteral("closed")), (QStringList{QStringLiteral("1")}));
    EXPECT_EQ(a.ask({QStringLiteral("open")}, QStringLiteral("opened")), (QStringList{QStringLiteral("0")}));
    told = a.ask({QStringLiteral("messages?")}, QStringLiteral("messages"));
    ASSERT_EQ(told.value(0), QStringLiteral("1")) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(told.at(1).contains(gone)) << told.at(1).toStdString();
    EXPECT_TRUE(QFileInfo::exists(kept.at(1)));
    EXPECT_EQ(a.ask({QStringLiteral("quit")}, QStringLiteral("bye")).size(), 1) << a.failure().toStdString();
}

namespace {

// A private server of this test alone (started by the test-server script into a folder of the
// test), which the test stops and starts again under a running program.
class OwnServer
{
public:
    explicit OwnServer(const QString &state) : mState(state) {}
    ~OwnServer() { run(QStringLiteral("stop")); }

    bool run(const QString &action, QString *output = nullptr)
    {
        QProcess script;
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral("bash"),
                     {QStringLiteral(LUMORA_TEST_DATA_DIR "/../support/pg-test-server.sh"), action, mState});
        const bool done = script.waitForFinished(120000);
        if (output)
            *output = QString::fromUtf8(script.readAll());
        return done && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
    }

    // The superuser's connection string (over the socket), empty when the server is not there.
    QString conninfo() const
    {
        QFile file(mState + QStringLiteral("/conninfo"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readLine(4096)).trimmed() : QString();
    }

private:
    QString mState;
};

} // namespace

TEST_F(TwoProgramsOnServer, AStoreWhileTheServerIsDownIsKeptAndStoredWhenItIsBack)
{
    OwnServer own(tmp.file(QStringLiteral("own-server")));
    QString output;
    ASSERT_TRUE(own.run(QStringLiteral("start"), &output)) << output.toStdString();
    const QString server = own.conninfo();
    ASSERT_FALSE(server.isEmpty()) << output.toStdString();
    QString error;
    ASSERT_TRUE(publishSample(server, &error)) << error.toStdString();

    PeerProgram a;
    ASSERT_TRUE(startProgram(a, QStringLiteral("A"), server));
    const QStringList place = a.ask({QStringLiteral("table?"), QStringLiteral("0")}, QStringLiteral("table"));
    ASSERT_EQ(place.size(), 4) << a.failure().toStdString();
    const QString table = place.at(0), col = place.at(1), row = place.at(2);
    ASSERT_EQ(a.ask({QStringLiteral("type"), col, row, QStringLiteral("停机前输入")}, QStringLiteral("typed")).size(), 1)
        << a.failure().toStdString();

    // The server goes down while the clerk types on; leaving the table cannot store it.
    ASSERT_TRUE(own.run(QStringLiteral("halt"), &output)) << output.toStdString();
    ASSERT_EQ(a.ask({QStringLiteral("type"), col, row, QStringLiteral("停机时输入")}, QStringLiteral("typed")),
              (QStringList{QStringLiteral("停机时输入")}))
        << a.failure().toStdString();
    QStringList left = a.ask({QStringLiteral("leave")}, QStringLiteral("left"));
    ASSERT_EQ(left.size(), 3) << a.failure().toStdString();
    EXPECT_EQ(left.at(0), table) << "the table was closed";
    EXPECT_EQ(left.at(1), QStringLiteral("1")) << "the table is no longer modified";
    const QStringList told = a.ask({QStringLiteral("messages?")}, QStringLiteral("messages")).mid(1);
    ASSERT_FALSE(told.isEmpty()) << a.failure().toStdString();
    EXPECT_TRUE(told.last().startsWith(kConnectionLost)) << told.join(QLatin1Char('\n')).toStdString();
    const QStringList kept = a.ask({QStringLiteral("unsent?")}, QStringLiteral("unsent")).mid(1);
    ASSERT_EQ(kept.size(), 1) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(kept.first())) << kept.first().toStdString();
    EXPECT_TRUE(told.last().contains(kept.first()));
    shot(a, QStringLiteral("A-server-down"));
    QStringList seen = a.ask({QStringLiteral("cell?"), col, row}, QStringLiteral("cell"));
    EXPECT_EQ(seen.value(3), QStringLiteral("停机时输入"));

    // Back up: "重新连接" stores it, a fresh reader sees the text, and the table may be left.
    ASSERT_TRUE(own.run(QStringLiteral("resume"), &output)) << output.toStdString();
    EXPECT_EQ(a.ask({QStringLiteral("reconnect")}, QStringLiteral("reconnected")), (QStringList{QStringLiteral("0")}))
        << a.ask({QStringLiteral("messages?")}, QStringLiteral("messages")).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(storedCell(server, schema, table.toInt(), col.toInt(), row.toInt()), QStringLiteral("停机时输入"));
    EXPECT_EQ(a.ask({QStringLiteral("unsent?")}, QStringLiteral("unsent")), (QStringList{QStringLiteral("0")}));
    EXPECT_FALSE(QFileInfo::exists(kept.first()));
    left = a.ask({QStringLiteral("leave")}, QStringLiteral("left"));
    ASSERT_EQ(left.size(), 3) << a.failure().toStdString();
    EXPECT_NE(left.at(0), table);
    EXPECT_EQ(a.ask({QStringLiteral("messages?")}, QStringLiteral("messages")), (QStringList{QStringLiteral("0")}));
    EXPECT_EQ(a.ask({QStringLiteral("quit")}, QStringLiteral("bye")).size(), 1) << a.failure().toStdString();
}
