#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

namespace lumora::db {
class Connection;
}

namespace lumora::store::server {

// One editor per table of a server project. A lock is a row of lumora_locks (node ID, user,
// host, since) held by the session that took it; a PostgreSQL advisory lock keyed by the
// project and the node marks that the session is alive, so a dead program's rows are taken
// over at once.
class TableLocks
{
public:
    struct Holder {
        QString user;
        QString host;
        QDateTime since;
    };

    virtual ~TableLocks() = default;

    // Takes the lock of a table for this session; true when it is ours (also when it was
    // already). False with `holder` set when someone else edits it, or with `error` set when
    // the server could not be asked.
    virtual bool acquire(qint64 nodeId, Holder *holder, QString *error = nullptr) = 0;
    virtual void release(qint64 nodeId) = 0;
    // Takes the locks of all the tables given, in ID order; on the first one held by someone
    // else releases what it took and returns false with `holder` and `blockedNodeId`.
    virtual bool acquireAll(QList<qint64> nodeIds, Holder *holder, qint64 *blockedNodeId,
                            QString *error = nullptr) = 0;
    virtual void releaseAll() = 0;
    virtual bool holds(qint64 nodeId) const = 0;
};

// The locks of a server project on `project` (the project's own connection, whose session
// holds them).
std::unique_ptr<TableLocks> makeServerTableLocks(db::Connection &project);

// "正在被 %s 编辑（%s 起）" for the status bar.
QString lockedByText(const TableLocks::Holder &holder);

} // namespace lumora::store::server
