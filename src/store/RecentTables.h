#pragma once

namespace lumora {

namespace db {
class Connection;
}

// The list of recently edited tables that travels with a project: read when the project is
// opened, written into it before it is saved.
class RecentTables
{
public:
    virtual ~RecentTables() = default;
    virtual void setConnection(db::Connection *connection) = 0;
    virtual bool LoadNearGridList() = 0;
    virtual bool SaveNearGridList() = 0;
};

} // namespace lumora
