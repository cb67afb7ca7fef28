#include "store/server/ProjectRights.h"

#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "store/ProjectSchema.h"

#include <QRegularExpression>
#include <QSet>

namespace lumora::store::server {

namespace {

// A name as an SQL identifier: in double quotes, inner quotes doubled. Only names the program
// made (the schema from a generated ID, table names read from the server) come here.
QString quoted(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// A schema name the program could have made: lower-case letters, digits and underscores,
// short enough that "<schema>_admin" still fits PostgreSQL's 63 bytes.
bool plausibleSchema(const QString &schema)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z_][a-z0-9_]{0,56}$"));
    return pattern.match(schema).hasMatch();
}

// The tables of a project that belong to the template side (the template library's own
// tables, when a project carries them): only a template administrator writes them.
QSet<QString> templateTableNames()
{
    QSet<QString> names;
    const QSet<QString> project = [] {
        QSet<QString> p;
        for (const ProjectSchema::Table &t : ProjectSchema::tables(ProjectSchema::Kind::Project))
            p.insert(t.name.toLower());
        return p;
    }();
    for (const ProjectSchema::Table &t : ProjectSchema::tables(ProjectSchema::Kind::TemplateLibrary)) {
        if (!project.contains(t.name.toLower()))
            names.insert(t.name.toLower());
    }
    return names;
}

bool run(db::Connection &server, const QString &sql, QString *error)
{
    if (server.exec(sql))
        return true;
    if (error)
        *error = QStringLiteral("不能设置服务器工程的权限: %1").arg(server.lastError());
    return false;
}

// Whether `role` exists on the server; false with the reason when it cannot be asked.
bool roleExists(db::Connection &server, const QString &role, bool *exists, QString *error)
{
    bool ok = false;
    *exists = server.queryInt(QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_roles WHERE rolname = :role"),
                              {{QStringLiteral("role"), role}}, 0, &ok)
              > 0;
    if (!ok && error)
        *error = QStringLiteral("不能设置服务器工程的权限: %1").arg(server.lastError());
    return ok;
}

bool createRole(db::Connection &server, const QString &role, QString *error)
{
    bool exists = false;
    if (!roleExists(server, role, &exists, error))
        return false;
    return exists || run(server, QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(quoted(role)), error);
}

} // namespace

QString ProjectRights::roleName(const QString &schema, const QString &kind)
{
    return schema + QLatin1Char('_') + kind;
}

bool ProjectRights::createRoles(db::Connection &server, const QString &schema, QString *error)
{
    if (!plausibleSchema(schema)) {
        if (error)
            *error = QStringLiteral("不能设置服务器工程的权限: 工程的模式名 \"%1\" 不是本程序生成的").arg(schema);
        return false;
    }
    const QString read = roleName(schema, QStringLiteral("read"));
    const QString edit = roleName(schema, QStringLiteral("edit"));
    const QString admin = roleName(schema, QStringLiteral("admin"));
    const QString s = quoted(schema);

    // The project's tables as the server holds them, split into the template side and the rest.
    QStringList projectTables;
    QStringList templateTables;
    {
        db::Statement q = server.prepare(
            QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c "
                           "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE n.nspname = :schema AND c.relkind IN ('r', 'p') ORDER BY c.relname"));
        if (!q.isValid() || !q.bindAll({{QStringLiteral("schema"), schema}})) {
            if (error)
                *error = QStringLiteral("不能设置服务器工程的权限: %1").arg(server.lastError());
            return false;
        }
        const QSet<QString> templateSide = templateTableNames();
        while (q.next()) {
            const QString name = q.text(0);
            (templateSide.contains(name.toLower()) ? templateTables : projectTables) << name;
        }
        if (q.hasError()) {
            if (error)
                *error = QStringLiteral("不能设置服务器工程的权限: %1").arg(q.lastError());
            return false;
        }
    }
    // Sequences that number the lock rows (a serial column): a reader takes locks too.
    QStringList lockSequences;
    {
        db::Statement q = server.prepare(QStringLiteral(
            "SELECT s.relname FROM pg_catalog.pg_class s "
            "JOIN pg_catalog.pg_depend d ON d.objid = s.oid AND d.classid = 'pg_catalog.pg_class'::regclass "
            "JOIN pg_catalog.pg_class t ON t.oid = d.refobjid "
            "JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace AND n.oid = s.relnamespace "
            "WHERE s.relkind = 'S' AND n.nspname = 'public' AND t.relname = 'lumora_locks' ORDER BY s.relname"));
        while (q.isValid() && q.next())
            lockSequences << QStringLiteral("public.") + quoted(q.text(0));
        if (!q.isValid() || q.hasError()) {
            if (error)
                *error = QStringLiteral("不能设置服务器工程的权限: %1")
                             .arg(q.isValid() ? q.lastError() : server.lastError());
            return false;
        }
    }
    if (projectTables.isEmpty()) {
        if (error)
            *error = QStringLiteral("不能设置服务器工程的权限: 模式 \"%1\" 中没有工程的数据表").arg(schema);
        return false;
    }
    const auto qualified = [&](const QStringList &tables) {
        QStringList names;
        for (const QString &t : tables)
            names << s + QLatin1Char('.') + quoted(t);
        return names.join(QStringLiteral(", "));
    };

    QStringList statements;
    // Reading: the schema, its tables and sequences, the layout's tables, and the locks (a
    // reader still sees who edits, and a reader's own table view takes no lock but may look).
    statements << QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(s, quoted(read))
               << QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2").arg(s, quoted(read))
               << QStringLiteral("GRANT SELECT ON ALL SEQUENCES IN SCHEMA %1 TO %2").arg(s, quoted(read))
               << QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT SELECT ON TABLES TO %2")
                      .arg(s, quoted(read))
               << QStringLiteral("GRANT SELECT ON public.lumora_projects, public.lumora_layout TO %1")
                      .arg(quoted(read))
               << QStringLiteral("GRANT SELECT, INSERT, DELETE ON public.lumora_locks TO %1").arg(quoted(read));
    if (!lockSequences.isEmpty())
        statements << QStringLiteral("GRANT USAGE ON SEQUENCE %1 TO %2")
                          .arg(lockSequences.join(QStringLiteral(", ")), quoted(read));
    // Editing: reading, and writing the project's tables (not those of the template side).
    statements << QStringLiteral("GRANT %1 TO %2").arg(quoted(read), quoted(edit))
               << QStringLiteral("GRANT INSERT, UPDATE, DELETE ON %1 TO %2")
                      .arg(qualified(projectTables), quoted(edit))
               << QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA %1 TO %2").arg(s, quoted(edit));
    // Template administrators: editing, and the template side of the project.
    statements << QStringLiteral("GRANT %1 TO %2").arg(quoted(edit), quoted(admin));
    if (!templateTables.isEmpty())
        statements << QStringLiteral("GRANT INSERT, UPDATE, DELETE ON %1 TO %2")
                          .arg(qualified(templateTables), quoted(admin));

    for (const QString &role : {read, edit, admin}) {
        if (!createRole(server, role, error))
            return false;
    }
    for (const QString &sql : std::as_const(statements)) {
        if (!run(server, sql, error))
            return false;
    }
    return true;
}

bool ProjectRights::grantTables(db::Connection &server, const QString &schema, const QStringList &tables,
                                QString *error)
{
    if (tables.isEmpty())
        return true;
    if (!plausibleSchema(schema)) {
        if (error)
            *error = QStringLiteral("不能设置服务器工程的权限: 工程的模式名 \"%1\" 不是本程序生成的").arg(schema);
        return false;
    }
    const QString read = roleName(schema, QStringLiteral("read"));
    bool published = false; // with roles
    if (!roleExists(server, read, &published, error))
        return false;
    if (!published)
        return true;
    const QSet<QString> templateSide = templateTableNames();
    for (const QString &table : tables) {
        const QString name = quoted(schema) + QLatin1Char('.') + quoted(table.toLower());
        const QString writer = roleName(schema, templateSide.contains(table.toLower()) ? QStringLiteral("admin")
                                                                                       : QStringLiteral("edit"));
        if (!run(server, QStringLiteral("GRANT SELECT ON %1 TO %2").arg(name, quoted(read)), error)
            || !run(server, QStringLiteral("GRANT INSERT, UPDATE, DELETE ON %1 TO %2").arg(name, quoted(writer)),
                    error))
            return false;
    }
    return true;
}

ProjectRights ProjectRights::query(db::Connection &project, QString *error)
{
    ProjectRights rights;
    // A project file belongs to whoever opened it.
    if (!project.isServer())
        return {true, true, true};
    const QString schema = project.schema();
    // Reading needs the schema and the tree; editing, writing the tree and the documents;
    // templates, editing plus membership of the project's template administrators (or the
    // right to create in the schema, which its owner has).
    // Every answer is an integer (0 or 1), whichever way the engine hands back booleans.
    db::Statement q = project.prepare(QStringLiteral(
        "SELECT CASE WHEN has_schema_privilege(n.oid, 'USAGE') THEN 1 ELSE 0 END, "
        "CASE WHEN bool_and(has_table_privilege(c.oid, 'SELECT')) THEN 1 ELSE 0 END, "
        "CASE WHEN bool_and(has_table_privilege(c.oid, 'INSERT') AND has_table_privilege(c.oid, 'UPDATE') "
        "AND has_table_privilege(c.oid, 'DELETE')) THEN 1 ELSE 0 END, "
        "COUNT(c.oid), "
        "CASE WHEN has_schema_privilege(n.oid, 'CREATE') OR EXISTS (SELECT 1 FROM pg_catalog.pg_roles r "
        "WHERE r.rolname = :admin AND pg_has_role(r.oid, 'USAGE')) THEN 1 ELSE 0 END "
        "FROM pg_catalog.pg_namespace n LEFT JOIN pg_catalog.pg_class c ON c.relnamespace = n.oid "
        "AND c.relkind IN ('r', 'p') AND lower(c.relname) IN ('d_treestandard', 'd_dataresources') "
        "WHERE n.nspname = :schema GROUP BY n.oid"));
    if (!q.isValid()
        || !q.bindAll({{QStringLiteral("schema"), schema},
                       {QStringLiteral("admin"), roleName(schema, QStringLiteral("admin"))}})) {
        if (error)
            *error = project.lastError();
        return rights;
    }
    if (!q.next()) {
        if (error)
            *error = q.hasError() ? q.lastError()
                                  : QStringLiteral("服务器上没有这个工程的模式 \"%1\"").arg(schema);
        return rights;
    }
    const bool bothTables = q.integer(3) == 2;
    rights.read = q.integer(0) != 0 && bothTables && q.integer(1) != 0;
    rights.edit = rights.read && q.integer(2) != 0;
    rights.templates = rights.edit && q.integer(4) != 0;
    return rights;
}

} // namespace lumora::store::server
