// The exchange file of the information service: export and import of one project item's rows.
#include "info/TInfoServer.h"

#include "info/InfoTree.h"
#include "info/ItemValueCache.h"
#include "info/PmlReader.h"
#include "info/PmlWriter.h"
#include "info/TConfigConn.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "store/ProjectSchema.h"

#include <QHash>
#include <QSet>

#include <limits>

namespace lumora {

namespace {

// Names compared as the lookups compare them: whole, ignoring the case of ASCII letters.
QString nameKey(const QString &name)
{
    return ItemValueCache::nameKey(name);
}

} // namespace

// Builds the node list in display order. A node's parent link is the parent row's entry in nodeOf,
// so displayOrder must list a parent before its children. A child met first would get parent -1
// and be written as a top-level group.
bool TInfoServer::exportItem(int pjid, const QString &path, QString *error)
{
    // The rows of item pjid; on failure, error keeps readItemRows' message and nothing is written.
    QList<InfoRow> rows;
    if (!readItemRows(pjid, &rows, error, true))
        return false;
    QList<PmlNode> nodes;
    nodes.reserve(rows.size());
    // Index of each row's node, to link children to their parents.
    QList<int> nodeOf(rows.size(), -1);
    for (const InfoTree::Entry &entry : InfoTree::displayOrder(rows)) {
        const InfoRow &row = rows.at(entry.row);
        const QString parentName = entry.parent >= 0 ? rows.at(entry.parent).NodeName : QString();
        PmlNode node;
        node.name = InfoTree::shownName(row.NodeName, parentName);
        node.value = row.Value;
        // A full name that the importer could not rebuild from the shown name travels whole.
        if (parentName + node.name != row.NodeName)
            node.fullName = row.NodeName;
        node.parent = entry.parent >= 0 ? nodeOf.at(entry.parent) : -1;
        nodeOf[entry.row] = int(nodes.size());
        nodes.append(node);
    }
    return PmlWriter::writeFile(path, nodes, error);
}

// Reads and parses the file before touching the database, so a bad file changes nothing. It then
// works out which existing rows the file replaces. In one transaction it deletes them and inserts
// every node under a fresh block of IDs.
bool TInfoServer::importItem(int pjid, const QString &path, QString *error)
{
    QList<PmlNode> nodes;
    QString reason;
    if (!PmlReader::readFile(path, &nodes, &reason)) {
        *error = kBadExchangeFile + reason;
        return false;
    }
    db::Connection *connection = project();
    if (!connection) {
        *error = QStringLiteral("没有打开的工程");
        return false;
    }
    QList<InfoRow> rows;
    if (!readItemRows(pjid, &rows, error)) {
        *error = QStringLiteral("Error in import\n") + *error;
        return false;
    }

    // The file's groups replace the item's top-level rows of the same names.
    QSet<QString> groups;
    for (const PmlNode &node : std::as_const(nodes)) {
        if (node.parent < 0)
            groups.insert(nameKey(node.fullName.isEmpty() ? node.name : node.fullName));
    }
    const QList<InfoTree::Entry> order = InfoTree::displayOrder(rows);
    QList<qint64> doomed;
    QHash<QString, int> keptSort; // SortNo of a replaced group, which its new rows take over
    int lastTopSort = std::numeric_limits<int>::min();
    bool replacing = false;
    // replacing is set at each depth-0 row and carries over to the deeper rows that follow. A
    // group's descendants are deleted only because displayOrder lists them right after it, before
    // the next top-level row.
    for (const InfoTree::Entry &entry : order) {
        const InfoRow &row = rows.at(entry.row);
        if (entry.depth == 0) {
            const QString key = nameKey(row.NodeName);
            replacing = groups.contains(key);
            // With two existing top-level rows of one name, the first in display order gives the
            // kept SortNo.
            if (replacing && !keptSort.contains(key))
                keptSort.insert(key, row.SortNo);
            if (!replacing)
                lastTopSort = std::max(lastTopSort, row.SortNo);
        }
        if (replacing)
            doomed.append(row.rowId);
    }
    // If every top-level row is replaced, or none exists, numbering starts so the first new group
    // gets SortNo 0. If kept groups have SortNo 3 and 7, unmatched new groups take 8, 9 and so on.
    if (lastTopSort == std::numeric_limits<int>::min())
        lastTopSort = -1;

    db::Transaction transaction(*connection);
    if (!transaction.isActive()) {
        *error = QStringLiteral("Error in import\n") + transaction.lastError();
        return false;
    }
    // Every database failure after this point returns through fail. commit is never reached, and
    // connection's own error text is appended.
    const auto fail = [&](const QString &what) {
        *error = what + QLatin1Char('\n') + connection->lastError();
        return false; // the transaction rolls back
    };
    {
        db::Statement remove = connection->prepare(
            QStringLiteral("DELETE FROM %1 WHERE rowid = :row").arg(store::tbl::D_ItemInfo));
        // One prepared statement serves every deletion. reset makes it ready for the next binding.
        for (qint64 rowId : std::as_const(doomed)) {
            if (!remove.isValid() || !remove.bindInt(QStringLiteral(":row"), rowId) || !remove.exec()
                || !remove.reset())
                return fail(QStringLiteral("Error in import"));
        }
    }
    // An empty file still deletes the groups it names by having none, which here means nothing,
    // and commits. The expression gives true on commit, or false with the error.
    if (nodes.isEmpty())
        return transaction.commit() || fail(QStringLiteral("Error in import"));
    // Node i gets ID *first + i, and its parent's ID is *first + parent. The block must hold
    // nodes.size() consecutive IDs.
    const std::optional<int> first = newIds(connection, pjid, int(nodes.size()), error);
    if (!first)
        return false;

    db::Statement insert = connection->prepare(
        QStringLiteral("INSERT INTO %1 (ID, UID, PJID, NodeType, NodeName, Value, F_FILTER, SortNo) "
                       "VALUES (:id, :uid, :pjid, 1, :name, :value, :filter, :sort)")
            .arg(store::tbl::D_ItemInfo));
    if (!insert.isValid())
        return fail(QStringLiteral("Error in import"));
    QList<QString> fullNames;
    fullNames.reserve(nodes.size());
    int nextTopSort = lastTopSort;
    for (int i = 0; i < nodes.size(); ++i) {
        const PmlNode &node = nodes.at(i);
        // fullNames.at(node.parent) needs the parent earlier in the file than the child. Otherwise
        // the index is past the names built so far.
        const QString fullName = !node.fullName.isEmpty() ? node.fullName
                                 : node.parent >= 0       ? fullNames.at(node.parent) + node.name
                                                          : node.name;
        fullNames.append(fullName);
        // Children keep their position in the file as SortNo. Top-level nodes take a replaced
        // group's SortNo or the next number after the kept groups.
        int sortNo = i + 1; // reading order
        if (node.parent < 0) {
            const auto kept = keptSort.constFind(nameKey(fullName));
            if (kept != keptSort.constEnd()) {
                sortNo = kept.value();
                keptSort.erase(kept); // a second group of that name goes after the others
            } else {
                sortNo = ++nextTopSort;
            }
        }
        const bool bound = insert.bindInt(QStringLiteral(":id"), *first + i)
                           && insert.bindInt(QStringLiteral(":uid"), node.parent >= 0 ? *first + node.parent : -1)
                           && insert.bindInt(QStringLiteral(":pjid"), pjid)
                           && insert.bindText(QStringLiteral(":name"), fullName)
                           && insert.bindText(QStringLiteral(":value"), node.value)
                           && insert.bindText(QStringLiteral(":filter"), QStringLiteral("Project"))
                           && insert.bindInt(QStringLiteral(":sort"), sortNo);
        if (!bound || !insert.exec() || !insert.reset())
            return fail(QStringLiteral("Error in import"));
    }
    // A failed commit reports the transaction's error rather than the connection's.
    if (!transaction.commit()) {
        *error = QStringLiteral("Error in import\n") + transaction.lastError();
        return false;
    }
    return true;
}

} // namespace lumora
