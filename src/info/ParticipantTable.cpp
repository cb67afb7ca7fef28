/*
 * Reads, stores and writes out the participant lists of one discipline and project item, with the
 * table and its columns chosen by mode. load and store share one row layout that columns() fixes
 * and blankRow follows: the ID as text at index 0, then the data columns, then the mark. store
 * swaps the stored rows inside one transaction and hands the new IDs back to the caller's rows
 * only after the commit. writeIntoSheet works on the cell object alone and never touches the
 * database.
 */
#include "info/ParticipantTable.h"

#include "cell/TCell.h"
#include "info/ParticipantKey.h"
#include "info/TConfigConn.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "store/ProjectSchema.h"

#include <limits>

namespace lumora {

namespace {

// The only two mark values a grid row gets: load and store both reduce any other mark text to kNo.
const QString kYes = QStringLiteral("yes");
const QString kNo = QStringLiteral("no");
const QString kSaveError = QStringLiteral("Error in save");

// load and store use the same condition, so store deletes exactly the rows load shows. With pjid
// 0, rows whose PJID is NULL count as the default set too.
QString itemCondition(int pjid)
{
    return pjid == 0 ? QStringLiteral("(PJID = :pjid OR PJID IS NULL)") : QStringLiteral("PJID = :pjid");
}

// The reason goes on its own line; an empty reason leaves the text alone.
QString withReason(const QString &text, const QString &reason)
{
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

// The grid column a participant label fills; 0 for none.
int labelColumn(int mode, const QString &label)
{
    static const QStringList subcontractor{QStringLiteral("分包单位"), QStringLiteral("分包项目经理"),
                                           QStringLiteral("分包单位负责人"), QStringLiteral("分包技术负责人")};
    static const QStringList crew{QStringLiteral("施工班组长"), QStringLiteral("专业工长")};
    // Any mode other than Crews uses the subcontractor labels. The +1 skips the ID at grid index
    // 0, so the second crew label gives column 2.
    const qsizetype index = (mode == ParticipantTable::Crews ? crew : subcontractor).indexOf(label);
    return index < 0 ? 0 : int(index) + 1;
}

} // namespace

QString ParticipantTable::tableName(int mode)
{
    return mode == Crews ? store::tbl::D_ItemInfoGZ : store::tbl::D_ItemInfoSub;
}

QStringList ParticipantTable::columns(int mode)
{
    if (mode == Crews)
        return {QStringLiteral("SGBZZ"), QStringLiteral("ZYGZ"), QStringLiteral("QX")};
    return {QStringLiteral("FBDWMC"), QStringLiteral("FBXMJL"), QStringLiteral("FBDWFJR"), QStringLiteral("JSFJR"),
            QStringLiteral("QX")};
}

QStringList ParticipantTable::captions(int mode)
{
    if (mode == Crews)
        return {QStringLiteral("施工班组长"), QStringLiteral("专业工长"), QStringLiteral("默认")};
    return {QStringLiteral("分包单位名称"), QStringLiteral("分包项目经理"), QStringLiteral("分包单位负责人"),
            QStringLiteral("分包技术负责人"), QStringLiteral("默认")};
}

// For Crews, columnCount is 4, which gives three empty texts and then the mark, so the ID column
// starts empty too.
QStringList ParticipantTable::blankRow(int mode, const QString &mark)
{
    QStringList row;
    for (int i = 0; i < columnCount(mode) - 1; ++i)
        row << QString();
    row << mark;
    return row;
}

// Skips index 0 (the ID) and the last entry (the mark), so a row with fewer than three entries
// never has data. An entry of only whitespace counts as empty.
bool ParticipantTable::hasData(const QStringList &row)
{
    for (qsizetype i = 1; i + 1 < row.size(); ++i) {
        if (!row.at(i).trimmed().isEmpty())
            return true;
    }
    return false;
}

ParticipantTable::ParticipantTable(TConfigConn &connections) : mConnections(connections) {}

bool ParticipantTable::load(int mode, const QString &discipline, int pjid, QList<QStringList> *rows,
                            QString *error)
{
    rows->clear();
    db::Connection *connection = mConnections.PJFileConn();
    if (!connection) {
        *error = QStringLiteral("没有打开的工程");
        return false;
    }
    const QStringList names = columns(mode);
    // The table and column names come from fixed per-mode lists; only the discipline and pjid are
    // bound. The rowid order keeps rows with equal or NULL IDs in the order they were inserted.
    db::Statement s = connection->prepare(
        QStringLiteral("SELECT ID, %1 FROM %2 WHERE ZYMC = :discipline COLLATE NOCASE AND %3 ORDER BY ID, rowid")
            .arg(names.join(QStringLiteral(", ")), tableName(mode), itemCondition(pjid)));
    if (!s.isValid() || !s.bindText(QStringLiteral(":discipline"), discipline)
        || !s.bindInt(QStringLiteral(":pjid"), pjid)) {
        *error = withReason(QStringLiteral("Error in load"), connection->lastError());
        return false;
    }
    while (s.next()) {
        // A NULL ID becomes an empty text, like the ID of a row that was never stored.
        QStringList row{s.isNull(0) ? QString() : QString::number(s.integer(0))};
        for (int i = 1; i <= names.size(); ++i)
            row << s.text(i);
        // The mark reads as the grid shows it: ticked or not.
        row.last() = row.last().trimmed().compare(kYes, Qt::CaseInsensitive) == 0 ? kYes : kNo;
        rows->append(row);
    }
    // A step that fails partway drops the rows read so far, so rows is empty on every failure.
    if (s.hasError()) {
        *error = withReason(QStringLiteral("Error in load"), s.lastError());
        rows->clear();
        return false;
    }
    // An empty list still gives the grid one row to edit, and that row is marked as the default.
    if (rows->isEmpty())
        rows->append(blankRow(mode, kYes));
    return true;
}

bool ParticipantTable::store(int mode, const QString &discipline, int pjid, QList<QStringList> *rows,
                             QString *error)
{
    db::Connection *connection = mConnections.PJFileConn();
    if (!connection) {
        *error = withReason(kSaveError, QStringLiteral("没有打开的工程"));
        return false;
    }
    const QString table = tableName(mode);
    const QStringList names = columns(mode);
    // Every early return below leaves without a commit.
    db::Transaction transaction(*connection);
    if (!transaction.isActive()) {
        *error = withReason(kSaveError, transaction.lastError());
        return false;
    }
    // The delete runs before MAX(ID) is read, so IDs of the deleted rows can be handed out again.
    // If the table's greatest remaining ID is 12, the kept rows get 13, 14 and so on.
    if (!connection->exec(QStringLiteral("DELETE FROM %1 WHERE ZYMC = :discipline COLLATE NOCASE AND %2")
                              .arg(table, itemCondition(pjid)),
                          {{"discipline", discipline}, {"pjid", pjid}})) {
        *error = withReason(kSaveError, connection->lastError());
        return false;
    }
    bool ok = false;
    const qint64 greatest =
        connection->queryInt(QStringLiteral("SELECT MAX(ID) FROM %1").arg(table), {}, 0, &ok);
    if (!ok) {
        *error = withReason(QStringLiteral("Error in getMaxid"), connection->lastError());
        return false;
    }
    // The floor of 0 makes a table with no IDs, or only negative ones, start at 1.
    qint64 next = std::max<qint64>(greatest, 0);
    QStringList placeholders;
    // The placeholders are :c0 … :cN-1 in the order of names, and grid entry i+1 binds to :ci.
    for (int i = 0; i < names.size(); ++i)
        placeholders << QStringLiteral(":c%1").arg(i);
    const QString insert = QStringLiteral("INSERT INTO %1 (ID, ZYMC, PJID, %2) VALUES (:id, :discipline, :pjid, %3)")
                               .arg(table, names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
    // given[r] stays -1 for rows skipped because they hold no data.
    QList<int> given(rows->size(), -1);
    for (int r = 0; r < rows->size(); ++r) {
        const QStringList &row = rows->at(r);
        if (!hasData(row))
            continue;
        // next goes up before each use, so the int conversion into given cannot overflow. If the
        // greatest ID is already INT_MAX, the first row with data fails the whole store.
        if (++next > std::numeric_limits<int>::max()) {
            *error = withReason(QStringLiteral("Error in getMaxid"), QStringLiteral("ID 已超出范围"));
            return false;
        }
        db::Statement s = connection->prepare(insert);
        bool bound = s.isValid() && s.bindInt(QStringLiteral(":id"), next)
                     && s.bindText(QStringLiteral(":discipline"), discipline)
                     && s.bindInt(QStringLiteral(":pjid"), pjid);
        for (int i = 0; bound && i < names.size(); ++i) {
            // Missing entries of a short row are stored as empty text.
            QString text = i + 1 < row.size() ? row.at(i + 1) : QString();
            // Only an exact, case-sensitive "yes" is kept; any other last entry is stored as "no".
            if (i == names.size() - 1)
                text = text == kYes ? kYes : kNo;
            bound = s.bindText(placeholders.at(i), text);
        }
        if (!bound || !s.exec()) {
            *error = withReason(kSaveError, s.isValid() ? s.lastError() : connection->lastError());
            return false;
        }
        given[r] = int(next);
    }
    if (!transaction.commit()) {
        *error = withReason(kSaveError, transaction.lastError());
        return false;
    }
    // IDs are written back only after the commit, so rows is untouched on failure. Rows that were
    // left out get an empty ID, and rows with no entries are skipped so that [0] is never indexed.
    for (int r = 0; r < rows->size(); ++r) {
        if (!(*rows)[r].isEmpty())
            (*rows)[r][0] = given.at(r) < 0 ? QString() : QString::number(given.at(r));
    }
    return true;
}

int ParticipantTable::writeIntoSheet(cell::TCell &cell, int mode, const QString &discipline,
                                     const QStringList &row)
{
    if (cell.WorkbookReadonly)
        return 0;
    const int sheet = cell.GetCurSheet();
    const ParticipantKey::Kind kind =
        mode == Crews ? ParticipantKey::Kind::Crew : ParticipantKey::Kind::Subcontractor;
    const QString wanted = discipline.trimmed();
    struct Target {
        int col, row;
        QString text;
    };
    QList<Target> targets;
    // The scan starts at row 1 and column 1 and stops before GetRows and GetCols.
    for (int r = 1; r < cell.GetRows(sheet); ++r) {
        for (int c = 1; c < cell.GetCols(sheet); ++c) {
            const QString note = cell.GetCellNote(c, r, sheet).trimmed();
            // A cheap check on the note before parsing it as a key.
            if (!note.contains(ParticipantKey::kMarker))
                continue;
            const ParticipantKey key = ParticipantKey::parse(note, kind);
            if (key.discipline.trimmed().compare(wanted, Qt::CaseInsensitive) != 0)
                continue;
            const int column = labelColumn(mode, key.label.trimmed());
            // Only columns 1 to row.size()-2 can be filled, so the ID and the mark are never
            // written. For a crew row of four entries, labels give 1 or 2, and both are below 3.
            if (column <= 0 || column >= row.size() - 1)
                continue;
            // Cells that already hold the text are neither rewritten nor counted, so the result
            // counts only cells that change.
            if (cell.GetCellString(c, r, sheet) != row.at(column))
                targets.append({c, r, row.at(column)});
        }
    }
    // No undo group is opened when nothing changes.
    if (targets.isEmpty())
        return 0;
    // All the writes go into one group, so a single undo reverts them.
    cell.BeginUndoGroup(QStringLiteral("选取项目基本信息"));
    for (const Target &target : std::as_const(targets))
        cell.SetCellString(target.col, target.row, sheet, target.text);
    cell.EndUndoGroup();
    return int(targets.size());
}

} // namespace lumora
