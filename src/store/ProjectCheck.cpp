#include "store/ProjectCheck.h"

#include "platform/FileOps.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"
#include "store/SchemaUpgrade.h"
#include "store/TFileServer.h"
#include "store/TStreamZip.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <limits>

namespace lumora {

using namespace store;

namespace {

struct Problem {
    QString id; // empty for problems of the whole file
    QString name;
    QString what;
};

struct Node {
    int UID = -1;
    int NodeType = 0;
    QString NodeName;
};

// Columns that come with older files only when they were imported; the program never reads them.
bool optionalColumn(const QString &column)
{
    static const QSet<QString> carried{QStringLiteral("description"), QStringLiteral("typeord"),
                                       QStringLiteral("authority"), QStringLiteral("totalpages"),
                                       QStringLiteral("accessories"), QStringLiteral("creator"),
                                       QStringLiteral("modifyer")};
    return carried.contains(column.toLower());
}

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

class Checker
{
public:
    Checker(db::Connection &connection, const TDocumentValidator &validate)
        : mConnection(connection), mValidate(validate)
    {
    }

    void run();

    QList<Problem> problems;
    QString version;
    int nodes = 0;
    int tables = 0;

private:
    void fileProblem(const QString &what) { problems.append({QString(), QString(), what}); }
    void nodeProblem(int id, const QString &what)
    {
        problems.append({QString::number(id), mNodes.value(id).NodeName, what});
    }
    bool checkSchema();
    void checkVersion();
    bool readTree();
    void checkParents();
    void checkDocuments();

    db::Connection &mConnection;
    const TDocumentValidator &mValidate;
    QHash<int, Node> mNodes;
    QList<int> mOrder; // IDs in reading order
};

void Checker::run()
{
    if (!mConnection.quickCheck())
        fileProblem(QStringLiteral("数据库文件已损坏: ") + mConnection.lastError());
    QString upgradeError;
    if (!SchemaUpgrade::run(mConnection, &upgradeError)) {
        fileProblem(QStringLiteral("不能升级工程文件: ") + upgradeError);
        return;
    }
    if (!checkSchema())
        return;
    checkVersion();
    if (!readTree())
        return;
    checkParents();
    checkDocuments();
}

bool Checker::checkSchema()
{
    bool usable = true;
    for (const ProjectSchema::Table &table : ProjectSchema::tables(ProjectSchema::Kind::Project)) {
        if (!mConnection.tableExists(table.name)) {
            fileProblem(QStringLiteral("缺少数据表 ") + table.name);
            usable = usable && table.name != tbl::D_TreeStandard && table.name != tbl::D_DataResources;
            continue;
        }
        const QStringList present = mConnection.columnNames(table.name);
        for (const ProjectSchema::Column &column : table.columns) {
            if (optionalColumn(column.name))
                continue;
            if (!present.contains(column.name, Qt::CaseInsensitive)) {
                fileProblem(QStringLiteral("数据表 %1 缺少字段 %2").arg(table.name, column.name));
                if (table.name == tbl::D_TreeStandard || table.name == tbl::D_DataResources)
                    usable = false;
            }
        }
    }
    return usable;
}

void Checker::checkVersion()
{
    version = TFileServer::getCurrentUserFileVer(mConnection);
    bool ok = false;
    const double number = version.mid(1).trimmed().toDouble(&ok);
    if (!ok || number < 4)
        fileProblem(QStringLiteral("打开的文件不是V4.0版本生成的文件! (版本: %1)").arg(oneLine(version)));
}

bool Checker::readTree()
{
    db::Statement q = mConnection.prepare(QStringLiteral("select %1, %2, %3, %4 from %5")
                                              .arg(col::ID, col::UID, col::NodeType, col::NodeName,
                                                   tbl::D_TreeStandard));
    if (!q.isValid()) {
        fileProblem(QStringLiteral("不能读取节点: ") + mConnection.lastError());
        return false;
    }
    while (q.next()) {
        const qint64 id = q.integer(0);
        const qint64 uid = q.integer(1);
        if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) {
            fileProblem(QStringLiteral("节点编号超出范围: %1").arg(id));
            continue;
        }
        Node node;
        node.UID = uid < std::numeric_limits<int>::min() || uid > std::numeric_limits<int>::max()
                       ? std::numeric_limits<int>::min()
                       : int(uid);
        node.NodeType = int(q.integer(2));
        node.NodeName = q.text(3);
        mNodes.insert(int(id), node);
        mOrder.append(int(id));
    }
    if (q.hasError()) {
        fileProblem(QStringLiteral("读取节点时发生错误: ") + q.lastError());
        return false;
    }
    nodes = int(mOrder.size());
    return true;
}

void Checker::checkParents()
{
    // 0 not yet walked, 1 on the current path, 2 reaches the top level, 3 does not.
    QHash<int, int> state;
    for (const int start : std::as_const(mOrder)) {
        QList<int> path;
        int id = start;
        int result = 2;
        while (true) {
            const int s = state.value(id, 0);
            if (s == 2 || s == 3) {
                result = s;
                break;
            }
            if (s == 1) {
                nodeProblem(id, QStringLiteral("节点的上级形成循环"));
                result = 3;
                break;
            }
            state.insert(id, 1);
            path.append(id);
            const int parent = mNodes.value(id).UID;
            if (parent == -1)
                break;
            if (!mNodes.contains(parent)) {
                nodeProblem(id, QStringLiteral("上级节点 %1 不存在").arg(parent));
                result = 3;
                break;
            }
            id = parent;
        }
        for (const int walked : std::as_const(path))
            state.insert(walked, result);
    }
}

void Checker::checkDocuments()
{
    // One document at a time: only the current row's bytes are held.
    db::Statement q = mConnection.prepare(
        QStringLiteral("select %1, %2, %3 from %4 order by %1 desc")
            .arg(col::ID, col::oletype, col::OLE, tbl::D_DataResources));
    if (!q.isValid()) {
        fileProblem(QStringLiteral("不能读取文档: ") + mConnection.lastError());
        return;
    }
    QSet<int> stored;
    while (q.next()) {
        const qint64 rowId = q.integer(0);
        if (rowId < std::numeric_limits<int>::min() || rowId > std::numeric_limits<int>::max()) {
            fileProblem(QStringLiteral("文档编号超出范围: %1").arg(rowId));
            continue;
        }
        const int id = int(rowId);
        stored.insert(id);
        const auto node = mNodes.constFind(id);
        if (node == mNodes.constEnd()) {
            problems.append({QString::number(id), QString(),
                             QStringLiteral("文档没有对应的节点")});
            continue;
        }
        const bool table = opensAsTable(node->NodeType)
                           || (NodeTypeClass(node->NodeType) == StorageClass::ProjectDocument
                               && q.integer(1) == FileType::Table);
        if (!table)
            continue;
        ++tables;
        if (q.isNull(2) || q.blobView(2).isEmpty()) {
            nodeProblem(id, QStringLiteral("表格没有存储内容"));
            continue;
        }
        const QByteArray bytes = q.blob(2);
        QByteArray document;
        QString error;
        // A linked table file is stored as it is and handed to the spreadsheet unchanged.
        if (!TStreamZip::storedDocument(bytes, &document, &error)) {
            nodeProblem(id, QStringLiteral("表格文档已损坏: ") + error);
            continue;
        }
        if (mValidate && !mValidate(id, node->NodeType, document, &error))
            nodeProblem(id, QStringLiteral("表格不能载入: ") + error);
    }
    if (q.hasError())
        fileProblem(QStringLiteral("读取文档时发生错误: ") + q.lastError());
    for (const int id : std::as_const(mOrder)) {
        const int type = mNodes.value(id).NodeType;
        if (opensAsTable(type) && !stored.contains(id)) {
            ++tables;
            nodeProblem(id, QStringLiteral("表格没有文档记录"));
        }
    }
}

} // namespace

bool checkProjectFile(const QString &projectFile, QTextStream &out,
                      const TDocumentValidator &validateDocument)
{
    out << QStringLiteral("工程文件: ") << projectFile << '\n';
    const auto finish = [&out](const QList<Problem> &problems) {
        for (const Problem &p : problems)
            out << p.id << '\t' << oneLine(p.name) << '\t' << oneLine(p.what) << '\n';
        out << (problems.isEmpty() ? QStringLiteral("结论: 完好")
                                   : QStringLiteral("结论: 有 %1 个问题").arg(problems.size()))
            << '\n';
        out.flush();
        return problems.isEmpty();
    };
    if (!QFileInfo(projectFile).isFile())
        return finish({{QString(), QString(), QStringLiteral("没有找到文件: ") + projectFile}});
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return finish({{QString(), QString(), QStringLiteral("生成临时文件时发生错误")}});
    const QString copy = scratch.filePath(QStringLiteral("check.PS$"));
    QString copyError;
    if (!FileOps::copyFileReplacing(projectFile, copy, &copyError))
        return finish({{QString(), QString(), QStringLiteral("生成临时文件时发生错误: ") + copyError}});
    db::Connection connection;
    if (!connection.open(copy, db::kDatabasePassword))
        return finish({{QString(), QString(),
                        QStringLiteral("打开文件时发生错误: ") + connection.lastError()}});
    Checker checker(connection, validateDocument);
    checker.run();
    out << QStringLiteral("版本: ") << oneLine(checker.version) << '\n'
        << QStringLiteral("节点: ") << checker.nodes << '\n'
        << QStringLiteral("表格文档: ") << checker.tables << '\n'
        << QStringLiteral("问题: ") << checker.problems.size() << '\n';
    return finish(checker.problems);
}

QStringList checkProjectConnection(db::Connection &connection,
                                   const TDocumentValidator &validateDocument)
{
    if (!connection.isOpen())
        return {QStringLiteral("\t\t") + QStringLiteral("打开文件时发生错误: ") + connection.lastError()};
    Checker checker(connection, validateDocument);
    checker.run();
    QStringList lines;
    for (const Problem &p : std::as_const(checker.problems))
        lines << p.id + QLatin1Char('\t') + oneLine(p.name) + QLatin1Char('\t') + oneLine(p.what);
    return lines;
}

} // namespace lumora
