#include "lots/LotEvaluation.h"

#include "lots/DefinitionLookup.h"
#include "lots/LotCondition.h"
#include "lots/LotMarks.h"

#include "cell/TCell.h"

#include <QSet>

namespace lumora::lots {

const QString LotEvaluation::kReadOnly = QStringLiteral("不能修改只读表格!");
const QString LotEvaluation::kVerdictPass = QStringLiteral("主控项目全部合格，一般项目满足规范要求，本检验批合格");

namespace {

QString cellLabel(int sheet, int col, int row)
{
    const QString name = AssessDefinition::cellName(col, row);
    return sheet == 0 ? name : QStringLiteral("%1!%2").arg(sheet + 1).arg(name);
}

// Evaluates one governing definition: marks its cells and returns the item.
EvaluatedItem evaluateItem(cell::TCell &cell, LotCondition &cond, int sheet, int defCol, int defRow,
                           const AssessDefinition &def)
{
    const bool national = cond.national();
    EvaluatedItem item{sheet, defCol, defRow};
    const QString condition = def.condition(national);
    const bool maxRule = cond.maxRuleApplies(sheet, def);
    const double m = def.maxFactor(national);
    const int failKind = national ? 1 : 2;
    for (const QPoint &p : def.measuredCells()) {
        if (p.x() >= cell.GetCols(sheet) || p.y() >= cell.GetRows(sheet))
            continue;
        const auto value = LotCondition::cleanValue(cell.GetCellString(p.x(), p.y(), sheet));
        if (!value) {
            LotMarks::SetCellMark(cell, p.x(), p.y(), sheet, 0);
            continue;
        }
        ++item.counted;
        const LotCondition::Outcome o = cond.evaluate(sheet, condition, *value);
        if (o == LotCondition::Uncomputable)
            item.uncomputable = true;
        if (o == LotCondition::Pass) {
            ++item.passed;
            LotMarks::SetCellMark(cell, p.x(), p.y(), sheet, 0);
        } else {
            LotMarks::SetCellMark(cell, p.x(), p.y(), sheet, failKind);
            if (maxRule && o == LotCondition::Fail
                && cond.evaluate(sheet, condition, *value, m) != LotCondition::Pass)
                item.beyondMax = true;
        }
    }
    if (item.counted > 0) {
        const double rate = def.passRate(national);
        // k ≥ rate·j; at the threshold the item passes (0.80 × 10 = 8 computes as 8.000…01).
        const bool rateMet = double(item.passed) + 1e-9 >= rate * item.counted;
        item.failed = item.passed == 0 || !rateMet || item.beyondMax || item.uncomputable;
    }
    return item;
}

} // namespace

void LotEvaluation::evaluateValue(cell::TCell &cell, int sheet, int col, int row, bool national)
{
    int defCol = -1, defRow = -1;
    if (DefinitionLookup::FindDefinitionCell(cell, sheet, col, row, &defCol, &defRow) != DefinitionLookup::Found)
        return;
    const auto def = DefinitionLookup::definitionAt(cell, sheet, defCol, defRow);
    if (!def || !def->measures(col, row))
        return;
    const auto value = LotCondition::cleanValue(cell.GetCellString(col, row, sheet));
    if (!value) {
        LotMarks::SetCellMark(cell, col, row, sheet, 0);
        return;
    }
    LotCondition cond(cell, national);
    const bool pass = cond.evaluate(sheet, def->condition(national), *value) == LotCondition::Pass;
    LotMarks::SetCellMark(cell, col, row, sheet, pass ? 0 : (national ? 1 : 2));
}

PageEvaluation LotEvaluation::PianchaPingDingExecute(cell::TCell &cell, bool national)
{
    PageEvaluation result;
    if (cell.WorkbookReadonly) {
        result.refused = true;
        result.message = kReadOnly;
        return result;
    }
    cell.BeginUndoGroup(QStringLiteral("分项工程允许偏差评定"));
    LotCondition cond(cell, national);
    for (int sheet = 0; sheet < cell.GetTotalSheets(); ++sheet) {
        QSet<quint64> done;
        const int rows = cell.GetRows(sheet), cols = cell.GetCols(sheet);
        for (int row = 1; row < rows; ++row) {
            for (int col = 1; col < cols; ++col) {
                if (!DefinitionLookup::isTopLeft(cell, sheet, col, row))
                    continue;
                const auto first = AssessDefinition::parse(cell.GetCellNote(col, row, sheet));
                if (!first)
                    continue;
                // The row's first definition leads, through its first measured cell, to the
                // definition that governs the row's item; the rest of the row is not scanned.
                const QPoint m = first->firstMeasuredCell();
                int gc = -1, gr = -1;
                if (m.x() > 0
                    && DefinitionLookup::FindDefinitionCell(cell, sheet, m.x(), m.y(), &gc, &gr)
                           == DefinitionLookup::Found) {
                    const quint64 key = (quint64(quint32(gc)) << 32) | quint32(gr);
                    const auto def = DefinitionLookup::definitionAt(cell, sheet, gc, gr);
                    if (def && !done.contains(key)) {
                        done.insert(key);
                        const EvaluatedItem item = evaluateItem(cell, cond, sheet, gc, gr, *def);
                        if (item.counted > 0) {
                            result.anyValue = true;
                            if (item.failed)
                                ++result.failures;
                            if (item.uncomputable)
                                result.uncomputable << cellLabel(sheet, gc, gr);
                        }
                        result.items << item;
                    }
                }
                break;
            }
        }
    }
    if (result.anyValue) {
        const bool pass = result.failures == 0;
        for (int sheet = 0; sheet < cell.GetTotalSheets(); ++sheet)
            for (int row = 0; row < cell.GetRows(sheet); ++row)
                for (int col = 0; col < cell.GetCols(sheet); ++col) {
                    const QString note = cell.GetCellNote(col, row, sheet);
                    if (note.isEmpty() || !DefinitionLookup::isTopLeft(cell, sheet, col, row))
                        continue;
                    const QString key = DefinitionLookup::noteKey(note);
                    QString text;
                    if (key == QStringLiteral("检验批-施工单位检查评定结果")
                        || key == QStringLiteral("检验批质量验收记录施工单位检查评定结果"))
                        text = pass ? kVerdictPass : QStringLiteral("不合格");
                    else if (key == QStringLiteral("检验批质量验收记录监理(建设)单位验收结论"))
                        text = pass ? QStringLiteral("同意验收") : QStringLiteral("不同意验收");
                    else
                        continue;
                    if (cell.GetCellString(col, row, sheet) != text)
                        cell.SetCellString(col, row, sheet, text);
                    ++result.verdictCells;
                }
        result.message = pass ? QStringLiteral("这一页评定: 合格") : QStringLiteral("这一页评定: 不合格");
    } else {
        result.message = QStringLiteral("这一页没有找到允许偏差评定标准,或者是还没有输入测值!");
    }
    if (!result.uncomputable.isEmpty())
        result.message += QStringLiteral("\n无法计算的评定条件: ") + result.uncomputable.join(QStringLiteral(", "));
    cell.EndUndoGroup();
    return result;
}

} // namespace lumora::lots
