#pragma once

#include "info/InfoRow.h"
#include "store/TNodeData.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumora {

class TConfigConn;

namespace db {
class Connection;
}

// The rows the information and terms dialog edits, in one of its two modes: mode 0 the
// information rows of one project item (D_ItemInfo on the project's connection), mode 2 the
// common terms (D_EXPERTREMARK in the shared information database; rows whose Uid is -2 are
// hidden). No widgets.
//
// Rows are read as InfoRow (the terms' Id and Uid in ID and UID) and changed through their own
// identity (rowId). Terms are written into the user's copy of the shared database (see
// TConfigConn), made on the first change.
//
// Sort numbers: a new row takes position n among its siblings - 0 as the first child, otherwise
// its previous sibling's SortNo + 1 (the previous sibling, never a row shown between them) - and
// every sibling at or after n moves down by one. Deleting a row moves its later siblings up by one.
// A new top-level row gets the parent -1.
class PJMessageTable
{
public:
    enum Mode { ProjectInformation = 0, CommonTerms = 2 };

    // One pending change of the dialog's tree: a name (mode 0: the full name) for MTNew and
    // MTChanged, the row with everything below it for MTDelete.
    struct Change {
        qint64 rowId = 0;
        TModiftType type = TModiftType::MTNone;
        QString name;
    };

    PJMessageTable(TConfigConn &connections, int mode, int pjid);

    int mode() const { return mMode; }
    int pjid() const { return mPjid; }
    // The table of the mode.
    QString tableName() const;

    // Every row of the mode in stored order. False with `error` set when the connection is missing
    // or the query fails.
    bool readRows(QList<InfoRow> *rows, QString *error);
    // The Value of one row; nothing when the row is gone or the query fails.
    std::optional<QString> readValue(qint64 rowId);
    // Writes the Value of one row. False with `error` set ("Error in update" and the reason).
    bool writeValue(qint64 rowId, const QString &value, QString *error);

    // Adds a category row named "New" (NodeType 1) under the row with ID `parentId` (-1: at the
    // top) right after the row `previousSibling` (0: as the first child), in one transaction.
    // Only for the common terms. The new row, or nothing with `error` set: "Error in
    // PJmessageUnit getMaxid" when no ID could be had (nothing is added then), "Error in
    // PjmessageUnit UpdateSortNo" or "Error in PjmessageUnit addNode".
    std::optional<InfoRow> addRow(int parentId, qint64 previousSibling, QString *error);

    // Writes the pending changes in one transaction: names of new and changed rows, deletions
    // (with their subtrees, closing the gap in their siblings' sort numbers). False with `error`
    // ("Error in update" and the reason) when anything failed; nothing is written then.
    bool applyChanges(const QList<Change> &changes, QString *error);

private:
    db::Connection *reader(QString *error);
    db::Connection *writer(QString *error);

    TConfigConn &mConnections;
    int mMode = ProjectInformation;
    int mPjid = 0;
};

} // namespace lumora
