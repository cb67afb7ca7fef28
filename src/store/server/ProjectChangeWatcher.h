#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class QSocketNotifier;

namespace lumora::db {
class Connection;
}

namespace lumora::store::server {

// One change another program made to a server project, as its notification says.
struct NodeChange {
    enum class Table { Tree, Document, Information, Lock };
    enum class Kind { Inserted, Updated, Deleted };
    Table table = Table::Tree;
    Kind kind = Kind::Updated;
    qint64 id = 0;

    bool operator==(const NodeChange &) const = default;

    // Reads a notification payload "<table>:<I|U|D>:<ID>" (d_treestandard, d_dataresources,
    // d_iteminfo, lumora_locks). Payloads come from the server and are not trusted: anything
    // longer than a few dozen characters, an unknown table or kind, or an ID outside the
    // range of node IDs gives nothing.
    static std::optional<NodeChange> parse(const QString &payload);
};

// Watches a server project for the changes other programs make: listens on the project's
// channel, reads the notifications as they arrive (and once a second, for those the
// connection's own queries took in), drops those this session sent and those it cannot read,
// and reports the rest in bursts: a change is reported once the notifications have been
// quiet for a moment, together with whatever came with it, in the order they came, each
// (table, ID) once with its last kind. When more arrive than can be held, `overflowed` says
// to read everything again instead.
class ProjectChangeWatcher : public QObject
{
    Q_OBJECT
public:
    // `project` is the project's connection (a server connection in the project schema); not
    // owned, it must outlive the watcher.
    explicit ProjectChangeWatcher(db::Connection &project, QObject *parent = nullptr);
    ~ProjectChangeWatcher() override;

    // Starts listening; false with `error` set when the server refused.
    bool start(QString *error = nullptr);
    bool isWatching() const { return mWatching; }

    // Reads what has arrived now (tests, and the once-a-second check).
    void poll();

    // How long the notifications must be quiet before a burst is reported (ms).
    static constexpr int kQuietMs = 150;
    // The most changes one burst holds before it is given up for a full read.
    static constexpr int kMaxPending = 5000;

signals:
    void changed(const QList<lumora::store::server::NodeChange> &changes);
    void overflowed();

private:
    void flush();
    void add(const NodeChange &change);
    // Follows the connection's socket: a new one after a reconnect, none while it is lost.
    void watchSocket();

    db::Connection &mConn;
    QSocketNotifier *mNotifier = nullptr;
    int mSocket = -1;
    int mSession = 0;
    // The session behind mSocket (or the one start() subscribed) listens on the channel.
    bool mListening = false;
    QTimer mQuiet;
    QTimer mPoll;
    QList<NodeChange> mPending;
    bool mOverflow = false;
    bool mWatching = false;
};

} // namespace lumora::store::server
