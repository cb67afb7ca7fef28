/*
 * Writes a plan inside one transaction. write opens it, and Run runs three phases in a fixed
 * order: sort numbers of existing nodes, then the new nodes' tree, document and sub-division rows,
 * then the information rows of imported project items. The first failure stops the later phases,
 * and write rolls back. RowCopier pairs a select on the source with an insert into the project:
 * values the plan decides are bound first and the remaining columns are copied field by field.
 * Run's mNewIdOf maps source IDs to new IDs so copied volume references follow imported volumes.
 */
#include "tree/ProjectImportWriter.h"

#include "info/TConfigConn.h"
#include "info/TInfoServer.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "store/ProjectSchema.h"

#include <QHash>
#include <QSet>

#include <map>
#include <memory>

namespace lumora {

using namespace store;

namespace {

const QStringList &treeColumns()
{
    // Copied from the source row; ID, parent, order, item and volume parents are given from the
    // plan instead.
    static const QStringList columns{col::NodeName,  col::NodeType,   col::ModelSign,
                                     col::ModelID,   col::Description, col::TypeOrd,
                                     col::shigong_zj, col::jianli_zj,  col::guanli_zj,
                                     col::danganguan_zj, col::jianshe_zj};
    return columns;
}

const QStringList &documentColumns()
{
    static const QStringList columns{col::oletype,
                                     QStringLiteral("authority"),
                                     QStringLiteral("totalpages"),
                                     col::OLE,
                                     QStringLiteral("Accessories"),
                                     col::postfix,
                                     QStringLiteral("creator"),
                                     QStringLiteral("modifyer"),
                                     col::createtime,
                                     col::modifytime};
    return columns;
}

// Binds field `index` of `from` to `name` with the kind it has in the source file, so that a
// document's bytes and every other value arrive unchanged.
bool bindField(db::Statement &to, const QString &name, const db::Statement &from, int index)
{
    // The source field's stored kind picks the binder, so an integer stays an integer and blob
    // bytes are bound as a blob.
    switch (from.type(index)) {
    case db::Statement::FieldType::Null:
        return to.bindNull(name);
    case db::Statement::FieldType::Integer:
        return to.bindInt(name, from.integer(index));
    case db::Statement::FieldType::Real:
        return to.bindDouble(name, from.real(index));
    case db::Statement::FieldType::Text:
        return to.bindText(name, from.text(index));
    case db::Statement::FieldType::Blob:
        return to.bindBlob(name, from.blob(index));
    }
    // Reached only for a kind outside the switch; the copy then fails.
    return false;
}

// Copies rows of one table from the source to the project: the copied columns that both files
// have, the rest given by the caller. Statements are prepared once per run.
class RowCopier
{
public:
    RowCopier(db::Connection &project, db::Connection &source, const QString &table,
              const QStringList &copied, const QStringList &given, const QString &where)
        : mProject(project), mSource(source), mTable(table), mGiven(given)
    {
        // A column is copied only when both files have it (case-insensitively) and the caller does
        // not supply it, so a column either file lacks is simply left out.
        const QStringList there = source.columnNames(table);
        const QStringList here = project.columnNames(table);
        for (const QString &column : copied)
            if (there.contains(column, Qt::CaseInsensitive) && here.contains(column, Qt::CaseInsensitive)
                && !given.contains(column, Qt::CaseInsensitive))
                mCopied << column;
        QStringList all = mGiven + mCopied;
        QStringList values;
        // Placeholders :v0, :v1 … follow `all`, with given columns first; insertCurrent binds them
        // in the same order.
        for (int i = 0; i < all.size(); ++i)
            values << QStringLiteral(":v%1").arg(i);
        mInsert = project.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(table, all.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
        QStringList selected = mCopied;
        // ID is selected first, so copied column k is field k + 1. With one given and three copied
        // columns, :v0 is given and :v1 … :v3 come from fields 1 … 3.
        selected.prepend(col::ID);
        mSelect = source.prepare(QStringLiteral("select %1 from %2 where %3")
                                     .arg(selected.join(QLatin1Char(',')), table, where));
    }

    bool isValid(QString *error) const
    {
        if (mSelect.isValid() && mInsert.isValid())
            return true;
        *error = mSelect.isValid() ? mProject.lastError() : mSource.lastError();
        return false;
    }
    db::Statement &select() { return mSelect; }

    // Inserts the current source row with the given values first.
    bool insertCurrent(const QList<qint64> &given, QString *error)
    {
        // The select must already stand on a row. Binding stops at the first failure, and the
        // message names the table.
        bool ok = true;
        for (int i = 0; ok && i < given.size(); ++i)
            ok = mInsert.bindInt(QStringLiteral(":v%1").arg(i), given.at(i));
        for (int i = 0; ok && i < mCopied.size(); ++i)
            ok = bindField(mInsert, QStringLiteral(":v%1").arg(given.size() + i), mSelect, i + 1);
        if (!ok || !mInsert.exec()) {
            *error = QStringLiteral("写入 %1 时发生错误: %2").arg(mTable, mInsert.lastError());
            return false;
        }
        return true;
    }

private:
    db::Connection &mProject;
    db::Connection &mSource;
    QString mTable;
    QStringList mGiven;
    QStringList mCopied;
    db::Statement mInsert;
    db::Statement mSelect;
};

class Run
{
public:
    Run(db::Connection &project, db::Connection &source, const ImportPlan &plan,
        const std::function<bool(int)> &beforeRow)
        : mProject(project), mSource(source), mPlan(plan), mBeforeRow(beforeRow)
    {
        // Used by writeNodes: a D_FenBuNode volume ID that is imported in this run is replaced by
        // its new ID.
        for (const ImportNewRow &row : plan.rows)
            mNewIdOf.insert(row.sourceId, row.ID);
    }

    bool run(QString *error)
    {
        // Short-circuits, so a failing phase skips the later ones.
        return writeSortNumbers(error) && writeNodes(error) && writeItems(error);
    }

private:
    bool readError(db::Statement &q, const QString &table, QString *error)
    {
        // False means the statement simply ran out of rows; true means a read failed and the
        // message is set.
        if (!q.hasError())
            return false;
        *error = QStringLiteral("读取源工程的 %1 时发生错误: %2").arg(table, q.lastError());
        return true;
    }

    bool writeSortNumbers(QString *error)
    {
        db::Statement update = mProject.prepare(
            QStringLiteral("update %1 set %2 = :sort where %3 = :id").arg(tbl::D_TreeStandard, col::SortNo, col::ID));
        for (const auto &[id, sortNo] : mPlan.sortNos) {
            // Validity is checked per row, so an empty sortNos list succeeds without ever checking
            // the prepared statement.
            if (!update.isValid() || !update.bindInt(QStringLiteral(":sort"), sortNo)
                || !update.bindInt(QStringLiteral(":id"), id) || !update.exec()) {
                *error = QStringLiteral("写入排序号时发生错误: ") + mProject.lastError();
                return false;
            }
        }
        return true;
    }

    bool writeNodes(QString *error)
    {
        const QString byId = QStringLiteral("%1 = :id").arg(col::ID);
        // These given columns must stay in the order of the values passed to insertCurrent below.
        RowCopier tree(mProject, mSource, tbl::D_TreeStandard, treeColumns(),
                       {col::ID, col::UID, col::SortNo, col::PJID, col::ishide, col::Uid1, col::Uid2,
                        col::Uid3, col::Uid4},
                       byId);
        RowCopier documents(mProject, mSource, tbl::D_DataResources, documentColumns(), {col::ID}, byId);
        RowCopier fenBu(mProject, mSource, tbl::D_FenBuNode, {col::LeibieID, col::NodeName},
                        {col::ID, col::VID}, byId);
        RowCopier *all[] = {&tree, &documents, &fenBu};
        for (RowCopier *copier : all)
            if (!copier->isValid(error))
                return false;
        // The source's sub-division rows say which volume they belong to; a volume that is
        // imported in this run is found under its new ID.
        db::Statement vid = mSource.prepare(
            QStringLiteral("select %1 from %2 where %3").arg(col::VID, tbl::D_FenBuNode, byId));

        int written = 0;
        for (const ImportNewRow &row : mPlan.rows) {
            // beforeRow receives the count written so far, while the message numbers nodes from 1,
            // so a stop at 0 names node 1.
            if (mBeforeRow && !mBeforeRow(written)) {
                *error = QStringLiteral("导入在第 %1 个节点处中断").arg(written + 1);
                return false;
            }
            db::Statement &q = tree.select();
            if (!q.bindInt(QStringLiteral(":id"), row.sourceId))
                return (*error = q.lastError(), false);
            // No row means either a read error, reported as such, or a node the source does not
            // have.
            if (!q.next()) {
                if (!readError(q, tbl::D_TreeStandard, error))
                    *error = QStringLiteral("源工程中没有节点 %1").arg(row.sourceId);
                return false;
            }
            if (!tree.insertCurrent({row.ID, row.UID, row.SortNo, row.PJID, row.ishide, row.Uid[0],
                                     row.Uid[1], row.Uid[2], row.Uid[3]},
                                    error))
                return false;

            db::Statement &d = documents.select();
            if (!d.bindInt(QStringLiteral(":id"), row.sourceId))
                return (*error = d.lastError(), false);
            // A node without a document row is written without one; only a read error fails.
            if (d.next()) {
                if (!documents.insertCurrent({row.ID}, error))
                    return false;
            } else if (readError(d, tbl::D_DataResources, error)) {
                return false;
            }

            db::Statement &f = fenBu.select();
            if (!f.bindInt(QStringLiteral(":id"), row.sourceId) || !vid.bindInt(QStringLiteral(":id"), row.sourceId))
                return (*error = f.lastError(), false);
            // vid runs the same where clause on the same table as f and is stepped once per f row
            // to supply that row's VID; a missing vid row fails the write.
            while (f.next()) {
                if (!vid.next())
                    return (*error = vid.lastError(), false);
                const qint64 volume = vid.integer(0);
                // A volume imported in this run gets its new ID; any other volume keeps its source
                // ID.
                if (!fenBu.insertCurrent({row.ID, mNewIdOf.value(int(volume), int(volume))}, error))
                    return false;
            }
            // Reset after each node so vid can be stepped again for the next one.
            vid.reset();
            if (readError(f, tbl::D_FenBuNode, error))
                return false;
            ++written;
        }
        return true;
    }

    // The information rows of each imported project item, under fresh IDs.
    bool writeItems(QString *error)
    {
        if (mPlan.items.isEmpty())
            return true;
        TConfigConn connections;
        db::Connection *project = &mProject;
        // The information service reaches the project through this connection source.
        connections.setProjectConnectionSource([project] { return project; });
        TInfoServer info(connections);
        for (const ImportItemCopy &item : mPlan.items)
            for (const QString &table : {tbl::D_ItemInfo, tbl::D_ItemInfoSub, tbl::D_ItemInfoGZ})
                if (!copyItemRows(info, table, item, error))
                    return false;
        return true;
    }

    bool copyItemRows(TInfoServer &info, const QString &table, const ImportItemCopy &item, QString *error)
    {
        // A source without the table has nothing to copy, which is not a failure.
        if (!mSource.tableExists(table))
            return true;
        // Only D_ItemInfo rows have a parent to remap; the other tables get just ID and PJID
        // given.
        const bool tree = table == tbl::D_ItemInfo;
        // A NULL PJID belongs to the default set, item 0.
        const QString where = QStringLiteral("(%1 = :pjid or (:pjid = 0 and %1 is null)) order by rowid").arg(col::PJID);
        // Every source column is offered; RowCopier drops the given ones and those the project
        // lacks.
        QStringList copied = mSource.columnNames(table);
        RowCopier rows(mProject, mSource, table, copied,
                       tree ? QStringList{col::ID, col::UID, col::PJID} : QStringList{col::ID, col::PJID}, where);
        if (!rows.isValid(error))
            return false;
        db::Statement &q = rows.select();
        // First the IDs, so that parents among the copies are known before any row is written.
        QList<qint64> ids;
        QList<qint64> parents;
        if (!q.bindInt(QStringLiteral(":pjid"), item.sourcePJID))
            return (*error = q.lastError(), false);
        db::Statement uid = mSource.prepare(QStringLiteral("select %1 from %2 where %3")
                                                .arg(tree ? col::UID : QStringLiteral("NULL"), table, where));
        // uid repeats q's where clause and rowid order, so its rows pair with q's one by one. For
        // tables without a UID it selects NULL, and every parent is −1.
        if (!uid.isValid() || !uid.bindInt(QStringLiteral(":pjid"), item.sourcePJID))
            return (*error = mSource.lastError(), false);
        while (q.next()) {
            if (!uid.next())
                return (*error = uid.lastError(), false);
            ids << q.integer(0);
            parents << (uid.isNull(0) ? -1 : uid.integer(0));
        }
        if (readError(q, table, error))
            return false;
        if (ids.isEmpty())
            return true;
        // One block of ids.size() consecutive IDs is allocated, and the i-th source row gets first
        // + i.
        const std::optional<int> first = info.newItemIds(table, item.newPJID, int(ids.size()), error);
        if (!first)
            return false;
        QHash<qint64, qint64> newIdOf;
        // A repeated source ID maps to its first copy, which is where children then point.
        for (qsizetype i = 0; i < ids.size(); ++i)
            if (!newIdOf.contains(ids.at(i)))
                newIdOf.insert(ids.at(i), qint64(*first) + i);
        // The select runs again; the same rowid order makes index i the same row as in the first
        // pass.
        q.reset();
        for (qsizetype i = 0; q.next(); ++i) {
            QList<qint64> given{qint64(*first) + i};
            if (tree) {
                const qint64 parent = parents.value(i, -1);
                // For example, with first 50 and source rows 7 then 9, where 9's parent is 7: they
                // become 50 and 51, and 51 gets UID 50. A parent outside the copies becomes −1.
                given << (parent == -1 ? -1 : newIdOf.value(parent, -1));
            }
            given << item.newPJID;
            if (!rows.insertCurrent(given, error))
                return false;
        }
        return !readError(q, table, error);
    }

    db::Connection &mProject;
    db::Connection &mSource;
    const ImportPlan &mPlan;
    const std::function<bool(int)> &mBeforeRow;
    QHash<int, int> mNewIdOf;
};

} // namespace

bool ProjectImportWriter::write(db::Connection &project, db::Connection &source, const ImportPlan &plan,
                                QString *error)
{
    db::Transaction transaction(project);
    // Refused before any phase when the transaction cannot start.
    if (!transaction.isActive()) {
        *error = transaction.lastError();
        return false;
    }
    Run run(project, source, plan, beforeRow);
    if (!run.run(error)) {
        // Undoes every earlier phase's writes, sort numbers included.
        transaction.rollback();
        return false;
    }
    if (!transaction.commit()) {
        *error = transaction.lastError();
        return false;
    }
    return true;
}

} // namespace lumora
