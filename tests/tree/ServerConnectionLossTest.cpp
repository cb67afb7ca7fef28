// The document tree window on a project kept on the server when the connection is lost while a
// table is stored, or when the project is deleted on the server while it is open: nothing typed
// is lost.
#include "cell/TCell.h"
#include "editor/ui/TGrid.h"
#include "store/ProjectSchema.h"
#include "store/StaleWorkingCopy.h"
#include "store/server/UnsentTables.h"
#include "store/ui/TTreeNode.h"
#include "tree/ui/TTreeView1Form.h"

#include "../store/server/ServerProjectFixture.h"
#include "TreeFormFixture.h"

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>

using namespace lumora;
using store::server::UnsentTables;

namespace {

// The fixture's project moved to a schema on the private test server: the node store's project
// connection works there, the template library stays a file.
class ServerConnectionLossTest : public test::TreeFormFixture
{
protected:
    void SetUp() override
    {
        LUMORA_REQUIRE_PG_SERVER();
        TreeFormFixture::SetUp();
        TDirServer::setInstance(dirs.get());
        QString error;
        ASSERT_TRUE(project.make(&error)) << error.toStdString();
        ASSERT_TRUE(store::ProjectSchema::create(project.connection, store::ProjectSchema::Kind::Project))
            << project.connection.lastError().toStdString();
        server->PJFileConn.close();
        ASSERT_TRUE(server->PJFileConn.openServer(project.address, project.schema))
            << server->PJFileConn.lastError().toStdString();
        addFixtureProject();
        reload();
        folder = UnsentTables::folder(dirs->UserPath());
    }

    void TearDown() override
    {
        TDirServer::setInstance(nullptr);
        TreeFormFixture::TearDown();
    }

    // Ends the project connection's session on the server, as a network cut or a server
    // restart does.
    void cutConnection()
    {
        const int pid = server->PJFileConn.serverSessionId();
        ASSERT_NE(pid, 0);
        QString error;
        ASSERT_TRUE(test::PgTestServer::adminExec(project.database.name(),
                                                  QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid), &error))
            << error.toStdString();
    }

    // The server takes no new sessions on the project's database (as while it restarts);
    // sessions already there stay.
    void refuseNewSessions(bool refuse)
    {
        QString error;
        ASSERT_TRUE(test::PgTestServer::adminExec(QStringLiteral("postgres"),
                                                  QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS %2")
                                                      .arg(project.database.name(), refuse ? QStringLiteral("false")
                                                                                            : QStringLiteral("true")),
                                                  &error))
            << error.toStdString();
    }

    // Another session deletes the project, as an administrator does.
    void deleteProject()
    {
        QString error;
        ASSERT_TRUE(test::PgTestServer::adminExec(project.database.name(),
                                                  QStringLiteral("DROP SCHEMA %1 CASCADE").arg(project.schema), &error))
            << error.toStdString();
    }

    QString goneText() const
    {
        return QStringLiteral("服务器 %1: 工程不存在或已被删除").arg(project.address.displayName());
    }

    int shownNodeCount() const
    {
        int n = 0;
        for (QTreeWidgetItemIterator it(form->TV3); *it; ++it)
            ++n;
        return n;
    }

    QList<UnsentTables::Table> unsent()
    {
        return UnsentTables::find(folder, project.address.displayName(), project.schema);
    }

    // The first cell as the server holds it, read by another session.
    QString firstCellOnServer(int id)
    {
        db::Statement q = project.connection.prepare(QStringLiteral("SELECT OLE FROM D_DataResources WHERE ID = :id"));
        if (!q.bindAll({{"id", id}}) || !q.next())
            return QStringLiteral("<no row>");
        return test::firstCellOf(q.blob(0));
    }

    test::ServerProject project;
    QString folder;
};

} // namespace

TEST_F(ServerConnectionLossTest, ATableThatCannotReachTheServerStaysOpenIsKeptAndIsStoredOnceBack)
{
    focusNode(form->TV3, -1003);
    ASSERT_EQ(form->Grid_Frame().ID(), -1003);
    table()->SetCellString(1, 1, 0, QStringLiteral("断线时输入"));
    cutConnection();

    // Leaving the table: the message, the table still open and modified, the recovery file.
    EXPECT_FALSE(form->FinishAndSaveEdit());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.startsWith(QStringLiteral("服务器连接中断，表格没有保存："))) << rec.last().text.toStdString();
    EXPECT_TRUE(form->Grid_Frame().Modified());
    EXPECT_EQ(form->Grid_Frame().ID(), -1003);
    QList<UnsentTables::Table> kept = unsent();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().nodeId, -1003);
    EXPECT_EQ(kept.first().nodeType, 5);
    EXPECT_EQ(kept.first().nodeName, QStringLiteral("开工报告"));
    EXPECT_EQ(test::firstCellOf(kept.first().document), QStringLiteral("断线时输入"));
    EXPECT_TRUE(rec.last().text.contains(kept.first().path));

    // Moving on while the server is still out of reach is refused: the leave tries the server
    // again and fails, the user stays on the table, and what is typed meanwhile is kept too.
    refuseNewSessions(true);
    focusNode(form->TV3, -1004);
    EXPECT_EQ(form->Grid_Frame().ID(), -1003);
    EXPECT_EQ(TTreeNode::dataOf(form->TV3->currentItem())->id, -1003);
    table()->SetCellString(1, 1, 0, QStringLiteral("断线后又改"));
    EXPECT_FALSE(form->FinishAndSaveEdit());
    kept = unsent();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(test::firstCellOf(kept.first().document), QStringLiteral("断线后又改"));
    EXPECT_EQ(firstCellOnServer(-1003), QStringLiteral("原值"));

    // "重新连接": connected again, the table is stored and its recovery file goes.
    refuseNewSessions(false);
    rec.clear();
    EXPECT_TRUE(form->reconnectServer()) << (rec.messages().isEmpty() ? std::string() : rec.last().text.toStdString());
    EXPECT_FALSE(form->Grid_Frame().Modified());
    EXPECT_EQ(firstCellOnServer(-1003), QStringLiteral("断线后又改"));
    EXPECT_TRUE(unsent().isEmpty());
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST_F(ServerConnectionLossTest, TheNextLeaveAfterTheConnectionIsBackStoresTheTable)
{
    focusNode(form->TV3, -1003);
    table()->SetCellString(1, 1, 0, QStringLiteral("再离开一次"));
    cutConnection();
    EXPECT_FALSE(form->FinishAndSaveEdit());
    ASSERT_EQ(unsent().size(), 1);

    // The server is there again: leaving connects anew, takes the table again and stores it.
    focusNode(form->TV3, -1004);
    EXPECT_EQ(form->Grid_Frame().ID(), -1004);
    EXPECT_EQ(firstCellOnServer(-1003), QStringLiteral("再离开一次"));
    EXPECT_TRUE(unsent().isEmpty());
}

TEST_F(ServerConnectionLossTest, KeptTablesAreOfferedBackOnTheNextOpen)
{
    // Two tables kept by an earlier session that ended before the server was back, and one of
    // another project that is not offered.
    for (const auto &[id, text] : {std::pair{-1003, QStringLiteral("上次未发送A")},
                                   std::pair{-1004, QStringLiteral("上次未发送B")}}) {
        UnsentTables::Table t;
        t.server = project.address.displayName();
        t.schema = project.schema;
        t.nodeId = id;
        t.nodeType = 5;
        t.nodeName = QStringLiteral("表");
        t.document = test::storedTable(text);
        ASSERT_FALSE(UnsentTables::keep(folder, t).isEmpty());
    }
    UnsentTables::Table other;
    other.server = project.address.displayName();
    other.schema = QStringLiteral("p_other");
    other.nodeId = -1003;
    other.document = test::storedTable(QStringLiteral("别的工程"));
    ASSERT_FALSE(UnsentTables::keep(folder, other).isEmpty());

    // Declined: nothing is stored, the files stay under names of their own and are not offered
    // again.
    rec.answer(MsgButton::No);
    form->offerUnsentTables();
    ASSERT_GE(rec.messages().size(), 2);
    EXPECT_EQ(rec.messages().at(0).text, StaleWorkingCopy::recoverQuestion());
    EXPECT_TRUE(rec.last().text.contains(QStringLiteral("没有恢复的修改保存在文件")));
    EXPECT_EQ(firstCellOnServer(-1003), QStringLiteral("原值"));
    EXPECT_TRUE(unsent().isEmpty());
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.未恢复")}, QDir::Files).size(), 2);
    rec.clear();
    form->offerUnsentTables();
    EXPECT_TRUE(rec.messages().isEmpty());

    // Taken up: both are stored and their files go; the other project's stays.
    UnsentTables::Table again;
    again.server = project.address.displayName();
    again.schema = project.schema;
    again.nodeId = -1004;
    again.nodeType = 5;
    again.nodeName = QStringLiteral("开工报审表");
    again.document = test::storedTable(QStringLiteral("取回"));
    ASSERT_FALSE(UnsentTables::keep(folder, again).isEmpty());
    rec.answer(MsgButton::Yes);
    form->offerUnsentTables();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(firstCellOnServer(-1004), QStringLiteral("取回"));
    EXPECT_TRUE(unsent().isEmpty());
    EXPECT_EQ(UnsentTables::find(folder, project.address.displayName(), QStringLiteral("p_other")).size(), 1);
}

TEST_F(ServerConnectionLossTest, AProjectDeletedWhileATableIsTypedKeepsTheTableAndTellsEachLaterStepOnce)
{
    focusNode(form->TV3, -1003);
    table()->SetCellString(1, 1, 0, QStringLiteral("删除前输入"));
    const int nodes = shownNodeCount();
    deleteProject();

    // Leaving the table: one message naming the server, the table kept in the recovery folder,
    // still shown with what was typed, and the project read-only from now on.
    EXPECT_FALSE(form->FinishAndSaveEdit());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.startsWith(QStringLiteral("表格没有保存：") + goneText())) << rec.last().text.toStdString();
    const QList<UnsentTables::Table> kept = unsent();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().nodeId, -1003);
    EXPECT_EQ(test::firstCellOf(kept.first().document), QStringLiteral("删除前输入"));
    EXPECT_TRUE(rec.last().text.contains(kept.first().path));
    EXPECT_EQ(form->Grid_Frame().ID(), -1003);
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("删除前输入"));
    EXPECT_TRUE(form->projectReadOnly());

    // The user can move on: nothing more is stored, nothing more is said, the file stays.
    rec.clear();
    focusNode(form->TV3, -1002);
    EXPECT_EQ(TTreeNode::dataOf(form->TV3->currentItem())->id, -1002);
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.last().text.toStdString();
    EXPECT_EQ(unsent().size(), 1);

    // Each later step that reaches the server says it once, and the tree stays as shown.
    const struct {
        const char *what;
        std::function<void()> act;
    } steps[] = {
        {"rename", [&] { form->SetNodeText(test::findById(form->TV3, -1004), QStringLiteral("改名")); }},
        {"reload", [&] { form->reloadServerTree(); }},
        {"reconnect", [&] { EXPECT_FALSE(form->reconnectServer()); }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        rec.clear();
        step.act();
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(rec.last().text.startsWith(goneText())) << rec.last().text.toStdString();
        EXPECT_EQ(shownNodeCount(), nodes);
        EXPECT_EQ(test::findById(form->TV3, -1004)->text(0), QStringLiteral("开工报审表"));
    }
    EXPECT_EQ(unsent().size(), 1);
}

TEST_F(ServerConnectionLossTest, AProjectDeletedWhileOpenIsToldAtTheFirstTreeEditAndTurnsReadOnly)
{
    focusNode(form->TV3, -1002);
    deleteProject();
    form->SetNodeText(test::findById(form->TV3, -1004), QStringLiteral("改名"));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.startsWith(goneText())) << rec.last().text.toStdString();
    EXPECT_TRUE(form->projectReadOnly());
    EXPECT_EQ(test::findById(form->TV3, -1004)->text(0), QStringLiteral("开工报审表"));
    EXPECT_TRUE(unsent().isEmpty());
}
