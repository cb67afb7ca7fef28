// Two programs' tree windows on one project of the private test server, each with its own
// session, its own table locks and its own watch for the other's changes: what one clerk does
// the other sees within two seconds, and a killed program's lock falls at once.
#include "TreeFormFixture.h"

#include "cell/TCell.h"
#include "editor/ui/TGrid.h"
#include "store/ProjectSchema.h"
#include "store/server/ProjectChangeWatcher.h"
#include "store/server/ProjectTriggers.h"
#include "store/server/ServerLayout.h"
#include "store/server/TableLocks.h"

#include "PgTestServer.h"
#include "ServerProjectFixture.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QTreeWidget>

using namespace lumora;
using store::server::ProjectChangeWatcher;
using store::server::TableLocks;
using test::findById;

namespace {

// One program on the server project: the node store's connection in the project schema, the
// locks of its session and its watch, wired to its tree window as the program wires them.
struct Program {
    Program(TNodeServer &nodes, TTreeView1Form &form, const db::ServerAddress &address, const QString &schema)
        : nodes(nodes), form(form)
    {
        if (!nodes.PJFileConn.openServer(address, schema))
            return;
        locks = store::server::makeServerTableLocks(nodes.PJFileConn);
        watcher = std::make_unique<ProjectChangeWatcher>(nodes.PJFileConn);
        QObject::connect(watcher.get(), &ProjectChangeWatcher::changed, &form, &TTreeView1Form::applyServerChanges);
        form.tableLocks = [this] { return locks.get(); };
        form.statusText = [this](int panel, const QString &text) { status[panel] = text; };
        watcher->start();
    }
    ~Program()
    {
        form.tableLocks = nullptr;
        watcher.reset();
        locks.reset();
        // The file project's closing never writes into the server schema.
        nodes.PJFileConn.close();
    }
    bool ready() const { return watcher && watcher->isWatching(); }
    QString firstCell() const { return form.Grid_Frame().GetCell()->GetCellString(1, 1, 0); }

    TNodeServer &nodes;
    TTreeView1Form &form;
    std::unique_ptr<TableLocks> locks;
    std::unique_ptr<ProjectChangeWatcher> watcher;
    QHash<int, QString> status;
};

// Lets the event loop run until `done` or two seconds have passed.
bool within2s(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(2000);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(20);
    return done();
}

class ServerTwoWindowsTest : public test::TreeFormFixture
{
protected:
    void SetUp() override
    {
        LUMORA_REQUIRE_PG_SERVER();
        TreeFormFixture::SetUp();
        if (HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(project.make(&error, QStringLiteral("lumora_p_twowindows"))) << error.toStdString();
        ASSERT_TRUE(store::ProjectSchema::create(project.connection, store::ProjectSchema::Kind::Project))
            << project.connection.lastError().toStdString();
        // The layout's lock table and the change triggers publishing gives a project.
        db::Connection layout;
        ASSERT_TRUE(layout.openServer(project.address)) << layout.lastError().toStdString();
        ASSERT_TRUE(store::server::ServerLayout::init(layout, &error)) << error.toStdString();
        for (const QString &sql : store::server::ProjectTriggers::createStatements(project.schema))
            ASSERT_TRUE(test::PgTestServer::adminExec(project.database.name(), sql, &error)) << error.toStdString();
        // The project of the fixture, on the server.
        nodesB = std::make_unique<TNodeServer>(*dirs, nullptr);
        formB = std::make_unique<TTreeView1Form>(*nodesB);
        formB->resize(300, 500);
        formB->show();
        a = std::make_unique<Program>(*server, *form, project.address, project.schema);
        b = std::make_unique<Program>(*nodesB, *formB, project.address, project.schema);
        ASSERT_TRUE(a->ready() && b->ready()) << server->PJFileConn.lastError().toStdString();
        addFixtureProject();
        form->setWorkingTemplate(0);
        formB->setWorkingTemplate(0);
        rec.clear();
    }

    void TearDown() override
    {
        b.reset();
        a.reset();
        formB.reset();
        nodesB.reset();
        TreeFormFixture::TearDown();
    }

    test::ServerProject project;
    std::unique_ptr<TNodeServer> nodesB;
    std::unique_ptr<TTreeView1Form> formB;
    std::unique_ptr<Program> a, b;
};

} // namespace

TEST_F(ServerTwoWindowsTest, OneClerkEditsTheOtherReadsAlongAndTakesOverWhenTheFirstLeavesOrDies)
{
    // A edits the report; B sees it read-only with A's name.
    focusNode(form->TV3, -1003);
    ASSERT_FALSE(form->Grid_Frame().SheetReadOnly());
    focusNode(formB->TV3, -1003);
    EXPECT_TRUE(formB->Grid_Frame().SheetReadOnly());
    EXPECT_TRUE(b->status.value(4).startsWith(QStringLiteral("正在被 "))) << b->status.value(4).toStdString();
    EXPECT_EQ(b->firstCell(), QStringLiteral("原值"));

    // A types and leaves: B shows A's text within two seconds and may edit.
    form->Grid_Frame().GetCell()->SetCellString(1, 1, 0, QStringLiteral("甲写的"));
    form->Grid_Frame().setModified(true);
    focusNode(form->TV3, -1002);
    EXPECT_TRUE(within2s([&] { return b->firstCell() == QStringLiteral("甲写的") && !formB->Grid_Frame().SheetReadOnly(); }))
        << b->firstCell().toStdString();
    EXPECT_TRUE(b->locks->holds(-1003));

    // A makes and renames nodes: B's tree shows them without being read again.
    QTreeWidgetItem *folderB = findById(formB->TV3, -1002);
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("update D_TreeStandard set NodeName = '开工报审表(新)' where ID = -1004")));
    addProjectRow(-1005, -1002, 5, 3, QStringLiteral("新表"), -1001, 10);
    EXPECT_TRUE(within2s([&] {
        QTreeWidgetItem *made = findById(formB->TV3, -1005);
        QTreeWidgetItem *renamed = findById(formB->TV3, -1004);
        return made && renamed && renamed->text(0) == QStringLiteral("开工报审表(新)");
    }));
    EXPECT_EQ(findById(formB->TV3, -1002), folderB);
    EXPECT_EQ(test::childIds(formB->TV3, folderB), (QList<int>{-1003, -1004, -1005}));
    EXPECT_EQ(formB->Grid_Frame().ID(), -1003);

    // A holds a table and is killed: B takes it at once.
    focusNode(form->TV3, -1004);
    ASSERT_TRUE(a->locks->holds(-1004));
    const int pidA = server->PJFileConn.serverSessionId();
    ASSERT_TRUE(test::PgTestServer::adminExec(project.database.name(),
                                              QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pidA)));
    EXPECT_TRUE(within2s([&] {
        focusNode(formB->TV3, -1004);
        return !formB->Grid_Frame().SheetReadOnly();
    }));
    EXPECT_TRUE(b->locks->holds(-1004));
}
