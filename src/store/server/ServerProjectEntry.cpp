/*
 * Reads and writes the single-line form in which a server project is kept in lists and settings: a
 * fixed prefix followed by URL-encoded key/value pairs. toText() writes every address field plus
 * the project's ID and name, and fromText() accepts only a line that carries the prefix, is short
 * enough, has a numeric port, passes the address's own check, and has an ID that passes
 * isProjectId(). captionOf() builds on fromText(), so any line it cannot read is shown exactly as
 * stored.
 */
#include "store/server/ServerProjectEntry.h"

#include <QUrlQuery>

namespace lumora::store::server {

namespace {
// A line with this prefix is read as a server entry and anything else is refused, so fromText()
// can tell these entries apart from file paths kept in the same list.
const QString kPrefix = QStringLiteral("lumora-server:");
// A list line longer than this is no entry of ours.
constexpr int kMaxText = 4096;
} // namespace

bool ServerProjectEntry::isProjectId(const QString &id)
{
    // Only ASCII letters, digits, "_" and "-" pass, 1 to 64 of them: "ab-1" passes, while "a b",
    // an empty ID or a 65-character ID fails.
    if (id.isEmpty() || id.size() > 64)
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
                           || u == u'_' || u == u'-';
        if (!plain)
            return false;
    }
    return true;
}

QString ServerProjectEntry::toText() const
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("host"), address.host);
    query.addQueryItem(QStringLiteral("port"), QString::number(address.port));
    query.addQueryItem(QStringLiteral("dbname"), address.database);
    query.addQueryItem(QStringLiteral("user"), address.user);
    query.addQueryItem(QStringLiteral("sslmode"), address.sslmode);
    query.addQueryItem(QStringLiteral("project"), projectId);
    query.addQueryItem(QStringLiteral("name"), name);
    // FullyEncoded escapes "&" and "=" inside values, so a name such as "a&b" reads back as one
    // item.
    return kPrefix + query.toString(QUrl::FullyEncoded);
}

bool ServerProjectEntry::fromText(const QString &text, ServerProjectEntry *entry)
{
    // The prefix and length check comes before any parsing, so a foreign or oversized line is
    // never handed to QUrlQuery.
    if (!text.startsWith(kPrefix) || text.size() > kMaxText)
        return false;
    const QUrlQuery query(text.mid(kPrefix.size()));
    const auto item = [&query](const char *key) {
        return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    };
    ServerProjectEntry read;
    read.address.host = item("host");
    bool portRead = false;
    // toInt() clears portRead for an empty or non-numeric port such as "80x", and the check below
    // then rejects the line.
    read.address.port = item("port").toInt(&portRead);
    read.address.database = item("dbname");
    read.address.user = item("user");
    read.address.sslmode = item("sslmode");
    // A line with no sslmode item still reads, taking "prefer" as its mode.
    if (read.address.sslmode.isEmpty())
        read.address.sslmode = QStringLiteral("prefer");
    read.projectId = item("project");
    read.name = item("name");
    if (!portRead || !read.address.isValid() || !isProjectId(read.projectId))
        return false;
    // `entry` is written only on success and may be null, which lets a caller test a line without
    // keeping it.
    if (entry)
        *entry = read;
    return true;
}

QString ServerProjectEntry::caption() const
{
    return QStringLiteral("服务器: %1 (%2)").arg(name, address.displayName());
}

QString ServerProjectEntry::captionOf(const QString &text)
{
    ServerProjectEntry entry;
    // A line that fails to parse, such as a file path, is returned unchanged as its own caption.
    return fromText(text, &entry) ? entry.caption() : text;
}

} // namespace lumora::store::server
