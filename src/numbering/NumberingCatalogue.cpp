/*
 * Reads the numbering catalogue rows from a template library's connection.
 */
#include "numbering/NumberingCatalogue.h"

#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "store/ProjectSchema.h"

#include <algorithm>

namespace lumora {

using namespace store;

QList<TItemDate> NumberingCatalogue::children(db::Connection &library, int uid)
{
    QList<TItemDate> items;
    if (!library.isOpen())
        return items;
    // Rows come by ascending ID and are reversed below, so the list runs from the highest ID to
    // the lowest.
    db::Statement q = library.prepare(QStringLiteral("Select %1, %2, VID, %3 from %4 where %2 = :uid ORDER BY %1")
                                          .arg(col::ID, col::UID, col::NodeName, tbl::T_BianHao));
    // A closed library, or a statement that fails to prepare or bind, gives an empty list.
    if (!q.isValid() || !q.bind(QStringLiteral("uid"), uid))
        return items;
    while (q.next()) {
        TItemDate item;
        item.ID = int(q.integer(0));
        item.Uid = int(q.integer(1));
        item.vid = int(q.integer(2));
        item.Name = q.text(3);
        items.append(item);
    }
    std::reverse(items.begin(), items.end());
    return items;
}

QString NumberingCatalogue::categoryCode(const QString &name)
{
    // The code is cut to three characters and then trimmed, so "C2 施工" gives "C2".
    return name.left(3).trimmed();
}

} // namespace lumora
