/*
 * ProjectChangeWatcher.cpp turns server notifications into batches of node changes. start
 * subscribes to the channel named after the project schema. After that, a socket notifier and a
 * one-second timer both call poll, and poll first re-checks the socket through watchSocket. Each
 * readable payload goes to add, which merges it into mPending, and each arrival restarts the
 * single-shot quiet timer. When the timer fires, flush emits the batch, or overflowed if the
 * pending list ever grew past its limit.
 */
#include "store/server/ProjectChangeWatcher.h"

#include "platform/db/Connection.h"

#include <QSocketNotifier>

#include <limits>

namespace lumora::store::server {

namespace {
// "d_dataresources:U:-2147483648" is the longest payload we send.
constexpr qsizetype kMaxPayload = 64;
// The poll timer's interval. It picks up notifications the connection took in while running other
// queries, which leave the socket without data to signal.
constexpr int kPollMs = 1000;
} // namespace

std::optional<NodeChange> NodeChange::parse(const QString &payload)
{
    // The length is checked before splitting, so an oversized payload costs no parsing.
    if (payload.size() > kMaxPayload)
        return std::nullopt;
    const QStringList parts = payload.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return std::nullopt;
    NodeChange change;
    // Table names are matched without regard to case; the kind letter must be an upper-case I, U
    // or D.
    const QString table = parts.at(0).toLower();
    if (table == QLatin1String("d_treestandard"))
        change.table = Table::Tree;
    else if (table == QLatin1String("d_dataresources"))
        change.table = Table::Document;
    else if (table == QLatin1String("d_iteminfo"))
        change.table = Table::Information;
    else if (table == QLatin1String("lumora_locks"))
        change.table = Table::Lock;
    else
        return std::nullopt;
    const QString kind = parts.at(1);
    if (kind == QLatin1String("I"))
        change.kind = Kind::Inserted;
    else if (kind == QLatin1String("U"))
        change.kind = Kind::Updated;
    else if (kind == QLatin1String("D"))
        change.kind = Kind::Deleted;
    else
        return std::nullopt;
    // Digits with an optional sign only: no spaces, no "0x", no "+".
    const QString number = parts.at(2);
    const qsizetype start = number.startsWith(QLatin1Char('-')) ? 1 : 0;
    // An empty number or a lone "-" is refused, as is anything over 10 digits, before any
    // conversion.
    if (number.size() <= start || number.size() > start + 10)
        return std::nullopt;
    for (qsizetype i = start; i < number.size(); ++i)
        if (!number.at(i).isDigit() || number.at(i).unicode() > '9')
            return std::nullopt;
    bool ok = false;
    const qint64 id = number.toLongLong(&ok);
    // Ten digits still pass the length check, so "9999999999" reaches this test and is refused as
    // beyond qint32.
    if (!ok || id < std::numeric_limits<qint32>::min() || id > std::numeric_limits<qint32>::max())
        return std::nullopt;
    change.id = id;
    return change;
}

ProjectChangeWatcher::ProjectChangeWatcher(db::Connection &project, QObject *parent)
    : QObject(parent), mConn(project)
{
    // The timer is single-shot and restarted by poll, so it fires only after kQuietMs without new
    // changes.
    mQuiet.setSingleShot(true);
    mQuiet.setInterval(kQuietMs);
    connect(&mQuiet, &QTimer::timeout, this, &ProjectChangeWatcher::flush);
    mPoll.setInterval(kPollMs);
    connect(&mPoll, &QTimer::timeout, this, &ProjectChangeWatcher::poll);
}

ProjectChangeWatcher::~ProjectChangeWatcher() = default;

bool ProjectChangeWatcher::start(QString *error)
{
    if (mWatching)
        return true;
    const QString channel = mConn.schema();
    if (!mConn.isServer() || channel.isEmpty()) {
        if (error)
            *error = QStringLiteral("工程不在服务器上");
        return false;
    }
    if (!mConn.listen(channel)) {
        if (error)
            *error = mConn.lastError();
        return false;
    }
    // listen has just succeeded, so mListening is set and watchSocket does not subscribe again for
    // the session start used.
    mWatching = true;
    mListening = true;
    watchSocket();
    mPoll.start();
    return true;
}

void ProjectChangeWatcher::watchSocket()
{
    // -1 when the connection is closed or lost, which removes the notifier.
    const int socket = mConn.isOpen() && !mConn.connectionLost() ? mConn.notificationSocket() : -1;
    // A new session may get the old socket's number: the session's process tells them apart.
    const int session = socket >= 0 ? mConn.serverSessionId() : 0;
    // The same socket number with the same session means nothing changed.
    if (socket == mSocket && session == mSession)
        return;
    if (mSocket >= 0 && session != mSession)
        mListening = false;
    mSession = session;
    delete mNotifier;
    mNotifier = nullptr;
    // A lost session is not watched (its socket would stay readable for ever); a new one (the
    // connection was made again) listens again.
    if (mSocket >= 0)
        mListening = false;
    mSocket = -1;
    if (socket < 0)
        return;
    if (!mListening && !mConn.listen(mConn.schema()))
        return; // tried again at the next poll
    mListening = true;
    mSocket = socket;
    // The notifier is a child of the watcher, and each readable event runs poll.
    mNotifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, &ProjectChangeWatcher::poll);
}

void ProjectChangeWatcher::poll()
{
    if (!mWatching)
        return;
    watchSocket();
    if (mSocket < 0)
        return;
    const QString channel = mConn.schema();
    // own is 0 when the session ID is unknown; then no notification is treated as this session's
    // own.
    const int own = mConn.serverSessionId();
    const QList<db::Connection::Notification> arrived = mConn.takeNotifications();
    bool any = false;
    for (const db::Connection::Notification &n : arrived) {
        // Notifications on other channels and those this session sent are skipped.
        if (n.channel != channel || (own != 0 && n.senderPid == own))
            continue;
        if (const std::optional<NodeChange> change = NodeChange::parse(n.payload)) {
            add(*change);
            any = true;
        }
    }
    // Each burst pushes the flush back, so a steady stream of changes is held until it pauses.
    if (any)
        mQuiet.start();
}

void ProjectChangeWatcher::add(const NodeChange &change)
{
    // Once over the limit, changes are ignored until flush reports the overflow.
    if (mOverflow)
        return;
    for (NodeChange &earlier : mPending) {
        if (earlier.table != change.table || earlier.id != change.id)
            continue;
        // A row made and then changed is still new to whoever hears of it.
        if (!(earlier.kind == NodeChange::Kind::Inserted && change.kind == NodeChange::Kind::Updated))
            earlier.kind = change.kind;
        return;
    }
    // A distinct change beyond kMaxPending discards the whole batch.
    if (mPending.size() >= kMaxPending) {
        mPending.clear();
        mOverflow = true;
        return;
    }
    mPending.append(change);
}

void ProjectChangeWatcher::flush()
{
    if (mOverflow) {
        // The flag is cleared before emitting, so the next burst is collected normally.
        mOverflow = false;
        emit overflowed();
        return;
    }
    if (mPending.isEmpty())
        return;
    // mPending is emptied before the signal, so a slot that calls poll starts a new batch.
    const QList<NodeChange> changes = std::exchange(mPending, {});
    emit changed(changes);
}

} // namespace lumora::store::server
