#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lumora::db {
class Connection;
}

namespace lumora::test {

// The key the wrapper tests encrypt their files with (any text will do; the program's own
// password is tested where it is used).
inline const QString kTestKey = QStringLiteral("测试密钥'\"key");

// Creates a database at `path` encrypted with `key` (plain when empty), runs `statements` on it
// and closes it. Returns false (with a test failure) when anything fails.
bool makeDatabase(const QString &path, const QString &key, const QStringList &statements);

// Overwrites `count` bytes of a file at `offset` with their complement.
bool damageBytes(const QString &path, qint64 offset, int count = 16);

// Cuts a file down to `size` bytes.
bool truncateFile(const QString &path, qint64 size);

// True when the file's schema can be read with `key` and the given cipher page size, using
// the engine directly (not the wrapper, which always uses the program's page size).
bool readsWithPageSize(const QString &path, const QString &key, int pageSize);

// `size` bytes from a fixed-seed generator: the same "random" file in every run.
QByteArray pseudoRandomBytes(int size, quint32 seed = 12345);

// Inserts one D_TreeStandard row of a project file (the other columns take their defaults).
bool insertNode(db::Connection &c, int id, int uid, int nodeType, int sortNo,
                const QString &name, int ishide = 0);

// Creates a new project file (our schema, the program's password) at `path`.
bool makeProjectFile(const QString &path);

// Damages one page of a database file: the `fromEnd`-th page counted from the end (1 is the
// last) gets a run of bytes inverted in its middle. A value written last into a fresh file
// lies on the last pages, so this damages that value and nothing else.
bool damagePageFromEnd(const QString &path, int fromEnd);

} // namespace lumora::test
