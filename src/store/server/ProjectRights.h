#pragma once

#include <QString>

namespace lumora::db {
class Connection;
}

namespace lumora::store::server {

// What the logged-in role may do in a server project, from PostgreSQL grants on the project's
// schema. Three roles are made per project: <schema>_read, <schema>_edit and <schema>_admin
// (templates); the administrator grants them to the clerks' roles.
struct ProjectRights {
    bool read = false;
    bool edit = false;
    bool templates = false;

    // Asks the server what the session's role may do in the project of `project`.
    static ProjectRights query(db::Connection &project, QString *error = nullptr);
    // Creates the three roles of a project schema and grants them their rights (run when a
    // project is published, inside its transaction).
    static bool createRoles(db::Connection &server, const QString &schema, QString *error);
    static QString roleName(const QString &schema, const QString &kind);
    // Grants the project's roles their rights on `tables`, tables of `schema` made after it
    // was published (by the upgrade of an older project), as createRoles grants them on the
    // tables it finds. Nothing to do for a project published without roles.
    static bool grantTables(db::Connection &server, const QString &schema, const QStringList &tables,
                            QString *error);
};

} // namespace lumora::store::server
