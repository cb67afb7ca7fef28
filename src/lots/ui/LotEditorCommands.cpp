/*
 * Thin entry points for the editor's lot menu. Each opens a lot dialog on the control or runs the
 * page evaluation, showing the evaluation's message as an error when refused and as a hint
 * otherwise.
 */
#include "lots/ui/LotEditorCommands.h"

#include "lots/LotEvaluation.h"
#include "lots/LotHooks.h"
#include "lots/ui/TFRJYPFiLLCeLL.h"
#include "lots/ui/TFRJYPPCSetVar.h"
#include "lots/ui/TFRPianChaSetting.h"

#include "cell/TCell.h"
#include "platform/MessageService.h"

#include <QWidget>

namespace lumora::lots {

void LotEditorCommands::PianchaPingDingExecute(cell::TCell &cell, QWidget *parent)
{
    Q_UNUSED(parent);
    const PageEvaluation r = LotEvaluation::PianchaPingDingExecute(cell, lotsNationalStandard());
    if (r.refused)
        Msg::error(r.message);
    else
        Msg::hint(r.message);
}

void LotEditorCommands::PianChaSetting(cell::TCell &cell, QWidget *parent)
{
    TFRPianChaSetting::open(cell, parent);
}

void LotEditorCommands::SetVariables(cell::TCell &cell, QWidget *parent)
{
    TFRJYPPCSetVar::ask(cell, cell.GetCurSheet(), parent);
}

TFRJYPFiLLCeLL *LotEditorCommands::RandomData(cell::TCell &cell, QWidget *window)
{
    if (cell.WorkbookReadonly) {
        Msg::error(LotEvaluation::kReadOnly);
        return nullptr;
    }
    // Only direct children of window are searched, so each window reuses one fill dialog. A null
    // window makes a new parentless dialog on every call.
    auto *dialog = window ? window->findChild<TFRJYPFiLLCeLL *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!dialog)
        dialog = new TFRJYPFiLLCeLL(cell, window);
    // Runs on reuse too, since the window's control may now hold another document.
    dialog->setCell(cell);
    dialog->show();
    dialog->raise();
    return dialog;
}

} // namespace lumora::lots
