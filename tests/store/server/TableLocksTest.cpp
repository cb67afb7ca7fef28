// Table locks and change notifications of a server project, with two (or three) programs'
// sessions on one project of the private test server.
#include "platform/db/Connection.h"
#include "store/server/ProjectChangeWatcher.h"
#include "store/server/ServerLayout.h"
#include "store/server/TableLocks.h"

#include "PgTestServer.h"
#include "ServerProjectFixture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>

#include <memory>

namespace lumora::store::server {
namespace {

using test::PgTestServer;

TEST(NodeChangeTest, ReadsOurPayloadsAndRefusesEverythingElse)
{
    using K = NodeChange::Kind;
    using T = NodeChange::Table;
    const struct {
        const char *payload;
        std::optional<NodeChange> expected;
    } cases[] = {
        {"d_treestandard:I:-1003", NodeChange{T::Tree, K::Inserted, -1003}},
        {"D_TreeStandard:U:42", NodeChange{T::Tree, K::Updated, 42}},
        {"d_dataresources:U:-2147483648", NodeChange{T::Document, K::Updated, -2147483648LL}},
        {"d_iteminfo:D:7", NodeChange{T::Information, K::Deleted, 7}},
        {"lumora_locks:D:-5", NodeChange{T::Lock, K::Deleted, -5}},
        {"d_treestandard:I:2147483648", std::nullopt},  // beyond a node ID
        {"d_treestandard:I:-99999999999", std::nullopt},
        {"d_treestandard:X:1", std::nullopt},          // unknown kind
        {"d_treestandard:i:1", std::nullopt},
        {"pg_class:U:1", std::nullopt},                // unknown table
        {"d_treestandard:U:1:2", std::nullopt},        // too many parts
        {"d_treestandard:U:", std::nullopt},
        {"d_treestandard:U:-", std::nullopt},
        {"d_treestandard:U: 1", std::nullopt},
        {"d_treestandard:U:+1", std::nullopt},
        {"d_treestandard:U:0x10", std::nullopt},
        {"d_treestandard:U:１２", std::nullopt},      // full-width digits
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NodeChange::parse(QString::fromUtf8(c.payload)), c.expected) << c.payload;
    EXPECT_EQ(NodeChange::parse(QStringLiteral("d_treestandard:U:1") + QString(100, QLatin1Char('0'))), std::nullopt);
    EXPECT_EQ(NodeChange::parse(QString(100000, QLatin1Char(':'))), std::nullopt);
}

TEST(TableLocksTest, HolderTextNamesTheUserAndTheMinute)
{
    const TableLocks::Holder holder{QStringLiteral("张三"), QStringLiteral("pc-1"),
                                    QDateTime(QDate(2026, 1, 2), QTime(13, 4, 59))};
    EXPECT_EQ(lockedByText(holder), QStringLiteral("正在被 张三 编辑（2026-01-02 13:04 起）"));
}

// A project schema and the lock table on a fresh database, and connections into it as
// separate programs would have them.
class ServerLocksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LUMORA_REQUIRE_PG_SERVER();
        QString error;
        ASSERT_TRUE(project.make(&error, kSchema)) << error.toStdString();
        address = project.address;
        db::Connection layout;
        ASSERT_TRUE(layout.openServer(address)) << layout.lastError().toStdString();
        ASSERT_TRUE(ServerLayout::init(layout, &error)) << error.toStdString();
    }

    std::unique_ptr<db::Connection> program()
    {
        auto c = std::make_unique<db::Connection>();
        EXPECT_TRUE(c->openServer(address, kSchema)) << c->lastError().toStdString();
        return c;
    }
    qint64 adminInt(const QString &sql)
    {
        bool ok = false;
        const qint64 value = project.connection.queryInt(sql, {}, -1, &ok);
        EXPECT_TRUE(ok) << project.connection.lastError().toStdString();
        return value;
    }
    bool adminExec(const QString &sql) { return PgTestServer::adminExec(project.database.name(), sql); }
    // Takes a table whose holder just died: the server may need a moment to end its session.
    static bool acquireWithinTwoSeconds(TableLocks &locks, qint64 nodeId, TableLocks::Holder *holder,
                                        QString *error)
    {
        QElapsedTimer clock;
        clock.start();
        while (!locks.acquire(nodeId, holder, error)) {
            if (clock.elapsed() >= 2000)
                return false;
            QTest::qWait(20);
        }
        return true;
    }

    static inline const QString kSchema = QStringLiteral("lumora_p_locktest");
    test::ServerProject project;
    db::ServerAddress address;
};

TEST_F(ServerLocksTest, OneEditorPerTableAndAKilledHoldersLocksFallAtOnce)
{
    auto a = program(), b = program();
    ASSERT_TRUE(a->isOpen() && b->isOpen());
    auto locksA = makeServerTableLocks(*a), locksB = makeServerTableLocks(*b);
    TableLocks::Holder holder;
    QString error;
    ASSERT_TRUE(locksA->acquire(-1003, &holder, &error)) << error.toStdString();
    EXPECT_TRUE(locksA->acquire(-1003, &holder, &error)); // again: still ours, taken once
    EXPECT_TRUE(locksA->holds(-1003));

    EXPECT_FALSE(locksB->acquire(-1003, &holder, &error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_FALSE(holder.user.isEmpty());
    EXPECT_NE(holder.user, QStringLiteral("其他用户"));
    EXPECT_EQ(holder.host, QSysInfo::machineHostName());
    EXPECT_LE(qAbs(holder.since.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_FALSE(locksB->holds(-1003));
    // Another table is free for B.
    EXPECT_TRUE(locksB->acquire(-1004, &holder, &error));

    // A's program is killed: its session ends, and B takes the table at once, replacing the
    // row A left.
    const int pidA = a->serverSessionId();
    ASSERT_GT(pidA, 0);
    ASSERT_TRUE(adminExec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pidA)));
    EXPECT_TRUE(acquireWithinTwoSeconds(*locksB, -1003, &holder, &error)) << error.toStdString();
    EXPECT_EQ(adminInt(QStringLiteral("SELECT count(*) FROM public.lumora_locks WHERE node_id = -1003")), 1);
    EXPECT_EQ(adminInt(QStringLiteral("SELECT session_pid FROM public.lumora_locks WHERE node_id = -1003")),
              b->serverSessionId());

    // Released: the row goes and a third program takes the table.
    locksB->release(-1003);
    EXPECT_FALSE(locksB->holds(-1003));
    EXPECT_EQ(adminInt(QStringLiteral("SELECT count(*) FROM public.lumora_locks WHERE node_id = -1003")), 0);
    auto c = program();
    auto locksC = makeServerTableLocks(*c);
    EXPECT_TRUE(locksC->acquire(-1003, &holder, &error));
}

TEST_F(ServerLocksTest, AcquireAllTakesEveryLockInIdOrderOrNone)
{
    auto a = program(), b = program();
    ASSERT_TRUE(a->isOpen() && b->isOpen());
    auto locksA = makeServerTableLocks(*a), locksB = makeServerTableLocks(*b);
    TableLocks::Holder holder;
    ASSERT_TRUE(locksA->acquire(-5, &holder));

    qint64 blocked = 0;
    QString error;
    EXPECT_FALSE(locksB->acquireAll({-1, -9, -5, -3, -1}, &holder, &blocked, &error));
    EXPECT_EQ(blocked, -5);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // The ones before it (-9) were taken and given back; none after it was tried.
    for (const qint64 id : {-9, -3, -1})
        EXPECT_FALSE(locksB->holds(id)) << id;
    EXPECT_EQ(adminInt(QStringLiteral("SELECT count(*) FROM public.lumora_locks")), 1);
    EXPECT_TRUE(locksA->acquire(-9, &holder));
    locksA->release(-9);

    locksA->release(-5);
    EXPECT_TRUE(locksB->acquireAll({-1, -9, -5, -3}, &holder, &blocked, &error)) << error.toStdString();
    for (const qint64 id : {-9, -5, -3, -1})
        EXPECT_TRUE(locksB->holds(id)) << id;
    EXPECT_EQ(adminInt(QStringLiteral("SELECT count(*) FROM public.lumora_locks")), 4);
    locksB->releaseAll();
    EXPECT_EQ(adminInt(QStringLiteral("SELECT count(*) FROM public.lumora_locks")), 0);
    EXPECT_TRUE(locksA->acquire(-3, &holder));
}

TEST_F(ServerLocksTest, TheWatcherHearsOthersChangesInBurstsAndNotItsOwn)
{
    auto a = program(), b = program();
    ASSERT_TRUE(a->isOpen() && b->isOpen());
    ProjectChangeWatcher watcher(*a);
    QString error;
    ASSERT_TRUE(watcher.start(&error)) << error.toStdString();
    QSignalSpy spy(&watcher, &ProjectChangeWatcher::changed);

    // B's lock released, a burst of tree changes (one row inserted then renamed), A's own
    // notification and payloads that are not ours.
    auto locksB = makeServerTableLocks(*b);
    TableLocks::Holder holder;
    ASSERT_TRUE(locksB->acquire(-7, &holder));
    locksB->release(-7);
    const auto notify = [&](db::Connection &c, const QString &payload) {
        EXPECT_TRUE(c.exec(QStringLiteral("SELECT pg_notify(:c, :p)"), {{"c", kSchema}, {"p", payload}}))
            << c.lastError().toStdString();
    };
    notify(*b, QStringLiteral("d_treestandard:I:-20"));
    notify(*b, QStringLiteral("d_treestandard:U:-20"));
    notify(*b, QStringLiteral("d_treestandard:U:-21"));
    notify(*b, QStringLiteral("d_treestandard:U:-21; drop table x"));
    notify(*b, QStringLiteral("junk"));
    notify(*a, QStringLiteral("d_treestandard:D:-22"));
    ASSERT_TRUE(spy.wait(3000));
    QTest::qWait(2 * ProjectChangeWatcher::kQuietMs);
    ASSERT_EQ(spy.size(), 1);
    const auto changes = spy.at(0).at(0).value<QList<NodeChange>>();
    using K = NodeChange::Kind;
    EXPECT_EQ(changes, (QList<NodeChange>{{NodeChange::Table::Lock, K::Deleted, -7},
                                          {NodeChange::Table::Tree, K::Inserted, -20},
                                          {NodeChange::Table::Tree, K::Updated, -21}}));
}

// The program itself killed with SIGKILL while it holds a table: its connection drops with the
// process, and another program takes the table at once.
TEST_F(ServerLocksTest, AProgramKilledWhileItHoldsATableLetsItGoAtOnce)
{
    QProcess child;
    child.start(QStringLiteral(LUMORA_LOCK_CHILD), {address.conninfo(), kSchema, QStringLiteral("-1003")});
    ASSERT_TRUE(child.waitForStarted(5000));
    QByteArray said;
    QElapsedTimer clock;
    clock.start();
    while (!said.contains("locked") && clock.elapsed() < 20000 && child.state() == QProcess::Running) {
        child.waitForReadyRead(200);
        said += child.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("locked")) << child.readAllStandardError().toStdString();

    auto b = program();
    auto locksB = makeServerTableLocks(*b);
    TableLocks::Holder holder;
    QString error;
    EXPECT_FALSE(locksB->acquire(-1003, &holder, &error));
    EXPECT_EQ(holder.host, QSysInfo::machineHostName());

    child.kill();
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_TRUE(acquireWithinTwoSeconds(*locksB, -1003, &holder, &error)) << error.toStdString();
    EXPECT_EQ(adminInt(QStringLiteral("SELECT session_pid FROM public.lumora_locks WHERE node_id = -1003")),
              b->serverSessionId());
}

// A lost connection takes the session's locks with it: after reconnecting, the program no
// longer counts the table as its own and takes it again (or learns who has it now).
TEST_F(ServerLocksTest, AfterAReconnectionTheLocksAreTakenAgain)
{
    auto a = program(), b = program();
    auto locksA = makeServerTableLocks(*a), locksB = makeServerTableLocks(*b);
    TableLocks::Holder holder;
    QString error;
    ASSERT_TRUE(locksA->acquire(-1003, &holder, &error)) << error.toStdString();
    ASSERT_TRUE(adminExec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(a->serverSessionId())));
    EXPECT_FALSE(a->exec(QStringLiteral("SELECT 1")));
    ASSERT_TRUE(a->connectionLost());
    ASSERT_TRUE(a->reconnect()) << a->lastError().toStdString();
    EXPECT_FALSE(locksA->holds(-1003));
    ASSERT_TRUE(locksA->acquire(-1003, &holder, &error)) << error.toStdString();
    EXPECT_EQ(adminInt(QStringLiteral("SELECT session_pid FROM public.lumora_locks WHERE node_id = -1003")),
              a->serverSessionId());
    // Really held again: B is refused.
    EXPECT_FALSE(locksB->acquire(-1003, &holder, &error));
}

} // namespace
} // namespace lumora::store::server
