#include "ProjectTemplate.h"

#include "DatabaseFile.h"
#include "IndentedList.h"

#include "platform/db/Connection.h"
#include "store/NodeTypes.h"
#include "store/SchemaUpgrade.h"

#include <QDir>

namespace lumora::mkdata {

namespace {

// The first project folder, as the upgrade would make it in an empty project: the default
// information items (PJID 0) are its items.
constexpr int kRootId = -1001;

bool writeTree(db::Connection &c, const QList<IndentedLine> &tree, const QString &path, QString *error)
{
    if (tree.isEmpty() || tree.first().depth != 0) {
        *error = QStringLiteral("%1:1: the tree needs its project folder first").arg(path);
        return false;
    }
    QList<int> ids(tree.size());
    QList<int> children(tree.size(), 0);
    int roots = 0;
    for (int k = 0; k < tree.size(); ++k) {
        const IndentedLine &entry = tree.at(k);
        if (entry.depth == 0 && ++roots > 1) {
            *error = QStringLiteral("%1:%2: one project folder only").arg(path).arg(entry.line);
            return false;
        }
        ids[k] = kRootId - k;
        const int uid = entry.parent < 0 ? -1 : ids.at(entry.parent);
        const int sort = entry.parent < 0 ? 1 : ++children[entry.parent];
        const int type = entry.parent < 0 ? store::NodeType::ProjectFolder : store::NodeType::UserFolder;
        if (!c.exec(QStringLiteral("INSERT INTO D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, "
                                   "ModelID, ModelSign, ishide, PJID, Uid1, Uid2, Uid3, Uid4) "
                                   "VALUES (:id, :uid, :type, :sort, :name, 0, 'Default', 0, 0, "
                                   "-2, -2, -2, -2)"),
                    {{QStringLiteral(":id"), ids.at(k)},
                     {QStringLiteral(":uid"), uid},
                     {QStringLiteral(":type"), type},
                     {QStringLiteral(":sort"), sort},
                     {QStringLiteral(":name"), entry.text}})) {
            *error = c.lastError();
            return false;
        }
    }
    return true;
}

bool writeItems(db::Connection &c, const QList<NamedEntry> &items, const QString &path, QString *error)
{
    for (int k = 0; k < items.size(); ++k) {
        const NamedEntry &item = items.at(k);
        const int id = k + 1;
        if (id >= 1000) {
            *error = QStringLiteral("%1:%2: at most 999 default items").arg(path).arg(item.line);
            return false;
        }
        if (!c.exec(QStringLiteral("INSERT INTO D_ItemInfo (ID, UID, NodeType, NodeName, Value, F_FILTER, "
                                   "SortNo, PJID) VALUES (:id, :uid, 1, :name, :value, 'Project', :sort, 0)"),
                    {{QStringLiteral(":id"), id},
                     {QStringLiteral(":uid"), item.parent < 0 ? -1 : item.parent + 1},
                     {QStringLiteral(":name"), item.fullName},
                     {QStringLiteral(":value"), item.value},
                     {QStringLiteral(":sort"), item.sortNo}})) {
            *error = c.lastError();
            return false;
        }
    }
    return true;
}

} // namespace

bool writeProjectTemplate(const QString &dataDir, const QString &target, QString *error)
{
    const QString treePath = QDir(dataDir).filePath(QStringLiteral("project/tree.txt"));
    const QString itemsPath = QDir(dataDir).filePath(QStringLiteral("project/information.txt"));
    QList<IndentedLine> tree;
    QList<NamedEntry> items;
    if (!readIndentedList(treePath, &tree, error) || !readNamedList(itemsPath, &items, error))
        return false;

    return writeDatabaseFile(target, store::ProjectSchema::Kind::Project, [&](db::Connection &c) {
        // The upgrade brings the file to the schema every opened project has.
        return writeTree(c, tree, treePath, error) && writeItems(c, items, itemsPath, error)
               && store::SchemaUpgrade::run(c, error);
    }, error);
}

} // namespace lumora::mkdata
