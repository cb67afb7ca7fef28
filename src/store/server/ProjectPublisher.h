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
    // Whether publishing makes the project's roles (ProjectRights::createRoles). Skip is for
    // servers and tests where the rights of a project are not the concern.
    enum class Roles { Create, Skip };

    // Reads the project file `projectFile` (opened with `fileKey`) and writes it into a new
    // project schema on `server` (a connection to the database's public schema) named `name`,
    // in one transaction: on any failure nothing is left on the server. The file is only read.
    // The schema holds the project tables and their indexes, every row in the file's row order,
    // the change-notification triggers (ProjectTriggers) and, with Roles::Create, the project's
    // roles. `progress` counts rows; false from it stops the publishing (nothing is left).
    static bool publish(const QString &projectFile, const QString &fileKey, db::Connection &server,
                        const QString &name, const TransferProgress &progress,
                        ServerProjectInfo *created, QString *error, Roles roles = Roles::Create);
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
