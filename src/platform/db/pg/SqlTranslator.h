#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lumora::db::pg {

// One statement of ours in PostgreSQL's dialect.
struct TranslatedSql {
    // The statement for the server (UTF-8), parameters as $1, $2, ...
    QByteArray text;
    // The parameter names in $n order, lower case with their ':' (":name" is $1 when it is
    // the first). A name used twice keeps its number.
    QStringList parameters;
    bool isInsert = false;
    // The statement may return rows (SELECT, VALUES, WITH, RETURNING ...).
    bool returnsRows = false;
    // The statement asks for rowid itself, before its first FROM (otherwise a rowid column in its result came from a
    // "*", which never includes rowid in our files' engine, and is hidden).
    bool namesRowid = false;
    // A statement the connection answers itself (a PRAGMA, total_changes()), lower case; the
    // server never sees it.
    QString localQuery;
};

// Turns one statement written for the file engine into the server's dialect. A pure function:
//  - ":name" parameters become $n (a repeated name reuses its number); never inside strings,
//    quoted names or comments, and never the "::" of a cast;
//  - "Quoted" and [bracketed] names become quoted lower-case names: the server folds unquoted
//    names to lower case, so our mixed-case names meet the tables as they were made;
//  - COLLATE NOCASE becomes the case-insensitive collation public.lumora_nocase; LIKE becomes
//    ILIKE (the file engine's LIKE ignores case); typeof() and ifnull() become their server
//    forms; BEGIN IMMEDIATE / DEFERRED / EXCLUSIVE becomes BEGIN;
//  - CREATE TABLE maps the column types (integers → bigint, texts and varchar(n) → text, the
//    file engine never enforced the length, BLOB → bytea, REAL / DOUBLE / FLOAT → double
//    precision) and adds the rowid column the file engine gives every table: the key itself
//    for an INTEGER PRIMARY KEY table, otherwise a number in insertion order.
TranslatedSql translateSql(const QString &sql);

// The statements that prepare a database for our projects (run once by the layout's setup,
// idempotent): the collation and the functions the translated statements use.
QStringList setupStatements();

// True when `name` may name a project schema: 1 to 63 characters of [a-z0-9_], not starting
// with "pg_".
bool isValidSchemaName(const QString &name);

} // namespace lumora::db::pg
