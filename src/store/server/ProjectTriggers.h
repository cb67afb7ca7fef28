#pragma once

#include <QString>
#include <QStringList>

namespace lumora::store::server {

// The change notifications of a server project: one trigger function in the project's schema
// and an AFTER INSERT/UPDATE/DELETE trigger for each row of the tree, the stored documents and
// the project information. Each changed row sends, on the channel named after the schema, the
// payload "<table in lower case>:<I|U|D>:<ID>", which the sessions that have the project open
// listen for.
//
// Publishing creates exactly these objects and the schema gate accepts exactly these, down to
// the function's text, so a function or trigger changed on the server refuses the project.
class ProjectTriggers
{
public:
    // The name of the trigger function (unqualified, lower case).
    static QString functionName();
    // The function's body as the server stores it (pg_proc.prosrc).
    static QString functionBody();
    // The tables whose rows notify, as ProjectSchema names them.
    static QStringList tables();
    // The trigger on `table` (lower case).
    static QString triggerName(const QString &table);
    // The statements that create the function and the triggers in `schema` (a schema name made
    // by ServerLayout::schemaName).
    static QStringList createStatements(const QString &schema);
};

} // namespace lumora::store::server
