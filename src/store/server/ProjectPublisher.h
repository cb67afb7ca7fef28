#pragma once

#include "store/server/ServerLayout.h"

#include <functional>

namespace lumora::db {
class Connection;
}

namespace lumora::store::server {

// Progress of a long server transfer: `done` of `total` rows; returning false stops it (and the
// transaction is rolled back).
using TransferProgress = std::function<bool(qint64 done, qint64 total)>;

// "发布到服务器...": uploads a project file as a new server project.
class ProjectPublisher
{
public:
    // Reads the project file `projectFile` (opened with `fileKey`) and writes it into a new
    // project schema on `server` (a connection to the database's public schema) named `name`,
    // in one transaction: on any failure nothing is left on the server. The file is only read.
    static bool publish(const QString &projectFile, const QString &fileKey, db::Connection &server,
                        const QString &name, const TransferProgress &progress,
                        ServerProjectInfo *created, QString *error);
};

// "另存为..." of a server project: takes the project home as a project file.
class ProjectTakeHome
{
public:
    // Writes the project that `project` (a connection open in the project's schema) holds into
    // a new project file `targetFile` keyed with `fileKey`: read in one REPEATABLE READ
    // transaction, written to a temporary file and renamed over the target only when complete.
    static bool write(db::Connection &project, const QString &targetFile, const QString &fileKey,
                      const TransferProgress &progress, QString *error);
};

} // namespace lumora::store::server
