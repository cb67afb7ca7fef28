/*
 * TreeRules.cpp computes new node IDs and sort numbers for tree tables. The pure functions apply
 * the rules to the MIN or MAX a query returns, computed in qint64. The database functions run that
 * query through queryValue, then pass the result through fitting so that a value outside int is
 * refused. insertAfterSortNo is the only one that writes: it shifts the later siblings and returns
 * the freed number.
 */
#include "store/TreeRules.h"

#include "platform/db/Connection.h"
#include "platform/db/NodeIdLock.h"
#include "store/ProjectSchema.h"

#include <algorithm>
#include <limits>

namespace lumora::store::TreeRules {

namespace {

// The rules add or subtract 1 in qint64, so an edge value such as a largest ID of 2147483647 gives
// 2147483648; that value is refused here rather than wrapped.
std::optional<int> fitting(qint64 value, QString *error)
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        if (error)
            *error = QStringLiteral("节点的取值 %1 超出范围").arg(value);
        return std::nullopt;
    }
    return int(value);
}

std::optional<qint64> queryValue(db::Connection &connection, const QString &sql,
                                 const db::Bindings &values, QString *error)
{
    bool ok = false;
    // `ok` false means the query itself failed, and the connection's lastError is passed on.
    const qint64 v = connection.queryInt(sql, values, 0, &ok);
    if (!ok) {
        if (error)
            *error = connection.lastError();
        return std::nullopt;
    }
    return v;
}

} // namespace

qint64 projectIdBelow(qint64 smallestId)
{
    // With 0 for an empty table, min(-1000, 0) - 1 = -1001. A smallest ID of -1005 gives -1006. A
    // project whose IDs are all positive template IDs still starts at -1001.
    return std::min<qint64>(-1000, smallestId) - 1;
}

qint64 templateIdAbove(qint64 largestId)
{
    return largestId + 1;
}

qint64 sortNoAfter(qint64 largestSortNo)
{
    return largestSortNo + 1;
}

std::optional<int> nextProjectNodeId(db::Connection &project, QString *error)
{
    // The lock is taken before MIN is read, so that the smallest ID read is the one this session
    // builds on while the node IDs stay locked. If the lock fails, nothing is read.
    if (!db::lockNodeIds(project, error))
        return std::nullopt;
    const auto smallest = queryValue(
        project, QStringLiteral("SELECT MIN(%1) FROM %2").arg(col::ID, tbl::D_TreeStandard), {},
        error);
    if (!smallest)
        return std::nullopt;
    return fitting(projectIdBelow(*smallest), error);
}

std::optional<int> nextTemplateNodeId(db::Connection &library, QString *error)
{
    const auto largest = queryValue(
        library, QStringLiteral("SELECT MAX(%1) FROM %2").arg(col::ID, tbl::D_TreeStandard), {},
        error);
    if (!largest)
        return std::nullopt;
    return fitting(templateIdAbove(*largest), error);
}

std::optional<int> appendSortNo(db::Connection &connection, const QString &table, int parentId,
                                QString *error)
{
    const auto largest = queryValue(
        connection,
        QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %3 = :parent").arg(col::SortNo, table, col::UID),
        {{"parent", parentId}}, error);
    if (!largest)
        return std::nullopt;
    return fitting(sortNoAfter(*largest), error);
}

std::optional<int> insertAfterSortNo(db::Connection &connection, const QString &table,
                                     int parentId, int afterSortNo, QString *error)
{
    // The new number is checked before the UPDATE, so an afterSortNo of INT_MAX fails without
    // moving any sibling.
    const auto taken = fitting(qint64(afterSortNo) + 1, error);
    if (!taken)
        return std::nullopt;
    // Only siblings above afterSortNo move up by 2. For example, with s = 3, the siblings 4 and 5
    // become 6 and 7; the new node takes 4, and 5 stays free.
    if (!connection.exec(QStringLiteral("UPDATE %1 SET %2 = %2 + 2 WHERE (%3 = :parent) AND "
                                        "(%2 > :after)")
                             .arg(table, col::SortNo, col::UID),
                         {{"parent", parentId}, {"after", afterSortNo}})) {
        if (error)
            *error = connection.lastError();
        return std::nullopt;
    }
    return taken;
}

} // namespace lumora::store::TreeRules
