#include "store/SchemaUpgrade.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"
#include "store/ProjectSchemaGate.h"

namespace lumora::store {

namespace {

// One upgrade run: every step either succeeds or records why it failed.
class Upgrader
{
public:
    // A dry run changes nothing: it only notes whether a step would change the file.
    Upgrader(db::Connection &c, bool dryRun) : mConnection(c), mDryRun(dryRun) {}

    bool dryRun() const { return mDryRun; }
    bool needed() const { return mNeeded; }

    db::Connection &connection() { return mConnection; }

    bool requireTable(const QString &table)
    {
        if (mConnection.tableExists(table))
            return true;
        return fail(QStringLiteral("工程文件缺少数据表 %1").arg(table));
    }

    // Adds `column` with the declaration `type` when `table` lacks it.
    bool addColumn(const QString &table, const QString &column, const QString &type)
    {
        if (mConnection.columnExists(table, column))
            return true;
        return change() || exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, type));
    }

    bool createTable(const QString &table, const QString &sql)
    {
        if (mConnection.tableExists(table))
            return true;
        return change() || exec(sql);
    }

    bool exec(const QString &sql, const db::Bindings &values = {})
    {
        if (mConnection.exec(sql, values))
            return true;
        return fail(mConnection.lastError());
    }

    // True in a dry run, after noting that the step would change the file.
    bool change()
    {
        mNeeded = true;
        return mDryRun;
    }

    bool fail(const QString &why)
    {
        mError = why;
        return false;
    }

    QString error() const { return mError; }

private:
    db::Connection &mConnection;
    bool mDryRun = false;
    bool mNeeded = false;
    QString mError;
};

// Every step of the upgrade, run for real or dry.
bool apply(Upgrader &u)
{
    db::Connection &project = u.connection();

    const QString yesNo = QStringLiteral("INTEGER DEFAULT 0");
    const QString integer = QStringLiteral("INTEGER DEFAULT 0");
    const QString notPlaced = QStringLiteral("INTEGER DEFAULT -2");
    const QString &tree = tbl::D_TreeStandard;

    bool ok = u.requireTable(tree)
              && u.addColumn(tree, col::hasAre, yesNo)
              && u.addColumn(tree, col::shiji_zj, QStringLiteral("varchar(20)"))
              && u.addColumn(tree, col::guanli_zj, QStringLiteral("varchar(20)"))
              // Files older than the volume views lack these; the tree read and the root need
              // them, and a node without them is shown and placed in no view.
              && u.addColumn(tree, col::ishide, integer)
              && u.addColumn(tree, col::Uid1, notPlaced) && u.addColumn(tree, col::Uid2, notPlaced)
              && u.addColumn(tree, col::Uid3, notPlaced) && u.addColumn(tree, col::Uid4, notPlaced)
              && u.requireTable(tbl::D_FenBuNode)
              && u.addColumn(tbl::D_FenBuNode, col::NodeName, QStringLiteral("varchar(255)"))
              && u.requireTable(tbl::D_DataResources)
              && u.addColumn(tbl::D_DataResources, col::FileName, QStringLiteral("varchar(50)"))
              && u.createTable(tbl::D_BuWeiInfo,
                               QStringLiteral("CREATE TABLE %1 (%2 int PRIMARY KEY, %3 Int, "
                                              "%4 VARCHAR(160), %5 Int, %6 Int)")
                                   .arg(tbl::D_BuWeiInfo, col::ID, col::UID, col::NodeName,
                                        col::NodeType, col::SortNo))
              && u.createTable(tbl::D_ItemInfoSub,
                               QStringLiteral("CREATE TABLE %1 (%2 int PRIMARY KEY, %3 "
                                              "VARCHAR(160), %4 VARCHAR(160), %5 VARCHAR(160), "
                                              "%6 VARCHAR(160), %7 VARCHAR(160), %8 VARCHAR(10))")
                                   .arg(tbl::D_ItemInfoSub, col::ID, QStringLiteral("FBDWMC"),
                                        QStringLiteral("FBXMJL"), QStringLiteral("FBDWFJR"),
                                        QStringLiteral("JSFJR"), QStringLiteral("ZYMC"),
                                        QStringLiteral("QX")))
              && u.createTable(tbl::D_ItemInfoGZ,
                               QStringLiteral("CREATE TABLE %1 (%2 int PRIMARY KEY, %3 "
                                              "VARCHAR(160), %4 VARCHAR(160), %5 VARCHAR(160), "
                                              "%6 VARCHAR(10))")
                                   .arg(tbl::D_ItemInfoGZ, col::ID, QStringLiteral("ZYGZ"),
                                        QStringLiteral("SGBZZ"), QStringLiteral("ZYMC"),
                                        QStringLiteral("QX")))
              && u.requireTable(tbl::D_ItemInfo);
    for (const QString &table :
         {tbl::D_ItemInfoGZ, tbl::D_ItemInfoSub, tbl::D_TreeStandard, tbl::D_ItemInfo}) {
        ok = ok && u.addColumn(table, col::PJID, integer);
    }

    // The root of an empty tree goes in after the columns, so that every column it sets exists.
    // It is written whole: a root without ishide = 0 would be left out of the tree, and one
    // without volume parents would show up in every volume view.
    if (ok) {
        bool counted = false;
        const qint64 rows = project.queryInt(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tree),
                                             {}, 0, &counted);
        ok = counted || u.fail(project.lastError());
        if (ok && rows == 0) {
            ok = u.change() || u.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9, %10, %11, "
                                       "%12, %13) VALUES (:id, :uid, :pjid, :type, :name, :sign, "
                                       ":sortno, :hide, :v1, :v2, :v3, :v4)")
                            .arg(tree, col::ID, col::UID, col::PJID, col::NodeType, col::NodeName,
                                 col::ModelSign, col::SortNo, col::ishide)
                            .arg(col::Uid1, col::Uid2, col::Uid3, col::Uid4),
                        {{"id", -1001},
                         {"uid", -1},
                         {"pjid", 0},
                         {"type", NodeType::ProjectFolder},
                         {"name", QStringLiteral("工程1")},
                         {"sign", QStringLiteral("Default")},
                         {"sortno", 1},
                         {"hide", 0},
                         {"v1", -2},
                         {"v2", -2},
                         {"v3", -2},
                         {"v4", -2}});
        }
    }

    // The default information items belong to no project. Only the window reads them, so a
    // dry run (for the read-only commands) does not count this step.
    ok = ok
         && (u.dryRun()
             || u.exec(QStringLiteral("UPDATE %1 SET %2 = :none WHERE %3 < :limit")
                       .arg(tbl::D_ItemInfo, col::PJID, col::ID),
                   {{"none", 0}, {"limit", 1000}}));
    return ok;
}

} // namespace

bool SchemaUpgrade::run(db::Connection &project, QString *error)
{
    // Nothing reads or changes a file whose tables are not ours.
    if (!ProjectSchemaGate::check(project, ProjectSchema::Kind::Project, error))
        return false;
    db::Transaction transaction(project);
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.lastError();
        return false;
    }
    Upgrader u(project, false);
    bool ok = apply(u);
    if (ok && !transaction.commit())
        ok = u.fail(transaction.lastError());
    if (!ok && error)
        *error = u.error();
    return ok;
}

bool SchemaUpgrade::check(db::Connection &project, bool *needed, QString *error)
{
    *needed = false;
    if (!ProjectSchemaGate::check(project, ProjectSchema::Kind::Project, error))
        return false;
    Upgrader u(project, true);
    const bool ok = apply(u);
    *needed = u.needed();
    if (!ok && error)
        *error = u.error();
    return ok;
}

} // namespace lumora::store
