#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace lumora {

namespace db {
class Connection;
class Statement;
} // namespace db

// The value rows of the project items already asked for, by name, so that filling a table's
// header (one lookup per cell) does not compare every row of the item each time.
//
// The cache is only a shortcut: before every answer it checks, with three small queries, that
// nothing changed since it was filled - no row changed through this connection (total_changes),
// nothing committed through another connection (data_version), no change of schema
// (schema_version) - and that the connection is the same open one. Otherwise it starts afresh,
// so it answers exactly what the query over the table would answer: the first row in stored
// order whose name equals the asked one, ASCII case ignored. Inside a transaction it keeps
// nothing, since a rollback leaves no trace in those counters.
class ItemValueCache
{
public:
    ItemValueCache();
    ~ItemValueCache();
    ItemValueCache(const ItemValueCache &) = delete;
    ItemValueCache &operator=(const ItemValueCache &) = delete;

    // The Value of the first row named `name` of item `pjid`: nothing when there is no such row.
    // `ok` is false when a query failed (the answer is then nothing).
    std::optional<QString> value(db::Connection *connection, int pjid, const QString &name, bool *ok);

    // Forgets everything.
    void clear();

    // The key names are compared by: ASCII letters in lower case, everything else as it is.
    static QString nameKey(const QString &name);

private:
    bool checkFresh(db::Connection *connection);
    bool loadItem(int pjid, QHash<QString, QString> *values);

    db::Connection *mConnection = nullptr;
    std::unique_ptr<db::Statement> mChanges;
    std::unique_ptr<db::Statement> mDataVersion;
    std::unique_ptr<db::Statement> mSchemaVersion;
    qint64 mSeen[3] = {-1, -1, -1};
    QHash<int, QHash<QString, QString>> mItems;
};

} // namespace lumora
