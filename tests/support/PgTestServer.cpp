/*
 * Finds the private PostgreSQL test server through small state files in LUMORA_PG_TEST_DIR. It
 * turns their connection strings into ones for a given database and runs superuser SQL through
 * libpq. It also gives each test an empty database of its own, dropped at the end. Each call
 * rereads the state files, so nothing is cached between calls.
 */
#include "PgTestServer.h"

#include <libpq-fe.h>

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>

namespace lumora::test {

namespace {

QString stateFile(const char *name)
{
    return QStringLiteral(LUMORA_PG_TEST_DIR "/") + QLatin1String(name);
}

QString readLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the first line is read, capped at 4096 bytes and trimmed. A file that cannot be opened
    // gives an empty string, which callers treat as absent.
    return QString::fromUtf8(file.readLine(4096)).trimmed();
}

QString withDatabase(QString conninfo, const QString &database)
{
    // Plain text replacement: a conninfo without the exact text dbname=postgres comes back
    // unchanged.
    conninfo.replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=") + database);
    return conninfo;
}

} // namespace

bool PgTestServer::available(QString *why)
{
    // A non-empty "missing" file gives the reason the server is unavailable and is checked before
    // the conninfo file.
    const QString missing = readLine(stateFile("missing"));
    if (!missing.isEmpty()) {
        *why = missing;
        return false;
    }
    if (readLine(stateFile("conninfo")).isEmpty()) {
        *why = QStringLiteral("the test server is not running (ctest starts it with the fixture "
                              "lumora_pg; run the test through ctest)");
        return false;
    }
    return true;
}

QString PgTestServer::adminConninfo(const QString &database)
{
    return withDatabase(readLine(stateFile("conninfo")), database);
}

QString PgTestServer::tcpConninfo(const QString &database, const QString &user, const QString &password)
{
    return withDatabase(readLine(stateFile("tcp")), database) + QStringLiteral(" user=") + user
           + QStringLiteral(" password=") + password;
}

bool PgTestServer::adminExec(const QString &database, const QString &sql, QString *error)
{
    // PQconnectdb returns a connection object even when connecting fails. So PQfinish below runs
    // in every case, and PQerrorMessage can still report the failed connect.
    PGconn *conn = PQconnectdb(adminConninfo(database).toUtf8().constData());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult *result = PQexec(conn, sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(result);
        ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        PQclear(result);
    }
    if (!ok && error)
        *error = QString::fromUtf8(PQerrorMessage(conn));
    PQfinish(conn);
    return ok;
}

PgTestDatabase::PgTestDatabase()
{
    static QAtomicInt counter;
    // The process ID plus a per-process counter keeps names apart across parallel test processes
    // and across databases in one process. For example, pid 4242 gives lumora_test_4242_0, then
    // lumora_test_4242_1.
    const QString name = QStringLiteral("lumora_test_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(counter.fetchAndAddRelaxed(1));
    // If creation fails, mName stays empty, isValid is false, mError holds the server's message
    // and the destructor drops nothing.
    if (PgTestServer::adminExec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ") + name, &mError))
        mName = name;
}

PgTestDatabase::~PgTestDatabase()
{
    // WITH (FORCE) ends sessions still open on the database, which a plain DROP DATABASE refuses
    // to do.
    if (!mName.isEmpty())
        PgTestServer::adminExec(QStringLiteral("postgres"),
                                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(mName));
}

} // namespace lumora::test
