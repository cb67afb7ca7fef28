/*
 * Renumbers the child tables of a folder in three calls. read() collects one row per numbered cell
 * from every child table, generate() fills each row's newText from the numbering settings, and
 * write() sends the rows through a batch run inside one transaction. The local RenumberJob groups
 * the rows by table ID. Its visit writes the new texts, and its newName gives the table's new
 * caption from the last row of that table.
 */
#include "batch/TableRenumber.h"

#include "batch/BatchRunner.h"
#include "batch/BatchScope.h"
#include "batch/NumberText.h"
#include "cell/TCell.h"
#include "editor/CellDefinitions.h"
#include "numbering/TAxisServer.h"
#include "platform/db/Transaction.h"
#include "store/TNodeServer.h"
#include "store/TStreamZip.h"

#include <QHash>

namespace lumora::batch {

const QString TableRenumber::kNoChildren = QStringLiteral("没有找到子目录,请先选择上一级目录再试!");
const QString TableRenumber::kDone = QStringLiteral("操作完成。");

namespace {

bool isNumberKey(const QString &key)
{
    return key == QStringLiteral("顺序码") || key == QStringLiteral("分类编码");
}

// Writes the rows' new numbers into each table and names it after its last row.
class RenumberJob : public BatchJob
{
public:
    explicit RenumberJob(const QList<TableRenumber::Row> &rows)
    {
        // Rows are grouped per table in list order, so several rows of one table keep their order
        // and the last one names it.
        for (const TableRenumber::Row &r : rows)
            mRows[r.tableId] << r;
    }
    Verdict visit(const BatchTable &table, cell::TCell &cell) override
    {
        bool changed = false;
        for (const TableRenumber::Row &r : mRows.value(table.id)) {
            const CellPos &p = r.cell;
            // A row that points outside the document is skipped, and the table is not failed.
            if (p.sheet >= cell.GetTotalSheets() || p.col >= cell.GetCols(p.sheet) || p.row >= cell.GetRows(p.sheet))
                continue;
            if (cell.GetCellString(p.col, p.row, p.sheet) != r.newText) {
                cell.SetCellString(p.col, p.row, p.sheet, r.newText);
                changed = true;
            }
        }
        const QString name = newName(table);
        // A new name alone makes the table Changed, even when no cell text differed.
        return changed || (!name.isEmpty() && name != table.name) ? Verdict::Changed : Verdict::Unchanged;
    }
    QString newName(const BatchTable &table) const override
    {
        const QList<TableRenumber::Row> rows = mRows.value(table.id);
        // A blank name gives an empty string, which visit treats as keeping the caption.
        return rows.isEmpty() ? QString() : rows.constLast().name.trimmed();
    }

private:
    QHash<int, QList<TableRenumber::Row>> mRows;
};

} // namespace

std::optional<QList<TableRenumber::Row>> TableRenumber::read(TNodeServer &nodes, int folderId, QString *prefix,
                                                            QString *error)
{
    const BatchScope scope = BatchScope::project(nodes);
    // The predicate accepts every id, so any child at all passes this check; a folder with no
    // table among its children returns an empty list, not kNoChildren.
    if (scope.children(folderId, [](int) { return true; }).isEmpty()) {
        *error = kNoChildren;
        return std::nullopt;
    }
    QList<Row> rows;
    for (int id : scope.children(folderId, BatchScope::isProjectTable)) {
        const store::TreeRow *node = scope.row(id);
        QByteArray stored, document;
        cell::TCell cell;
        // A table whose document cannot be loaded, unpacked or parsed is skipped without a note.
        if (!nodes.LoadNodeDocument(id, node->NodeType, &stored) || !TStreamZip::storedDocument(stored, &document)
            || cell.ReadFromBuffer(document) <= 0)
            continue;
        for (int s = 0; s < cell.GetTotalSheets(); ++s) {
            // found ends the scan of one sheet only, so a table with number cells on several
            // sheets gives one row per sheet.
            bool found = false;
            const int cols = cell.GetCols(s), lines = cell.GetRows(s);
            for (int c = 0; c < cols && !found; ++c) {
                for (int r = 0; r < lines && !found; ++r) {
                    if (cell.GetCellNote(c, r, s).isEmpty())
                        continue;
                    const QString key = CellDefinitions::cellKey(cell, c, r, s);
                    if (!isNumberKey(key))
                        continue;
                    found = true;
                    const QString text = cell.GetCellString(c, r, s);
                    // newText is left empty here; generate() fills it.
                    rows << Row{id, node->NodeType, node->NodeName, text, QString(), CellPos{s, c, r}};
                    if (key == QStringLiteral("分类编码")) {
                        // Worked example: "AB-12-003" has dashes at 2 and 5, giving the prefix
                        // "AB-12-"; "AB-003" has one dash and gives the whole text. A later 分类编码
                        // cell overwrites an earlier prefix.
                        const int first = text.indexOf(QLatin1Char('-'));
                        const int second = first < 0 ? -1 : text.indexOf(QLatin1Char('-'), first + 1);
                        if (second >= 0)
                            *prefix = text.left(second + 1);
                        else if (first >= 0)
                            *prefix = text;
                    }
                }
            }
        }
    }
    return rows;
}

bool TableRenumber::generate(QList<Row> &rows, const Numbering &numbering, QString *error)
{
    bool ok = true;
    // Blank start reads 0 and blank step reads 1, while the struct's default start is "1".
    const QString startText = numbering.start.trimmed().isEmpty() ? QStringLiteral("0") : numbering.start.trimmed();
    const QString stepText = numbering.step.trimmed().isEmpty() ? QStringLiteral("1") : numbering.step.trimmed();
    qint64 value = startText.toLongLong(&ok);
    // The limits keep start and step non-negative, but descending can still take the value below
    // zero, and padded() then writes the sign: start 1, step 1, three rows descending gives 001,
    // 000, -001.
    if (!ok || value < 0 || value > 999999999) {
        *error = QStringLiteral("“起始数”必须是0到999999999之间的整数。");
        return false;
    }
    const qint64 step = stepText.toLongLong(&ok);
    if (!ok || step < 0 || step > 999999999) {
        *error = QStringLiteral("“增幅”必须是0到999999999之间的整数。");
        return false;
    }
    for (Row &row : rows) {
        QString digits = NumberText::padded(value, int(numbering.pattern.size()));
        if (numbering.boxed)
            digits = TAxisServer::instance().IntStrToBoxText(digits);
        row.newText = numbering.prefix + digits + numbering.suffix;
        // The value advances after each row, so rows are numbered in list order.
        value += numbering.descending ? -step : step;
    }
    return true;
}

std::optional<QList<int>> TableRenumber::write(TNodeServer &nodes, const QList<Row> &rows, QString *error)
{
    QList<int> ids;
    // IDs are deduplicated and keep the order in which they first appear, which is the order of
    // the run.
    for (const Row &r : rows)
        if (!ids.contains(r.tableId))
            ids << r.tableId;
    // With no rows, an empty list is returned without opening a transaction.
    if (ids.isEmpty())
        return QList<int>();
    db::Transaction transaction(nodes.PJFileConn);
    if (!transaction.isActive()) {
        *error = transaction.lastError();
        return std::nullopt;
    }
    RenumberJob job(rows);
    BatchRunner runner(nodes, false);
    const BatchSummary summary = runner.run(ids, job);
    // A reported failure returns before commit(), so none of the run's writes are committed.
    if (!summary.failure.isEmpty()) {
        *error = summary.failure;
        return std::nullopt;
    }
    if (!transaction.commit()) {
        *error = transaction.lastError();
        return std::nullopt;
    }
    return summary.changed;
}

} // namespace lumora::batch
