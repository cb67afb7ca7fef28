#include "LargeProject.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Transaction.h"
#include "store/ProjectSchema.h"

#include <QTemporaryDir>

#include <random>

namespace lumora::bench {

// A project of 5,000 tables in 250 folders holding about 50 MB of documents.
const QString &largeProject()
{
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    const QString made = dir.filePath(QStringLiteral("large.PST"));
    if (!store::ProjectSchema::createFile(made, store::ProjectSchema::Kind::Project))
        return path;
    db::Connection c;
    if (!c.open(made, db::kDatabasePassword))
        return path;
    std::mt19937 gen(7);
    QByteArray doc(10 * 1024, Qt::Uninitialized);
    db::Transaction t(c);
    db::Statement node = c.prepare(QStringLiteral(
        "INSERT INTO D_TreeStandard (ID, UID, NodeType, SortNo, ModelID, NodeName, ModelSign, "
        "PJID) VALUES (:id, :uid, :type, :sort, :model, :name, 'GB', -1001)"));
    db::Statement data = c.prepare(QStringLiteral(
        "INSERT INTO D_DataResources (ID, postfix, oletype, OLE, createtime, modifytime) VALUES "
        "(:id, '.CLL', 6, :OLE, :t, :t)"));
    auto addNode = [&](int id, int uid, int type, int sort, const QString &name) {
        node.bindInt(QStringLiteral("id"), id);
        node.bindInt(QStringLiteral("uid"), uid);
        node.bindInt(QStringLiteral("type"), type);
        node.bindInt(QStringLiteral("sort"), sort);
        node.bindInt(QStringLiteral("model"), sort);
        node.bindText(QStringLiteral("name"), name);
        return node.exec();
    };
    addNode(-1001, -1, 150, 1, QStringLiteral("工程1"));
    int id = -1002;
    for (int folder = 0; folder < 250; ++folder) {
        const int folderId = id--;
        addNode(folderId, -1001, 4, folder + 1, QStringLiteral("分部%1").arg(folder));
        for (int table = 0; table < 20; ++table) {
            const int tableId = id--;
            addNode(tableId, folderId, 5, table + 1, QStringLiteral("检验批记录表%1").arg(table));
            for (char &b : doc)
                b = char(gen());
            data.bindInt(QStringLiteral("id"), tableId);
            data.bindBlob(QStringLiteral("OLE"), doc);
            data.bindText(QStringLiteral("t"), QStringLiteral("2026-01-01 08:00:00"));
            if (!data.exec())
                return path;
        }
    }
    if (t.commit())
        path = made;
    return path;
}


} // namespace lumora::bench
