#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lumora {

class TConfigConn;

namespace cell {
class TCell;
}

// The lists of participants kept per project item and per discipline: subcontractors
// (D_ItemInfoSub) and trade crews (D_ItemInfoGZ). The participant chooser shows and edits one
// list as a grid; this class reads it, stores it back, and writes one chosen row into the
// participant cells of a table. No widgets.
//
// A grid row is a list of texts: index 0 the stored ID, then the data columns (subcontractors:
// company, project manager, person in charge, technical lead; crews: crew leader, trade
// foreman), last the default mark "yes" or "no".
//
// Rules:
// - A list is the rows of one table whose ZYMC equals the discipline (ASCII case ignored) and
//   whose PJID is the item (a NULL PJID is the default set 0).
// - Storing replaces the list in one transaction: the stored rows of the discipline and item are
//   deleted, then every grid row that holds something in its data columns is appended with a
//   fresh ID (the greatest ID of the table + 1 onwards). The mark alone does not make a row
//   worth keeping: a blank row marked as default is left out. Other disciplines and other items
//   are never touched. A failure (also of the greatest-ID query) leaves the table as it was.
// - Writing into a table fills only the participant cells of the chooser's own discipline, on
//   the current sheet, as one undo step; a read-only document is left alone.
class ParticipantTable
{
public:
    enum Mode { Subcontractors = 1, Crews = 2 };

    // The table of a mode (D_ItemInfoSub or D_ItemInfoGZ).
    static QString tableName(int mode);
    // The stored columns of the data and the mark, in grid order (without ID).
    static QStringList columns(int mode);
    // The grid's column captions after the ID column ("分包单位名称" … "默认").
    static QStringList captions(int mode);
    // The number of grid columns, ID and mark included.
    static int columnCount(int mode) { return int(columns(mode).size()) + 1; }
    // A blank grid row; `mark` its default mark.
    static QStringList blankRow(int mode, const QString &mark);
    // True when a grid row holds something in its data columns.
    static bool hasData(const QStringList &row);

    explicit ParticipantTable(TConfigConn &connections);

    // The stored list of `discipline` in item `pjid`, ordered by ID. An empty list gives one
    // blank row marked as the default. False with `error` set when no project is open or the
    // query fails (`rows` is then empty).
    bool load(int mode, const QString &discipline, int pjid, QList<QStringList> *rows, QString *error);

    // Replaces the stored list of `discipline` in item `pjid` by the rows of `rows` that hold
    // data (see above); their ID column is set to the IDs given. False with `error` set
    // ("Error in save" and the reason) when anything failed; nothing is changed then.
    bool store(int mode, const QString &discipline, int pjid, QList<QStringList> *rows, QString *error);

    // Writes `row` into every cell of the current sheet of `cell` (from column 1 and row 1) whose
    // note is a participant key of this mode naming `discipline`: each cell gets the column of
    // its key's label. Returns the number of cells changed; 0 for a read-only document.
    static int writeIntoSheet(cell::TCell &cell, int mode, const QString &discipline,
                              const QStringList &row);

private:
    TConfigConn &mConnections;
};

} // namespace lumora
