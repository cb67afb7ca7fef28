/*
 * Writes a project node that carries a document. The folder-style tree row comes from
 * TLM_NotFileNodeDate, and a document row with the same ID goes into the data table. Both inserts
 * run inside one transaction on the record's connection.
 */
#include "store/TLM_FileNodeDate.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "store/ProjectSchema.h"

namespace lumora {

using namespace store;

TLM_FileNodeDate::TLM_FileNodeDate(db::Connection *AAdoQuery, const QString &ADataTableName,
                                   const QString &ATablename)
    : TLM_NotFileNodeDate(AAdoQuery, ATablename), FdataTableName(ADataTableName)
{
}

bool TLM_FileNodeDate::insertToTable()
{
    if (!AdoQuery || !AdoQuery->isOpen()) {
        setError(QStringLiteral("数据库没有连接"));
        return false;
    }
    // Both inserts run inside this transaction; any return before the commit below is what leaves
    // neither row written.
    db::Transaction transaction(*AdoQuery);
    if (!transaction.isActive()) {
        setError(transaction.lastError());
        return false;
    }
    if (!TLM_NotFileNodeDate::insertToTable())
        return false;
    SQLtxt = QStringLiteral("Insert Into %1(%2,%3,%4,%5,%6,%7) Values (:ID,:postfix,:oletype,:OLE,"
                            ":createtime,:modifytime)")
                 .arg(FdataTableName, col::ID, col::postfix, col::oletype, col::OLE,
                      col::createtime, col::modifytime);
    // ExecSql runs SQLtxt, so the tree statement has just been replaced and SQLtxt ends as the
    // document insert, including in lastError's context.
    if (!ExecSql({{"ID", FID},
                  {"postfix", postfix},
                  {"oletype", FileType},
                  {"OLE", Stream},
                  {"createtime", createtime},
                  {"modifytime", modifytime}}))
        return false;
    if (!transaction.commit()) {
        setError(transaction.lastError());
        return false;
    }
    return true;
}

} // namespace lumora
