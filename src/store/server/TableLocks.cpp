#include "store/server/TableLocks.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QSysInfo>
#include <QSet>

#include <algorithm>
#include <limits>

namespace lumora::store::server {

namespace {

const QString kOtherUser = QStringLiteral("其他用户");

// The locks of one project on the server. The advisory lock (project key, node ID) is the
// truth: the session that holds it edits the table, and the server drops it with the session.
// The row in lumora_locks only says who that is; a row whose advisory lock we could take
// belongs to a dead session and is replaced.
class ServerTableLocks : public TableLocks
{
public:
    explicit ServerTableLocks(db::Connection &project)
        : mConn(project), mSchema(project.schema()), mProjectId(projectIdOf(mSchema)),
          mProjectKey(projectKey(mSchema)), mHost(QSysInfo::machineHostName())
    {
    }

    ~ServerTableLocks() override
    {
        // The session may outlive this object (a project closed but the connection kept).
        if (mConn.isOpen())
            releaseAll();
    }

    bool acquire(qint64 nodeId, Holder *holder, QString *error) override
    {
        followSession();
        if (mHeld.contains(nodeId))
            return true;
        if (!validNode(nodeId, error))
            return false;
        bool ok = false;
        const qint64 got = mConn.queryInt(
            QStringLiteral("select case when pg_try_advisory_lock(CAST(:k1 AS integer), CAST(:k2 AS integer)) "
                           "then 1 else 0 end"),
            {{"k1", mProjectKey}, {"k2", nodeId}}, 0, &ok);
        if (!ok)
            return fail(error, QStringLiteral("不能锁定表格: %1").arg(mConn.lastError()));
        if (got != 1) {
            if (holder && !readHolder(nodeId, holder, error))
                return false;
            return false;
        }
        // Ours now: whatever row there is was left by a session that ended.
        db::Transaction transaction(mConn);
        const db::Bindings key{{"p", mProjectId}, {"n", nodeId}};
        const bool written =
            transaction.isActive()
            && mConn.exec(QStringLiteral("delete from public.lumora_locks where project_id = :p and node_id = :n"), key)
            && insertRow(nodeId) && transaction.commit();
        if (!written) {
            const QString why = mConn.lastError();
            transaction.rollback();
            unlock(nodeId);
            return fail(error, QStringLiteral("不能锁定表格: %1").arg(why));
        }
        mHeld.insert(nodeId);
        return true;
    }

    void release(qint64 nodeId) override
    {
        followSession();
        if (!mHeld.remove(nodeId))
            return;
        // The advisory lock falls first: whoever is told that the table is free can take it.
        // Our row goes only if no one took the lock over in between (it is then theirs).
        unlock(nodeId);
        db::Transaction transaction(mConn);
        if (!transaction.isActive())
            return;
        mConn.exec(QStringLiteral("delete from public.lumora_locks where project_id = :p and node_id = :n "
                                  "and session_pid = pg_backend_pid()"),
                   {{"p", mProjectId}, {"n", nodeId}});
        // Others showing the table read-only learn at once that it may be edited.
        mConn.exec(QStringLiteral("select pg_notify(:channel, :payload)"),
                   {{"channel", mSchema}, {"payload", QStringLiteral("lumora_locks:D:%1").arg(nodeId)}});
        transaction.commit();
    }

    bool acquireAll(QList<qint64> nodeIds, Holder *holder, qint64 *blockedNodeId, QString *error) override
    {
        followSession();
        std::sort(nodeIds.begin(), nodeIds.end());
        nodeIds.erase(std::unique(nodeIds.begin(), nodeIds.end()), nodeIds.end());
        QList<qint64> taken;
        for (const qint64 id : std::as_const(nodeIds)) {
            if (mHeld.contains(id))
                continue;
            Holder other;
            if (acquire(id, &other, error)) {
                taken.append(id);
                continue;
            }
            for (const qint64 back : std::as_const(taken))
                release(back);
            if (holder)
                *holder = other;
            if (blockedNodeId)
                *blockedNodeId = id;
            return false;
        }
        return true;
    }

    void releaseAll() override
    {
        const QList<qint64> held = mHeld.values();
        for (const qint64 id : held)
            release(id);
    }

    bool holds(qint64 nodeId) const override
    {
        return mConn.serverSessionId() == mSessionPid && mHeld.contains(nodeId);
    }

private:
    // Locks belong to a session: after a reconnection the old session's advisory locks are
    // gone with it, so what we thought we held must be taken again.
    void followSession()
    {
        const int pid = mConn.serverSessionId();
        if (pid != mSessionPid) {
            mHeld.clear();
            mSessionPid = pid;
        }
    }

    static QString projectIdOf(const QString &schema)
    {
        const QString prefix = QStringLiteral("lumora_p_");
        return schema.startsWith(prefix) ? schema.mid(prefix.size()) : schema;
    }

    bool validNode(qint64 nodeId, QString *error) const
    {
        if (!mConn.isServer() || mSchema.isEmpty())
            return fail(error, QStringLiteral("不能锁定表格: 工程不在服务器上"));
        if (nodeId < std::numeric_limits<qint32>::min() || nodeId > std::numeric_limits<qint32>::max())
            return fail(error, QStringLiteral("不能锁定表格: 节点编号 %1 超出范围").arg(nodeId));
        return true;
    }

    static bool fail(QString *error, const QString &text)
    {
        if (error)
            *error = text;
        return false;
    }

    // Our row for a table whose advisory lock we hold. Written as a query: the lock table has
    // no rowid for the engine to return, as it would for a plain insert.
    bool insertRow(qint64 nodeId)
    {
        bool ok = false;
        const qint64 written = mConn.queryInt(
            QStringLiteral("with taken as (insert into public.lumora_locks "
                           "(project_id, node_id, user_name, host, since, session_pid) "
                           "values (:p, :n, session_user, :h, now(), pg_backend_pid()) returning node_id) "
                           "select count(*) from taken"),
            {{"p", mProjectId}, {"n", nodeId}, {"h", mHost}}, 0, &ok);
        return ok && written == 1;
    }

    void unlock(qint64 nodeId)
    {
        mConn.exec(QStringLiteral("select pg_advisory_unlock(CAST(:k1 AS integer), CAST(:k2 AS integer))"),
                   {{"k1", mProjectKey}, {"k2", nodeId}});
    }

    // Who holds the table: its row, or "其他用户" while the holder has not written it yet.
    bool readHolder(qint64 nodeId, Holder *holder, QString *error)
    {
        *holder = Holder{kOtherUser, QString(), QDateTime::currentDateTime()};
        db::Statement q = mConn.prepare(
            QStringLiteral("select user_name, host, CAST(extract(epoch from CAST(since AS timestamptz)) AS bigint) "
                           "from public.lumora_locks where project_id = :p and node_id = :n"));
        if (!q.isValid() || !q.bind(QStringLiteral("p"), mProjectId) || !q.bind(QStringLiteral("n"), nodeId))
            return fail(error, QStringLiteral("不能读取表格的锁: %1").arg(mConn.lastError()));
        if (!q.next())
            return !q.hasError() || fail(error, QStringLiteral("不能读取表格的锁: %1").arg(q.lastError()));
        // Texts from the server are shown in the status bar: keep them short.
        const QString user = q.text(0).left(kMaxNameLength).trimmed();
        if (!user.isEmpty())
            holder->user = user;
        holder->host = q.text(1).left(kMaxNameLength).trimmed();
        const qint64 since = q.integer(2);
        if (since > 0)
            holder->since = QDateTime::fromSecsSinceEpoch(since);
        return true;
    }

    // A stable 32-bit key of the project for the advisory locks (FNV-1a of the schema name):
    // every program computes the same key for the same project.
    static qint32 projectKey(const QString &schema)
    {
        quint32 hash = 2166136261u;
        for (const char c : schema.toUtf8()) {
            hash ^= quint8(c);
            hash *= 16777619u;
        }
        return qint32(hash);
    }

    static constexpr int kMaxNameLength = 64;

    db::Connection &mConn;
    const QString mSchema;
    const QString mProjectId;
    const qint32 mProjectKey;
    const QString mHost;
    QSet<qint64> mHeld;
    int mSessionPid = 0; // the server session the locks in mHeld were taken in
};

} // namespace

std::unique_ptr<TableLocks> makeServerTableLocks(db::Connection &project)
{
    return std::make_unique<ServerTableLocks>(project);
}

QString lockedByText(const TableLocks::Holder &holder)
{
    return QStringLiteral("正在被 %1 编辑（%2 起）")
        .arg(holder.user, holder.since.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
}

} // namespace lumora::store::server
