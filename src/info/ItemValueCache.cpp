/*
 * value() first calls checkFresh, which prepares three counter queries when the connection is new
 * or a statement is invalid. It runs them and empties the item map when any count differs from the
 * last one seen. The answer then comes from mItems, or from loadItem, which reads one item's rows
 * in rowid order and keeps the first value per nameKey. Inside a transaction nothing is kept in
 * mItems.
 */
#include "info/ItemValueCache.h"

#include "platform/db/Connection.h"
#include "store/ProjectSchema.h"

namespace lumora {

namespace {

// Items kept at most; a project has a handful, a hostile file may ask for any number.
constexpr int kMaxItems = 64;

} // namespace

ItemValueCache::ItemValueCache() = default;
ItemValueCache::~ItemValueCache() = default;

QString ItemValueCache::nameKey(const QString &name)
{
    QString key = name;
    for (QChar &c : key) {
        // Only A to Z are folded: "Name" gives "name", while non-ASCII letters stay as they are.
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(char16_t(c.unicode() + ('a' - 'A')));
    }
    return key;
}

void ItemValueCache::clear()
{
    mChanges.reset();
    mDataVersion.reset();
    mSchemaVersion.reset();
    mConnection = nullptr;
    // -1 cannot equal a counter read from the queries, so the next checkFresh treats the cache as
    // changed.
    mSeen[0] = mSeen[1] = mSeen[2] = -1;
    mItems.clear();
}

bool ItemValueCache::checkFresh(db::Connection *connection)
{
    // Statements of a connection that was closed (and maybe opened on another file) are invalid.
    if (connection != mConnection || !mChanges || !mChanges->isValid() || !mDataVersion->isValid()
        || !mSchemaVersion->isValid()) {
        clear();
        mConnection = connection;
        mChanges = std::make_unique<db::Statement>(connection->prepare(QStringLiteral("SELECT total_changes()")));
        mDataVersion = std::make_unique<db::Statement>(connection->prepare(QStringLiteral("PRAGMA data_version")));
        mSchemaVersion = std::make_unique<db::Statement>(connection->prepare(QStringLiteral("PRAGMA schema_version")));
    }
    db::Statement *checks[3] = {mChanges.get(), mDataVersion.get(), mSchemaVersion.get()};
    qint64 now[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        db::Statement *s = checks[i];
        // Resetting before stepping restarts a statement; any failure drops all statements and
        // entries, and value then answers nothing with `ok` false.
        if (!s->isValid() || !s->reset() || !s->next()) {
            clear();
            return false;
        }
        now[i] = s->integer(0);
        s->reset();
    }
    // A moved counter drops the cached items but keeps the prepared statements.
    if (now[0] != mSeen[0] || now[1] != mSeen[1] || now[2] != mSeen[2]) {
        mItems.clear();
        for (int i = 0; i < 3; ++i)
            mSeen[i] = now[i];
    }
    return true;
}

bool ItemValueCache::loadItem(int pjid, QHash<QString, QString> *values)
{
    // Only text names can equal a text key, as in the query over the table.
    db::Statement s = mConnection->prepare(
        QStringLiteral("SELECT NodeName, Value FROM %1 WHERE %2 AND typeof(NodeName) = 'text' ORDER BY rowid")
            .arg(store::tbl::D_ItemInfo,
                 pjid == 0 ? QStringLiteral("(PJID = :pjid OR PJID IS NULL)") : QStringLiteral("PJID = :pjid")));
    // For item 0 the query also matches NULL PJID, the same rows InfoRow reads as PJID 0.
    if (!s.isValid() || !s.bindInt(QStringLiteral(":pjid"), pjid))
        return false;
    while (s.next()) {
        const QString key = nameKey(s.text(0));
        // Names equal after nameKey keep the first row in rowid order: with rows "Name" then
        // "NAME", the first value is kept.
        if (!values->contains(key))
            values->insert(key, s.text(1));
    }
    // A failure partway through returns false, and value() then returns before anything is stored.
    return !s.hasError();
}

std::optional<QString> ItemValueCache::value(db::Connection *connection, int pjid, const QString &name,
                                             bool *ok)
{
    *ok = false;
    if (!connection || !checkFresh(connection))
        return std::nullopt;
    // Reading an uncached item also works inside a transaction, but mItems is emptied and stays
    // empty.
    if (connection->inTransaction()) {
        // What is read inside a transaction may be rolled back, which no counter shows: read
        // the table, keep nothing.
        mItems.clear();
        QHash<QString, QString> values;
        if (!loadItem(pjid, &values))
            return std::nullopt;
        *ok = true;
        const auto found = values.constFind(nameKey(name));
        return found == values.constEnd() ? std::nullopt : std::optional<QString>(found.value());
    }
    auto item = mItems.constFind(pjid);
    if (item == mItems.constEnd()) {
        // At the limit, all 64 items are dropped together rather than one being evicted.
        if (mItems.size() >= kMaxItems)
            mItems.clear();
        QHash<QString, QString> values;
        if (!loadItem(pjid, &values))
            return std::nullopt;
        item = mItems.insert(pjid, values);
    }
    *ok = true;
    const auto found = item->constFind(nameKey(name));
    if (found == item->constEnd())
        return std::nullopt;
    return found.value();
}

} // namespace lumora
