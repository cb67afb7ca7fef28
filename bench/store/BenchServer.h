#pragma once

// The PostgreSQL server of a benchmark run: the private test server
// (tests/support/pg-test-server.sh, LUMORA_PG_SCRIPT) started for the run and stopped at its
// end, reached over its Unix socket; or the database of LUMORA_BENCH_PG (a libpq connection
// string) when set. The database holds the server layout; the large project is published once
// on first use.
#include "LargeProject.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/server/ProjectPublisher.h"
#include "store/server/ServerLayout.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace lumora::bench {

using store::server::ProjectPublisher;
using store::server::ServerLayout;
using store::server::ServerProjectInfo;

// The server of the run and a database of its own, made once.
class BenchServer
{
public:
    static BenchServer &instance()
    {
        static BenchServer server;
        return server;
    }
    bool isValid() const { return mAddress.isValid(); }
    const db::ServerAddress &address() const { return mAddress; }
    QString why() const { return mWhy; }

    // The large project of `tables` tables published once.
    QString publishedSchema(int tables = 5000)
    {
        if (mSchema.isEmpty() && isValid()) {
            db::Connection server;
            ServerProjectInfo info;
            QString error;
            if (server.openServer(mAddress)
                && ProjectPublisher::publish(largeProject(tables), db::kDatabasePassword, server,
                                             QStringLiteral("打开"), {}, &info, &error,
                                             ProjectPublisher::Roles::Skip))
            {
                mSchema = ServerLayout::schemaName(info.id);
                mProjectId = info.id;
            }
        }
        return mSchema;
    }

    // The ID of the project publishedSchema() published.
    QString publishedId() const { return mProjectId; }

    ~BenchServer()
    {
        if (mStarted)
            QProcess::execute(QStringLiteral("bash"), {QStringLiteral(LUMORA_PG_SCRIPT), QStringLiteral("stop"), mState.path()});
    }

private:
    BenchServer()
    {
        QString conninfo = qEnvironmentVariable("LUMORA_BENCH_PG");
        if (conninfo.isEmpty()) {
            QProcess::execute(QStringLiteral("bash"), {QStringLiteral(LUMORA_PG_SCRIPT), QStringLiteral("start"), mState.path()});
            mStarted = true;
            QFile file(mState.filePath(QStringLiteral("conninfo")));
            if (!file.open(QIODevice::ReadOnly)) {
                mWhy = QStringLiteral("the private server did not start");
                return;
            }
            const QString admin = QString::fromUtf8(file.readLine()).trimmed();
            db::Connection postgres;
            if (!postgres.openServer(db::ServerAddress::fromConninfo(admin))
                || !postgres.exec(QStringLiteral("CREATE DATABASE lumora_bench"))) {
                mWhy = postgres.lastError();
                return;
            }
            conninfo = admin;
            conninfo.replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=lumora_bench"));
        }
        const db::ServerAddress address = db::ServerAddress::fromConninfo(conninfo, &mWhy);
        db::Connection server;
        if (!server.openServer(address) || !ServerLayout::init(server, &mWhy)) {
            if (mWhy.isEmpty())
                mWhy = server.lastError();
            return;
        }
        mAddress = address;
    }

    QTemporaryDir mState;
    bool mStarted = false;
    db::ServerAddress mAddress;
    QString mWhy;
    QString mSchema;
    QString mProjectId;
};

} // namespace lumora::bench
