#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace lumora::store::server {

// Tables of a server project that could not be stored because the connection to the server
// was lost. Each one is kept as a file of its own in the user's recovery folder until it
// reaches the server, so that nothing typed is lost even when the program ends before the
// connection comes back; the next open of the project offers it back.
//
// A file holds a short header (the server, the project's schema, the node, its type and name,
// when it was kept) and the table's document stream as it would have been stored. It is
// written to a new file that replaces an older one of the same table only when complete.
// Files read back are bounded and checked: a damaged or foreign one is reported, never
// loaded.
class UnsentTables
{
public:
    struct Table {
        QString server;   // the server's display name ("host/database")
        QString schema;   // the project's schema
        qint64 nodeId = 0;
        int nodeType = 0;
        QString nodeName;
        QDateTime kept;
        QByteArray document; // the stored form of the table
        QString path;        // the file it is kept in (when read back)
    };

    // The recovery folder under the user's folder `userPath`.
    static QString folder(const QString &userPath);

    // Keeps `table` in `folder` (created when missing); the path of the file, or empty with
    // the reason in `error`.
    static QString keep(const QString &folder, const Table &table, QString *error = nullptr);

    // The tables kept for the project `schema` on `server`, oldest first. Files that cannot be
    // read, or are not ours, are named in `problems` and left where they are.
    static QList<Table> find(const QString &folder, const QString &server, const QString &schema,
                             QStringList *problems = nullptr);

    // Reads one kept file; false with the reason in `error`.
    static bool read(const QString &path, Table *table, QString *error = nullptr);

    // The file a table of the project `schema` is kept in.
    static QString pathFor(const QString &folder, const QString &schema, qint64 nodeId);

    // The table reached the server: its file goes.
    static bool forget(const Table &table);
    // The table `nodeId` of the project `schema` on `server` reached the server: a file kept
    // for it goes. True when there was one.
    static bool forget(const QString &folder, const QString &server, const QString &schema,
                       qint64 nodeId);
    // The user declined to take the table up again: the file is renamed so that it is not
    // offered again and stays for the user ("….未恢复"); the new name, empty on failure.
    static QString setAside(const Table &table);
};

} // namespace lumora::store::server
