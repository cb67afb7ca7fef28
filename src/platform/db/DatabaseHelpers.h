#pragma once

#include "platform/db/Statement.h"

#include <QString>

namespace lumora::db {

class Connection;

// The fixed password every database of the program (project files, the project template,
// template libraries, the shared information database) is encrypted with. No other secret is
// involved; the user's own project password is a separate matter of the project file.
inline const QString kDatabasePassword = QStringLiteral("工程档案2013(Projects)");

// Points `connection` at the database file `AmdbDataSource` with the key `AmdbPassword` and,
// when `AConnected`, opens it. Used for project working copies, template-library descriptors
// and projects being imported.
// A missing file is reported ("提示: 没找到文件:  " + path, error box); a failed open is
// reported in "信息窗口" as Error1002; a null connection as "Error in SetADOConnectionString".
// Returns false in each of these cases. The file is checked before anything else, so a missing
// file leaves the connection as it was; a failed open leaves it closed.
bool SetADOConnectionString(Connection *connection, const QString &AmdbDataSource,
                            bool AConnected, const QString &AmdbPassword);

// Points `connection` at `path`, opens it with `password` (a plain, unencrypted file when the
// password is empty) and then leaves it open or closes it as `connected` asks: the file is
// always tried once. Used for the working template library, the shared information database
// and the volume output database.
// A missing file is reported in a "提示" box with the error icon ("没找到文件:  " + path); a
// failed open in "信息窗口" as Error1003; a null connection as
// "Error in SetADOConnectionString1". Returns false in each of these cases (a missing file
// leaves the connection as it was).
bool SetADOConnectionString1(Connection *connection, const QString &path,
                             const QString &password, bool connected);

// True when a table named `name` exists in the connection's database (compared without regard
// to case). False for a null or closed connection.
bool TableExists(const QString &name, Connection *connection);

// Runs `sql` (values bound from `values`) and returns the first field of its first row as an
// integer; 0 when there is no row or the field is NULL. On failure shows "Error in  getMaxid"
// in a "错误" box and returns 0.
int GetMaxId(const QString &sql, Connection *query, const Bindings &values = {});

// The same query with the caller's own error text (the node store reports its ID and sort
// number queries under their own names) and fallback value.
int queryIntOrReport(const QString &sql, Connection *query, const Bindings &values,
                     const QString &errorText, int fallback);

} // namespace lumora::db
