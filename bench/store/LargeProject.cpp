/*
 * Builds a project file once per table count, made from the tables of the installed sample
 * project, and caches it in the bench folder. sampleForms loads those tables as forms. makeProject
 * lays them out round robin under 10 items of 20 folders each, varies a few cells per copy,
 * compresses and stores them in one transaction, then renames the finished file into place.
 * largeProject keeps the path per table count for the rest of the run and reuses a file already on
 * disk with the same count and generator version.
 */
#include "LargeProject.h"

#include "cell/TCell.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Transaction.h"
#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"
#include "store/TStreamZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>

#include <cstdio>
#include <memory>
#include <vector>

namespace lumora::bench {

namespace {

// Raised whenever the project made here changes: a project of an older version is made anew.
constexpr int kGeneratorVersion = 1;
// 10 items × 20 folders give the 200 folders that the tables are spread over.
constexpr int kItems = 10;
constexpr int kFoldersPerItem = 20;

// One usable table of the sample project: its tree fields, copied onto every node made from it,
// and its parsed table, which makeProject edits in place for each copy.
struct Form {
    int nodeType = 0;
    int modelId = 0;
    QString modelSign;
    QString name;
    std::unique_ptr<cell::TCell> table;
};

// The tables of the installed sample project, read once.
std::vector<Form> sampleForms(QString *error)
{
    // An empty result means failure, with *error set, both when the sample cannot be opened and
    // when none of its rows qualify.
    std::vector<Form> forms;
    const QString sample = QStringLiteral(LUMORA_STAGE_DIR) + QStringLiteral("/User/示例工程.PST");
    db::Connection c;
    if (!c.open(sample, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly)) {
        *error = sample + QStringLiteral(": ") + c.lastError();
        return forms;
    }
    db::Statement q = c.prepare(QStringLiteral(
        "select t.NodeType, t.ModelID, t.ModelSign, t.NodeName, d.OLE from D_TreeStandard t "
        "join D_DataResources d on d.ID = t.ID where d.OLE is not null order by t.ID desc"));
    // A row is kept only if its type opens as a table of the project-document class, its stored
    // bytes unpack and the unpacked document parses; any other row is skipped silently.
    while (q.next()) {
        const int type = int(q.integer(0));
        if (!store::opensAsTable(type) || store::NodeTypeClass(type) != store::StorageClass::ProjectDocument)
            continue;
        QByteArray document;
        if (!TStreamZip::storedDocument(q.blob(4), &document))
            continue;
        auto table = std::make_unique<cell::TCell>();
        if (table->ReadFromBuffer(document) <= 0)
            continue;
        forms.push_back(Form{type, int(q.integer(1)), q.text(2), q.text(3), std::move(table)});
    }
    if (forms.empty())
        *error = sample + QStringLiteral(": no tables");
    return forms;
}

bool makeProject(const QString &path, int tables, QString *error)
{
    std::vector<Form> forms = sampleForms(error);
    if (forms.empty())
        return false;
    // The file is built under a side name, after clearing a leftover copy and its journal, so the
    // final path only ever receives a committed file.
    const QString temp = path + QStringLiteral(".new");
    QFile::remove(temp);
    QFile::remove(temp + QStringLiteral("-journal"));
    if (!store::ProjectSchema::createFile(temp, store::ProjectSchema::Kind::Project)) {
        *error = temp + QStringLiteral(": cannot create");
        return false;
    }
    {
        // The enclosing block ends before the rename, so the statements, transaction and
        // connection are destroyed first.
        db::Connection c;
        if (!c.open(temp, db::kDatabasePassword)) {
            *error = c.lastError();
            return false;
        }
        db::Transaction t(c);
        db::Statement node = c.prepare(QStringLiteral(
            "INSERT INTO D_TreeStandard (ID, UID, NodeType, SortNo, ModelID, NodeName, ModelSign, PJID) "
            "VALUES (:id, :uid, :type, :sort, :model, :name, :sign, :pj)"));
        db::Statement data = c.prepare(QStringLiteral(
            "INSERT INTO D_DataResources (ID, postfix, oletype, OLE, createtime, modifytime) VALUES "
            "(:id, '.CLL', 6, :OLE, :t, :t)"));
        const auto addNode = [&](int id, int uid, int type, int sort, int model, const QString &name,
                                 const QString &sign, int project) {
            node.bindInt(QStringLiteral("id"), id);
            node.bindInt(QStringLiteral("uid"), uid);
            node.bindInt(QStringLiteral("type"), type);
            node.bindInt(QStringLiteral("sort"), sort);
            node.bindInt(QStringLiteral("model"), model);
            node.bindText(QStringLiteral("name"), name);
            node.bindText(QStringLiteral("sign"), sign);
            node.bindInt(QStringLiteral("pj"), project);
            return node.exec();
        };
        // Tables per folder, truncated: 20000 gives 100 and 5000 gives 25, but 5100 also gives 25,
        // so a count that is not a multiple of 200 yields fewer tables.
        const int perFolder = tables / (kItems * kFoldersPerItem);
        // IDs count down in creation order: the first item is -1001, its first folder -1002 and
        // that folder's first table -1003.
        int id = -1001;
        int made = 0;
        for (int item = 0; item < kItems; ++item) {
            const int itemId = id--;
            // An item node has parent -1 and its own ID as project ID; its folders and tables
            // carry that same project ID.
            if (!addNode(itemId, -1, store::NodeType::ProjectFolder, item + 1, 0,
                         QStringLiteral("%1号楼").arg(item + 1), QStringLiteral("GB"), itemId)) {
                *error = c.lastError();
                return false;
            }
            for (int folder = 0; folder < kFoldersPerItem; ++folder) {
                const int folderId = id--;
                addNode(folderId, itemId, store::NodeType::UserFolder, folder + 1, 0,
                        QStringLiteral("第%1分部").arg(folder + 1), QStringLiteral("GB"), itemId);
                for (int n = 0; n < perFolder; ++n) {
                    const int tableId = id--;
                    // made runs across the whole project, so the forms repeat in turn, and each
                    // later copy of a form overwrites the cells that its previous copy set.
                    Form &form = forms[made % forms.size()];
                    ++made;
                    // The table's own texts: number, position and date, as a clerk fills them.
                    cell::TCell &table = *form.table;
                    const int sheet = 0;
                    // Cell positions are clamped into the first sheet's size (at least 1), so on a
                    // small sheet two of the texts may land in the same cell and the later one
                    // wins.
                    const int cols = qMax(1, table.GetCols(sheet));
                    const int rows = qMax(1, table.GetRows(sheet));
                    table.SetCellString(qMin(3, cols), qMin(3, rows), sheet,
                                        QStringLiteral("编号 %1-%2-%3").arg(item + 1).arg(folder + 1).arg(n + 1));
                    // For made = 31 the three numbers are 2, 5 and 5.
                    table.SetCellString(qMin(2, cols), qMin(5, rows), sheet,
                                        QStringLiteral("%1层 %2～%3轴").arg(made % 30 + 1).arg(made % 9 + 1).arg(made % 7 + 2));
                    table.SetCellString(qMin(4, cols), qMin(rows, 8), sheet,
                                        QStringLiteral("2026年%1月%2日").arg(made % 12 + 1).arg(made % 28 + 1));
                    const QByteArray stored = TStreamZip::CompressStream(table.SaveToBuffer());
                    if (!addNode(tableId, folderId, form.nodeType, n + 1, form.modelId,
                                 QStringLiteral("%1 %2").arg(form.name).arg(n + 1), form.modelSign, itemId)) {
                        *error = c.lastError();
                        return false;
                    }
                    data.bindInt(QStringLiteral("id"), tableId);
                    data.bindBlob(QStringLiteral("OLE"), stored);
                    // One value fills both createtime and modifytime, because the statement uses
                    // :t twice.
                    data.bindText(QStringLiteral("t"), QStringLiteral("2026-01-01 08:00:00"));
                    if (!data.exec()) {
                        *error = c.lastError();
                        return false;
                    }
                }
            }
        }
        if (!t.commit()) {
            *error = c.lastError();
            return false;
        }
    }
    // Any file already at the path is removed first, because the rename fails while the target
    // exists.
    QFile::remove(path);
    if (!QFile::rename(temp, path)) {
        *error = path + QStringLiteral(": cannot rename");
        return false;
    }
    return true;
}

} // namespace

const QString &largeProject()
{
    return largeProject(20000);
}

const QString &largeProject(int tables)
{
    // Keyed by table count. The entry is made before building, so after a failed build that count
    // returns an empty path for the rest of the run, with no second attempt.
    static QHash<int, QString> made;
    if (made.contains(tables))
        return made[tables];
    QString &path = made[tables];
    const QString folder = QStringLiteral(LUMORA_BENCH_CACHE_DIR);
    QDir().mkpath(folder);
    const QString name = folder + QStringLiteral("/large-%1-v%2.PST").arg(tables).arg(kGeneratorVersion);
    // A file with this name is reused as it is; only a new generator version or table count makes
    // a new one.
    if (QFileInfo::exists(name)) {
        path = name;
        return path;
    }
    std::fprintf(stderr, "making the benchmark project of %d tables (once per build) ...\n", tables);
    QString error;
    if (makeProject(name, tables, &error))
        path = name;
    else
        std::fprintf(stderr, "cannot make the benchmark project: %s\n", qPrintable(error));
    return path;
}

} // namespace lumora::bench
