// Eight clerks on one server project at once: each stores its tables and moves them between
// two folders of its own, through the node store's own code, for half a minute. No store may be
// lost, nothing may hang, and every document left on the server must decode.
#include "ServerProjectFixture.h"

#include "base/TDirServer.h"
#include "platform/MessageService.h"
#include "store/ProjectSchema.h"
#include "store/TNodeServer.h"
#include "store/TStreamZip.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QMutex>

#include <atomic>
#include <thread>

using namespace lumora;

namespace {

// Eight threads with three tables each, run for thirty seconds of wall time while the main thread
// sleeps.
constexpr int kClients = 8;
constexpr int kTablesPerClient = 3;
constexpr int kSeconds = 30;

// Messages from any thread, counted (the test's recorder is for one thread).
class CountingMessages final : public MessageService
{
public:
    MsgButton showMessage(const MsgRequest &request) override
    {
        QMutexLocker lock(&mMutex);
        mTexts << request.text;
        return request.defaultButton;
    }
    QStringList chooseFiles(const FileDialogRequest &) override { return {}; }
    void notify(const QString &) override {}
    QStringList texts()
    {
        QMutexLocker lock(&mMutex);
        return mTexts;
    }

private:
    QMutex mMutex;
    QStringList mTexts;
};

QByteArray documentText(int client, int table, int version)
{
    // The text names client, table and version and is repeated 40 times. Each combination is
    // distinct, so the final comparison shows exactly which version a document holds.
    return QStringLiteral("客户端%1 表%2 第%3版 ").arg(client).arg(table).arg(version).toUtf8().repeated(40);
}

// Client c's folders are -1100-2c and -1101-2c; for client 3 they are -1106 and -1107. No two
// clients share a folder, and no folder ID falls among the table IDs -2000 to -2072.
int folderA(int client) { return -1100 - 2 * client; }
int folderB(int client) { return -1101 - 2 * client; }

// What one client knows of its tables: where each is, under which ID, and the last version the
// server confirmed.
struct ClientTable {
    int id = 0;
    int parent = 0;
    int stored = 0;
};

// Each element is written only by its own thread and read after the join, so it needs no lock.
struct ClientResult {
    QList<ClientTable> tables;
    int stores = 0;
    int moves = 0;
    int failedStores = 0;
    int failedMoves = 0;
    QStringList failures;
};

TEST(ConcurrentClientsTest, EightClientsStoreAndMoveWithoutLosingAnything)
{
    LUMORA_REQUIRE_PG_SERVER();
    test::TempDir tmp;
    CountingMessages messages;
    ScopedMessageService scope{&messages};
    QDir(tmp.path()).mkpath(QStringLiteral("root/support"));
    TDirServer dirs(tmp.file(QStringLiteral("root/support")));

    test::ServerProject project;
    QString error;
    ASSERT_TRUE(project.make(&error)) << error.toStdString();
    db::Connection &setup = project.connection;
    ASSERT_TRUE(store::ProjectSchema::create(setup, store::ProjectSchema::Kind::Project)) << setup.lastError().toStdString();
    // Inserts one tree node under project -1000. An ASSERT here returns from the lambda only.
    const auto row = [&](int id, int uid, int type, int sortNo, const QString &name) {
        ASSERT_TRUE(setup.exec(QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, PJID, "
                                              "ModelID, ModelSign) values (:id, :uid, :t, :s, :n, -1000, 0, 'JZ-TEST')"),
                               {{"id", id}, {"uid", uid}, {"t", type}, {"s", sortNo}, {"n", name}}))
            << setup.lastError().toStdString();
    };
    // The project root node comes first. Each client's two folders (type 4, SortNo 2c+1 and 2c+2)
    // sit under it, and each table (type 5) starts in folder A with a compressed version-0
    // document.
    row(-1000, -1, 150, 1, QStringLiteral("工程"));
    // Sized before any thread starts and never resized, so the reference each thread takes to its
    // element stays valid.
    QList<ClientResult> results(kClients);
    for (int c = 0; c < kClients; ++c) {
        row(folderA(c), -1000, 4, 2 * c + 1, QStringLiteral("A%1").arg(c));
        row(folderB(c), -1000, 4, 2 * c + 2, QStringLiteral("B%1").arg(c));
        for (int t = 0; t < kTablesPerClient; ++t) {
            const int id = -2000 - 10 * c - t;
            row(id, folderA(c), 5, t + 1, QStringLiteral("表%1-%2").arg(c).arg(t));
            ASSERT_TRUE(setup.exec(QStringLiteral("insert into D_DataResources (ID, postfix, oletype, OLE, createtime) "
                                                  "values (:id, '.CLL', 6, :ole, '2024-03-01 08:00:00')"),
                                   {{"id", id}, {"ole", TStreamZip::CompressStream(documentText(c, t, 0))}}));
            results[c].tables << ClientTable{id, folderA(c), 0};
        }
    }

    std::atomic<bool> stop = false;
    const auto client = [&](int c) {
        ClientResult &r = results[c];
        TNodeServer store(dirs, nullptr);
        // Each client has its own store and server connection. A client that cannot connect
        // records why and stops, and the later checks then fail on zero stores.
        if (!store.PJFileConn.openServer(project.address, project.schema)) {
            r.failures << store.PJFileConn.lastError();
            return;
        }
        int version = 0;
        // Table step%3 is chosen. Steps 0, 1 and 2 of every four store; step 3 moves, so steps 3,
        // 7 and 11 move tables 0, 1 and 2. `version` counts across all of the client's tables, and
        // `stored` changes only when the server confirms.
        for (int step = 0; !stop.load(); ++step) {
            ClientTable &table = r.tables[step % kTablesPerClient];
            if (step % 4 != 3) {
                ++version;
                const QByteArray stored = TStreamZip::CompressStream(documentText(c, step % kTablesPerClient, version));
                if (store.SaveNodeDocument(table.id, 5, stored, false)) {
                    table.stored = version;
                    ++r.stores;
                } else {
                    ++r.failedStores;
                    r.failures << store.PJFileConn.lastError();
                }
            } else {
                // Each move sends the table to whichever of the client's own folders it is not in.
                const int target = table.parent == folderA(c) ? folderB(c) : folderA(c);
                TCopySource source;
                source.id = table.id;
                source.NodeType = 5;
                source.PJid = -1000;
                source.caption = QStringLiteral("表");
                QString why;
                const auto moved = store.MoveSubtreeRows({source}, target, -1000, &why);
                // The move's result maps old IDs to new ones. The client's record changes only
                // when the table's old ID is in it.
                if (moved && moved->contains(table.id)) {
                    table.id = moved->value(table.id);
                    table.parent = target;
                    ++r.moves;
                } else {
                    ++r.failedMoves;
                    r.failures << why;
                }
            }
        }
    };
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c)
        threads.emplace_back(client, c);
    // The main thread only sleeps and then raises `stop`. Each thread ends after the step it is
    // on, and the join waits for all of them.
    std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
    stop = true;
    for (std::thread &t : threads)
        t.join();

    // Every table is where its client last put it, under the ID it was given, holding the last
    // version the server confirmed; every document on the server decodes.
    int stores = 0;
    int moves = 0;
    for (int c = 0; c < kClients; ++c) {
        const ClientResult &r = results[c];
        stores += r.stores;
        moves += r.moves;
        EXPECT_GT(r.stores, 0) << "client " << c;
        EXPECT_GT(r.moves, 0) << "client " << c;
        // No store or move is refused because another clerk works at the same time (two moves
        // once took the same new ID, and one of them failed).
        EXPECT_EQ(r.failedStores + r.failedMoves, 0)
            << "client " << c << ": " << r.failures.join(QLatin1Char('\n')).left(2000).toStdString();
        for (int t = 0; t < kTablesPerClient; ++t) {
            const ClientTable &table = r.tables.at(t);
            // Finds the table under its last known ID and reads its parent and document together.
            db::Statement q = setup.prepare(QStringLiteral(
                "select t.UID, d.OLE from D_TreeStandard t join D_DataResources d on d.ID = t.ID where t.ID = :id"));
            ASSERT_TRUE(q.bindAll({{"id", table.id}}));
            ASSERT_TRUE(q.next()) << "client " << c << " table " << t << " id " << table.id;
            EXPECT_EQ(q.integer(0), table.parent);
            QByteArray document;
            ASSERT_EQ(TStreamZip::UnCompressStream(q.blob(1), &document), TStreamZip::Result::Ok);
            EXPECT_EQ(document, documentText(c, t, table.stored)) << "client " << c << " table " << t;
        }
    }
    // Exactly 24 table nodes and 24 documents must remain, so no move left a duplicate or an
    // orphan.
    EXPECT_EQ(setup.queryInt(QStringLiteral("select count(*) from D_TreeStandard where NodeType = 5"), {}, -1),
              kClients * kTablesPerClient);
    EXPECT_EQ(setup.queryInt(QStringLiteral("select count(*) from D_DataResources"), {}, -1), kClients * kTablesPerClient);
    // Every document on the server must decode, including any the checks above did not reach.
    db::Statement all = setup.prepare(QStringLiteral("select ID, OLE from D_DataResources"));
    while (all.next()) {
        QByteArray document;
        EXPECT_EQ(TStreamZip::UnCompressStream(all.blob(1), &document), TStreamZip::Result::Ok) << all.integer(0);
    }
    // Totals are printed so a run shows how much concurrent work it did.
    std::cout << "stores " << stores << ", moves " << moves << ", messages " << messages.texts().size() << std::endl;
}

} // namespace
