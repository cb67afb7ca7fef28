#include "editor/EditPipeline.h"

#include "cell/TCell.h"
#include "info/TInfoServer.h"
#include "numbering/TAxisServer.h"

namespace lumora {

EditPipelineHooks &editPipelineHooks()
{
    static EditPipelineHooks hooks;
    return hooks;
}

QString EditPipeline::decidedText(const QString &typed, const TAxisServer &axis)
{
    return axis.intoToTSTex(typed);
}

bool EditPipeline::apply(TCell &cell, int sheet, int col, int row, const QString &text,
                         const EditPipelineHooks &hooks, bool evaluate)
{
    if (col < 0 || row < 0 || col >= cell.GetCols(sheet) || row >= cell.GetRows(sheet))
        return false;
    const QString formula = cell.GetFormula(col, row, sheet);
    const QString before = formula.isEmpty() ? cell.GetCellString(col, row, sheet) : u'=' + formula;
    if (text == before)
        return false;
    cell.BeginUndoGroup(QStringLiteral("输入"));
    if (text.startsWith(u'=') && text.size() > 1)
        cell.SetFormula(col, row, sheet, text.mid(1));
    else
        cell.SetCellString(col, row, sheet, text);
    if (evaluate && hooks.evaluateValue)
        hooks.evaluateValue(cell, sheet, col, row);
    if (hooks.afterEdit)
        hooks.afterEdit(cell, sheet, col, row);
    cell.CalculateAll();
    cell.EndUndoGroup();
    return true;
}

bool EditPipeline::isAutoFillCell(const TCell &cell, int sheet, int col, int row)
{
    const int index = cell.GetCellBackColor(col, row, sheet);
    if (index < 0)
        return false;
    const int color = cell.GetColor(index);
    return color == kAutoFillBlue || color == kAutoFillLight;
}

EditPipeline::Learned EditPipeline::learn(const TCell &cell, int sheet, int col, int row,
                                          const QString &typed, TInfoServer &info, int pjid,
                                          QString *error)
{
    if (typed.trimmed().isEmpty() || !isAutoFillCell(cell, sheet, col, row))
        return Learned::Nothing;
    const QString note = CellDefinitions::NormalizeNoteKey(cell.GetCellNote(col, row, sheet));
    if (!CellDefinitions::isLearnableNote(note))
        return Learned::Nothing;
    switch (info.learnValue(note, typed.trimmed(), pjid, error)) {
    case TInfoServer::Learned::NewRow:
    case TInfoServer::Learned::FilledBlank:
        return Learned::Learned;
    case TInfoServer::Learned::Failed:
        return Learned::Failed;
    case TInfoServer::Learned::Nothing:
        break;
    }
    return Learned::Nothing;
}

} // namespace lumora
