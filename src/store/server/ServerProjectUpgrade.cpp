/*
 * Decides what happens when a server project is opened, based on the schema version recorded in
 * its row of public.lumora_projects. It first reads that version without a lock; a current version
 * opens as it is, and a newer one is refused. For an older version it checks the schema's layout
 * and the session's rights. Without the rights, SchemaUpgrade::check chooses between read-only and
 * refusal. With them, it opens a transaction, reads the version again under a row lock, runs
 * SchemaUpgrade, grants rights on the tables that appeared, records the new version and commits.
 */
#include "store/server/ServerProjectUpgrade.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "store/SchemaUpgrade.h"
#include "store/server/ProjectPresence.h"
#include "store/server/ProjectRights.h"
#include "store/server/ServerLayout.h"

#include <QSet>

namespace lumora::store::server {

namespace {

constexpr int kCurrent = SchemaUpgrade::kVersion;

enum class Read { Found, Missing, Failed };

// The version recorded for the project (0 when none is); with `lock`, the row is held until the
// transaction ends, so that two programs opening the project at once upgrade it once.
Read readVersion(db::Connection &project, const QString &projectId, bool lock, int *version,
                 QString *error)
{
    // coalesce turns a NULL version into 0, and `lock` appends FOR UPDATE, which only holds until
    // the caller's transaction ends.
    db::Statement q = project.prepare(
        QStringLiteral("SELECT coalesce(schema_version, 0) FROM public.lumora_projects WHERE id = :id")
        + (lock ? QStringLiteral(" FOR UPDATE") : QString()));
    if (!q.isValid() || !q.bindText(QStringLiteral("id"), projectId)) {
        *error = project.lastError();
        return Read::Failed;
    }
    // No row can mean either an error or a missing project; hasError() tells them apart. A row's
    // value is clamped to -1…1000000 before the int cast, so 5000000 is read as 1000000 and then
    // compared as newer.
    if (!q.next()) {
        if (q.hasError()) {
            *error = q.lastError();
            return Read::Failed;
        }
        return Read::Missing;
    }
    *version = int(qBound(qint64(-1), q.integer(0), qint64(1000000)));
    return Read::Found;
}

// True when the session may change the project's tables and its recorded version: it may
// create in the schema, owns (through its roles) every table of it, and may update the list.
bool mayUpgrade(db::Connection &project, bool *allowed, QString *error)
{
    bool ok = false;
    // The answer is 1 only when the session may CREATE in the schema, may UPDATE the project list,
    // and holds USAGE on the owner role of every ordinary table ('r') in the schema; a single
    // foreign-owned table makes it 0.
    const qint64 answer = project.queryInt(
        QStringLiteral(
            "SELECT CASE WHEN has_schema_privilege(CAST(:schema AS text), 'CREATE')"
            " AND has_table_privilege('public.lumora_projects', 'UPDATE')"
            " AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class c"
            "  JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
            "  WHERE n.nspname = :schema AND c.relkind = 'r' AND NOT pg_has_role(c.relowner, 'USAGE'))"
            " THEN 1 ELSE 0 END"),
        {{"schema", project.schema()}}, 0, &ok);
    // A query that fails returns false, while a denial returns true with *allowed false, so the
    // caller can word the two differently.
    if (!ok) {
        *error = project.lastError();
        return false;
    }
    *allowed = answer == 1;
    return true;
}

// The tables of the project's schema, lower case.
bool tableNames(db::Connection &project, QSet<QString> *names, QString *error)
{
    // Only ordinary tables are listed, so views and indexes never count as tables the upgrade
    // made.
    db::Statement q = project.prepare(QStringLiteral(
        "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
        " WHERE n.nspname = :schema AND c.relkind = 'r'"));
    if (!q.isValid() || !q.bindText(QStringLiteral("schema"), project.schema())) {
        *error = project.lastError();
        return false;
    }
    // Names are lower-cased so that the before and after sets compare regardless of case.
    while (q.next())
        names->insert(q.text(0).toLower());
    if (q.hasError()) {
        *error = q.lastError();
        return false;
    }
    return true;
}

QString versionsText(const QString &server, int recorded)
{
    return QStringLiteral("服务器 %1 上的工程是版本 %2 的, 本程序使用版本 %3").arg(server).arg(recorded).arg(kCurrent);
}

} // namespace

QString ServerProjectUpgrade::newerText(const QString &server, int recorded)
{
    return versionsText(server, recorded)
           + QStringLiteral(": 工程已由较新的程序升级, 本程序不能打开它, 请使用新版本的程序");
}

ServerProjectUpgrade::Result ServerProjectUpgrade::run(db::Connection &project, const QString &projectId,
                                                       QString *message)
{
    const QString server = project.server().displayName();
    // Every refusal writes *message without a null check, so `message` must be non-null.
    const auto refused = [message](const QString &text) {
        *message = text;
        return Result::Refused;
    };
    int recorded = 0;
    QString why;
    // This first read takes no lock and opens no transaction, so a current or newer project is
    // settled without writing anything.
    switch (readVersion(project, projectId, false, &recorded, &why)) {
    case Read::Failed:
        return refused(QStringLiteral("服务器 %1: 无法读取工程的版本\n%2").arg(server, why));
    case Read::Missing:
        return refused(ProjectPresence::goneText(server));
    case Read::Found:
        break;
    }
    if (recorded == kCurrent)
        return Result::Current;
    if (recorded > kCurrent)
        return refused(newerText(server, recorded));

    // An older project. Nothing reads or changes a schema holding what we never make; what
    // the upgrade adds may be missing.
    if (!ServerLayout::checkProject(project, &why, true))
        return refused(why);
    bool allowed = false;
    if (!mayUpgrade(project, &allowed, &why))
        return refused(QStringLiteral("服务器 %1: 无法查询升级工程的权限\n%2").arg(server, why));
    if (!allowed) {
        // When check() fails it returns at once, so this initial true is never what decides the
        // outcome.
        bool needed = true;
        if (!SchemaUpgrade::check(project, &needed, &why))
            return refused(versionsText(server, recorded) + QLatin1Char('\n') + why);
        const QString rights = QStringLiteral("; 升级工程需要工程数据表所有者的权限, 用户 %1 没有这个权限")
                                   .arg(project.server().user);
        // `needed` means the project lacks something this build reads, so it is refused; otherwise
        // it opens read-only.
        if (needed)
            return refused(versionsText(server, recorded) + rights
                           + QStringLiteral("。工程缺少本程序要读的字段或数据表, 不能打开; "
                                            "请管理员用本程序打开它一次, 工程即升级。"));
        *message = versionsText(server, recorded) + rights
                   + QStringLiteral("。工程以只读方式打开; 请管理员用本程序打开它一次, 工程即升级。");
        return Result::ReadOnly;
    }

    const QString failed = QStringLiteral("服务器 %1 上的工程从版本 %2 升级到版本 %3 时失败, 工程没有改动")
                               .arg(server)
                               .arg(recorded)
                               .arg(kCurrent);
    // Every return after this point leaves without commit(), so the transaction is never committed
    // on failure.
    db::Transaction transaction(project);
    if (!transaction.isActive())
        return refused(failed + QLatin1Char('\n') + transaction.lastError());
    // Read again under the row's lock: another program may have upgraded it meanwhile.
    switch (readVersion(project, projectId, true, &recorded, &why)) {
    case Read::Failed:
        return refused(failed + QLatin1Char('\n') + why);
    case Read::Missing:
        return refused(ProjectPresence::goneText(server));
    case Read::Found:
        break;
    }
    // These checks repeat the earlier ones because another program may have changed the version
    // between the unlocked read and the locked one.
    if (recorded > kCurrent)
        return refused(newerText(server, recorded));
    // Another program upgraded the project meanwhile; the commit only ends the transaction, and
    // the result is Current rather than Upgraded.
    if (recorded == kCurrent)
        return transaction.commit() ? Result::Current : refused(failed + QLatin1Char('\n') + transaction.lastError());

    QSet<QString> before;
    QSet<QString> after;
    if (!tableNames(project, &before, &why) || !SchemaUpgrade::run(project, &why)
        || !tableNames(project, &after, &why))
        return refused(failed + QLatin1Char('\n') + why);
    // Tables the upgrade made get the rights the published ones have.
    const QSet<QString> made = after - before;
    if (!ProjectRights::grantTables(project, project.schema(), QStringList(made.cbegin(), made.cend()), &why))
        return refused(failed + QLatin1Char('\n') + why);
    // The version is recorded in the same transaction as the schema changes, so both land together
    // or neither does.
    if (!project.exec(QStringLiteral("UPDATE public.lumora_projects SET schema_version = :version WHERE id = :id"),
                      {{"version", kCurrent}, {"id", projectId}}))
        return refused(failed + QLatin1Char('\n') + project.lastError());
    if (!transaction.commit())
        return refused(failed + QLatin1Char('\n') + transaction.lastError());
    return Result::Upgraded;
}

} // namespace lumora::store::server
