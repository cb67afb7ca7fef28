#pragma once

#include "base/ui/TMru.h"
#include "store/RecentTables.h"

namespace lumora {

namespace db {
class Connection;
}

// The recently edited tables of the open project, kept in the project itself (D_NearGrid).
// Entries read "[library]nodeID:nodeType:nodeName". Only the five most recent are stored.
class TNearGridS : public TMru, public RecentTables
{
    Q_OBJECT

public:
    explicit TNearGridS(db::Connection *APJFileConn, QObject *parent = nullptr);

    void setConnection(db::Connection *connection) override { FPJFileConn = connection; }

    // Reads the list from the project and shows it in stored order, the first row on top.
    // Entries of a project open before are gone. False when the table cannot be read.
    bool LoadNearGridList() override;
    // Replaces the stored list by the five most recent entries. False when not written.
    bool SaveNearGridList() override;

    // An entry for a table: "[library]id:nodeType:name".
    static QString entryFor(int library, int id, int nodeType, const QString &name);
    // Reads an entry back; false when it is malformed.
    static bool parseEntry(const QString &entry, int *library, int *id, int *nodeType);

private:
    db::Connection *FPJFileConn;
};

} // namespace lumora
