#pragma once

#include "store/ProjectSchema.h"
#include "store/server/ProjectPublisher.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace lumora::db {
class Connection;
}

namespace lumora::store::server {

// Copies the rows of project tables from one connection to another (a project file to a server
// schema when publishing, the other way when taking a project home): every row in row order,
// through one prepared INSERT per table with every value bound as what it is (a blob stays a
// blob), the server's own `rowid` column left out. Progress is counted in rows over all the
// tables of one transfer.
class TableCopy
{
public:
    struct Item {
        ProjectSchema::Table table;
        QStringList columns; // the table's columns that the source holds
        qint64 rows = 0;
    };

    enum class Result { Done, Stopped, Failed };

    // The project tables `source` holds, each with the columns of ours it has and its row
    // count. False with `error` set when the source cannot be read.
    static bool plan(db::Connection &source, QList<Item> *items, qint64 *totalRows, QString *error);

    // Copies the rows of every item from `source` into the same tables of `target` (which
    // exist and are empty), inside whatever transaction the caller holds. `progress` is asked
    // after every few hundred rows and at the end; false from it stops the copy (Stopped).
    static Result copy(db::Connection &source, db::Connection &target, const QList<Item> &items,
                       qint64 totalRows, const TransferProgress &progress, QString *error);
};

} // namespace lumora::store::server
