#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace lumora::db {
class Connection;
}

namespace lumora::store::server {

// The version of the server layout this build makes and reads (the layout's own version row).
// Each project records the version of its own schema (SchemaUpgrade::kVersion) in
// lumora_projects.schema_version.
inline constexpr int kServerLayoutVersion = 1;

// One project on the server (a row of lumora_projects).
struct ServerProjectInfo {
    QString id;   // generated; the project's schema is ServerLayout::schemaName(id)
    QString name;
    QDateTime created;
    QString createdBy;
    int schemaVersion = 0; // of the project's schema (SchemaUpgrade::kVersion); 0 when none recorded
};

// The layout of a company's database: lumora_projects and lumora_locks in the public schema,
// and one schema per project holding the project tables.
class ServerLayout
{
public:
    // Creates the layout where it is missing (`lumora --server-init`). Safe to run again;
    // refuses, naming it, a layout of an older or newer version.
    static bool init(db::Connection &server, QString *error);
    // Checks that the database holds our layout in this build's version; otherwise false and
    // a message naming the server and what is wrong.
    static bool check(db::Connection &server, QString *error);
    // The gate of a project schema, run on every open: `project` is a connection open in the
    // project's schema. False, with a message naming the server and the reason, when the schema
    // is missing (the project was deleted), holds an object the program never makes (a table,
    // view, function, trigger, type ...), or lacks a table or column it needs.
    // With `upgradePending`, tables and columns the project lacks are let through (an older
    // project, which SchemaUpgrade completes next); everything else is checked as ever.
    static bool checkProject(db::Connection &project, QString *error, bool upgradePending = false);
    // The schema of a project: derived from the generated ID only, never from user text.
    static QString schemaName(const QString &projectId);
    // A new project ID: 16 random characters of [a-z0-9].
    static QString newProjectId();
    // True when `projectId` has the form newProjectId gives (so that it may name a schema).
    static bool isProjectId(const QString &projectId);
    // The projects on the server, by name.
    static QList<ServerProjectInfo> projects(db::Connection &server, bool *ok, QString *error);
};

} // namespace lumora::store::server
