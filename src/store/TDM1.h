#pragma once

#include <QString>

namespace lumora::db {
class Connection;
}

namespace lumora::store {

// The data module created at start-up. It holds no connections of its own; it points the
// connections of others at database files (project working copies, template-library
// descriptors, projects being imported).
class TDM1
{
public:
    // See db::SetADOConnectionString: checks the file, sets file and key, opens the
    // connection when `AConnected`; reports failures to the user and returns false.
    bool SetADOConnectionString(db::Connection *connection, const QString &AmdbDataSource,
                                bool AConnected, const QString &AmdbPassword);
};

} // namespace lumora::store
