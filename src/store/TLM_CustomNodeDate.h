#pragma once

#include "platform/db/Statement.h"

#include <QByteArray>
#include <QString>

namespace lumora {

namespace db {
class Connection;
}

// The values of one new tree node, written into the database in one step. The node store makes
// one record per new node, fills its fields, calls insertToTable once and drops it; a record
// never reads from the database and is never reused.
//
// The subclasses decide which columns are written and where the document comes from:
// TLM_NotFileNodeDate (project folders), TLM_FileNodeDate (project tables and linked files, tree
// row and document row together), TLM_CoreFileNodeDate and TLM_CoreFolderNodeDate (template
// library, administrator mode). Every value goes through a bound parameter, so a name holding
// quotes is stored exactly as given.
class TLM_CustomNodeDate
{
public:
    // `AAdoQuery` is the connection to the target database (not owned); `ATablename` the tree
    // table ("D_TreeStandard"). The volume parents start as -2 (not placed).
    TLM_CustomNodeDate(db::Connection *AAdoQuery, const QString &ATablename);
    virtual ~TLM_CustomNodeDate();
    TLM_CustomNodeDate(const TLM_CustomNodeDate &) = delete;
    TLM_CustomNodeDate &operator=(const TLM_CustomNodeDate &) = delete;

    // Writes the record. The base record writes nothing and reports false.
    virtual bool insertToTable();

    const QString &TableName() const { return FTableName; }
    // Why the last insert failed; empty after a success.
    const QString &lastError() const { return FLastError; }

    // The largest file a record stores as a document.
    static constexpr qint64 kMaxFileSize = 512 * 1024 * 1024;
    // Reads a whole file of at most kMaxFileSize bytes. False with `error` set when the file is
    // missing, unreadable or too large.
    static bool readDocumentFile(const QString &path, QByteArray *bytes, QString *error);

    int FID = 0;        // new node ID
    int FUID = -1;      // parent ID, -1 at top level
    int FNodeType = 0;
    int FSortNo = 0;
    QString FNodeName;
    // Parents in the four volume views (Uid1 … Uid4).
    int Vid_SG = -2;
    int Vid_JL = -2;
    int Vid_JS = -2;
    int Vid_DA = -2;
    // Volume marks, one per receiving party ("●" or empty).
    QString shigong_zj;
    QString jianli_zj;
    QString guanli_zj;
    QString danganguan_zj;
    QString jianshe_zj;
    QString Shiji_zj;
    int FPJID = 0;      // project folder the node belongs to
    QString SQLtxt;     // the last statement run

protected:
    // Runs SQLtxt with `values` on the record's connection. False (with lastError set) when the
    // statement fails or changes no row.
    bool ExecSql(const db::Bindings &values);
    void setError(const QString &error) { FLastError = error; }

    db::Connection *AdoQuery;
    QString FTableName;

private:
    QString FLastError;
};

} // namespace lumora
