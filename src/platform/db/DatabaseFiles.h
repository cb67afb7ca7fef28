#pragma once

#include <QString>
#include <QStringList>

namespace lumora::db {

class Connection;

// The files of a database on disk, as opposed to its content.
//
// SQLite keeps up to three files beside a database while it writes: "<name>-journal" (the
// rollback journal), and "<name>-wal" and "<name>-shm" in write-ahead mode. A journal left by a
// process that died in the middle of a transaction is "hot": the next connection to a file of
// that name plays it back into the file. Played back into any other file than the one it was
// written for (a copy put in the database's place), it damages that file. So whoever copies or
// renames a file over a database must first make sure that no such companion is left, and only
// once it knows that no running process owns them.
//
// A copy of a database that is being used must be taken through SQLite (backupTo) rather than
// by copying its bytes, which could catch it in the middle of a transaction.
namespace DatabaseFiles {

// The names of the companion files SQLite may keep beside `databasePath`, whether or not they
// exist.
QStringList companionNames(const QString &databasePath);
// The companion files of `databasePath` that exist.
QStringList existingCompanions(const QString &databasePath);
// Removes the companion files of `databasePath`. The caller must know that no connection owns
// them (no process has the database open). False, with the reason in `error`, when one of them
// exists and could not be removed.
bool removeCompanions(const QString &databasePath, QString *error = nullptr);

// Removes a database file that is ours to throw away (a half-written copy, a leftover scratch
// file) together with its companions.
void removeWithCompanions(const QString &databasePath);

// Writes a consistent copy of the main database of `source` into the new file `targetPath`,
// keyed with `targetKey` (the program's page size; plain when the key is empty), through
// SQLite's online backup: the pages are read inside one read transaction of `source`, so the
// copy holds the last committed state, never half of a transaction. The target must not exist
// and `source` must not be inside a transaction of its own (its uncommitted changes would be
// copied). The copy is on the disk when this returns true. On failure the partly written
// target is removed and `error` says why (Chinese, the engine's words on a second line);
// `sourceDamaged` (when given) tells whether the failure was a damaged page of `source`.
bool backupTo(Connection &source, const QString &targetPath, const QString &targetKey,
              QString *error = nullptr, bool *sourceDamaged = nullptr);

} // namespace DatabaseFiles

} // namespace lumora::db
