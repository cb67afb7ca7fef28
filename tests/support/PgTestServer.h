#pragma once

#include <QString>

#include <gtest/gtest.h>

// The private PostgreSQL server that CTest starts for the team-project tests (the fixture
// `lumora_pg`, tests/support/pg-test-server.sh). Each test works in a database of its own.
namespace lumora::test {

class PgTestServer
{
public:
    // True when the server runs; otherwise `why` says why not (PostgreSQL not installed, the
    // fixture not started).
    static bool available(QString *why);
    // The superuser over the Unix socket (trusted): a libpq connection string to `database`.
    static QString adminConninfo(const QString &database = QStringLiteral("postgres"));
    // The same server over the loopback port, where passwords are required.
    static QString tcpConninfo(const QString &database, const QString &user, const QString &password);
    // Runs SQL as the superuser in `database`; false with `error` set on failure.
    static bool adminExec(const QString &database, const QString &sql, QString *error = nullptr);
};

// A new empty database for one test, dropped (with its sessions ended) at the end.
class PgTestDatabase
{
public:
    PgTestDatabase();
    ~PgTestDatabase();
    PgTestDatabase(const PgTestDatabase &) = delete;
    PgTestDatabase &operator=(const PgTestDatabase &) = delete;

    bool isValid() const { return !mName.isEmpty(); }
    QString name() const { return mName; }
    // The superuser's connection string to this database.
    QString conninfo() const { return PgTestServer::adminConninfo(mName); }
    QString error() const { return mError; }

private:
    QString mName;
    QString mError;
};

} // namespace lumora::test

// Skips the test, naming the reason, when the private server is not there.
#define LUMORA_REQUIRE_PG_SERVER()                                                             \
    do {                                                                                       \
        QString lumoraPgWhy;                                                                   \
        if (!::lumora::test::PgTestServer::available(&lumoraPgWhy))                            \
            GTEST_SKIP() << "no PostgreSQL test server: " << lumoraPgWhy.toStdString();        \
    } while (false)
