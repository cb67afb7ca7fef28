#pragma once

#include <QString>

namespace lumora::db {

// Where a team project's server is: a PostgreSQL server, its database and the user who logs in.
//
// The password is held only for the life of a connection attempt and never written anywhere by
// the program (libpq reads ~/.pgpass when it is empty). `sslmode` is libpq's: "prefer" unless
// the administrator says otherwise.
struct ServerAddress {
    QString host;     // a name, an address, or a folder holding the server's Unix socket
    int port = 5432;
    QString database;
    QString user;
    QString password; // never stored by us
    QString sslmode = QStringLiteral("prefer");

    bool isValid() const { return !host.isEmpty() && !database.isEmpty() && port > 0 && port < 65536; }

    // libpq's connection string: every value single-quoted with quotes and backslashes escaped,
    // so no value can add a keyword. The password is left out unless `withPassword`.
    QString conninfo(bool withPassword = true) const;
    // "host/database", as the recent-projects list and messages name the server.
    QString displayName() const;

    // Reads a connection string of the keywords above (host, hostaddr, port, dbname, user,
    // password, sslmode), in libpq's syntax (key=value, values plain or single-quoted with
    // backslash escapes). Other keywords are refused; an invalid address and `error` set when
    // the text cannot be read.
    static ServerAddress fromConninfo(const QString &text, QString *error = nullptr);

    friend bool operator==(const ServerAddress &a, const ServerAddress &b)
    {
        return a.host == b.host && a.port == b.port && a.database == b.database && a.user == b.user;
    }
};

} // namespace lumora::db
