/*
 * Creates, checks and lists the shared layout in a server database's public schema: a one-row
 * version table, the project list and the lock table. readLayout is the first step of both init
 * and check. It looks up lumora_layout in the catalog, reads at most two version rows, and sorts
 * the outcome into missing, current, other version or unreadable. init does this inside one
 * transaction, then issues CREATE TABLE IF NOT EXISTS statements and a conditional version insert;
 * check instead requires every layout table to be present. projects runs check first, then reads
 * the list with bounded row counts and name lengths, keeping only rows whose ID has the generated
 * form.
 */
#include "store/server/ServerLayout.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QRandomGenerator>
#include <QTimeZone>

namespace lumora::store::server {

namespace {

// The most projects the list reads, and the longest name it keeps of each: the server's
// tables are read like a file from elsewhere.
constexpr int kMaxProjects = 10000;
constexpr int kMaxNameLength = 200;
// The length of every generated project ID; isProjectId demands exactly this length, so the two
// stay in step.
constexpr int kIdLength = 16;

// Writes the text only when the caller gave a sink, and always returns false so callers can write
// return fail(...).
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString serverName(const db::Connection &server)
{
    return server.server().displayName();
}

// "服务器 host/db: what", the engine's reason on the next line when there is one.
bool failOn(const db::Connection &server, QString *error, const QString &what,
            const QString &reason = QString())
{
    QString text = QStringLiteral("服务器 %1: %2").arg(serverName(server), what);
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    return fail(error, text);
}

// -1 when the public table does not exist, 1 when it does, 0 when the server could not say.
int publicTableExists(db::Connection &server, const QString &table)
{
    bool ok = false;
    const qint64 n = server.queryInt(
        QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = 'public' "
                       "AND tablename = :name"),
        {{"name", table}}, 0, &ok);
    // A failed query is kept apart from a count of zero, so callers can report the engine's error
    // instead of claiming the table is missing.
    if (!ok)
        return 0;
    return n > 0 ? 1 : -1;
}

const QStringList &layoutTables()
{
    // check requires each of these names to exist; they are the three tables that layoutStatements
    // creates.
    static const QStringList names{QStringLiteral("lumora_layout"), QStringLiteral("lumora_projects"),
                                   QStringLiteral("lumora_locks")};
    return names;
}

// The layout's tables. lumora_locks is read and written by the table locks exactly with these
// columns.
const QStringList &layoutStatements()
{
    // IF NOT EXISTS lets init run again over a current layout without error; it leaves an existing
    // table as it is, whatever its columns.
    static const QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS public.lumora_layout (version integer NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS public.lumora_projects (id text PRIMARY KEY, "
                       "name text NOT NULL, created timestamptz DEFAULT now(), created_by text, "
                       "schema_version integer)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS public.lumora_locks (project_id text, "
                       "node_id bigint, user_name text, host text, since timestamptz, "
                       "session_pid integer, PRIMARY KEY (project_id, node_id))"),
    };
    return statements;
}

// Missing when lumora_layout does not exist, Current or Other by the stored version, Unreadable
// for a failed query or a table without exactly one row.
enum class Layout { Missing, Current, Other, Unreadable };

// Reads the layout's version row. `version` is set for Other.
Layout readLayout(db::Connection &server, int *version, QString *error)
{
    const int exists = publicTableExists(server, QStringLiteral("lumora_layout"));
    if (exists == 0) {
        failOn(server, error, QStringLiteral("无法读取工程布局"), server.lastError());
        return Layout::Unreadable;
    }
    if (exists < 0)
        return Layout::Missing;
    // LIMIT 2 is enough to tell one row from several.
    db::Statement rows = server.prepare(QStringLiteral("SELECT version FROM public.lumora_layout LIMIT 2"));
    QList<qint64> versions;
    while (rows.isValid() && rows.next())
        versions << rows.integer(0);
    // Checked after the loop because a failed prepare leaves rows invalid and the loop never runs,
    // and a fetch error ends it early. The message comes from whichever object holds the error.
    if (!rows.isValid() || rows.hasError()) {
        failOn(server, error, QStringLiteral("无法读取工程布局"),
               rows.isValid() ? rows.lastError() : server.lastError());
        return Layout::Unreadable;
    }
    // Zero rows and several rows both count as damage, not as Missing, so init refuses rather than
    // adding a row.
    if (versions.size() != 1) {
        failOn(server, error, QStringLiteral("工程布局已损坏: lumora_layout 中应正好有一行版本"));
        return Layout::Unreadable;
    }
    *version = int(qBound(qint64(-1), versions.first(), qint64(1000000)));
    // The stored value was clamped to [-1, 1000000] before narrowing to int, so a stored
    // 5000000000 becomes 1000000 and reads as a newer layout instead of wrapping.
    return *version == kServerLayoutVersion ? Layout::Current : Layout::Other;
}

QString otherVersionText(const db::Connection &server, int version)
{
    // Only the direction is chosen here: 0 or -1 read as older, anything above
    // kServerLayoutVersion as newer.
    const QString which = version > kServerLayoutVersion
                              ? QStringLiteral("较新, 请使用新版本的程序")
                              : QStringLiteral("较旧, 需要由管理员升级");
    return QStringLiteral("服务器 %1 上的工程布局是版本 %2, 本程序使用版本 %3 (服务器上的版本%4)")
        .arg(serverName(server))
        .arg(version)
        .arg(kServerLayoutVersion)
        .arg(which);
}

} // namespace

bool ServerLayout::init(db::Connection &server, QString *error)
{
    // A closed connection, or one that is not to a server, is refused before any SQL runs.
    if (!server.isOpen() || !server.isServer())
        return fail(error, QStringLiteral("没有连接到服务器"));
    // The version read, the table creation and the version insert share this transaction and
    // become permanent only at commit below.
    db::Transaction transaction(server);
    if (!transaction.isActive())
        return failOn(server, error, QStringLiteral("无法开始事务"), server.lastError());
    int version = 0;
    // Missing and Current both go on; for Current every statement below changes nothing, which is
    // why a second init succeeds.
    switch (readLayout(server, &version, error)) {
    case Layout::Unreadable:
        return false;
    case Layout::Other:
        return fail(error, otherVersionText(server, version));
    case Layout::Missing:
    case Layout::Current:
        break;
    }
    for (const QString &statement : layoutStatements()) {
        if (!server.exec(statement))
            return failOn(server, error, QStringLiteral("无法建立工程布局"), server.lastError());
    }
    // Inserts the version row only into an empty table. A layout that has its row keeps it, and
    // readLayout has already refused several rows or another version.
    if (!server.exec(QStringLiteral("INSERT INTO public.lumora_layout (version) SELECT :version "
                                    "WHERE NOT EXISTS (SELECT 1 FROM public.lumora_layout)"),
                     {{"version", kServerLayoutVersion}}))
        return failOn(server, error, QStringLiteral("无法建立工程布局"), server.lastError());
    if (!transaction.commit())
        return failOn(server, error, QStringLiteral("无法建立工程布局"), transaction.lastError());
    return true;
}

bool ServerLayout::check(db::Connection &server, QString *error)
{
    // Unlike init, check writes nothing and opens no transaction; error may be null, as
    // ServerInitCommand passes.
    if (!server.isOpen() || !server.isServer())
        return fail(error, QStringLiteral("没有连接到服务器"));
    int version = 0;
    switch (readLayout(server, &version, error)) {
    case Layout::Unreadable:
        return false;
    case Layout::Missing:
        return failOn(server, error,
                      QStringLiteral("数据库中没有工程布局, 请管理员先运行 lumora --server-init"));
    case Layout::Other:
        return fail(error, otherVersionText(server, version));
    case Layout::Current:
        break;
    }
    // A current version row is not enough: each layout table must exist too, and an engine error
    // is reported apart from a missing table.
    for (const QString &table : layoutTables()) {
        const int exists = publicTableExists(server, table);
        if (exists == 0)
            return failOn(server, error, QStringLiteral("无法读取工程布局"), server.lastError());
        if (exists < 0)
            return failOn(server, error, QStringLiteral("工程布局不完整: 缺少数据表 %1").arg(table));
    }
    return true;
}

QString ServerLayout::schemaName(const QString &projectId)
{
    // Does no checking or quoting itself; IDs that come from projects have already passed
    // isProjectId.
    return QStringLiteral("lumora_p_") + projectId;
}

QString ServerLayout::newProjectId()
{
    // 36 characters, so bounded(36) picks an index 0..35 and never the terminating NUL; 16 draws
    // give 36^16 possible IDs.
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    id.reserve(kIdLength);
    for (int i = 0; i < kIdLength; ++i)
        id += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(36)]);
    return id;
}

bool ServerLayout::isProjectId(const QString &projectId)
{
    // Accepts exactly the alphabet and length of newProjectId. Upper case, underscores or 15
    // characters are rejected, so a schema name built from an accepted ID holds only [a-z0-9_].
    if (projectId.size() != kIdLength)
        return false;
    for (const QChar c : projectId) {
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return false;
    }
    return true;
}

QList<ServerProjectInfo> ServerLayout::projects(db::Connection &server, bool *ok, QString *error)
{
    // Cleared first so every early return reports failure; an empty list with ok true means the
    // server simply has no projects.
    if (ok)
        *ok = false;
    QList<ServerProjectInfo> list;
    if (!check(server, error))
        return list;
    // The creation time as seconds since the epoch: one reading whatever the session's time
    // zone and date style.
    db::Statement rows = server.prepare(
        QStringLiteral("SELECT id, left(name, %1), CAST(extract(epoch FROM created) AS bigint), "
                       "left(created_by, %1), schema_version FROM public.lumora_projects "
                       "ORDER BY name, id LIMIT %2")
            .arg(kMaxNameLength)
            .arg(kMaxProjects));
    while (rows.isValid() && rows.next()) {
        ServerProjectInfo info;
        info.id = rows.text(0);
        // A row whose ID could not name one of our schemas was not made by us.
        if (!isProjectId(info.id))
            continue;
        info.name = rows.text(1);
        // A NULL creation time leaves created invalid rather than set to the epoch.
        if (!rows.isNull(2))
            info.created = QDateTime::fromSecsSinceEpoch(rows.integer(2), Qt::UTC).toLocalTime();
        info.createdBy = rows.text(3);
        info.schemaVersion = int(rows.integer(4));
        list << info;
    }
    // On a read error the rows gathered so far are dropped, and ok stays false.
    if (!rows.isValid() || rows.hasError()) {
        failOn(server, error, QStringLiteral("无法读取工程列表"),
               rows.isValid() ? rows.lastError() : server.lastError());
        return {};
    }
    if (ok)
        *ok = true;
    return list;
}

} // namespace lumora::store::server
