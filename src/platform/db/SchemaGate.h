#pragma once

#include <QString>

struct sqlite3;

namespace lumora::db {

// The first look at a database file, before anything else reads it: the objects its schema
// holds must be the kind our programs make, and nothing that runs code when read or written.
//
// Our databases hold plain tables (rowid tables of named, typed columns with literal defaults)
// and plain indexes (a list of columns of one table). Every other object is refused by name:
// a trigger, a view, a virtual table, a statistics table (sqlite_stat1..4, which steer the
// query planner), sqlite_sequence, a table with a CHECK constraint, a generated column, a
// foreign key, a collation, an expression default, WITHOUT ROWID or STRICT, and an index on an
// expression or with a WHERE (partial). Such a file was made by someone else; it is refused
// whole and never read, run, or copied into a file we save.
//
// The gate looks at the stored CREATE texts as words (strings, quoted names and comments are
// skipped), so a keyword inside a name or a text never counts, and a keyword hidden behind
// comments still does. Which tables and columns each kind of our files holds is checked above
// this layer (store/ProjectSchemaGate).
class SchemaGate
{
public:
    // Reads the schema of the open connection `db`. Empty when every object is one we make;
    // otherwise a Chinese description of the first foreign object (视图 "V", ...). When the
    // schema cannot be read, `readError` is set to the engine's code (its message stays in
    // sqlite3_errmsg) and the result is empty.
    static QString firstForeignObject(sqlite3 *db, int *readError);

    // The description of one schema row (type, name, CREATE text); empty when it is one we
    // make. Exposed for tests.
    static QString judge(const QByteArray &type, const QByteArray &name, const QByteArray &sql);
};

} // namespace lumora::db
