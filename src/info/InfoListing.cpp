/*
 * Opens the project file as a private copy and reads every information row through a TInfoServer.
 * That server's TConfigConn takes its project connection from the copy. The rows are grouped by
 * PJID in a QMap, so items are written in ascending PJID. Each item's rows are written in InfoTree
 * display order as single tab-separated lines, and `field` and `valueLines` replace every tab and
 * line break so that a record never spans two lines.
 */
#include "info/InfoListing.h"

#include "info/InfoTree.h"
#include "info/TConfigConn.h"
#include "info/TInfoServer.h"
#include "store/PrivateProjectCopy.h"

#include <QMap>
#include <QRegularExpression>
#include <QTextStream>

namespace lumora {

namespace {

// One field of a tab-separated line: no tabs or line breaks inside.
QString field(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

// Splits on CRLF, CR or LF and drops trailing empty lines, so "a\nb\n" becomes "a | b" and not "a
// | b | ".
QString valueLines(const QString &value)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = value.split(lineBreak);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines)
        line = field(line);
    return lines.join(QStringLiteral(" | "));
}

} // namespace

bool listProjectInfo(const QString &projectFile, QTextStream &out, QString *error)
{
    PrivateProjectCopy project;
    if (!project.open(projectFile, error))
        return false;
    TConfigConn connections;
    // The lambda holds `project` by reference; that is valid because `project` outlives every use
    // of `connections` in this function.
    connections.setProjectConnectionSource([&project] { return &project.connection(); });
    TInfoServer info(connections);
    QList<InfoRow> all;
    QString readError;
    if (!info.readAllRows(&all, &readError)) {
        *error = QStringLiteral("读取工程信息时发生错误: %1\n%2").arg(projectFile, readError);
        return false;
    }
    QMap<int, QList<InfoRow>> items;
    for (const InfoRow &row : std::as_const(all))
        items[row.PJID].append(row);
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        const QList<InfoRow> &rows = it.value();
        // `entry.row` indexes this item's `rows`, not `all`, because displayOrder was given only
        // this item's list.
        for (const InfoTree::Entry &entry : InfoTree::displayOrder(rows)) {
            const InfoRow &row = rows.at(entry.row);
            out << row.PJID << '\t' << row.ID << '\t' << row.UID << '\t' << row.SortNo << '\t'
                << field(row.NodeName) << '\t' << valueLines(row.Value) << '\n';
        }
    }
    // Flushes so the caller sees every line once the call returns true.
    out.flush();
    return true;
}

} // namespace lumora
