/*
 * Evaluates measured deviation cells against the assessment definitions stored in cell notes,
 * marking each value and writing item and page verdicts. evaluateItem reads each measured cell
 * through MeasuredValue, asks LotCondition whether it passes, sets its mark through LotMarks and
 * tallies the outcome into an EvaluatedItem. writeResult then puts the item's pass or fail text
 * into the definition's result cell. evaluateValue locates the governing definition of one edited
 * cell and runs both steps with marking limited to that cell. PianchaPingDingExecute runs them
 * once per governing definition on every sheet, writes the page verdict cells and builds the
 * message, all inside one undo group.
 */
#include "lots/LotEvaluation.h"

#include "lots/DefinitionLookup.h"
#include "lots/LotCondition.h"
#include "lots/LotMarks.h"
#include "lots/MeasuredValue.h"

#include "cell/TCell.h"

#include <QSet>

namespace lumora::lots {

const QString LotEvaluation::kReadOnly = QStringLiteral("不能修改只读表格!");
const QString LotEvaluation::kVerdictPass = QStringLiteral("主控项目全部合格，一般项目满足规范要求，本检验批合格");

namespace {

// The item texts writeResult puts into result cells; kFail is also the page verdict text for a
// failed page.
const QString kPass = QStringLiteral("合格");
const QString kFail = QStringLiteral("不合格");

// Evaluates one definition over its measured cells and marks them (only the cell `only` when
// given: the single-value evaluation marks the edited cell alone). An unticked item is
// uncomputable: its values fail. Texts that are not values go to `skipped` when given.
EvaluatedItem evaluateItem(cell::TCell &cell, LotCondition &cond, int sheet, int defCol, int defRow,
                           const AssessDefinition &def, SkippedCells *skipped, const QPoint *only,
                           bool unticked)
{
    // The standard chosen here selects the condition, the largest-deviation factor, the pass rate
    // and the mark kind of failing values.
    const bool national = cond.national();
    EvaluatedItem item;
    item.sheet = sheet;
    item.col = defCol;
    item.row = defRow;
    item.unticked = unticked;
    const QString condition = def.condition(national);
    // Unticked items skip the largest-deviation rule, since every one of their values is already
    // Uncomputable.
    const bool maxRule = !unticked && cond.maxRuleApplies(sheet, def);
    const double m = def.maxFactor(national);
    const int failKind = national ? 1 : 2;
    for (const QPoint &p : def.measuredCells()) {
        // Measured cells beyond the sheet's extent are ignored completely: they are not counted,
        // marked or reported.
        if (p.x() >= cell.GetCols(sheet) || p.y() >= cell.GetRows(sheet))
            continue;
        // Without `only`, every measured cell is marked. With it, the other cells are still read
        // and tallied, so the item's verdict covers all of its values, but their marks stay as
        // they are.
        const bool mark = !only || *only == p;
        const QString text = cell.GetCellString(p.x(), p.y(), sheet);
        const MeasuredValue value = MeasuredValue::read(text);
        // Only the Text kind is reported to `skipped`; other non-number kinds (such as an empty
        // cell) are cleared of any mark silently.
        if (value.kind != MeasuredValue::Number) {
            if (value.kind == MeasuredValue::Text && skipped)
                skipped->add(AssessDefinition::sheetCellName(sheet, p.x(), p.y()), text);
            if (mark)
                LotMarks::SetCellMark(cell, p.x(), p.y(), sheet, 0);
            continue;
        }
        ++item.counted;
        const LotCondition::Outcome o =
            unticked ? LotCondition::Uncomputable : cond.evaluate(sheet, condition, value.value);
        if (o == LotCondition::Uncomputable)
            item.uncomputable = true;
        if (o == LotCondition::Pass) {
            ++item.passed;
            if (mark)
                LotMarks::SetCellMark(cell, p.x(), p.y(), sheet, 0);
        } else {
            if (mark)
                LotMarks::SetCellMark(cell, p.x(), p.y(), sheet, failKind);
            // Only a plain Fail is re-evaluated with the factor m applied. If that evaluation also
            // does not pass (Fail or Uncomputable), the item fails whatever its pass rate.
            if (maxRule && o == LotCondition::Fail
                && cond.evaluate(sheet, condition, value.value, m) != LotCondition::Pass)
                item.beyondMax = true;
        }
    }
    if (item.counted > 0) {
        const double rate = def.passRate(national);
        // k ≥ rate·j; at the threshold the item passes (0.80 × 10 = 8 computes as 8.000…01).
        const bool rateMet = double(item.passed) + 1e-9 >= rate * item.counted;
        // With no counted values `failed` stays false, so an item without values never adds to the
        // page's failures.
        item.failed = item.passed == 0 || !rateMet || item.beyondMax || item.uncomputable;
    }
    return item;
}

// Writes the verdict of an item with values into the result cell its definition names (the
// top-left cell of that cell's merged area), when the cell lies on the sheet.
void writeResult(cell::TCell &cell, int sheet, const AssessDefinition &def, EvaluatedItem &item)
{
    const QPoint r = def.resultCell();
    // Result coordinates below 1 are treated as naming no result cell.
    if (item.counted == 0 || r.x() < 1 || r.y() < 1 || r.x() >= cell.GetCols(sheet) || r.y() >= cell.GetRows(sheet))
        return;
    int c1 = r.x(), r1 = r.y(), c2 = r.x(), r2 = r.y();
    // c1, r1 start at the result cell, so an unmerged cell keeps its own position; a merged one
    // moves to its area's top-left.
    cell.GetMergeRange(r.x(), r.y(), sheet, c1, r1, c2, r2);
    // A damaged note may name a measured cell or the definition itself: never overwrite those.
    if (def.measures(c1, r1) || (c1 == item.col && r1 == item.row))
        return;
    const QString text = item.failed ? kFail : kPass;
    if (cell.GetCellString(c1, r1, sheet) != text)
        cell.SetCellString(c1, r1, sheet, text);
    // Recorded whenever the cell holds the verdict afterwards, even when it already did and no
    // write happened.
    item.result = QPoint(c1, r1);
    item.resultText = text;
}

// The nearest definition left of the measured cell (col, row) in its row that measures it: the
// definition an unticked group is judged by.
bool rowDefinitionMeasuring(const cell::TCell &cell, int sheet, int col, int row, int *defCol,
                            std::optional<AssessDefinition> *def)
{
    // Scans leftwards from col − 1, capped to the sheet's width, down to column 1. Column 0 is
    // never examined, and the nearest matching definition wins.
    for (int x = std::min(col, cell.GetCols(sheet)) - 1; x >= 1; --x) {
        if (!DefinitionLookup::isTopLeft(cell, sheet, x, row))
            continue;
        auto d = DefinitionLookup::definitionAt(cell, sheet, x, row);
        if (d && d->measures(col, row)) {
            *defCol = x;
            *def = std::move(d);
            return true;
        }
    }
    return false;
}

} // namespace

void LotEvaluation::evaluateValue(cell::TCell &cell, int sheet, int col, int row, bool national)
{
    // defRow starts at `row` because the unticked fallback through rowDefinitionMeasuring sets
    // only defCol.
    int defCol = -1, defRow = row;
    std::optional<AssessDefinition> def;
    const DefinitionLookup::Result found = DefinitionLookup::FindDefinitionCell(cell, sheet, col, row, &defCol, &defRow);
    // Found takes the located definition. Unticked falls back to the row scan. Any other result,
    // or a failed scan, leaves the cell untouched.
    if (found == DefinitionLookup::Found)
        def = DefinitionLookup::definitionAt(cell, sheet, defCol, defRow);
    else if (found != DefinitionLookup::Unticked || !rowDefinitionMeasuring(cell, sheet, col, row, &defCol, &def))
        return;
    // The lookup can land on a note that fails to parse, or on a definition that does not list the
    // edited cell.
    if (!def || !def->measures(col, row))
        return;
    LotCondition cond(cell, national);
    const QPoint edited(col, row);
    // No `skipped` list is passed, because a single edit produces no message.
    EvaluatedItem item = evaluateItem(cell, cond, sheet, defCol, defRow, *def, nullptr, &edited,
                                      found == DefinitionLookup::Unticked);
    writeResult(cell, sheet, *def, item);
}

PageEvaluation LotEvaluation::PianchaPingDingExecute(cell::TCell &cell, bool national)
{
    PageEvaluation result;
    // The read-only check comes before the undo group opens, so a refusal opens nothing.
    if (cell.WorkbookReadonly) {
        result.refused = true;
        result.message = kReadOnly;
        return result;
    }
    // Marks, result cells and verdict cells all fall inside this group, so a page evaluation
    // undoes as one step.
    cell.BeginUndoGroup(QStringLiteral("分项工程允许偏差评定"));
    LotCondition cond(cell, national);
    for (int sheet = 0; sheet < cell.GetTotalSheets(); ++sheet) {
        // Per-sheet set of governing definition cells already evaluated. The key packs column into
        // the high 32 bits and row into the low ones, e.g. (3, 16) → 0x0000000300000010. Rows that
        // lead to the same governing definition evaluate it only once.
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
                // Without a ticked class the row's item is judged by that first definition.
                const QPoint m = first->firstMeasuredCell();
                // gc, gr start at the row's first definition; an Unticked result resets them
                // there, so that definition judges the row.
                int gc = col, gr = row;
                const DefinitionLookup::Result found =
                    m.x() > 0 ? DefinitionLookup::FindDefinitionCell(cell, sheet, m.x(), m.y(), &gc, &gr)
                              : DefinitionLookup::None;
                const bool unticked = found == DefinitionLookup::Unticked;
                if (unticked) {
                    gc = col;
                    gr = row;
                }
                const quint64 key = (quint64(quint32(gc)) << 32) | quint32(gr);
                const auto def = found == DefinitionLookup::None ? std::nullopt
                                                                 : DefinitionLookup::definitionAt(cell, sheet, gc, gr);
                if (def && !done.contains(key)) {
                    done.insert(key);
                    EvaluatedItem item = evaluateItem(cell, cond, sheet, gc, gr, *def, &result.skipped,
                                                      nullptr, unticked);
                    writeResult(cell, sheet, *def, item);
                    if (item.counted > 0) {
                        result.anyValue = true;
                        if (item.failed)
                            ++result.failures;
                        // The reason suffix distinguishes an unticked group from a condition with
                        // unfilled variables; otherwise only the cell name is listed.
                        if (item.uncomputable) {
                            QString name = AssessDefinition::sheetCellName(sheet, gc, gr);
                            if (unticked)
                                name += QStringLiteral(" 未选择适用类别");
                            else if (cond.lacksVariables(sheet, def->condition(national)))
                                name += QStringLiteral(" 变量未填写");
                            result.uncomputable << name;
                        }
                    }
                    // An unticked row without values stays out of the page, as a row without a
                    // governing definition does.
                    if (!unticked || item.counted > 0)
                        result.items << item;
                }
                // Breaks after the row's first parseable definition, whether or not it was
                // evaluated.
                break;
            }
        }
    }
    // Page verdict cells are written only when at least one item had values; the page passes when
    // no item failed.
    if (result.anyValue) {
        const bool pass = result.failures == 0;
        // This scan starts at row and column 0, unlike the item scan above.
        for (int sheet = 0; sheet < cell.GetTotalSheets(); ++sheet)
            for (int row = 0; row < cell.GetRows(sheet); ++row)
                for (int col = 0; col < cell.GetCols(sheet); ++col) {
                    const QString note = cell.GetCellNote(col, row, sheet);
                    if (note.isEmpty() || !DefinitionLookup::isTopLeft(cell, sheet, col, row))
                        continue;
                    // noteKey classifies the note. Two keys receive the verdict text, one receives
                    // the acceptance conclusion, and all others are skipped.
                    const QString key = DefinitionLookup::noteKey(note);
                    QString text;
                    if (key == QStringLiteral("检验批-施工单位检查评定结果")
                        || key == QStringLiteral("检验批质量验收记录施工单位检查评定结果"))
                        text = pass ? kVerdictPass : kFail;
                    else if (key == QStringLiteral("检验批质量验收记录监理(建设)单位验收结论"))
                        text = pass ? QStringLiteral("同意验收") : QStringLiteral("不同意验收");
                    else
                        continue;
                    if (cell.GetCellString(col, row, sheet) != text)
                        cell.SetCellString(col, row, sheet, text);
                    // Counts every verdict cell that holds its text afterwards, including ones
                    // that needed no change.
                    ++result.verdictCells;
                }
        result.message = pass ? QStringLiteral("这一页评定: 合格") : QStringLiteral("这一页评定: 不合格");
    } else {
        result.message = QStringLiteral("这一页没有找到允许偏差评定标准,或者是还没有输入测值!");
    }
    if (!result.uncomputable.isEmpty())
        result.message += QStringLiteral("\n无法计算的评定条件: ") + result.uncomputable.join(QStringLiteral(", "));
    if (!result.skipped.isEmpty())
        result.message += u'\n' + result.skipped.message();
    // Every path past BeginUndoGroup reaches this close.
    cell.EndUndoGroup();
    return result;
}

} // namespace lumora::lots
