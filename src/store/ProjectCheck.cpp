#include "store/ProjectCheck.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/OrderedWorkPool.h"
#include "store/NodeTypes.h"
#include "store/PrivateProjectCopy.h"
#include "store/ProjectSchema.h"
#include "store/ProjectSchemaGate.h"
#include "store/SchemaUpgrade.h"
#include "store/StoredValue.h"
#include "store/TFileServer.h"
#include "store/TStreamZip.h"
#include "store/TreeRules.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextStream>

#include <future>
#include <limits>
#include <optional>

namespace lumora {

using namespace store;

namespace {

using Problem = ProjectCheckFinding;
using Kind = ProjectCheckFinding::Kind;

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
    // A project file opened for reading (its size is checked, its schema upgraded on a copy
    // when it is old).
    Checker(PrivateProjectCopy &project, const TDocumentValidator &validate, int workers = 0)
        : mProject(&project), mConnection(project.connection()), mValidate(validate),
          mWorkers(workers)
    {
    }
    // A connection of our own (a working copy), upgraded in place.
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
    void fileProblem(const QString &what) { problems.append({Kind::File, QString(), QString(), what}); }
    void nodeProblem(int id, const QString &what, Kind kind = Kind::Document)
    {
        problems.append({kind, QString::number(id), mNodes.value(id).NodeName, what});
    }
    // Everything after the check of the pages.
    void runChecks();
    void checkFileSize();
    bool checkSchema();
    void checkVersion();
    bool readTree();
    void checkParents();
    void checkDocuments();
    // `size` is the stored value's size as the walk (or a lookup) found it.
    void checkDocument(int id, int NodeType, qint64 size);
    // A problem found during the walk over the documents: it joins the list in walk order,
    // behind the problems of the documents being checked on the workers.
    void walkProblem(const Problem &problem);

    PrivateProjectCopy *mProject = nullptr; // null when checking a connection of our own
    db::Connection &mConnection; // the project's connection, to the file or its upgraded copy
    const TDocumentValidator &mValidate;
    const int mWorkers = 0; // threads that inflate and load the documents; 0: this one
    // The documents' checks while they are walked: each one's problem comes back in walk order.
    OrderedWorkPool<std::optional<Problem>> *mPool = nullptr;
    QHash<int, Node> mNodes;
    QList<int> mOrder; // IDs in reading order
    // The documents' read, prepared once for the whole walk.
    db::Statement mRead;
};

// The finding for damaged pages. The page check's own message already starts with the
// finding when the engine reported damaged pages; any other failure gets it in front.
QString damagedPagesText(const QString &error)
{
    const QString finding = QStringLiteral("数据库文件已损坏");
    return error.startsWith(finding) ? error : finding + QStringLiteral(": ") + error;
}

// The file's pages checked on a connection of its own (the file is read where it lies and
// never changes while it is checked): the problem found, or an empty text.
QString pageProblem(const QString &path, const QString &key)
{
    db::Connection pages;
    if (!pages.open(path, key, db::Connection::OpenMode::Immutable) || !pages.quickCheck())
        return damagedPagesText(pages.lastError());
    return {};
}

void Checker::run()
{
    // Reading every page is the longest single step of the walk's thread: with workers it
    // runs beside the walk, on a thread and connection of its own. Its problem, if any, still
    // comes first, as when it runs before everything else.
    std::future<QString> pages;
    if (mProject && mWorkers > 0)
        pages = std::async(std::launch::async, pageProblem, mConnection.path(), mConnection.key());
    else if (!mConnection.quickCheck())
        fileProblem(damagedPagesText(mConnection.lastError()));
    runChecks();
    if (pages.valid()) {
        const QString what = pages.get();
        if (!what.isEmpty())
            problems.prepend({Kind::File, QString(), QString(), what});
    }
}

void Checker::runChecks()
{
    QString upgradeError;
    if (mProject)
        checkFileSize();
    const bool upgraded = mProject ? mProject->upgrade(&upgradeError)
                                   : SchemaUpgrade::run(mConnection, &upgradeError);
    if (!upgraded) {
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

// A database file is a whole number of pages, as many as its header counts. Bytes past them
// (a file padded with garbage) or missing ones (a file cut short) are damage that reading the
// pages alone does not show.
void Checker::checkFileSize()
{
    bool counted = false;
    bool sized = false;
    const qint64 pages = mConnection.queryInt(QStringLiteral("PRAGMA page_count"), {}, 0, &counted);
    const qint64 pageSize = mConnection.queryInt(QStringLiteral("PRAGMA page_size"), {}, 0, &sized);
    if (!counted || !sized || pageSize <= 0) {
        fileProblem(QStringLiteral("不能读取数据库的页数: ") + mConnection.lastError());
        return;
    }
    const qint64 expected = pages * pageSize;
    const qint64 size = QFileInfo(mConnection.path()).size();
    if (size > expected)
        fileProblem(QStringLiteral("文件大小与数据库的页数不符: 文件有 %1 字节, %2 页 × %3 字节 = %4 "
                                   "字节, 文件尾部多出 %5 字节")
                        .arg(size).arg(pages).arg(pageSize).arg(expected).arg(size - expected));
    else if (size < expected)
        fileProblem(QStringLiteral("文件大小与数据库的页数不符: 文件有 %1 字节, %2 页 × %3 字节 = %4 "
                                   "字节, 文件被截断, 缺少 %5 字节")
                        .arg(size).arg(pages).arg(pageSize).arg(expected).arg(expected - size));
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
    if (!FileVersion::atLeast(version, 4))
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
        // IDs, parents and node types are integers; any other stored value is a problem of
        // the file, never a node 0.
        bool typed = true;
        for (int i = 0; i < 3; ++i) {
            if (q.type(i) != db::Statement::FieldType::Integer
                && !(i > 0 && q.type(i) == db::Statement::FieldType::Null)) {
                fileProblem(QStringLiteral("节点的%1不是整数: %2 (节点: %3)")
                                .arg(q.columnName(i), oneLine(q.text(i).left(40)),
                                     oneLine(q.text(0).left(40))));
                typed = false;
            }
        }
        if (!typed)
            continue;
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
    // The level of each node that reaches the top level (a top-level node is level 1).
    QHash<int, int> level;
    int deepest = 0;
    int deepestId = 0;
    for (const int start : std::as_const(mOrder)) {
        QList<int> path;
        int id = start;
        int result = 2;
        int levelAbove = 0; // the level of the node the path hangs below
        while (true) {
            const int s = state.value(id, 0);
            if (s == 2 || s == 3) {
                result = s;
                levelAbove = level.value(id, 0);
                break;
            }
            if (s == 1) {
                nodeProblem(id, QStringLiteral("节点的上级形成循环"), Kind::Tree);
                result = 3;
                break;
            }
            state.insert(id, 1);
            path.append(id);
            const int parent = mNodes.value(id).UID;
            if (parent == -1)
                break;
            if (!mNodes.contains(parent)) {
                nodeProblem(id, QStringLiteral("上级节点 %1 不存在").arg(parent), Kind::Tree);
                result = 3;
                break;
            }
            id = parent;
        }
        for (const int walked : std::as_const(path))
            state.insert(walked, result);
        if (result != 2)
            continue;
        for (qsizetype k = path.size() - 1; k >= 0; --k) {
            const int at = levelAbove + int(path.size() - k);
            level.insert(path.at(k), at);
            if (at > deepest) {
                deepest = at;
                deepestId = path.at(k);
            }
        }
    }
    // The windows show no more levels than this; a deeper tree is named, at its deepest node.
    if (deepest > TreeRules::kMaxShownDepth)
        nodeProblem(deepestId, QStringLiteral("目录层次过深: %1 层").arg(deepest), Kind::Tree);
}

void Checker::checkDocuments()
{
    // The walk reads each value's size only; the values are read one at a time, so only the
    // current table's bytes are held, and one value that cannot be read (longer than the
    // engine's limit, on a damaged page) is named without ending the walk.
    db::Statement q = mConnection.prepare(
        QStringLiteral("select %1, %2, octet_length(%3) from %4 order by %1 desc")
            .arg(col::ID, col::oletype, col::OLE, tbl::D_DataResources));
    if (!q.isValid()) {
        fileProblem(QStringLiteral("不能读取文档: ") + mConnection.lastError());
        return;
    }
    OrderedWorkPool<std::optional<Problem>> pool(mWorkers, [this](std::optional<Problem> &&p) {
        if (p)
            problems.append(std::move(*p));
        return true;
    });
    mPool = &pool;
    mRead = StoredValue::prepareRead(mConnection, tbl::D_DataResources);
    QSet<int> stored;
    while (q.next()) {
        if (q.type(0) != db::Statement::FieldType::Integer) {
            walkProblem({Kind::File, QString(), QString(),
                         QStringLiteral("文档编号不是整数: %1").arg(oneLine(q.text(0).left(40)))});
            continue;
        }
        const qint64 rowId = q.integer(0);
        if (rowId < std::numeric_limits<int>::min() || rowId > std::numeric_limits<int>::max()) {
            walkProblem({Kind::File, QString(), QString(),
                         QStringLiteral("文档编号超出范围: %1").arg(rowId)});
            continue;
        }
        const int id = int(rowId);
        stored.insert(id);
        const auto node = mNodes.constFind(id);
        if (node == mNodes.constEnd()) {
            walkProblem({Kind::Orphan, QString::number(id), QString(),
                         QStringLiteral("文档没有对应的节点")});
            continue;
        }
        const bool table = opensAsTable(node->NodeType)
                           || (NodeTypeClass(node->NodeType) == StorageClass::ProjectDocument
                               && q.integer(1) == FileType::Table);
        if (!table)
            continue;
        ++tables;
        if (q.isNull(2) || q.integer(2) <= 0) {
            walkProblem({Kind::Document, QString::number(id), node->NodeName,
                         QStringLiteral("表格没有存储内容")});
            continue;
        }
        checkDocument(id, node->NodeType, q.integer(2));
    }
    const bool walked = !q.hasError();
    if (!walked)
        walkProblem({Kind::File, QString(), QString(), QStringLiteral("读取文档时发生错误: ") + q.lastError()});
    for (const int id : std::as_const(mOrder)) {
        const int type = mNodes.value(id).NodeType;
        if (!opensAsTable(type) || stored.contains(id))
            continue;
        ++tables;
        // A walk that broke off on a damaged page did not see every row: each table it missed
        // is looked up on its own.
        qint64 size = -1;
        QString error;
        const auto problem = [&](const QString &what) {
            walkProblem({Kind::Document, QString::number(id), mNodes.value(id).NodeName, what});
        };
        if (!walked && !StoredValue::size(mConnection, tbl::D_DataResources, id, &size, &error))
            problem(error);
        else if (size < 0)
            problem(QStringLiteral("表格没有文档记录"));
        else if (size == 0)
            problem(QStringLiteral("表格没有存储内容"));
        else
            checkDocument(id, type, size);
    }
    pool.finish();
    mPool = nullptr;
    mRead = db::Statement();
}

void Checker::walkProblem(const Problem &problem)
{
    mPool->submit([problem] { return std::optional<Problem>(problem); });
}

void Checker::checkDocument(int id, int NodeType, qint64 size)
{
    // The value is read here, on the connection's thread; inflating and loading it need no
    // connection and run on the pool.
    QByteArray bytes;
    QString error;
    const auto problem = [&](const QString &what) {
        walkProblem({Kind::Document, QString::number(id), mNodes.value(id).NodeName, what});
    };
    // The walk knows the size (a walk that broke off looked it up): the value is read at
    // once, with the statement prepared for the walk.
    const StoredValue::Outcome read =
        mRead.isValid() && size >= 0 ? StoredValue::readKnownSize(mRead, id, size, &bytes, &error)
                                     : StoredValue::read(mConnection, tbl::D_DataResources, id, &bytes, &error);
    switch (read) {
    case StoredValue::Outcome::Read:
        break;
    case StoredValue::Outcome::Absent:
        problem(QStringLiteral("表格没有存储内容"));
        return;
    case StoredValue::Outcome::Unreadable:
        problem(error);
        return;
    }
    mPool->submit([id, NodeType, name = mNodes.value(id).NodeName, bytes = std::move(bytes),
                   validate = &mValidate]() mutable -> std::optional<Problem> {
        const auto found = [&](const QString &what) {
            return Problem{Kind::Document, QString::number(id), name, what};
        };
        QByteArray document;
        QString why;
        // A linked table file is stored as it is and handed to the spreadsheet unchanged.
        if (!TStreamZip::storedDocument(bytes, &document, &why))
            return found(QStringLiteral("表格文档已损坏: ") + why);
        bytes = QByteArray();
        if (*validate && !(*validate)(id, NodeType, document, &why))
            return found(QStringLiteral("表格不能载入: ") + why);
        return std::nullopt;
    });
}

} // namespace

QString ProjectCheckFinding::line() const
{
    return id + QLatin1Char('\t') + oneLine(name) + QLatin1Char('\t') + oneLine(what);
}

bool ProjectCheckResult::unsoundAsWhole() const
{
    for (const Problem &p : problems)
        if (p.kind == Kind::File || p.kind == Kind::Tree)
            return true;
    return false;
}

QSet<int> ProjectCheckResult::damagedNodes() const
{
    QSet<int> ids;
    for (const Problem &p : problems)
        if (p.kind == Kind::Document)
            ids.insert(p.id.toInt());
    return ids;
}

QStringList ProjectCheckResult::lines() const
{
    QStringList out;
    for (const Problem &p : problems)
        out << p.line();
    return out;
}

ProjectCheckResult checkProject(PrivateProjectCopy &project, const TDocumentValidator &validateDocument,
                                int workers)
{
    Checker checker(project, validateDocument, workers);
    checker.run();
    ProjectCheckResult result;
    result.version = checker.version;
    result.nodes = checker.nodes;
    result.tables = checker.tables;
    result.problems = checker.problems;
    return result;
}

bool checkProjectFile(const QString &projectFile, QTextStream &out,
                      const TDocumentValidator &validateDocument, const QString &key, int workers)
{
    out << QStringLiteral("工程文件: ") << projectFile << '\n';
    const auto finish = [&out](const QStringList &lines) {
        for (const QString &line : lines)
            out << line << '\n';
        out << (lines.isEmpty() ? QStringLiteral("结论: 完好")
                                : QStringLiteral("结论: 有 %1 个问题").arg(lines.size()))
            << '\n';
        out.flush();
        return lines.isEmpty();
    };
    const auto fileProblem = [](const QString &what) {
        return Problem{Kind::File, QString(), QString(), what}.line();
    };
    if (!QFileInfo(projectFile).isFile())
        return finish({fileProblem(QStringLiteral("没有找到文件: ") + projectFile)});
    // The file is read where it lies; only an older schema makes the check work on a copy.
    PrivateProjectCopy project(key);
    QString openError;
    if (!project.openFile(projectFile, &openError))
        return finish({fileProblem(openError)});
    const ProjectCheckResult result = checkProject(project, validateDocument, workers);
    out << QStringLiteral("版本: ") << oneLine(result.version) << '\n'
        << QStringLiteral("节点: ") << result.nodes << '\n'
        << QStringLiteral("表格文档: ") << result.tables << '\n'
        << QStringLiteral("问题: ") << result.problems.size() << '\n';
    return finish(result.lines());
}

QStringList checkProjectConnection(db::Connection &connection,
                                   const TDocumentValidator &validateDocument)
{
    if (!connection.isOpen())
        return {QStringLiteral("\t\t") + QStringLiteral("打开文件时发生错误: ") + connection.lastError()};
    Checker checker(connection, validateDocument);
    checker.run();
    ProjectCheckResult result;
    result.problems = checker.problems;
    return result.lines();
}

} // namespace lumora
