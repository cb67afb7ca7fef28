/*
 * Keeps tables that could not reach a server as files in a recovery folder, and reads them back.
 * keep writes a magic line, one key=value line per field with percent-encoded values, a blank line
 * and then the document bytes. It writes through a temporary file that replaces the old one only
 * on commit, and read checks each of these parts and the exact byte count. The file name carries
 * only schema and node, so find and the folder form of forget compare the header's server and
 * schema after reading. setAside renames a file so it no longer matches the pattern find lists.
 */
#include "store/server/UnsentTables.h"

#include "platform/FileOps.h"
#include "platform/db/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace lumora::store::server {

namespace {

const QByteArray kMagic = QByteArrayLiteral("LUMORA-UNSENT 1\n");
const QString kSuffix = QStringLiteral(".unsent");
const QString kDeclinedSuffix = QStringLiteral(".未恢复");
// The header is a handful of short lines; anything longer is not ours.
constexpr qint64 kMaxHeaderBytes = 8 * 1024;

// A schema name as part of a file name: only the characters a generated name has.
QString fileStem(const QString &schema, qint64 nodeId)
{
    // Characters outside A-Z, a-z, 0-9 and underscore become underscores, and the result is cut to
    // 64 characters: schema "my.proj" with node 12 gives "my_proj-12". Distinct schemas can share
    // a stem, so the stored header, not the name, decides which project a file is for.
    QString safe = schema;
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
    return safe.left(64) + QLatin1Char('-') + QString::number(nodeId);
}

QByteArray field(const char *name, const QString &value)
{
    // Percent-encoding the UTF-8 value keeps '=' and newlines out of it, so each field stays one
    // key=value line: "a=b" is written as "a%3Db".
    return QByteArray(name) + '=' + value.toUtf8().toPercentEncoding() + '\n';
}

} // namespace

QString UnsentTables::folder(const QString &userPath)
{
    return QDir(userPath).filePath(QStringLiteral("服务器恢复"));
}

QString UnsentTables::keep(const QString &folder, const Table &table, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("不能建立恢复文件夹 %1").arg(folder));
    const QString path = pathFor(folder, table.schema, table.nodeId);
    QByteArray header = kMagic;
    header += field("server", table.server);
    header += field("schema", table.schema);
    header += field("node", QString::number(table.nodeId));
    header += field("type", QString::number(table.nodeType));
    header += field("name", table.nodeName);
    header += field("kept", (table.kept.isValid() ? table.kept : QDateTime::currentDateTime())
                                .toString(Qt::ISODate));
    header += field("size", QString::number(table.document.size()));
    header += '\n';
    QSaveFile out(path);
    // Without the direct-write fallback, a folder where no temporary file can be made fails open
    // instead of overwriting the old file in place, so an earlier copy of the table outlives a
    // failed write.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("%1: %2").arg(path, out.errorString()));
    if (out.write(header) != header.size() || out.write(table.document) != table.document.size()) {
        const QString why = out.errorString();
        out.cancelWriting();
        return fail(QStringLiteral("%1: %2").arg(path, why));
    }
    if (!out.commit())
        return fail(QStringLiteral("%1: %2").arg(path, out.errorString()));
    FileOps::syncFolderOf(path);
    return path;
}

bool UnsentTables::read(const QString &path, Table *table, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    };
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    // Checked before anything is read: a file longer than the header bound plus the largest value
    // is refused without loading it.
    if (in.size() > kMaxHeaderBytes + db::kMaxValueBytes)
        return fail(QStringLiteral("文件太大"));
    if (in.read(kMagic.size()) != kMagic)
        return fail(QStringLiteral("不是未发送表格的文件"));
    QMap<QByteArray, QString> fields;
    for (;;) {
        if (in.pos() > kMaxHeaderBytes)
            return fail(QStringLiteral("文件头太长"));
        const QByteArray line = in.readLine(kMaxHeaderBytes);
        // A line without a newline means the file ended inside the header or a line hit readLine's
        // limit; both are refused.
        if (!line.endsWith('\n'))
            return fail(QStringLiteral("文件不完整"));
        if (line == "\n")
            break;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            return fail(QStringLiteral("文件头已损坏"));
        // A repeated key keeps its last value, because QMap::insert replaces; chopped(1) drops the
        // newline before decoding.
        fields.insert(line.left(eq), QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(eq + 1).chopped(1))));
    }
    bool okNode = false;
    bool okType = false;
    bool okSize = false;
    Table t;
    t.server = fields.value("server");
    t.schema = fields.value("schema");
    // A missing field reads as an empty string, on which these conversions fail, so node, type and
    // size are required. Server, name and kept may be absent, and an unparsable kept just leaves
    // kept invalid.
    t.nodeId = fields.value("node").toLongLong(&okNode);
    t.nodeType = fields.value("type").toInt(&okType);
    t.nodeName = fields.value("name");
    t.kept = QDateTime::fromString(fields.value("kept"), Qt::ISODate);
    const qint64 size = fields.value("size").toLongLong(&okSize);
    if (!okNode || !okType || !okSize || t.schema.isEmpty() || size < 0 || size > db::kMaxValueBytes)
        return fail(QStringLiteral("文件头已损坏"));
    // The document must be exactly the rest of the file: one byte short or one byte over is
    // refused.
    if (in.size() - in.pos() != size)
        return fail(QStringLiteral("文件不完整"));
    t.document = in.read(size);
    if (t.document.size() != size)
        return fail(in.errorString());
    t.path = path;
    *table = std::move(t);
    return true;
}

QList<UnsentTables::Table> UnsentTables::find(const QString &folder, const QString &server,
                                              const QString &schema, QStringList *problems)
{
    QList<Table> found;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        Table table;
        QString why;
        if (!read(dir.filePath(name), &table, &why)) {
            if (problems)
                *problems << why;
            continue;
        }
        if (table.server == server && table.schema == schema)
            found << table;
    }
    // Stable, so tables with equal kept times keep the name order entryList gave.
    std::stable_sort(found.begin(), found.end(),
                     [](const Table &a, const Table &b) { return a.kept < b.kept; });
    return found;
}

QString UnsentTables::pathFor(const QString &folder, const QString &schema, qint64 nodeId)
{
    return QDir(folder).filePath(fileStem(schema, nodeId) + kSuffix);
}

bool UnsentTables::forget(const QString &folder, const QString &server, const QString &schema,
                          qint64 nodeId)
{
    const QString path = pathFor(folder, schema, nodeId);
    Table table;
    // The header must name this server, schema and node, so a file with the same name kept for
    // another server or schema is left in place. A missing or unreadable file also gives false.
    if (!QFileInfo::exists(path) || !read(path, &table) || table.server != server
        || table.schema != schema || table.nodeId != nodeId)
        return false;
    return forget(table);
}

bool UnsentTables::forget(const Table &table)
{
    if (table.path.isEmpty() || !QFile::remove(table.path))
        return false;
    FileOps::syncFolderOf(table.path);
    return true;
}

QString UnsentTables::setAside(const Table &table)
{
    if (table.path.isEmpty())
        return {};
    // The old full name, .unsent included, gets a dash, the current time to the second and
    // kDeclinedSuffix; the result no longer ends in kSuffix, so find skips it. Within the same
    // second, -2, -3 and so on are tried before the suffix.
    const QString stem = table.path + QLatin1Char('-')
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = stem + kDeclinedSuffix;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + QStringLiteral("-%1").arg(n) + kDeclinedSuffix;
    if (!FileOps::moveFile(table.path, name, false))
        return {};
    FileOps::syncFolderOf(name);
    return name;
}

} // namespace lumora::store::server
