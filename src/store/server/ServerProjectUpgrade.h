#pragma once

#include <QString>

namespace lumora::db {
class Connection;
}

namespace lumora::store::server {

// The schema version of a server project, met when it is opened. The project's row in
// lumora_projects records the version of its schema (SchemaUpgrade::kVersion of the program
// that published or last upgraded it):
//  - at this build's version the project opens as it is;
//  - an older project is upgraded in place by SchemaUpgrade's own steps (the ones a file runs),
//    in one server transaction together with its new version, so that a failed step leaves it
//    as it was; only a session that may change its tables does so (their owner's role);
//  - a clerk who may not: when the project already holds everything this build reads, it opens
//    read-only until someone with the rights opens it; when it lacks a table or column this
//    build reads, every read would fail, so it is refused;
//  - a newer project is refused: this build would write it without what the newer one added.
// Every message names the server and both versions.
class ServerProjectUpgrade
{
public:
    enum class Result {
        Current,  // at this build's version
        Upgraded, // was older, upgraded and recorded
        ReadOnly, // older, this session may not upgrade it, and it may be read as it is
        Refused,  // newer, not readable without the upgrade, or the upgrade failed
    };

    // Checks and, where it must and may, upgrades project `projectId` open on `project` (a
    // connection in its schema). `message` says why for ReadOnly and Refused. The gate of the
    // project's schema (ServerLayout::checkProject) is the caller's after this.
    static Result run(db::Connection &project, const QString &projectId, QString *message);

    // The refusal of a project recorded at `recorded`, newer than this build's version.
    static QString newerText(const QString &server, int recorded);
};

} // namespace lumora::store::server
