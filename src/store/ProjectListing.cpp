#include "store/ProjectListing.h"

#include "platform/FileOps.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/SchemaUpgrade.h"
#include "store/TFileServer.h"
#include "store/TreeReader.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

namespace lumora {

bool listProjectTree(const QString &projectFile, QTextStream &out, QString *error)
{
    if (!QFileInfo(projectFile).isFile()) {
        *error = QStringLiteral("打开文件时发生错误,没有找到文件: ") + projectFile;
        return false;
    }
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        *error = QStringLiteral("生成临时文件时发生错误");
        return false;
    }
    const QString copy = scratch.filePath(QStringLiteral("list.PS$"));
    QString copyError;
    if (!FileOps::copyFileReplacing(projectFile, copy, &copyError)) {
        *error = QStringLiteral("生成临时文件时发生错误: ") + copyError;
        return false;
    }
    db::Connection connection;
    if (!connection.open(copy, db::kDatabasePassword)) {
        *error = QStringLiteral("打开文件时发生错误: %1\n%2").arg(projectFile, connection.lastError());
        return false;
    }
    QString upgradeError;
    if (!store::SchemaUpgrade::run(connection, &upgradeError)) {
        *error = QStringLiteral("打开文件时发生错误: %1\n%2").arg(projectFile, upgradeError);
        return false;
    }
    bool ok = false;
    const QString version = TFileServer::getCurrentUserFileVer(connection);
    const double number = version.mid(1).trimmed().toDouble(&ok);
    if (!ok || number < 4) {
        *error = QStringLiteral("打开的文件不是V4.0版本生成的文件!");
        return false;
    }
    QList<store::TreeRow> rows;
    if (!store::TreeReader::readProjectTree(connection, &rows, error))
        return false;
    // Display order: each node followed by its subtree, siblings in reading order. Rows whose
    // parent is not in the tree are not shown, as in the tree window.
    QHash<int, QList<int>> children;
    for (int i = 0; i < rows.size(); ++i)
        children[rows.at(i).UID].append(i);
    QList<int> stack;
    const QList<int> top = children.value(-1);
    for (auto it = top.crbegin(); it != top.crend(); ++it)
        stack.append(*it);
    QSet<int> printed;
    while (!stack.isEmpty()) {
        const int index = stack.takeLast();
        const store::TreeRow &row = rows.at(index);
        if (printed.contains(row.ID))
            continue; // a damaged tree may loop; each node is shown once
        printed.insert(row.ID);
        QString name = row.NodeName;
        name.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
        out << row.ID << '\t' << row.UID << '\t' << row.NodeType << '\t' << row.SortNo << '\t' << name
            << '\n';
        const QList<int> below = children.value(row.ID);
        for (auto it = below.crbegin(); it != below.crend(); ++it)
            stack.append(*it);
    }
    out.flush();
    return true;
}

} // namespace lumora
