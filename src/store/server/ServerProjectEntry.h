#pragma once

#include "platform/db/ServerAddress.h"

#include <QString>

namespace lumora::store::server {

// A server project as the recent-projects list and the settings keep it: the server's address
// (never a password), the project's ID and its name when it was opened. Written as one line of
// text, "lumora-server:" and URL-encoded keys, which no project file path can start with.
struct ServerProjectEntry {
    db::ServerAddress address;
    QString projectId;
    QString name;

    // The line kept in the list (without the password).
    QString toText() const;
    // Reads a line written by toText(); false for anything else (a file path, a damaged or
    // hostile line: an address that is not valid, an ID that is not one we generate).
    static bool fromText(const QString &text, ServerProjectEntry *entry);
    // How the program names it: "服务器: name (host/database)".
    QString caption() const;
    // The caption of a list entry: a server project's caption, a file's path as it is.
    static QString captionOf(const QString &text);
    // True when `id` has the form of a generated project ID (letters, digits, "_" and "-",
    // 1 … 64 of them): only such an ID ever reaches a schema name.
    static bool isProjectId(const QString &id);
};

} // namespace lumora::store::server
