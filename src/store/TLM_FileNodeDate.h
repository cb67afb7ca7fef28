#pragma once

#include "store/TLM_NotFileNodeDate.h"

#include <QDateTime>

namespace lumora {

// A project node with a stored document (tables, linked files): the tree row and the document
// row of D_DataResources. Both rows are written in one transaction, so the project never holds
// one without the other.
class TLM_FileNodeDate : public TLM_NotFileNodeDate
{
public:
    TLM_FileNodeDate(db::Connection *AAdoQuery, const QString &ADataTableName,
                     const QString &ATablename);

    // Writes the tree row and the document row (ID, postfix, oletype, OLE, createtime,
    // modifytime). False, with neither row written, when either fails.
    bool insertToTable() override;

    QString postfix;      // extension with its dot (".CLL" for tables from templates)
    QDateTime createtime;
    QDateTime modifytime;
    int FileType = 0;     // FileType code (oletype)
    QString FdataTableName;
    QByteArray Stream;    // the document bytes, stored as they are
};

} // namespace lumora
