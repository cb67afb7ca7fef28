#pragma once

#include <QString>

namespace lumora::db {
class Connection;
}

namespace lumora::store::server {

// Whether the project a server connection works in is still on its server. An administrator
// may delete a project (its schema and its row in lumora_projects) while clerks have it open;
// their next store or tree edit then fails with the server's words about a missing table,
// which this turns into one sentence the clerk understands.
class ProjectPresence
{
public:
    // The message for a project that is gone from `project`'s server, asked on that connection
    // (on a session of its own when that one ended); empty when the project is there, the
    // connection is not a server project's, or the server cannot be asked (it is away, or a
    // transaction already failed: the caller's own message stands then). Asking may replace
    // the connection's lastError(): a caller that shows it takes it first.
    static QString goneMessage(db::Connection &project);
    // "服务器 <server>: 工程不存在或已被删除"
    static QString goneText(const QString &server);
};

} // namespace lumora::store::server
