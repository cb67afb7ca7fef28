/*
 * Uploads a project file into a new server project inside one server transaction. The name is
 * checked first, then the server layout; then the file is opened through PrivateProjectCopy, and
 * TableCopy::plan lists its tables and total row count before any server work starts. Inside the
 * transaction the code picks a free ID, writes the project row and schema, creates every project
 * table and copies the rows. Indexes, triggers and, optionally, roles follow. Any return before
 * commit() leaves the transaction uncommitted, and `created` is filled only after the commit.
 */
#include "store/server/ProjectPublisher.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "store/PrivateProjectCopy.h"
#include "store/SchemaUpgrade.h"
#include "store/server/ProjectRights.h"
#include "store/server/ProjectTriggers.h"
#include "store/server/TableCopy.h"

namespace lumora::store::server {

namespace {

// The longest project name kept (the server list shows it in one line).
constexpr int kMaxNameLength = 100;

// Stores `text` in *error when the caller asked for it and returns false, so each failure path
// ends in a single return.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Puts the server's display name before `what` and the server's own reason on a second line; an
// empty reason leaves a one-line message.
bool failOn(const db::Connection &server, QString *error, const QString &what, const QString &reason)
{
    QString text = QStringLiteral("服务器 %1: %2").arg(server.server().displayName(), what);
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    return fail(error, text);
}

} // namespace

bool ProjectPublisher::publish(const QString &projectFile, const QString &fileKey,
                               db::Connection &server, const QString &name,
                               const TransferProgress &progress, ServerProjectInfo *created,
                               QString *error, Roles roles)
{
    // Trimmed first, so a name of spaces alone counts as empty and the length limit applies to the
    // text that is stored.
    const QString projectName = name.trimmed();
    if (projectName.isEmpty())
        return fail(error, QStringLiteral("请输入服务器上的工程名称"));
    // QString::size counts UTF-16 units: 100 CJK characters pass, while a character outside the
    // basic plane counts as two.
    if (projectName.size() > kMaxNameLength)
        return fail(error, QStringLiteral("工程名称太长 (最多 %1 个字)").arg(kMaxNameLength));
    if (!ServerLayout::check(server, error))
        return false;

    // The file is read where it lies, read-only; an older one is upgraded on a private copy.
    PrivateProjectCopy file(fileKey);
    QString why;
    if (!file.open(projectFile, &why))
        return fail(error, why);
    db::Connection &source = file.connection();
    QList<TableCopy::Item> items;
    qint64 totalRows = 0;
    // Planned before the server transaction opens, so an unreadable file costs no server work;
    // totalRows is later handed to the copy together with `progress`.
    if (!TableCopy::plan(source, &items, &totalRows, error))
        return false;

    // A publish fails as a whole: its statements need no savepoint each.
    db::Transaction transaction(server, db::Transaction::Failure::WholeTransaction);
    if (!transaction.isActive())
        return failOn(server, error, QStringLiteral("无法开始事务"), server.lastError());

    QString id;
    // Up to five random IDs are tried, and a candidate is free when no lumora_projects row has it;
    // the check runs inside the transaction, and the INSERT below claims the ID.
    for (int attempt = 0; attempt < 5 && id.isEmpty(); ++attempt) {
        const QString candidate = ServerLayout::newProjectId();
        bool ok = false;
        const qint64 taken = server.queryInt(
            QStringLiteral("SELECT count(*) FROM public.lumora_projects WHERE id = :id"),
            {{"id", candidate}}, 0, &ok);
        if (!ok)
            return failOn(server, error, QStringLiteral("无法读取工程列表"), server.lastError());
        if (taken == 0)
            id = candidate;
    }
    // Reached when five candidates in a row were taken; the queries succeeded, so there is no
    // server reason to add.
    if (id.isEmpty())
        return failOn(server, error, QStringLiteral("无法为工程取得新的编号"), QString());
    const QString schema = ServerLayout::schemaName(id);
    const QString failed = QStringLiteral("发布工程失败");

    // The server fills created and created_by from its own clock and session user; the `created`
    // result below uses the local clock, so the two can differ slightly.
    if (!server.exec(QStringLiteral("INSERT INTO public.lumora_projects (id, name, created, "
                                    "created_by, schema_version) VALUES (:id, :name, now(), "
                                    "current_user, :version)"),
                     {{"id", id}, {"name", projectName}, {"version", SchemaUpgrade::kVersion}}))
        return failOn(server, error, failed, server.lastError());
    // The project's tables are made by the schema's own statements, unqualified, in the new
    // schema: the search path points there until the transaction ends.
    if (!server.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema))
        || !server.exec(QStringLiteral("SET LOCAL search_path TO %1, public").arg(schema)))
        return failOn(server, error, failed, server.lastError());
    // Every table of the schema, also those an old file lacked (they stay empty).
    for (const ProjectSchema::Table &table : ProjectSchema::tables(ProjectSchema::Kind::Project)) {
        if (!server.exec(ProjectSchema::createStatement(table)))
            return failOn(server, error, failed, server.lastError());
    }

    // Stopped means `progress` returned false, and its message replaces any text the copy left. On
    // Failed, the copy's own message becomes the reason under the common heading; it is read from
    // *error before failOn overwrites it.
    switch (TableCopy::copy(source, server, items, totalRows, progress, error)) {
    case TableCopy::Result::Done:
        break;
    case TableCopy::Result::Stopped:
        return fail(error, QStringLiteral("发布已中止, 服务器上没有留下任何内容"));
    case TableCopy::Result::Failed:
        return failOn(server, error, failed, error ? *error : QString());
    }

    // Indexes after the rows: one build each instead of an update per row.
    for (const ProjectSchema::Table &table : ProjectSchema::tables(ProjectSchema::Kind::Project)) {
        for (const QString &index : table.indexes) {
            if (!server.exec(index))
                return failOn(server, error, failed, server.lastError());
        }
    }
    for (const QString &statement : ProjectTriggers::createStatements(schema)) {
        if (!server.exec(statement))
            return failOn(server, error, failed, server.lastError());
    }
    // With Roles::Skip no roles or grants are made, and ProjectRights::grantTables later finds no
    // read role and does nothing for this project.
    if (roles == Roles::Create) {
        QString rolesError;
        if (!ProjectRights::createRoles(server, schema, &rolesError))
            return failOn(server, error, failed, rolesError);
    }
    // Until this commit no part of the project is visible to other sessions.
    if (!transaction.commit())
        return failOn(server, error, failed, transaction.lastError());

    // Filled only after a successful commit; the creator here is the connection's configured user.
    if (created) {
        created->id = id;
        created->name = projectName;
        created->created = QDateTime::currentDateTime();
        created->createdBy = server.server().user;
        created->schemaVersion = SchemaUpgrade::kVersion;
    }
    return true;
}

} // namespace lumora::store::server
