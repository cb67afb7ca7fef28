/*
 * Runs the command-line evaluation. evaluateFile opens a table file directly, or a project through
 * PrivateProjectCopy, where it takes the chosen tables in tree order and loads each stored
 * document into a TCell. evaluateTable runs the concrete strength and room dimension calculations
 * on every sheet, then the page deviation evaluation, and prints the items, skipped strengths and
 * filled result cells to `out`. Errors go to `err`. The exit code is 2 for a misused --node and 1
 * for an unopenable file or any unreadable table.
 */
#include "lots/LotEvaluateCommand.h"

#include "lots/ConcreteStrength.h"
#include "lots/DefinitionLookup.h"
#include "lots/LotEvaluation.h"
#include "lots/RoomDimensions.h"
#include "lots/SkippedCells.h"

#include "cell/TCell.h"
#include "store/NodeTypes.h"
#include "store/PrivateProjectCopy.h"
#include "store/StoredValue.h"
#include "store/TStreamZip.h"

#include <QTextStream>

namespace lumora::lots {

namespace {

// The note keys of cells that hold results and are printed. Every "混凝土强度评定…" key counts except the
// strength values and the grade, which are inputs.
bool isResultKey(const QString &key)
{
    static const QStringList keys{
        QStringLiteral("检验批-施工单位检查评定结果"), QStringLiteral("检验批质量验收记录施工单位检查评定结果"),
        QStringLiteral("检验批质量验收记录监理(建设)单位验收结论"), QStringLiteral("空间尺寸净高最大偏差"),
        QStringLiteral("空间尺寸净高极差"), QStringLiteral("净进深、开间最大偏差"), QStringLiteral("净进深、开间极差"),
        QStringLiteral("空间尺寸净开间极差"), QStringLiteral("mfcu≥λ3fcu,k"), QStringLiteral("fcu,min≥λ4fcu,k"),
        QStringLiteral("mfcu≥fcu,k+λ1Sfcu"), QStringLiteral("fcu,min≥λ2fcu,k")};
    return keys.contains(key)
           || (key.startsWith(QStringLiteral("混凝土强度评定")) && key != QStringLiteral("混凝土强度评定强度值")
               && key != QStringLiteral("混凝土强度评定强度等级"));
}

// Evaluates one loaded table and prints its lines.
void evaluateTable(cell::TCell &cell, bool national, const QString &title, QTextStream &out)
{
    // The calculations write their outputs into cells of this in-memory document.
    cell.WorkbookReadonly = false;
    bool calculated = false;
    SkippedCells strengths;
    for (int s = 0; s < cell.GetTotalSheets(); ++s) {
        // `|=` does not short-circuit, so every sheet is calculated even after one succeeds.
        // Strength texts that are not values collect in `strengths` across all sheets.
        calculated |= ConcreteStrength::calculate(cell, s, &strengths);
        calculated |= RoomDimensions::calculate(cell, s);
    }
    const PageEvaluation e = LotEvaluation::PianchaPingDingExecute(cell, national);
    // A table prints nothing when it has no evaluated items and no calculation ran.
    if (e.items.isEmpty() && !calculated)
        return; // neither a lot nor a calculated form
    out << title << Qt::endl;
    if (!e.items.isEmpty())
        out << QStringLiteral("  评定: ") << QString(e.message).replace(u'\n', QStringLiteral("; ")) << Qt::endl;
    for (const EvaluatedItem &i : e.items) {
        // Items without counted values are not listed.
        if (i.counted == 0)
            continue;
        out << QStringLiteral("  项目 %1\t测值 %2\t合格 %3\t%4%5%6")
                   .arg(AssessDefinition::sheetCellName(i.sheet, i.col, i.row))
                   .arg(i.counted)
                   .arg(i.passed)
                   .arg(i.failed ? QStringLiteral("不合格") : QStringLiteral("合格"))
                   .arg(i.beyondMax ? QStringLiteral("\t超过最大偏差") : QString())
                   .arg(i.uncomputable ? (i.unticked ? QStringLiteral("\t未选择适用类别") : QStringLiteral("\t无法计算"))
                                       : QString())
            << Qt::endl;
        // An x above 0 marks an item that has a result cell.
        if (i.result.x() > 0)
            out << QStringLiteral("  %1\t检查结果\t%2").arg(AssessDefinition::sheetCellName(i.sheet, i.result.x(), i.result.y()), i.resultText)
                << Qt::endl;
    }
    if (!strengths.isEmpty())
        out << QStringLiteral("  混凝土强度: ") << strengths.message() << Qt::endl;
    // Scans every cell of every sheet. Only the top-left cell of a merged area is taken, so a
    // merged result prints once, and cells with empty text are left out.
    for (int s = 0; s < cell.GetTotalSheets(); ++s)
        for (int r = 0; r < cell.GetRows(s); ++r)
            for (int c = 0; c < cell.GetCols(s); ++c) {
                const QString note = cell.GetCellNote(c, r, s);
                if (note.isEmpty())
                    continue;
                const QString key = DefinitionLookup::noteKey(note);
                if (!isResultKey(key) || !DefinitionLookup::isTopLeft(cell, s, c, r))
                    continue;
                const QString text = cell.GetCellString(c, r, s);
                if (!text.isEmpty())
                    out << QStringLiteral("  %1\t%2\t%3").arg(AssessDefinition::sheetCellName(s, c, r), key, text) << Qt::endl;
            }
}

} // namespace

int evaluateFile(const QString &file, int nodeId, bool national, QTextStream &out, QTextStream &err)
{
    // A ".PST" suffix, in any case, decides a project. Any other file is opened as a table.
    const bool project = file.endsWith(QStringLiteral(".PST"), Qt::CaseInsensitive);
    if (!project) {
        // --node is rejected for a single table with exit code 2.
        if (nodeId != kEvaluateAllNodes) {
            err << QStringLiteral("--node 只用于工程文件 (.PST).") << Qt::endl;
            return 2;
        }
        cell::TCell cell;
        if (cell.OpenFile(file) <= 0) {
            err << QStringLiteral("不能打开表格文件 %1").arg(file) << Qt::endl << cell.LastError() << Qt::endl;
            return 1;
        }
        evaluateTable(cell, national, file, out);
        return 0;
    }
    PrivateProjectCopy copy;
    QList<store::TreeRow> rows;
    QString error;
    if (!copy.openTree(file, &rows, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    QList<int> order;
    // Either the whole tree or the chosen node followed by the rows displayOrder gives for its
    // subtree.
    if (nodeId == kEvaluateAllNodes) {
        order = store::TreeReader::displayOrder(rows);
    } else {
        int self = -1;
        // The node is looked up by ID in the loaded rows. An unknown ID ends the command with 1.
        for (int i = 0; i < rows.size() && self < 0; ++i)
            if (rows.at(i).ID == nodeId)
                self = i;
        if (self < 0) {
            err << QStringLiteral("工程中没有找到节点 %1。").arg(nodeId) << Qt::endl;
            return 1;
        }
        order = store::TreeReader::displayOrder(rows, nodeId);
        order.prepend(self);
    }
    int failed = 0;
    for (int index : order) {
        const store::TreeRow &row = rows.at(index);
        // Rows whose node type does not open as a table are skipped.
        if (!store::opensAsTable(row.NodeType))
            continue;
        // Read size first: a value too long for the engine or on a damaged page is named, not
        // taken for a table without a document.
        QByteArray stored;
        const StoredValue::Outcome outcome =
            StoredValue::read(copy.connection(), QStringLiteral("D_DataResources"), row.ID, &stored, &error);
        // A missing or empty stored value is skipped, not counted as a failure.
        if (outcome == StoredValue::Outcome::Absent || (outcome == StoredValue::Outcome::Read && stored.isEmpty()))
            continue; // a table without a stored document
        QByteArray document;
        cell::TCell cell;
        // Loading fails when the value was not read, unzipping fails or ReadFromBuffer returns 0
        // or less. `error` then holds the message of the step that failed.
        bool loaded = outcome == StoredValue::Outcome::Read && TStreamZip::storedDocument(stored, &document, &error);
        if (loaded && cell.ReadFromBuffer(document) <= 0) {
            loaded = false;
            error = cell.LastError();
        }
        if (!loaded) {
            // Only the first line of the error is printed, with the node's ID and name.
            err << QStringLiteral("表格不能读取: %1\t%2\t%3")
                       .arg(row.ID)
                       .arg(row.NodeName, error.section(QLatin1Char('\n'), 0, 0))
                << Qt::endl;
            ++failed;
            continue;
        }
        evaluateTable(cell, national, QStringLiteral("%1\t%2").arg(row.ID).arg(row.NodeName), out);
    }
    // Tables that cannot be read make the exit code 1, but only after all the others have been
    // evaluated.
    if (failed > 0) {
        err << QStringLiteral("有 %1 个表格不能读取。").arg(failed) << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace lumora::lots
