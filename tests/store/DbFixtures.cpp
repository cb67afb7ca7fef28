/*
 * Builds and damages database files for the store tests. makeDatabase and makeProjectFile create
 * encrypted files through the program's own connection and schema code. damageBytes, truncateFile
 * and damagePageFromEnd then change the bytes on disk directly, and pseudoRandomBytes supplies
 * filler that is the same in every run. readsWithPageSize opens a file with the engine itself,
 * bypassing the wrapper. Helpers that fail record a non-fatal gtest failure and return false, so
 * callers can wrap them in ASSERT_TRUE.
 */
#include "DbFixtures.h"

#include "platform/db/Connection.h"
#include "store/ProjectSchema.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sqlite3.h>

#include <random>

namespace lumora::test {

bool makeDatabase(const QString &path, const QString &key, const QStringList &statements)
{
    db::Connection c;
    if (!c.open(path, key, db::Connection::OpenMode::Create)) {
        ADD_FAILURE() << c.lastError().toStdString();
        return false;
    }
    // Fixtures craft files our connections refuse: this one may write the schema by hand.
    sqlite3_db_config(c.handle(), SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    // Statements run in order, and the first one that fails ends the loop, so later statements
    // never run on a half-built file.
    for (const QString &sql : statements) {
        if (!c.exec(sql)) {
            ADD_FAILURE() << c.lastError().toStdString();
            return false;
        }
    }
    return true;
}

bool damageBytes(const QString &path, qint64 offset, int count)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(offset))
        return false;
    QByteArray bytes = f.read(count);
    // When fewer than count bytes remain after offset, read returns only those, and only they are
    // inverted.
    for (char &b : bytes)
        b = char(~b);
    return f.seek(offset) && f.write(bytes) == bytes.size();
}

bool truncateFile(const QString &path, qint64 size)
{
    return QFile::resize(path, size);
}

bool readsWithPageSize(const QString &path, const QString &key, int pageSize)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const QByteArray k = key.toUtf8();
    const QByteArray pragma = "PRAGMA cipher = 'sqlcipher'; PRAGMA legacy = 3; "
                              "PRAGMA legacy_page_size = "
                              + QByteArray::number(pageSize);
    sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
    sqlite3_key(db, k.constData(), int(k.size()));
    const bool ok = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr,
                                 nullptr)
                    == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

QByteArray pseudoRandomBytes(int size, quint32 seed)
{
    std::mt19937 gen(seed);
    QByteArray out(size, Qt::Uninitialized);
    // mt19937 is fully specified by the standard, so one seed gives the same bytes on every
    // platform. Each byte is the low eight bits of one output.
    for (char &b : out)
        b = char(gen() & 0xff);
    return out;
}

bool insertNode(db::Connection &c, int id, int uid, int nodeType, int sortNo,
                const QString &name, int ishide)
{
    const bool ok = c.exec(QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, "
                                          "NodeName, ishide) values (:id, :uid, :t, :s, :n, :h)"),
                           {{"id", id}, {"uid", uid}, {"t", nodeType}, {"s", sortNo},
                            {"n", name}, {"h", ishide}});
    if (!ok)
        ADD_FAILURE() << c.lastError().toStdString();
    return ok;
}

bool makeProjectFile(const QString &path)
{
    QString error;
    const bool ok = store::ProjectSchema::createFile(path, store::ProjectSchema::Kind::Project,
                                                     &error);
    if (!ok)
        ADD_FAILURE() << error.toStdString();
    return ok;
}

bool damagePageFromEnd(const QString &path, int fromEnd)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const qint64 page = db::kCipherPageSize;
    const qint64 start = file.size() - fromEnd * page;
    // Example: a file of ten pages with fromEnd 3 puts start at page 7, and 64 bytes from the
    // middle of that page are inverted. A start inside the first page, or before it, is refused.
    if (start < page || !file.seek(start + page / 2))
        return false;
    QByteArray bytes = file.read(64);
    for (char &b : bytes)
        b = char(~b);
    return file.seek(start + page / 2) && file.write(bytes) == bytes.size();
}

} // namespace lumora::test
