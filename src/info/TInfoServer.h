#pragma once

#include "info/InfoRow.h"
#include "info/ItemValueCache.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

namespace lumora {

class TConfigConn;

namespace db {
class Connection;
class Statement;
}

// The one service through which the program reads and writes the project information items
// (D_ItemInfo), looks up common terms and clauses, and reads the default participant of a
// discipline. Windows and the table editor call it; none of them queries these tables itself.
//
// Rules every operation keeps:
// - Rows of one project item, named by the caller (the table's node PJid, else CURPJID, see
//   currentItem()). A NULL PJID reads 0, the default set. There is no fallback to another item:
//   a name that exists only under another item is not found.
// - Names are compared whole, ignoring the case of ASCII letters only (as the old engine
//   compared); when several rows carry the name, the first in stored order counts.
// - A cell's value is the first line of Value; a blank first line is "not found", so the caller's
//   next lookup runs. All lines are handed out only where alternatives are offered
//   (FindInfoValue).
// - Learning a typed value: no row of that name in the item gives a new top-level row (UID -1,
//   NodeType 1, F_FILTER "Project", PJID the item, SortNo after the last top-level row); a row
//   whose first line is blank takes the typed text as its first line, keeping its alternatives.
//   Rows learned by older versions (UID 0, no F_FILTER) stay readable: they have no parent row,
//   so they show at the top level.
// - New IDs: the greatest ID of the whole table + 1, at least 1001 for items other than 0 (IDs
//   below 1000 belong to the default set: opening a file moves such rows there). A failing
//   greatest-ID query stops the change ("Error in PJmessageUnit getMaxid").
// - Rows are changed through their own identity in the file (InfoRow::rowId), never through an
//   ID, which old files may hold twice.
// - Every value goes into a statement as a bound parameter. Lookups never show a message: a
//   failing query reads "not found". Changes return false with the text to show in `error`;
//   a change of several rows is one transaction, so a failure leaves nothing half-written.
// - Without an open project every lookup is "not found" and every change fails.
class TInfoServer
{
public:
    // The columns GetVar may read and SetVar may write.
    static const QStringList &readableColumns();

    explicit TInfoServer(TConfigConn &connections);
    // Works on the connections of the running program.
    TInfoServer();
    ~TInfoServer();
    TInfoServer(const TInfoServer &) = delete;
    TInfoServer &operator=(const TInfoServer &) = delete;

    // The current project item: CURPJID of the settings, 0 without settings.
    static int currentItem();

    // --- Lookups -------------------------------------------------------------------------------

    // The first line of the Value of the row `name` of item `pjid`. False when there is no such
    // row, its first line is blank, or the query fails.
    bool ProjectItemValue(const QString &name, int pjid, QString *value);

    // The lines of the entry `name` of one kind: "0" the project information of item `pjid`, "2"
    // the common terms, "3" the clause library (whose OLE table document, when present, is
    // uncompressed into `document`). `lines` and `document` are cleared first; blank lines are
    // left out. True when the entry exists and has a non-blank line or a document.
    bool FindInfoValue(const QString &kind, const QString &name, int pjid, QStringList *lines,
                       QByteArray *document = nullptr);

    // The default subcontractor's value for a participant key: applies when "分包" stands in
    // the key after its first character. The last row (by ID) of D_ItemInfoSub of the key's
    // discipline and item `pjid` marked 'yes' gives the field of the key's label. False for any
    // other label, no such row, a blank field or a database error.
    bool DefaultSubcontractorValue(const QString &key, int pjid, QString *value);

    // --- The engineering dialog's fields --------------------------------------------------------

    // The column `column` (one of readableColumns()) of the row `varName` of item `pjid`;
    // nothing when there is no such row or the query fails.
    std::optional<QString> GetVar(const QString &varName, const QString &column, int pjid);
    // Writes `value` into the column `column` ("Value" or "NodeName") of the row `varName` of
    // item `pjid`. A missing row is not created: false, with `error` empty. False with `error`
    // set on a database failure.
    bool SetVar(const QString &varName, const QString &column, const QString &value, int pjid,
                QString *error);
    // Writes the Value of several rows of item `pjid` in one transaction; names without a row
    // are skipped (the caller shows them read-only) and listed in `missing`. False with `error`
    // set when anything failed; nothing is written then.
    bool SetVars(int pjid, const QList<QPair<QString, QString>> &values, QString *error,
                 QStringList *missing = nullptr);

    // --- Learning --------------------------------------------------------------------------------

    enum class Learned { Nothing, NewRow, FilledBlank, Failed };
    // Learns a value typed into a cell whose key is `name`: see the rules above. Nothing when
    // `name` or `typed` is blank or the row already has a value; Failed with `error` set on a
    // database failure (nothing written).
    Learned learnValue(const QString &name, const QString &typed, int pjid, QString *error);

    // The project items of the open project (folders of NodeType 150 other than the default
    // set), as (PJID, name), ordered by PJID. False with `error` set on failure.
    bool projectItems(QList<QPair<int, QString>> *items, QString *error);

    // The project item of the first top-level node of the project tree (its PJID, 0 for the
    // default set); 0 without a project or on failure. What CURPJID is when a project opens.
    int firstProjectItem();

    // --- Rows of an item --------------------------------------------------------------------------

    // Every row of item `pjid` in stored order (with `projectOnly`, only rows whose F_FILTER is
    // "Project"). False with `error` set on failure.
    bool readItemRows(int pjid, QList<InfoRow> *rows, QString *error, bool projectOnly = false);
    // Every row of the table in stored order, whatever its item.
    bool readAllRows(QList<InfoRow> *rows, QString *error);

    // The first of `count` consecutive new IDs for item `pjid`; nothing on failure (`error` =
    // "Error in PJmessageUnit getMaxid" and the reason on a second line).
    std::optional<int> newItemIds(int pjid, int count, QString *error);
    // The same for the item's participant tables (`table` D_ItemInfoSub or D_ItemInfoGZ; also
    // D_ItemInfo): the greatest ID of that table + 1, at least 1001 for items other than 0.
    std::optional<int> newItemIds(const QString &table, int pjid, int count, QString *error);

    // Appends a row under the row with ID `parentId` (-1: at the top level) of item `pjid`,
    // after its last sibling. Its full name is the parent's full name followed by `shortName`.
    // The new row, or nothing with `error` set.
    std::optional<InfoRow> addRow(int pjid, int parentId, const QString &shortName,
                                  const QString &value, QString *error);
    // Changes the Value or the NodeName of one row.
    bool setRowValue(qint64 rowId, const QString &value, QString *error);
    bool setRowName(qint64 rowId, const QString &fullName, QString *error);
    // Deletes a row of item `pjid` and every row below it, in one transaction.
    bool deleteRow(int pjid, qint64 rowId, QString *error);

    // --- The exchange file (.PML) ------------------------------------------------------------------

    // Writes every row of item `pjid` with F_FILTER "Project" to `path` (replacing it only
    // when complete). False with `error` set.
    bool exportItem(int pjid, const QString &path, QString *error);
    // Reads `path` and puts its groups into item `pjid` in one transaction: each top-level group
    // of the file replaces the item's top-level rows of the same name (with everything below
    // them); the item's other groups stay. Rows get fresh IDs, SortNo in reading order and
    // NodeType 1. False with `error` set ("导入的文件不是有效的工程基本信息文件: " and the reason
    // for a bad file); the item is unchanged then.
    bool importItem(int pjid, const QString &path, QString *error);

    // The message that starts every refusal of an exchange file.
    static const QString kBadExchangeFile;

private:
    db::Connection *project() const;
    // A prepared statement for `sql` on `connection`, reset and ready for binding. Lookups run
    // for every header cell, so their statements are kept; they go when the connection closes
    // (it finalizes them) or another connection is handed out.
    db::Statement *cachedStatement(db::Connection *connection, const QString &sql);
    bool findRow(db::Connection *connection, const QString &name, int pjid, InfoRow *row,
                 bool *failed = nullptr);
    bool readRows(db::Connection *connection, const QString &where, int pjid, QList<InfoRow> *rows,
                  QString *error);
    std::optional<int> newIds(db::Connection *connection, int pjid, int count, QString *error,
                              const QString &table = QString());

    TConfigConn &mConnections;
    db::Connection *mCachedFor = nullptr;
    std::map<QString, std::unique_ptr<db::Statement>> mStatements;
    ItemValueCache mValues;
};

} // namespace lumora
