#pragma once

#include <QString>

namespace lumora::db {

class Connection;

// New node IDs of a project are the smallest one minus one, read inside the transaction that
// uses them. A database file has one writer at a time, so two transactions never read the same
// smallest ID; several clerks on one server project do, and the second insert of the same ID
// fails. lockNodeIds() gives a server project the file's rule for this step: it takes, for the
// rest of the current transaction, a lock of the project's node IDs that one session holds at a
// time (a PostgreSQL transaction advisory lock keyed by the project's schema). On a file it does
// nothing. Call it inside the transaction, before reading the smallest ID. False with the
// reason in `error` when the lock could not be taken.
bool lockNodeIds(Connection &project, QString *error = nullptr);

} // namespace lumora::db
