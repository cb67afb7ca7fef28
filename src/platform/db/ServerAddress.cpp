/*
 * Converts a server address to and from libpq's key=value connection string. conninfo quotes every
 * text value through quotedValue, so a value cannot end early and add a keyword. fromConninfo
 * reads that syntax back into a ServerAddress, fills defaults for port and host, and requires a
 * database. Any failure comes back as an empty address with port 0, so isValid() is false.
 */
#include "platform/db/ServerAddress.h"

#include <QStringList>

namespace lumora::db {

namespace {

// Wraps the value in single quotes and puts a backslash before each quote and backslash. For
// example, O'Brien becomes 'O\'Brien' and an empty value becomes ''.
QString quotedValue(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : value) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

} // namespace

// host, port and dbname are always written; user, password and sslmode only when they are
// non-empty. The port is a number, so it needs no quotes. Example: host='db' port=5432
// dbname='team' sslmode='prefer'.
QString ServerAddress::conninfo(bool withPassword) const
{
    QStringList parts;
    parts << QStringLiteral("host=") + quotedValue(host) << QStringLiteral("port=") + QString::number(port)
          << QStringLiteral("dbname=") + quotedValue(database);
    if (!user.isEmpty())
        parts << QStringLiteral("user=") + quotedValue(user);
    if (withPassword && !password.isEmpty())
        parts << QStringLiteral("password=") + quotedValue(password);
    if (!sslmode.isEmpty())
        parts << QStringLiteral("sslmode=") + quotedValue(sslmode);
    return parts.join(QLatin1Char(' '));
}

QString ServerAddress::displayName() const
{
    return host + QLatin1Char('/') + database;
}

ServerAddress ServerAddress::fromConninfo(const QString &text, QString *error)
{
    ServerAddress address;
    // The default port, kept when the text has no port key. sslmode keeps the struct's default
    // unless the text gives one.
    address.port = 5432;
    // Every error goes through here. The returned address has an empty host and database and port
    // 0, so isValid() rejects it.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return ServerAddress{QString(), 0, QString(), QString(), QString(), QString()};
    };
    if (text.size() > 4096)
        return fail(QStringLiteral("服务器连接字符串太长"));
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        const qsizetype keyStart = i;
        // A key ends at '=' or at whitespace, so "host = x" and "host=x" read the same. The key is
        // lower-cased, so "HOST" is accepted.
        while (i < n && text.at(i) != QLatin1Char('=') && !text.at(i).isSpace())
            ++i;
        const QString key = text.mid(keyStart, i - keyStart).toLower();
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n || text.at(i) != QLatin1Char('='))
            return fail(QStringLiteral("服务器连接字符串的格式不对: ") + key);
        ++i;
        while (i < n && text.at(i).isSpace())
            ++i;
        QString value;
        if (i < n && text.at(i) == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = text.at(i++);
                // Inside quotes, a backslash takes the next character literally, so \' adds a
                // quote without closing the value.
                if (c == QLatin1Char('\\') && i < n) {
                    value += text.at(i++);
                } else if (c == QLatin1Char('\'')) {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            if (!closed)
                return fail(QStringLiteral("服务器连接字符串的引号没有结束"));
        } else {
            // An unquoted value ends at the first whitespace; a backslash still escapes the next
            // character, including a space.
            while (i < n && !text.at(i).isSpace()) {
                const QChar c = text.at(i++);
                if (c == QLatin1Char('\\') && i < n)
                    value += text.at(i++);
                else
                    value += c;
            }
        }
        // A repeated key overwrites the earlier value. host and hostaddr fill the same field, so
        // the last of them wins.
        if (key == QLatin1String("host") || key == QLatin1String("hostaddr")) {
            address.host = value;
        } else if (key == QLatin1String("port")) {
            bool ok = false;
            address.port = value.toInt(&ok);
            // The port must be a whole number from 1 to 65535; "0", "70000" and "abc" are all
            // refused.
            if (!ok || address.port <= 0 || address.port > 65535)
                return fail(QStringLiteral("服务器端口不对: ") + value);
        } else if (key == QLatin1String("dbname")) {
            address.database = value;
        } else if (key == QLatin1String("user")) {
            address.user = value;
        } else if (key == QLatin1String("password")) {
            address.password = value;
        } else if (key == QLatin1String("sslmode")) {
            address.sslmode = value;
        } else {
            return fail(QStringLiteral("服务器连接字符串含有本程序不用的项: ") + key);
        }
    }
    // A missing host becomes localhost, but a missing dbname is an error.
    if (address.host.isEmpty())
        address.host = QStringLiteral("localhost");
    if (address.database.isEmpty())
        return fail(QStringLiteral("服务器连接字符串没有给出数据库 (dbname)"));
    if (error)
        error->clear();
    return address;
}

} // namespace lumora::db
